// The contents view of a dialog (preview_pane.h): where a dialog's preview
// input comes from (its parameter window's controls), opening the preview
// into the view (disabled, without a word, when nothing can be shown), and
// passing the mouse to the field picker. The key field,
// selection view, summation and reconstruction dialogs share it, so they
// pick fields the same way.
#include "gui/preview/preview_pane.h"

#include "gui/edits/file_names.h"
#include "gui/ids/param_ids.h"
#include "gui/ids/shown_names.h"
#include "gui/workarea/name_tables.h"

namespace {

constexpr int kMaxRecordLength = 32000;

}  // namespace

PreviewInput preview_input(const std::string& input_name, uint8_t input_format_code, bool is_text, int record_length,
                           const GuiWorkArea& area) {
  PreviewInput in;
  in.input_name = input_name;
  in.input_format_code = input_format_code;
  in.is_text = is_text;
  in.record_length = record_length > 0 && record_length <= kMaxRecordLength ? static_cast<uint32_t>(record_length) : 0;
  in.record_separator_index = area.record_definition ? area.record_definition->record_separator_index : 0;
  return in;
}

PreviewInput preview_input_of_controls(View& param, const GuiWorkArea& area) {
  const std::string names = param.text(kIdInputFiles);
  const std::vector<std::string> split = split_file_names(names);
  const std::string name = first_name_length(names) > 0 && !split.empty() ? split.front() : names;
  const FileFormatEntry* f =
      find_format_by_name(kInputFormats, kInputFormatCount, param.text(kIdInputFormat).c_str(), shown_format_name);
  const uint8_t code = f ? f->format_code : 0;
  const bool is_text = f == &kInputFormats[0];
  // The record length as the parameter window checked it: blanks, then
  // only digits; anything else is no length.
  const std::string text = param.text(kIdRecordLength);
  size_t i = text.find_first_not_of(' ');
  long length = 0;
  if (i != std::string::npos && text.size() - i <= 5) {
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) length = length * 10 + (text[i] - '0');
    if (i != text.size()) length = 0;
  }
  return preview_input(name, code, is_text, static_cast<int>(length), area);
}

bool PreviewPane::open(const PreviewInput& input, const GuiWorkArea& area) {
  picker_.reset();
  preview_ = RecordPreview{};
  if (!load_preview(input, &preview_)) {
    preview_ = RecordPreview{};
    dialog_.enable(contents_id_, false);
    return false;
  }
  std::vector<std::string> lines;
  lines.reserve(preview_.lines.size());
  for (const PreviewLine& l : preview_.lines) lines.push_back(l.glyphs);
  surface_.set_lines(lines);
  dialog_.enable(contents_id_, true);
  picker_ = std::make_unique<FieldPicker>(preview_, pick_rules(area, input.input_format_code, input.is_text), dialog_,
                                          pick_edits(kind_, area.pick_target));
  return true;
}

void PreviewPane::show_selection() { surface_.set_selection(picker_->anchor(), picker_->caret()); }

void PreviewPane::on_press(PickPoint p) {
  if (!picker_) return;
  picker_->press(p);
  show_selection();
}

void PreviewPane::on_move(PickPoint p) {
  if (!picker_) return;
  picker_->move(p);
  show_selection();
}

void PreviewPane::on_release(PickPoint p) {
  if (!picker_) return;
  picker_->release(p);
  show_selection();
}
