// The parameter window's presenter (param_presenter.h).
#include "gui/param/param_presenter.h"

#include <cstdlib>

#include "gui/edits/file_names.h"
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/ids/shown_names.h"
#include "gui/param/definition_check.h"
#include "gui/param/definition_store.h"
#include "gui/profile/recent_lists.h"
#include "gui/text/message_ids.h"

namespace {

// Longest gap, in milliseconds, that on_scroll still counts as a held button; the comparison is
// strict, so a gap of exactly 20 is a slow step.
constexpr uint64_t kFastStepMs = 20;
// Has to stay equal to kMaxRecordLength in definition_check.h, or this window would accept a
// length that the limit declared for the check at OK does not match.
constexpr long kMaxLength = 32000;

// The name message 500 gives a dialog that could not be opened.
int dialog_name(int command) {
  // The selection, reconstruction and summation commands share the default name.
  switch (command) {
    case kIdViewKeys: return kStrKeyField;
    case kCmdIndex: return kStrIndex;
    default: return kStrRecord;
  }
}

}  // namespace

ParamPresenter::ParamPresenter(View& view, ParamHost& host, int process_kind, GuiWorkArea& area, ShellState& shell,
                               StatusPanes& panes, const ParamServices& services, ParamDialogs dialogs)
    : view_(view), host_(host), process_(process_kind), area_(area), shell_(shell), panes_(panes),
      services_(services), dialogs_(std::move(dialogs)) {}

// Writes only while the status bar item is checked; an absent block writes an empty text, which
// clears what the pane showed before.
void ParamPresenter::set_pane(int pane, bool present, const char* text) {
  if (host_.main_menu().checked(kCmdStatusBar)) panes_.set_param_pane(pane, present ? text : "");
}

// Settles the current definition first, because the panes below and on_setup read it. The menu
// items turned off here are the ones on_close turns on again, so the two lists must be changed
// together.
void ParamPresenter::on_create() {
  if (host_.main_menu().checked(kCmdNonInitialize)) {
    restore_process_set(area_, process_);
  } else {
    area_.current = Definition{};
  }
  up_ = down_ = Step{};
  const Definition& d = area_.current;
  set_pane(0, d.selection_block.has_value(), kPaneRecordSelect);
  set_pane(1, d.recon_block.has_value(), kPaneRecordReconst);
  // Stays blank for a restored Copy definition, since restore_process_set drops its summation
  // block.
  set_pane(2, d.sum_block.has_value(), kPaneRecordSum);
  View& menu = host_.main_menu();
  menu.enable(kPopupProcess, false);
  // The items too: their accelerators and tool-bar buttons open no second
  // window.
  for (int id : {kCmdSort, kCmdMerge, kCmdCopy}) menu.enable(id, false);
  menu.enable(kCmdRecord, false);
  menu.enable(kCmdNonInitialize, false);
}

// The format lists are filled before anything is selected, as fill_param_controls picks rows by
// number. Rows follow the order of kInputFormats and kOutputFormats, and run_dialog indexes the
// input table by the selected row.
void ParamPresenter::on_setup() {
  const bool copy = process_ == kProcCopy;
  if (copy) {
    view_.show(kIdKeyLabel, false);
    view_.show(kIdKeys, false);
    view_.show(kIdViewKeys, false);
  }
  std::vector<std::string> in, out;
  for (const FileFormatEntry& e : kInputFormats) in.push_back(shown_format_name(e.name));
  for (const FileFormatEntry& e : kOutputFormats) out.push_back(shown_format_name(e.name));
  view_.set_list(kIdInputFormat, in);
  view_.set_list(kIdOutputFormat, out);
  view_.select(kIdInputFormat, {0});
  view_.select(kIdOutputFormat, {0});
  // Off to begin with; fill_param_controls sets it again from the restored output format, and
  // on_command on each later change of the format.
  view_.enable(kPopupParamIndex, false);
  if (host_.main_menu().checked(kCmdNonInitialize) && area_.current.run_spec_text) {
    if (!fill_param_controls(view_, *area_.current.run_spec_text, process_)) return;
  }
  if (copy) view_.show(kCmdRecordSummation, false);
  load_recent_lists(view_, process_, shell_.history_path);
  view_.focus(kIdInputFiles);
}

void ParamPresenter::on_command(int id) {
  switch (id) {
    case kIdOutputFormat: {
      std::vector<int> rows = view_.selected(kIdOutputFormat);
      view_.enable(kPopupParamIndex, !rows.empty() && rows.front() == kOutputIndexedEntry);
      break;
    }
    case kIdViewInput:
      browse(kIdInputFiles, true);
      break;
    case kIdViewOutput:
      browse(kIdOutputFile, false);
      break;
    case kIdViewKeys:
    case kCmdRecordSelection:
    case kCmdRecordReconstruction:
    case kCmdRecordSummation:
    case kCmdIndex:
      run_dialog(id);
      break;
    case kCmdFunctionExplanation:
      // Relies on three consecutive help ids in process order: Sort (1) gives kHelpSort, Copy (3)
      // gives kHelpSort + 2.
      services_.help.show_context(kHelpSort + process_ - 1);
      view_.focus(kIdParamOk);
      break;
    case kIdParamOk:
      on_ok();
      break;
    case kIdParamCancel:
      host_.focus_main();
      host_.close_window();
      break;
    case kIdEndDefinition:
      end_definition(area_, process_, view_, shell_.history_path);
      break;
    default:
      break;
  }
}

// With append the chosen name joins those already in the combo, otherwise it replaces the text.
// The File popup and the two shell flags are put back whether or not a file was chosen.
void ParamPresenter::browse(int combo, bool append) {
  View& menu = host_.main_menu();
  menu.enable(kPopupFile, false);
  FileDialogRequest r;
  const GuiLanguage lang = gui_language();
  r.title = string_text(append ? kStrInputFile : kStrOutputFile, lang);
  const char* filter = string_text(kStrFileFilter, lang);
  r.filters = parse_file_filters(filter ? filter : "");
  r.filter_index = 0;
  // Only the folder must exist: an output is often a file still to come.
  r.path_must_exist = true;
  shell_.browse_dialog_open = true;
  shell_.dialog_busy = true;
  std::string chosen;
  bool ok = services_.files.choose(r, &chosen);
  shell_.browse_dialog_open = false;
  shell_.dialog_busy = false;
  // For inputs, a.txt in the combo and a chosen "my b.txt" give a.txt "my b.txt", the quotes being
  // added because of the blank. A cancelled dialog leaves the text as it was.
  if (ok) view_.set_text(combo, append ? append_file_name(view_.text(combo), chosen) : quote_name(chosen));
  menu.enable(kPopupFile, true);
  view_.focus(combo);
  view_.select_all(combo);
}

// Returns true with a length of 0 when the field is empty or blank, so callers must take 0 as "not
// given". Leading blanks are skipped, but a trailing one counts as a non-digit: "  120" gives 120,
// "120 " is refused.
bool ParamPresenter::check_record_length(int* length) {
  *length = 0;
  std::string text = view_.text(kIdRecordLength);
  if (text.size() > 256) text.resize(256);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return true;
  bool digits = text.size() < 255;
  for (size_t j = i; j < text.size() && digits; ++j) digits = text[j] >= '0' && text[j] <= '9';
  if (!digits) {
    services_.messages.show(kMsgSpecError, {MessageParam::str(kStrRecordLength)});
    return false;
  }
  const std::string number = text.substr(i);
  // More than five digits is out of range whatever they say.
  long value = number.size() > 6 ? kMaxLength + 1 : std::strtol(number.c_str(), nullptr, 10);
  // The conversion above sees at most six digits, so it cannot overflow a long; 0 and 32001 are
  // both refused here.
  if (value < 1 || value > kMaxLength) {
    services_.messages.show(kMsgRecordLengthRange);
    return false;
  }
  *length = static_cast<int>(value);
  return true;
}

// Runs one sub-dialog and shows its outcome. Once the File popup is turned off, each way out has
// to turn it on again, the early returns included.
void ParamPresenter::run_dialog(int command) {
  View& menu = host_.main_menu();
  int length = 0;
  const bool needs_length = command != kCmdIndex;
  if (needs_length && !check_record_length(&length)) {
    view_.focus(kIdRecordLength);
    view_.select_all(kIdRecordLength);
    return;
  }
  menu.enable(kPopupFile, false);
  if (command == kCmdRecordSelection) {
    std::string format = view_.text(kIdInputFormat);
    if (!format.empty()) {
      // Looked up by the shown text, not by row; an empty text skips the lookup and leaves
      // run_input_format_code unchanged.
      const FileFormatEntry* e =
          find_format_by_name(kInputFormats, kInputFormatCount, format.c_str(), shown_format_name);
      if (!e) {
        services_.messages.show(kMsgSpecError, {MessageParam::str(kStrInputFileFormat)});
        menu.enable(kPopupFile, true);
        view_.focus(kIdInputFormat);
        return;
      }
      area_.run_input_format_code = e->format_code;
    }
  }
  if (command == kCmdIndex) {
    std::vector<int> rows = view_.selected(kIdOutputFormat);
    if (rows.empty() || rows.front() != kOutputIndexedEntry) {
      menu.enable(kPopupFile, true);
      return;
    }
  }
  auto it = dialogs_.find(command);
  // An entry that exists but holds no function is treated like a missing one, as calling it would
  // throw.
  if (it == dialogs_.end() || !it->second) {
    services_.messages.show(kMsgNotCalled, {MessageParam::str(dialog_name(command))});
    menu.enable(kPopupFile, true);
    return;
  }
  ParamDialogContext ctx{area_, shell_, services_.messages, process_, length, view_, &services_.help, {}, 0, false};
  if (needs_length) {
    const std::string input = view_.text(kIdInputFiles);
    std::vector<std::string> names = split_file_names(input);
    // Falls back to the whole text when no first name can be split off.
    ctx.input_name = first_name_length(input) > 0 && !names.empty() ? names.front() : input;
    std::vector<int> rows = view_.selected(kIdInputFormat);
    if (!rows.empty() && rows.front() >= 0 && static_cast<size_t>(rows.front()) < kInputFormatCount) {
      const FileFormatEntry& e = kInputFormats[rows.front()];
      ctx.input_format_code = e.format_code;
      ctx.input_is_text = rows.front() == 0;
      area_.input_format_code = e.format_code;
    }
  }
  shell_.dialog_busy = true;
  int result = it->second(ctx);
  shell_.dialog_busy = false;
  menu.enable(kPopupFile, true);
  // A negative result leaves panes and focus untouched.
  if (result < 0) return;
  // Read after the dialog has returned, so a block it added or removed shows in the pane.
  const Definition& d = area_.current;
  switch (command) {
    case kCmdRecordSelection:
      set_pane(0, d.selection_block.has_value(), kPaneRecordSelect);
      view_.focus(kIdParamOk);
      break;
    case kCmdRecordReconstruction:
      set_pane(1, d.recon_block.has_value(), kPaneRecordReconst);
      view_.focus(kIdParamOk);
      break;
    case kCmdRecordSummation:
      set_pane(2, d.sum_block.has_value(), kPaneRecordSum);
      view_.focus(kIdParamOk);
      break;
    case kIdViewKeys:
      view_.focus(kIdKeys);
      view_.select_all(kIdKeys);
      break;
    default:
      break;
  }
}

// A busy shell makes check_definition stop without a message. After a good check OK and Cancel go
// off before the run dialog is created, and come back here only if that fails.
void ParamPresenter::on_ok() {
  const bool busy = shell_.modal_dialog != 0 || shell_.file_dialog_open || shell_.execution != nullptr;
  DefinitionCheck c{view_, process_, area_, services_.messages, busy, {}};
  if (!check_definition(c)) return;
  enable_ok_cancel(false);
  if (!host_.create_run_dialog()) {
    services_.messages.show(kMsgNotCalledPair,
                            {MessageParam::str(kStrProcessingPassage), MessageParam::str(kStrDialogue)});
    enable_ok_cancel(true);
  }
}

void ParamPresenter::enable_ok_cancel(bool on) {
  view_.enable(kIdParamOk, on);
  view_.enable(kIdParamCancel, on);
}

// Text that is empty or holds a non-digit counts as 0, from which either direction leads to 1.
void ParamPresenter::on_scroll(bool up) {
  const std::string text = view_.text(kIdRecordLength);
  unsigned long long v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') {
      v = 0;
      break;
    }
    v = v * 10 + static_cast<unsigned>(c - '0');
    // Capping inside the loop keeps a long digit string from overflowing; the cap is still above
    // 32000, so the value ends at the limit.
    if (v > 1000000) v = 1000000;
  }
  Step& step = up ? up_ : down_;
  const uint64_t now = services_.clock.milliseconds();
  // Both steps must also fall in the same clock second: 1990 and 2005 are 15 ms apart yet count as
  // slow. Up and down keep separate times, so a change of direction does not inherit the other's
  // speed.
  const bool fast = step.taken && now / 1000 == step.ms / 1000 && now - step.ms < kFastStepMs;
  if (up) {
    if (v >= static_cast<unsigned long long>(kMaxLength)) {
      v = kMaxLength;
    } else {
      // A fast step from 31995 reaches 32005 and is cut to 32000.
      v += fast ? 10 : 1;
      if (v > static_cast<unsigned long long>(kMaxLength)) v = kMaxLength;
    }
  } else if (v != 1) {
    if (v > static_cast<unsigned long long>(kMaxLength)) {
      v = kMaxLength;
    } else if (v == 0) {
      v = 1;
    } else if (fast) {
      // Tested before subtracting because v is unsigned: 11 gives 1, and 5 gives 1 instead of
      // wrapping round.
      v = v < 11 ? 1 : v - 10;
    } else {
      v -= 1;
    }
  }
  view_.set_text(kIdRecordLength, std::to_string(v));
  step.taken = true;
  step.ms = now;
}

void ParamPresenter::on_drop(int target, const std::vector<std::string>& names) {
  if (names.empty()) return;
  if (target == kIdInputFiles) {
    std::string text = view_.text(kIdInputFiles);
    for (const std::string& n : names) text = append_file_name(text, n);
    view_.set_text(kIdInputFiles, text);
  } else if (target == kIdOutputFile) {
    // An output takes one name, so further dropped files are ignored.
    view_.set_text(kIdOutputFile, quote_name(names.front()));
  }
}

void ParamPresenter::on_close() {
  // A repeated call would drop the current definition again and unlock the process menu a second
  // time.
  if (closed_) return;
  closed_ = true;
  // Closing without a run that succeeded drops the definition.
  area_.run_success = false;
  // With the flag cleared this neither writes the history file nor touches the process's saved
  // copy; a definition already stored through kIdEndDefinition therefore survives.
  end_definition(area_, process_, view_, shell_.history_path);
  shell_.process_kind = kProcNone;
  View& menu = host_.main_menu();
  menu.enable(kPopupProcess, true);
  for (int id : {kCmdSort, kCmdMerge, kCmdCopy}) menu.enable(id, true);
  menu.enable(kCmdRecord, true);
  menu.enable(kCmdNonInitialize, true);
}
