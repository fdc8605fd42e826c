// Record summation (summation.h): the check of one field as the dialog
// applies it (lengths from the rows of the record operation type list),
// the engine's SummationBlock, and the storage loader of the key Sum. The
// dialog's OK and the loader build through the same builder.
#include "gui/sum/summation.h"

#include <cstring>

#include "common/number_text.h"
#include "dravonix/drvo.h"
#include "gui/edits/file_names.h"
#include "gui/services/messages.h"
#include "gui/text/message_ids.h"

namespace {

constexpr size_t kMostEditCharacters = 235;
// A position must stay below this, while position plus length may reach it: position 31999 with
// length 1 passes, position 32000 fails with every length.
constexpr uint64_t kMostEnd = 32000;

SummationCheck fail(int message, int control, MessageParams params = {}) {
  SummationCheck c;
  c.message = message;
  c.control = control;
  c.params = std::move(params);
  return c;
}

}  // namespace

bool read_sum_number(const std::string& edit, bool keep_zeros, std::string* digits) {
  return read_edit_number(edit, kMostEditCharacters, keep_zeros, digits);
}

// The first failed check ends the run, so the caller gets one message and one control to focus.
// Only a result whose message is 0 carries text.
SummationCheck check_summation_entry(const std::string& position_edit, const std::string& length_edit, int type_row,
                                     uint64_t r) {
  std::string position, length;
  if (!read_sum_number(position_edit, true, &position) || digits_value_capped(position) >= kMostEnd) {
    return fail(kMsgPositionError, kIdSumPosition);
  }
  if (!read_sum_number(length_edit, false, &length) || digits_value_capped(length) == 0) {
    return fail(kMsgLengthError, kIdSumLength);
  }
  const uint64_t p = digits_value_capped(position), n = digits_value_capped(length);
  // An r of 0 sets no record limit. With r = 80, position 78 and length 4 end at 82 and the focus
  // goes to Length; position 80 with length 1 sends it to Position, because no length could fit
  // there.
  if (p + n > kMostEnd || (r > 0 && p + n > r)) {
    const int focus = (r == 0 || p < r) ? kIdSumLength : kIdSumPosition;
    return fail(kMsgSpecPairError, focus, {MessageParam::str(kStrPosition), MessageParam::str(kStrLength)});
  }
  const FieldType& type = record_op_type(static_cast<size_t>(type_row));
  if (n > type.most_value_length) return fail(kMsgLengthError, kIdSumLength);
  SummationCheck ok;
  ok.text = position + "." + length + type.name;
  return ok;
}

// Returns 0, kSummationMalformed or a message id, so a caller has to map the -1 before showing
// anything. *block is replaced only on success; a bad item leaves it untouched.
int build_summation_block(const std::vector<std::string>& items, EngineBlock* block) {
  if (items.size() > kMostSummationItems) return kMsgMemoryNotAllocated;
  std::vector<SummationField> fields;
  for (const std::string& item : items) {
    SummationField f{};
    const char* q = item.c_str();
    if (!read_digits(&q, UINT32_MAX, &f.position) || *q++ != '.' || !read_digits(&q, UINT32_MAX, &f.length)) {
      return kSummationMalformed;
    }
    const FieldType* type = field_type_in(kRecordOpTypeCodes, q);
    // The type name must end the item: "10.4pdlx" is refused because its fourth type character is
    // not the terminator.
    if (type == nullptr || q[3] != '\0') return kSummationMalformed;
    f.type = type->code;
    fields.push_back(f);
  }
  EngineBlock b;
  b.count = static_cast<uint32_t>(fields.size());
  b.entries.resize(fields.size() * sizeof(SummationField));
  if (!fields.empty()) std::memcpy(b.entries.data(), fields.data(), b.entries.size());
  *block = std::move(b);
  return 0;
}

std::vector<uint64_t> summation_block_image(const EngineBlock& block) {
  const size_t bytes = sizeof(SummationBlock) + block.entries.size();
  // Storage in 8-byte words gives the header cast its alignment. The size rounds up, so 20 bytes
  // take (20 + 7) / 8 = 3 words, with the spare tail left zero.
  std::vector<uint64_t> image((bytes + 7) / 8, 0);
  auto* head = reinterpret_cast<SummationBlock*>(image.data());
  head->count = block.count;
  if (!block.entries.empty()) std::memcpy(head->fields, block.entries.data(), block.entries.size());
  return image;
}

bool load_summation_from_storage(GuiWorkArea& area, Messages& messages) {
  Definition& d = area.current;
  if (!d.sum_text) return false;
  EngineBlock block;
  const int message = build_summation_block(d.sum_text->items, &block);
  if (message != 0) {
    // Text and block go together, so no item text remains without the block built from it.
    d.sum_text.reset();
    d.sum_block.reset();
    messages.show(message == kSummationMalformed ? kMsgFileContents : message, kSevWarning);
    return false;
  }
  d.sum_block = std::move(block);
  return true;
}
