// Completing the engine records of a run (run_records.h): DRVOPRIM from the
// work area's blocks (the option bits DRVO_OPT_* of dravonix/drvo.h),
// DRVOFILE with its lists, and DRVOOPT pointing at the images of the
// selection, summation and reconstruction blocks, which live in the run's
// buffers until the run ends. A block whose entries do not fill its count
// refuses the run with the message of its kind.
#include "gui/run/run_records.h"

#include <cstring>

#include "dravonix/dvxfield.h"
#include "gui/edits/file_names.h"
#include "gui/recon/reconstruction.h"
#include "gui/select/selection_block.h"
#include "gui/sum/summation.h"
#include "gui/text/message_ids.h"

namespace {

constexpr uint8_t kRecordPassing = 12, kMessageLevel = 1, kCodeSetAscii = CODESET_ASCII, kCheckLevel = 1;
constexpr uint8_t kFieldModeFixed = FIELDMODE_FIXED, kFieldModeFloating = FIELDMODE_SPLIT;

// Room for `bytes` bytes, zeroed, aligned for pointers.
template <typename T>
T* room(std::vector<uint64_t>* v, size_t bytes) {
  v->assign((bytes + 7) / 8 + 1, 0);
  return reinterpret_cast<T*>(v->data());
}

// True when a block's entries fill its count (a kept storage text whose
// dialog has not built it has none).
bool built(const EngineBlock& block, size_t entry_size) {
  return block.count != 0 && block.entries.size() == static_cast<size_t>(block.count) * entry_size;
}

}  // namespace

int complete_run_records(GuiWorkArea& a, int process, RunBuffers* b, DRVOKEY** key, int* param) {
  DRVOPRIM& p = a.drvo_prim;
  DRVOFILE& f = a.drvo_file;
  DRVOOPT& o = a.drvo_opt;
  const RunSpecText& rs = *a.current.run_spec_text;
  *key = nullptr;
  *param = 0;

  p.function = process == kProcSort ? 's' : process == kProcMerge ? 'm' : 'c';
  p.optionfunc = 0;
  p.recoprat = kRecordPassing;
  p.msglevel = kMessageLevel;
  p.cdmode = kCodeSetAscii;
  p.chklevel = kCheckLevel;
  p.input_string = process == kProcMerge ? static_cast<uint32_t>(rs.input_names.size()) : 0;
  // The engine writes its context and pool limit back into these two
  // words; a reused record must not hand them to the next run.
  uint64_t memory = a.environment_block ? static_cast<uint64_t>(a.environment_block->memory_kb) * 1024u : 0;
  p.memsize = memory > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(memory);
  p.memarea = nullptr;
  p.reserved28 = 0;
  p.fldsep = nullptr;
  p.debuginfo = 0;
  p.keyoption = 0;
  p.keyoption2 = 0;

  if (a.key_option_block) {
    const KeyOptionBlock& k = *a.key_option_block;
    if (k.equal_key == 1) p.optionfunc |= DRVO_OPT_KEEP_INPUT_ORDER;
    if (k.equal_key == 2) p.optionfunc |= DRVO_OPT_SUPPRESS;
    if (k.order == 1) p.optionfunc |= DRVO_OPT_REVERSE;
    if (k.lower_as_upper) p.keyoption |= KEYATTR_FOLD_CASE;
    if (k.dictionary_order) p.keyoption |= KEYATTR_DICTIONARY;
    if (k.ignore_first_blank) p.keyoption |= KEYATTR_SKIP_BLANKS;
    if (k.ignore_ctrl_code) p.keyoption |= KEYATTR_NO_CONTROLS;
    if (k.compare_as_arith) p.keyoption |= KEYATTR_ARITHMETIC;
    if (k.avail_wide_char) p.keyoption2 |= CHARFORM_CHARS;
  }
  if (process == kProcCopy && (p.optionfunc & DRVO_OPT_SUPPRESS)) {
    *param = kStrSuppress;
    return kMsgKeyInfoRefused;
  }
  if (process == kProcCopy && (p.optionfunc & DRVO_OPT_REVERSE)) {
    *param = kStrReverse;
    return kMsgKeyInfoRefused;
  }

  p.linedlmt = 3;
  if (a.record_definition) {
    const RecordDefinition& r = *a.record_definition;
    if (p.fieldmode != 0) {
      if (r.field_form == kFieldFormFixed) p.fieldmode = kFieldModeFixed;
      if (r.field_form == kFieldFormFloating) p.fieldmode = kFieldModeFloating;
    }
    std::string bytes;
    if (!r.separator_literal.empty() && parse_separator_literal(r.separator_literal, &bytes)) {
      std::memset(a.separator_bytes, 0, sizeof a.separator_bytes);
      std::memcpy(a.separator_bytes, bytes.data(), bytes.size());
      p.fldsep = a.separator_bytes;
    }
    if (r.record_separator_index == 1) p.linedlmt = 2;
    if (r.record_separator_index == 2) p.linedlmt = 1;
  }

  // Files.
  auto* names = room<NameList>(&b->input_list, sizeof(NameList) + rs.input_names.size() * sizeof(char*));
  names->count = static_cast<uint32_t>(rs.input_names.size());
  for (size_t i = 0; i < rs.input_names.size(); ++i) names->names[i] = rs.input_names[i].c_str();
  auto* codes = room<FileSystemCodeList>(&b->fs_codes, sizeof(FileSystemCodeList) + 2);
  codes->count = 1;
  codes->codes[0] = rs.input_fs_code;
  f.input_list = names;
  f.output_name = rs.output_name.c_str();
  f.work_file_list = nullptr;
  f.message_file = nullptr;
  f.input_fs_codes = codes;
  f.output_option = 0;
  f.index_description = nullptr;
  f.output_list = nullptr;
  f.reserved32 = 0;
  const Definition& d = a.current;
  if (d.index_block) {
    // The index dialog keeps the whole description, header included.
    const EngineBlock& ib = *d.index_block;
    const size_t whole = offsetof(IndexDescription, items) + static_cast<size_t>(ib.count) * sizeof(IndexKeyItem);
    if (ib.count == 0 || ib.entries.size() != whole) return 1063;
    auto* index = room<IndexDescription>(&b->index, whole);
    std::memcpy(index, ib.entries.data(), whole);
    f.index_description = index;
  }

  // Record operations.
  o = DRVOOPT{};
  if (process != kProcCopy && d.sum_block) {
    if (!built(*d.sum_block, sizeof(SummationField))) return 1006;
    b->summation = summation_block_image(*d.sum_block);
    p.optionfunc |= DRVO_OPT_SUMMATION;
    o.summation = reinterpret_cast<SummationBlock*>(b->summation.data());
  }
  if (d.selection_block) {
    if (!built(*d.selection_block, sizeof(SelectionCondition))) return 1009;
    b->selection = selection_block_image(*d.selection_block);
    p.optionfunc |= DRVO_OPT_SELECTION;
    o.selection = reinterpret_cast<SelectionBlock*>(b->selection.data());
  }
  if (d.recon_block) {
    if (!built(*d.recon_block, sizeof(ReconstructionItem))) return 1008;
    b->reconstruction = recon_block_image(*d.recon_block);
    p.optionfunc |= DRVO_OPT_RECONSTRUCTION;
    o.reconstruction = reinterpret_cast<ReconstructionBlock*>(b->reconstruction.data());
  }

  // Keys.
  if (rs.has_keys && !rs.keys.empty()) {
    auto* k = room<DRVOKEY>(&b->keys, sizeof(DRVOKEY) + rs.keys.size() * sizeof(KeyEntry));
    k->count = static_cast<uint32_t>(rs.keys.size());
    std::memcpy(k->keys, rs.keys.data(), rs.keys.size() * sizeof(KeyEntry));
    *key = k;
  }
  return 0;
}
