// Loading one definition from a storage file (storage_file.h).
#include <cstring>

#include "gui/ids/param_ids.h"
#include "gui/storage/storage_file.h"
#include "gui/text/message_ids.h"

namespace {

// Index of an input or output format name, -1 when unknown; the older
// names "QuellanFix" and "QuellanVar" are the COBOL sequential entries.
int input_format_index(const std::string& name) {
  for (size_t i = 0; i < kInputFormatCount; ++i) {
    if (name == kInputFormatNames[i]) return static_cast<int>(i);
  }
  // Indexes 2 and 3 are the places of "QuellanSeqFix" and "QuellanSeqVar" in kInputFormatNames, so
  // a change of the table's order must be followed here.
  if (name == "QuellanFix") return 2;
  if (name == "QuellanVar") return 3;
  return -1;
}

int output_format_index(const std::string& name) {
  for (size_t i = 0; i < kOutputFormatCount; ++i) {
    if (name == kOutputFormatNames[i]) return static_cast<int>(i);
  }
  // The output table has a single sequential entry, so both older names lead to index 2.
  if (name == "QuellanFix" || name == "QuellanVar") return 2;
  return -1;
}

// Steps 7 to 9 of the load: one record operation's text, block, loader
// and status pane.
void load_operation(const StorageLoad& s, const std::string& value, bool quoted, std::optional<SpecText>& text,
                    std::optional<EngineBlock>& block, BlockLoader loader, int pane, const char* pane_text,
                    int failure_message) {
  // text and block refer to members of the work area's current definition. The loader receives
  // only the area, so the new text has to be stored there before it is called.
  text.reset();
  if (value.empty()) {
    if (s.status_bar_shown) s.panes.set_param_pane(pane, "");
    block.reset();
    return;
  }
  text = SpecText{quoted ? split_quoted(value) : split_blanks(value), value.size()};
  // Dropping the old block first means that a refused text leaves none behind, and that the pane
  // below reports only what this loader built. The text itself stays after a refusal.
  block.reset();
  if (!loader(s.area, s.messages) && failure_message) s.messages.show(failure_message);
  if (s.status_bar_shown) s.panes.set_param_pane(pane, block ? pane_text : "");
}

}  // namespace

// Splits at blanks outside single quotes and keeps the quotes in the items: a 'b c' d gives a, 'b
// c' and d. A doubled quote closes and reopens the quoting, so 'it''s' stays one item. An unclosed
// quote runs to the end of the value.
std::vector<std::string> split_quoted(const std::string& value) {
  std::vector<std::string> items(1);
  bool quoted = false;
  for (char c : value) {
    if (quoted) {
      items.back() += c;
      if (c == '\'') quoted = false;
    } else if (c == '\'') {
      items.back() += c;
      quoted = true;
    } else if (c == ' ') {
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  return items;
}

std::vector<std::string> split_blanks(const std::string& value) {
  // Starting with one item makes an empty value yield one empty item. Two blanks in a row yield an
  // empty item between them, so join_items over all items gives back the same text.
  std::vector<std::string> items(1);
  for (char c : value) {
    if (c == ' ') {
      items.emplace_back();
    } else {
      items.back() += c;
    }
  }
  return items;
}

void load_storage_file(const StorageLoad& s) {
  const std::string section = process_name(s.process_kind);
  auto get = [&](const char* key, const char* def) {
    return profile_get(s.path, section, key, def, std::string::npos);
  };
  Definition& d = s.area.current;
  const bool copy = s.process_kind == kProcCopy;

  s.param.set_text(kIdInputFiles, from_profile_file_name(get("InputFiles", "")));
  s.param.set_text(kIdOutputFile, from_profile_file_name(get("OutputFile", "")));
  if (!copy) s.param.set_text(kIdKeys, get("Keys", ""));

  int in = input_format_index(get("InputFileFormat", ""));
  if (in >= 0) {
    s.param.select(kIdInputFormat, {kInputFormats[in].index});
  } else {
    s.param.select(kIdInputFormat, {});
    s.messages.show(kMsgSpecError, {MessageParam::str(kStrInputFileFormat)});
    s.param.focus(kIdInputFormat);
  }
  int out = output_format_index(get("OutputFileFormat", ""));
  if (out >= 0) {
    s.param.select(kIdOutputFormat, {kOutputFormats[out].index});
    // The index command is usable only with the indexed output format, so it is set along with the
    // list on both branches.
    s.param.enable(kPopupParamIndex, out == kOutputIndexedEntry);
  } else {
    s.param.select(kIdOutputFormat, {});
    s.param.enable(kPopupParamIndex, false);
    s.messages.show(kMsgSpecError, {MessageParam::str(kStrOutputFileFormat)});
    // When both format names are unknown the focus ends on this list, because it is checked last.
    s.param.focus(kIdOutputFormat);
  }

  s.param.set_text(kIdRecordLength, get("RecordLength", ""));

  // The condition is stored before Select is loaded, since the selection loader builds its block
  // from both texts.
  std::string cond = get("SelectCond", "");
  if (cond.empty()) {
    d.select_cond_text.reset();
  } else {
    d.select_cond_text = cond;
  }
  load_operation(s, get("Select", ""), true, d.selection_text, d.selection_block, s.loaders.selection, 0,
                 kPaneRecordSelect, 0);
  load_operation(s, get("Reconstruct", ""), true, d.recon_text, d.recon_block, s.loaders.reconstruction, 1,
                 kPaneRecordReconst, 0);
  if (!copy) {
    load_operation(s, get("Sum", ""), false, d.sum_text, d.sum_block, s.loaders.summation, 2, kPaneRecordSum, 0);
  }

  std::string index = get("QuellanIdx", "");
  d.index_text.reset();
  if (index.empty()) {
    // Without index keys the old block and flags are cleared too, and the compress values are not
    // read.
    d.index_block.reset();
    d.index_compress_flags = 0;
    return;
  }
  d.index_text = SpecText{split_blanks(index), index.size()};
  d.index_compress_flags = 0;
  // A missing compress key counts as "Yes", so a file that has only QuellanIdx loads with both
  // flags set.
  if (same_word(get("QuellanCompress", "Yes"), "Yes")) d.index_compress_flags |= kIndexCompressKeys;
  if (same_word(get("QuellanRecordCompress", "Yes"), "Yes")) d.index_compress_flags |= kIndexCompressRecords;
  d.index_block.reset();
  // Unlike the record operations, a refused index loses its text as well, so text and block are
  // either both there or both absent.
  if (!s.loaders.index(s.area, s.messages)) d.index_text.reset();
}
