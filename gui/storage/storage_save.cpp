// Saving one definition into a storage file or the history file
// (storage_file.h).
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/ids/shown_names.h"
#include "gui/storage/storage_file.h"
#include "gui/text/message_ids.h"

// Writes the menu settings and one process's definition through a ProfileWriter, which the caller
// commits. The two tables give the file's format names and are also searched by the load, so their
// order must match kInputFormats and kOutputFormats. The window's controls supply the file names,
// keys and formats, while the work area supplies the specification texts. A text is written only
// if its engine block exists.
const char* const kInputFormatNames[kInputFormatCount] = {
    "Text", "Binary", "QuellanSeqFix", "QuellanSeqVar", "QuellanIdxFix", "QuellanIdxVar", "QuellanRelFix",
    "QuellanRelVar"};
const char* const kOutputFormatNames[kOutputFormatCount] = {"Text", "Binary", "QuellanSeq", "QuellanIdx",
                                                            "QuellanRel"};

namespace {

// The file's name of the format a list shows ("" when the list shows no
// entry of the table).
std::string format_name(const std::string& shown, const FileFormatEntry* table, const char* const* names,
                        size_t count) {
  for (size_t i = 0; i < count; ++i) {
    // The comparison uses the name as shown in the list, not the file's name. An empty result is
    // read back as an unknown format, which brings a message at the next load.
    if (shown == shown_format_name(table[i].name)) return names[i];
  }
  return {};
}

// The first count items of a text, joined; "" when the text or its block
// is missing.
std::string joined(const std::optional<SpecText>& text, const std::optional<EngineBlock>& block, size_t count) {
  // A text whose block was refused or never built is saved as empty, so a later load does not meet
  // it again.
  if (!text || !block) return {};
  return join_items(text->items, count);
}

}  // namespace

std::string join_items(const std::vector<std::string>& items, size_t count) {
  std::string out;
  for (size_t i = 0; i < count && i < items.size(); ++i) {
    // The index is tested, not whether out is empty, so an empty first item keeps its blank: ""
    // and "b" give " b".
    if (i) out += ' ';
    out += items[i];
  }
  return out;
}

int save_storage_file(const StorageSave& s) {
  ProfileWriter& w = s.writer;
  if (profile_file_writable(w.path()) == WriteCheck::kRefused) {
    s.messages.show(kMsgCannotOutput, {MessageParam::of(w.path())});
    return 0;
  }
  const std::string dravomat = kSectionDravomat;
  w.put(dravomat, "SaveAtEnd", yes_no(s.main_menu.checked(kCmdSaveStatus)));
  w.put(dravomat, "Iconic", yes_no(s.main_menu.checked(kCmdIconic)));
  w.put(dravomat, "Resume", yes_no(s.main_menu.checked(kCmdNonInitialize)));
  // With no process the three menu settings are already put, although the result is 0.
  if (s.process_kind < kProcSort || s.process_kind > kProcCopy) return 0;

  const std::string section = process_name(s.process_kind);
  const bool copy = s.process_kind == kProcCopy;
  w.put(dravomat, "Proc", section);

  // Parameter window texts.
  if (s.param) {
    View& p = *s.param;
    // Normalising comes first, so that the file-name rule is applied to the list in its final
    // quoted form.
    w.put(section, "InputFiles", to_profile_file_name(normalised_name_list(p.text(kIdInputFiles))));
    w.put(section, "OutputFile", to_profile_file_name(normalised_name_list(p.text(kIdOutputFile))));
    if (!copy) w.put(section, "Keys", p.text(kIdKeys));
    w.put(section, "InputFileFormat",
          format_name(p.text(kIdInputFormat), kInputFormats, kInputFormatNames, kInputFormatCount));
    w.put(section, "OutputFileFormat",
          format_name(p.text(kIdOutputFormat), kOutputFormats, kOutputFormatNames, kOutputFormatCount));
    w.put(section, "RecordLength", p.text(kIdRecordLength));
  } else {
    s.messages.show(kMsgLogicalError);
  }

  // Without a parameter window the definition is the process's copy.
  const Definition& d = s.param ? s.area.current : s.area.copy_of(s.process_kind);

  // Index keys.
  w.put(section, "QuellanIdx", "");
  // These defaults clear any index left in the section by an earlier save, and are replaced below
  // only when the window shows the indexed output format. Without a parameter window they stand.
  w.put(section, "QuellanCompress", "Yes");
  w.put(section, "QuellanRecordCompress", "Yes");
  if (s.param && s.param->text(kIdOutputFormat) == shown_format_name(kOutputFormats[kOutputIndexedEntry].name)) {
    w.put(section, "QuellanIdx", joined(d.index_text, d.index_block, d.index_text ? d.index_text->items.size() : 0));
    w.put(section, "QuellanCompress", yes_no(d.index_compress_flags & kIndexCompressKeys));
    w.put(section, "QuellanRecordCompress", yes_no(d.index_compress_flags & kIndexCompressRecords));
  }

  // Record operations.
  w.put(section, "Select", joined(d.selection_text, d.selection_block,
                                  d.selection_text ? d.selection_text->items.size() : 0));
  w.put(section, "SelectCond", d.select_cond_text ? *d.select_cond_text : std::string());
  // The block's count, not the number of items, limits what is written: with a count of 2, items
  // a, b and c are saved as "a b".
  w.put(section, "Reconstruct", joined(d.recon_text, d.recon_block, d.recon_block ? d.recon_block->count : 0));
  if (!copy) w.put(section, "Sum", joined(d.sum_text, d.sum_block, d.sum_block ? d.sum_block->count : 0));
  return 1;
}
