// The key option dialogs' presenters (key_options.h): "Key Item for All"
// reads and writes the work area's KeyOptionBlock and the status panes it
// shows; the field option dialogs read and write the two option bytes of
// the field being built. The field dialogs' check boxes and their bits are
// one table (kFieldBoxes), so on_init and on_ok cannot disagree on a bit.
#include "gui/keys/key_options.h"

#include "gui/workarea/name_tables.h"

namespace {

struct BoxBit {
  int id;
  uint8_t bit;
};
const BoxBit kFieldBoxes[] = {
    {kIdFieldUpper, kFieldOptUpper},
    {kIdFieldDictionary, kFieldOptDict},
    {kIdFieldBlanks, kFieldOptBlanks},
    {kIdFieldCtrl, kFieldOptCtrl},
};

void check_one(View& v, std::initializer_list<int> ids, int on) {
  for (int id : ids) v.set_checked(id, id == on);
}

}  // namespace

void DefaultKeyPresenter::on_init() {
  const KeyOptionBlock k = area_.key_option_block ? *area_.key_option_block : KeyOptionBlock{};
  int equal = k.equal_key == 1 ? kIdEqualFifo : k.equal_key == 2 ? kIdEqualSuppress : kIdEqualNone;
  check_one(view_, {kIdEqualNone, kIdEqualFifo, kIdEqualSuppress}, equal);
  check_one(view_, {kIdDefAscend, kIdDefReverse}, k.order == 1 ? kIdDefReverse : kIdDefAscend);
  int coll = k.compare_as_arith ? kIdDefArith : k.avail_wide_char ? kIdDefWide : kIdDefCollNone;
  check_one(view_, {kIdDefCollNone, kIdDefWide, kIdDefArith}, coll);
  view_.set_checked(kIdDefLowerAsUpper, k.lower_as_upper != 0);
  view_.set_checked(kIdDefDictionary, k.dictionary_order != 0);
  view_.set_checked(kIdDefIgnoreBlanks, k.ignore_first_blank != 0);
  view_.set_checked(kIdDefIgnoreCtrl, k.ignore_ctrl_code != 0);
}

void DefaultKeyPresenter::on_ok() {
  if (!area_.key_option_block) area_.key_option_block = KeyOptionBlock{};
  KeyOptionBlock& k = *area_.key_option_block;
  k.equal_key = view_.checked(kIdEqualFifo) ? 1 : view_.checked(kIdEqualSuppress) ? 2 : 0;
  k.order = view_.checked(kIdDefReverse) ? 1 : 0;
  k.lower_as_upper = view_.checked(kIdDefLowerAsUpper) ? 1 : 0;
  k.dictionary_order = view_.checked(kIdDefDictionary) ? 1 : 0;
  k.ignore_first_blank = view_.checked(kIdDefIgnoreBlanks) ? 1 : 0;
  k.ignore_ctrl_code = view_.checked(kIdDefIgnoreCtrl) ? 1 : 0;
  k.compare_as_arith = view_.checked(kIdDefArith) ? 1 : 0;
  k.avail_wide_char = view_.checked(kIdDefWide) && !k.compare_as_arith ? 1 : 0;
  panes_.set_main_pane(2, k.equal_key == 1 ? kPaneFifo : k.equal_key == 2 ? kPaneSuppress : "");
  panes_.set_main_pane(1, k.order == 1 ? kPaneReverse : kPaneAscend);
  panes_.set_main_pane(3, k.any_key_option() ? kPaneKeyOption : "");
  view_.close(1);
}

void FieldOptionPresenter::on_init() {
  if (full_) {
    for (const BoxBit& b : kFieldBoxes) view_.set_checked(b.id, (area_.field_option_bits & b.bit) != 0);
  }
  int coll = (area_.field_option_bits & kFieldOptArith)   ? kIdFieldArith
             : (area_.field_wide_bits & kFieldWide) != 0 ? kIdFieldWide
                                                          : kIdFieldCollNone;
  check_one(view_, {kIdFieldCollNone, kIdFieldWide, kIdFieldArith}, coll);
  // Signed numeric characters are compared arithmetically only in text.
  view_.enable(kIdFieldArith, area_.input_format_code == kFmtText);
}

void FieldOptionPresenter::on_ok() {
  uint8_t bits = 0;
  if (full_) {
    for (const BoxBit& b : kFieldBoxes) {
      if (view_.checked(b.id)) bits |= b.bit;
    }
  }
  if (view_.checked(kIdFieldArith)) bits |= kFieldOptArith;
  area_.field_option_bits = bits;
  area_.field_wide_bits = view_.checked(kIdFieldWide) && !(bits & kFieldOptArith) ? kFieldWide : 0;
  view_.close(1);
}
