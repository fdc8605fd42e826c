// Keeping and bringing back a definition (definition_store.h): filling the
// parameter window's controls again from a run text, restoring the saved
// copy of a process when Non Initialize is checked, and ending a
// definition after a run. Engine blocks are copied entry by entry, and the
// addresses an entry holds into its own block's values are moved onto the
// copy, so a restored block never points into the one it came from.
#include "gui/param/definition_store.h"

#include <cstring>

#include "gui/edits/file_names.h"
#include "gui/ids/param_ids.h"
#include "gui/profile/profile.h"
#include "gui/profile/recent_lists.h"

namespace {

int format_row(const FileFormatEntry* table, size_t count, uint8_t code) {
  for (size_t i = 0; i < count; ++i) {
    if (table[i].format_code == code) return table[i].index;
  }
  return -1;
}

std::optional<EngineBlock> copy_block(const std::optional<EngineBlock>& b) {
  if (!b) return std::nullopt;
  return copy_engine_block(*b);
}

}  // namespace

EngineBlock copy_engine_block(const EngineBlock& from) {
  EngineBlock to = from;
  // Every pointer-aligned word of the entries that points into one of the
  // old values is moved onto the same place in the new one.
  for (size_t at = 0; at + sizeof(uintptr_t) <= to.entries.size(); at += sizeof(uintptr_t)) {
    uintptr_t word;
    std::memcpy(&word, to.entries.data() + at, sizeof word);
    for (size_t v = 0; v < from.values.size(); ++v) {
      const auto begin = reinterpret_cast<uintptr_t>(from.values[v].data());
      if (from.values[v].empty() || word < begin || word >= begin + from.values[v].size()) continue;
      uintptr_t moved = reinterpret_cast<uintptr_t>(to.values[v].data()) + (word - begin);
      std::memcpy(to.entries.data() + at, &moved, sizeof moved);
      break;
    }
  }
  return to;
}

bool fill_param_controls(View& v, const RunSpecText& rs, int process_kind) {
  std::string input;
  for (const std::string& name : rs.input_names) input = append_file_name(input, name);
  v.set_text(kIdInputFiles, input);
  v.set_text(kIdOutputFile, quote_name(rs.output_name));
  if (process_kind != kProcCopy && rs.has_keys) v.set_text(kIdKeys, rs.key_text);
  int in = format_row(kInputFormats, kInputFormatCount, rs.input_format_code);
  if (in < 0) return false;
  v.select(kIdInputFormat, {in});
  int out = format_row(kOutputFormats, kOutputFormatCount, rs.output_format_code);
  if (out < 0) return false;
  v.select(kIdOutputFormat, {out});
  v.enable(kPopupParamIndex, out == kOutputIndexedEntry);
  if (rs.record_length > 0) v.set_text(kIdRecordLength, std::to_string(rs.record_length));
  return true;
}

void restore_process_set(GuiWorkArea& a, int process_kind) {
  const Definition& saved = a.copy_of(process_kind);
  Definition d = saved;
  d.recon_block = copy_block(saved.recon_block);
  d.selection_block = copy_block(saved.selection_block);
  d.sum_block = copy_block(saved.sum_block);
  d.index_block = copy_block(saved.index_block);
  d.index_aux1 = copy_block(saved.index_aux1);
  d.index_aux2 = copy_block(saved.index_aux2);
  if (process_kind == kProcCopy) {
    d.sum_text.reset();
    d.sum_block.reset();
  }
  a.current = std::move(d);
}

void end_definition(GuiWorkArea& a, int process_kind, View& param, const std::string& history_path) {
  if (a.run_success && process_kind >= kProcSort && process_kind <= kProcCopy) {
    ProfileWriter w(history_path);
    save_recent_lists(param, process_kind, w);
    w.commit();
    Definition& saved = a.copy_of(process_kind);
    // Moving keeps the blocks' values where they are, so the addresses in
    // their entries stay right.
    saved = std::move(a.current);
    if (process_kind == kProcCopy) {
      saved.sum_text.reset();
      saved.sum_block.reset();
    }
  }
  a.current = Definition{};
}
