// The definition check of OK (definition_check.h).
#include "gui/param/definition_check.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

#include "gui/edits/file_names.h"
#include "gui/ids/param_ids.h"
#include "gui/keys/key_item_grammar.h"
#include "gui/param/key_items.h"
#include "gui/text/message_ids.h"
#include "platform/fileio.h"
#include "platform/paths.h"

namespace {

constexpr int kMsgInputNameTooLong = 262 + kFileErrorMessageOffset;  // 1211
constexpr int kMsgInputPathInvalid = 256 + kFileErrorMessageOffset;  // 1205
constexpr int kMsgInputNotReady = 329 + kFileErrorMessageOffset;     // 1278

// Sends the user back to the control at fault. It shows no message itself; with select the whole
// text is marked, so that typing replaces it.
void fail(const DefinitionCheck& c, int id, bool select) {
  c.param.focus(id);
  if (select) c.param.select_all(id);
}

// The selected row of a format list, -1 when none.
int selected_row(View& v, int id, size_t count) {
  // The result is used unchecked as an index into kInputFormats or kOutputFormats, so a row at or
  // past count must come back as -1. When several rows are selected, the first one counts.
  std::vector<int> rows = v.selected(id);
  if (rows.empty() || rows.front() < 0 || static_cast<size_t>(rows.front()) >= count) return -1;
  return rows.front();
}

}  // namespace

// Returns the text of the first key that runs past the record, for use in the message, or an empty
// string when none is found.
std::string key_beyond_record(const std::string& keys, uint32_t record_length) {
  std::vector<KeyItem> items;
  KeyItemError error;
  if (!scan_key_items(keys, &items, &error)) return {};
  for (const KeyItem& item : items) {
    // A collating item carries character weights and has no place in the record.
    if (item.kind != KeyItemKind::kKey) continue;
    // A bit key's length is its mask: the key is the one byte at its
    // position.
    const bool bit = kRunKeyRules.types[item.type_index] == FT_BIT;
    // Positions count from 0, so the end is position plus length: "0.4asc" ends at 4 and fits a
    // record of 4 bytes, "1.4asc" ends at 5 and does not. A bit key at position 3 with mask 128
    // ends at 4, not 131. Both numbers come from at most ten digits, so the 64-bit sum cannot
    // wrap.
    const uint64_t end = item.position + (bit ? 1 : item.length);
    if (end > record_length) return item.text;
  }
  return {};
}

std::string sum_beyond_record(const Definition& d, uint32_t record_length) {
  // The block supplies the numbers and the text supplies the name to report, so both are needed.
  if (!d.sum_text || !d.sum_block) return {};
  const EngineBlock& block = *d.sum_block;
  // The entries must be exactly count records long, or the copies below could read past their end.
  if (block.entries.size() != block.count * sizeof(SummationField)) return {};
  // Block entry i and text item i belong together, so the shorter of the two lists ends the loop.
  for (size_t i = 0; i < block.count && i < d.sum_text->items.size(); ++i) {
    SummationField f;
    // The entries are raw bytes; copying each record out avoids reading a struct at an address
    // that may not be aligned for it.
    std::memcpy(&f, block.entries.data() + i * sizeof f, sizeof f);
    // Widened to 64 bits before adding, so that a very large position cannot wrap round and seem
    // to fit.
    if (uint64_t{f.position} + f.length > record_length) return d.sum_text->items[i];
  }
  return {};
}

std::string recon_beyond_record(const Definition& d, uint32_t record_length) {
  if (!d.recon_text || !d.recon_block) return {};
  const EngineBlock& block = *d.recon_block;
  if (block.entries.size() != block.count * sizeof(ReconstructionItem)) return {};
  for (size_t i = 0; i < block.count && i < d.recon_text->items.size(); ++i) {
    ReconstructionItem item;
    // Copied before the kind is looked at, because the kind is itself part of the record.
    std::memcpy(&item, block.entries.data() + i * sizeof item, sizeof item);
    // Values have no place in the record.
    if (item.kind == RECON_FIELD && uint64_t{item.source.position} + item.length > record_length) {
      return d.recon_text->items[i];
    }
  }
  return {};
}

std::string selection_beyond_record(const Definition& d, uint32_t record_length) {
  if (!d.selection_text || !d.selection_block) return {};
  const EngineBlock& block = *d.selection_block;
  if (block.entries.size() != block.count * sizeof(SelectionCondition)) return {};
  // A bit field's length is its mask: the field is the one byte at its
  // position.
  auto beyond = [record_length](uint8_t type, uint32_t position, uint32_t length) {
    return uint64_t{position} + (type == FT_BIT ? 1 : length) > record_length;
  };
  for (size_t i = 0; i < block.count && i < d.selection_text->items.size(); ++i) {
    SelectionCondition cond;
    std::memcpy(&cond, block.entries.data() + i * sizeof cond, sizeof cond);
    // operand2_kind does double duty: SELKIND_CONSTANT marks a constant, which has no place in the
    // record, and any other value is the second field's type, passed to beyond as such.
    const bool field2 = cond.operand2_kind != SELKIND_CONSTANT;
    // One field past the end is enough to report the whole condition. With a record length of 80,
    // a four-byte field at 78 ends at 82 and is refused.
    if (beyond(cond.operand1_type, cond.operand1_position, cond.operand1_length) ||
        (field2 && beyond(cond.operand2_kind, cond.operand2.position, cond.operand2_length))) {
      return d.selection_text->items[i];
    }
  }
  return {};
}

// Only a result of 1 counts as the same file; any other value is taken as different.
bool same_file(const std::string& a, const std::string& b) { return path_same_file(a.c_str(), b.c_str()) == 1; }

int input_open_error(const std::string& path) {
  // Without blocking: a FIFO input opens at once instead of holding the
  // window up until a writer comes (the run reads it later).
  int fd = file_open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  // errno is read straight after the failed open, before another call can change it.
  if (fd < 0) return errno;
  file_close(fd);
  return 0;
}

// Runs the checks in order and stops at the first failure with the focus on a control to correct.
// The run specification is collected in a local and stored only after the last check, but the
// collating tables and the fields of drvo_prim and drvo_file are written along the way, so a
// refused definition may already have changed them.
bool check_definition(const DefinitionCheck& c) {
  View& v = c.param;
  GuiWorkArea& a = c.area;
  Messages& m = c.messages;
  if (c.dialog_open) return false;

  // 1
  for (auto& table : a.collating_tables) {
    // Each byte starts with its own value as weight, so 65 weighs 65. Without this reset, weights
    // from an earlier check could remain in the table handed to parse_key_items.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i);
  }
  // Dropped before the first check that can refuse, so a failure does not leave the previous
  // specification in place.
  a.current.run_spec_text.reset();
  // Multiplied in 64 bits and then capped: 4194304 KB is 4294967296 bytes, one more than 32 bits
  // hold, and becomes 4294967295. Without an environment block the size is 0.
  uint64_t memory = a.environment_block ? static_cast<uint64_t>(a.environment_block->memory_kb) * 1024u : 0;
  a.drvo_prim.memsize = memory > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(memory);

  const std::string input = v.text(kIdInputFiles);
  const std::string output = v.text(kIdOutputFile);
  const std::string keys = v.text(kIdKeys);
  // 2, 3, 4
  if (input.empty()) {
    m.show(kMsgNoInputName);
    fail(c, kIdInputFiles, false);
    return false;
  }
  if (output.empty()) {
    m.show(kMsgNoOutputName);
    fail(c, kIdOutputFile, false);
    return false;
  }
  std::vector<std::string> inputs = split_file_names(input);
  // A text that is not empty can still split into no names.
  if (inputs.empty()) {
    m.show(kMsgNoInputName);
    fail(c, kIdInputFiles, false);
    return false;
  }
  // 5
  int key_count = count_key_items(m, keys);
  // The count is taken for a copy too, so a refused key text stops that as well. A count of 0
  // passes and leaves has_keys unset.
  if (key_count < 0) {
    fail(c, kIdKeys, false);
    return false;
  }

  RunSpecText rs;
  rs.typed_input_length = input.size();
  rs.typed_output_length = output.size();
  rs.typed_key_length = c.process_kind == kProcCopy ? 0 : keys.size();
  // 7
  for (const std::string& name : inputs) {
    // Tested before the open, so that an overlong name gets its own message and not the invalid
    // path one.
    if (name.size() > kMaxInputNameLength) {
      m.show(kMsgInputNameTooLong);
      fail(c, kIdInputFiles, true);
      return false;
    }
    if (name.empty()) {
      m.show(kMsgFileSpecError, {MessageParam::str(kStrInput)});
      fail(c, kIdInputFiles, true);
      return false;
    }
    // A caller can supply its own open_error; like input_open_error, it has to return 0 or an
    // errno value.
    int err = c.open_error ? c.open_error(name) : input_open_error(name);
    // The name the open refused follows in a second line: with several
    // inputs the message alone does not say which one it is.
    if (err == ENOENT || err == ENOTDIR || err == ENAMETOOLONG || err == EINVAL) {
      m.show(kMsgWithFile, {MessageParam::str(kMsgInputPathInvalid), MessageParam::of(name)});
      fail(c, kIdInputFiles, true);
      return false;
    }
    // Other error numbers, EACCES for one, do not refuse the definition at this step.
    if (err == ENOMEDIUM || err == ENXIO) {
      m.show(kMsgWithFile, {MessageParam::str(kMsgInputNotReady), MessageParam::of(name)});
      fail(c, kIdInputFiles, true);
      return false;
    }
  }
  // Copied, not moved, because step 15 still walks inputs.
  rs.input_names = inputs;
  // 9, 10
  std::vector<std::string> outputs = split_file_names(output);
  if (outputs.size() > 1) {
    m.show(kMsgMultipleOutputs);
    fail(c, kIdOutputFile, true);
    return false;
  }
  if (outputs.empty() || outputs.front().empty()) {
    m.show(kMsgNoOutputName);
    fail(c, kIdOutputFile, true);
    return false;
  }
  rs.output_name = outputs.front();
  // 11
  if (c.process_kind != kProcCopy && key_count > 0) {
    // A merge uses the second collating table, a sort the first.
    uint8_t* table = a.collating_tables[c.process_kind == kProcMerge ? 1 : 0];
    if (!parse_key_items(m, keys, static_cast<size_t>(key_count), table, &rs.keys)) {
      fail(c, kIdKeys, false);
      return false;
    }
    rs.has_keys = true;
    rs.key_text = keys;
  }
  // 12, 13
  int in_row = selected_row(v, kIdInputFormat, kInputFormatCount);
  if (in_row < 0) {
    m.show(kMsgNoInputFormat);
    fail(c, kIdInputFormat, false);
    return false;
  }
  const FileFormatEntry& in = kInputFormats[in_row];
  rs.input_format_code = in.format_code;
  rs.input_fs_code = in.file_system_class;
  a.drvo_prim.recform = in.format_record_form;
  a.drvo_prim.fieldmode = in.field_mode;
  int out_row = selected_row(v, kIdOutputFormat, kOutputFormatCount);
  if (out_row < 0) {
    m.show(kMsgNoOutputFormat);
    fail(c, kIdOutputFormat, false);
    return false;
  }
  const FileFormatEntry& out = kOutputFormats[out_row];
  rs.output_format_code = out.format_code;
  // Text must stand on both sides or on neither.
  if (in.format_code != out.format_code && (in.format_code == kFmtText || out.format_code == kFmtText)) {
    m.show(kMsgTextFilesOnly);
    fail(c, kIdInputFormat, false);
    return false;
  }
  if (out.format_code == kFmtBinaryFix && in.format_record_form != out.format_record_form) {
    m.show(kMsgFormatCombination);
    fail(c, kIdInputFormat, false);
    return false;
  }
  a.drvo_file.output_fs_code = out.file_system_class;
  // 14
  const std::string length = v.text(kIdRecordLength);
  if (length.empty()) {
    m.show(kMsgNoRecordLength);
    fail(c, kIdRecordLength, false);
    return false;
  }
  std::string digits;
  if (check_numeric_edit(m, &digits, length, kNumRecordLength, 16) < 0) {
    fail(c, kIdRecordLength, true);
    return false;
  }
  unsigned long long value = std::strtoull(digits.c_str(), nullptr, 10);
  // This also catches a number too large for strtoull, which returns the largest unsigned long
  // long.
  if (value < 1 || value > kMaxRecordLength) {
    m.show(kMsgRecordLengthRange);
    fail(c, kIdRecordLength, true);
    return false;
  }
  rs.record_length = static_cast<uint32_t>(value);
  a.drvo_prim.reclen = rs.record_length;
  // 14c-14f: the items of the definition whose fields must lie within
  // the record (floating fields are numbered, not placed).
  const bool floating = in.field_mode != 0 && a.record_definition &&
                        a.record_definition->field_form == kFieldFormFloating;
  if (!floating) {
    struct Placed {
      bool applies;
      std::string beyond;  // the first item that does not fit
      int message;
      int focus;           // the summation, reconstruction and selection have dialogs of their own
    };
    // All four searches run before the loop, and the order of the rows decides which misfit is
    // reported first. A copy skips the keys, since has_keys is then false, and the summation.
    const Placed placed[] = {
        {rs.has_keys, key_beyond_record(keys, rs.record_length), kMsgKeyBeyondRecord, kIdKeys},
        {c.process_kind != kProcCopy, sum_beyond_record(a.current, rs.record_length), kMsgSumBeyondRecord,
         kIdParamOk},
        {true, recon_beyond_record(a.current, rs.record_length), kMsgReconBeyondRecord, kIdParamOk},
        {true, selection_beyond_record(a.current, rs.record_length), kMsgSelectionBeyondRecord, kIdParamOk},
    };
    for (const Placed& p : placed) {
      if (!p.applies || p.beyond.empty()) continue;
      m.show(p.message, {MessageParam::of(p.beyond), MessageParam::of(std::to_string(rs.record_length))});
      fail(c, p.focus, false);
      return false;
    }
  }
  // 15
  a.drvo_prim.fileoprat = 0;
  for (const std::string& name : inputs) {
    if (!same_file(rs.output_name, name)) continue;
    // Only a sort may write over its own input, and only after a Yes, which sets the flag cleared
    // above. One Yes is enough, so the remaining inputs are not compared. A merge or copy is
    // refused outright.
    if (c.process_kind == kProcSort) {
      MsgButton b = m.show(kMsgSameInputOutput, {MessageParam::of(rs.output_name)}, kSevYesNo);
      if (b == MsgButton::kYes) {
        a.drvo_prim.fileoprat = kFileOpOutputMayBeInput;
        break;
      }
      fail(c, kIdOutputFile, true);
      return false;
    }
    m.show(kMsgOutputIsInput, {MessageParam::of(rs.output_name)});
    fail(c, kIdOutputFile, false);
    return false;
  }
  // 16
  if (c.process_kind != kProcCopy && a.current.sum_block && a.key_option_block &&
      (a.key_option_block->equal_key == 1 || a.key_option_block->equal_key == 2)) {
    // An equal-key choice of 1 (FIFO) or 2 (Suppress) cannot go with a summation; 0 or a missing
    // option block passes.
    m.show(kMsgSumWithEqualKey);
    fail(c, kIdParamOk, false);
    return false;
  }
  // Reached only when no check refused, so after this call a stored specification means the
  // definition passed.
  a.current.run_spec_text = std::move(rs);
  return true;
}
