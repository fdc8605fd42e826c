// The main window's presenter (main_shell.h).
#include "gui/shell/main_shell.h"

#include "gui/edits/file_names.h"
#include "gui/ids/main_menu.h"
#include "gui/ids/param_ids.h"
#include "gui/profile/history_file.h"
#include "gui/profile/options.h"
#include "gui/storage/storage_file.h"
#include "gui/text/message_ids.h"
#include "gui/workarea/name_tables.h"

// Carries out the main window's commands and keeps its settings in the history file. start() reads
// that file, sets the window up through on_create() and may leave a Run or Open posted.
// run_or_open() finds the definition file and its process kind, then issues the process command,
// and open_process() loads the file into a parameter window. These steps communicate through
// state_: pending_command tells which command is under way, storage_path names the definition, and
// storage_pending lets a command skip the file dialog. on_close() stores the settings before the
// windows go.
const LabelEntry kFileDialogLabels[] = {
    {kTitleRunFile, "Run File", "実行するファイル"},
    {kTitleOpenFile, "Open File", "ファイルを開く"},
    {kTitleSaveFileAs, "Save File As", "名前を付けて保存"},
};
const size_t kFileDialogLabelCount = sizeof kFileDialogLabels / sizeof kFileDialogLabels[0];

namespace {

constexpr const char kTitle[] = "Dravonix";

// The name string id of a menu dialog (the parameter of message 500).
int dialog_name(int command) {
  // on_command() passes only the four dialog commands, so the default case stands for the About
  // box.
  switch (command) {
    case kCmdEnvironment: return kStrEnvironment;
    case kCmdRecord: return kStrRecord;
    case kCmdKey: return kStrKeyDialog;
    default: return kStrAbout;
  }
}

}  // namespace

std::string strip_folder(const std::string& path) {
  size_t slash = path.rfind('/');
  // "/data/a.txt" gives "a.txt"; a path that ends in a slash gives an empty name.
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

MainShell::MainShell(MainView& view, const ShellServices& services, const BlockLoaders& loaders)
    : view_(view), services_(services), loaders_(loaders), area_(std::make_unique<GuiWorkArea>()) {}

bool MainShell::start(const std::string& storage, bool start_minimized) {
  state_.storage_path = storage;
  // A file given at the start is marked pending, so the Run that on_create() posts takes it
  // without a file dialog.
  if (!storage.empty()) {
    state_.batch_mode = true;
    state_.storage_pending = true;
  }
  if (!locate_history_file(&state_.history_path)) {
    services_.messages.show(kMsgRegistryError, kSevFatal);
    return false;
  }
  state_.reset_profile();
  WindowPlacement place = read_window_placement(state_.history_path);
  const bool iconic = same_word(place.status, "Iconic");
  // The recorded position counts only for a normal start with no other main window; a second
  // window would otherwise cover the first exactly.
  if (iconic || view_.other_main_window_exists()) {
    view_.place_by_system();
  } else {
    view_.move_to(placement_value(place.left), placement_value(place.top));
  }
  if (!on_create()) {
    view_.destroy();
    return false;
  }
  if (iconic) {
    std::string proc = profile_get(state_.history_path, kSectionDravomat, "Proc", "");
    // With a process to load, the window stays hidden until run_or_open() has its parameter window
    // and decides between minimized and restored. With nothing to load it can be minimized at
    // once. This check comes after on_create(), which may itself set storage_pending.
    bool recorded = same_word(proc, "Sort") || same_word(proc, "Merge") || same_word(proc, "Copy");
    view_.show_window(recorded || state_.storage_pending ? WindowShow::kHide : WindowShow::kMinimize);
    state_.started_hidden = true;
  } else if (start_minimized) {
    view_.show_window(WindowShow::kHide);
    state_.started_hidden = true;
  } else {
    view_.show_window(WindowShow::kShowNormal);
  }
  return true;
}

bool MainShell::on_create() {
  state_.reset_profile();
  const std::string& h = state_.history_path;
  screen_width_ = services_.screen.width();
  save_at_end_ = same_word(profile_get(h, kSectionDravomat, "SaveAtEnd", "Yes"), "Yes");
  view_.set_checked(kCmdSaveStatus, save_at_end_);

  area_->toolbar_painted = false;
  toolbar_shown_ = same_word(profile_get(h, kSectionDravomat, "ToolBar", "Yes"), "Yes");
  view_.set_checked(kCmdToolBar, toolbar_shown_);
  if (toolbar_shown_) {
    view_.show_toolbar(&toolbar());
    area_->toolbar_height = static_cast<int>(toolbar().band_height);
  }
  // The picture starts below the band and its one-pixel line: at y 43 for a band of 42, at 0
  // without the tool bar.
  view_.place_background(background(), 0, toolbar_shown_ ? area_->toolbar_height + 1 : 0);
  build_type_tables(area_.get());

  status_shown_ = same_word(profile_get(h, kSectionDravomat, "StatusBar", "Yes"), "Yes");
  view_.set_checked(kCmdStatusBar, status_shown_);
  view_.show_status_bar(status_shown_);
  view_.set_checked(kCmdIconic, same_word(profile_get(h, kSectionDravomat, "Iconic", "No"), "Yes"));
  view_.set_checked(kCmdNonInitialize, same_word(profile_get(h, kSectionDravomat, "Resume", "Yes"), "Yes"));

  load_options(h, *area_, view_, panes_, status_shown_, services_.messages);
  apply_client_size();

  if (!state_.storage_path.empty()) {
    set_title_with(state_.storage_path);
    // Posted rather than called, so that start() can still choose how the window is shown;
    // run_or_open() acts differently for a hidden window.
    view_.post_command(kCmdRun);
  } else {
    std::string proc = profile_get(h, kSectionDravomat, "Proc", "");
    // Resumes the last session: the history file itself serves as the definition file, provided
    // that saving at the end is on and a process was recorded. history_resumed keeps its name from
    // being proposed in the file dialog.
    if (save_at_end_ && !proc.empty()) {
      state_.history_resumed = true;
      state_.storage_path = state_.history_path;
      view_.post_command(kCmdOpen);
      state_.storage_pending = true;
    }
  }
  return true;
}

void MainShell::apply_client_size() {
  // toolbar_height keeps its last value while the tool bar is hidden; main_client_size() ignores
  // it then.
  client_ = main_client_size(background(), toolbar_shown_, area_->toolbar_height,
                             status_shown_ ? view_.status_bar_height() : 0);
  view_.set_client_size(client_.width, client_.height);
}

void MainShell::set_title_with(const std::string& name) { view_.set_title(std::string(kTitle) + " - " + name); }

int MainShell::on_command(int id) {
  switch (id) {
    case kCmdExit:
      view_.post_close();
      break;
    case kCmdRun:
    case kCmdOpen:
      run_or_open(id);
      break;
    case kCmdSort:
    case kCmdMerge:
    case kCmdCopy:
      // Relies on the Sort, Merge and Copy ids being consecutive: they become kinds 1, 2 and 3.
      // run_or_open() does the reverse.
      return open_process(id - kCmdSort + 1);
    case kCmdSave:
      if (state_.process_kind == kProcNone) {
        services_.messages.show(kMsgNoProcess);
        break;
      }
      state_.pending_command = kPendingSave;
      // Save asks for a name when there is none yet, or when the definition came from the history
      // file, so a resumed session does not end up saved there by a plain Save.
      save(state_.storage_path.empty() || state_.storage_path == state_.history_path);
      break;
    case kCmdSaveAs:
      if (state_.dialog_busy) {
        services_.messages.show(kMsgDialogBusy);
        break;
      }
      if (state_.process_kind == kProcNone) {
        services_.messages.show(kMsgNoProcess);
        break;
      }
      state_.pending_command = kPendingSaveAs;
      save(true);
      break;
    case kCmdToolBar:
      toggle_toolbar();
      break;
    case kCmdStatusBar:
      toggle_status_bar();
      break;
    case kCmdEnvironment:
    case kCmdRecord:
    case kCmdKey:
    case kCmdAbout:
      // modal_dialog holds the command id exactly as long as run_dialog() runs.
      state_.modal_dialog = id;
      if (!view_.run_dialog(id)) services_.messages.show(kMsgNotCalled, {MessageParam::str(dialog_name(id))});
      state_.modal_dialog = 0;
      break;
    case kCmdIconic:
    case kCmdNonInitialize:
      // Only the check mark changes here; on_close() reads it and stores it.
      view_.set_checked(id, !view_.checked(id));
      break;
    case kCmdSaveStatus: {
      bool on = !view_.checked(id);
      view_.set_checked(id, on);
      // Written at once, because on_close() writes nothing when this switch is off: switching it
      // off would otherwise never reach the file.
      ProfileWriter w(state_.history_path);
      w.put(kSectionDravomat, "SaveAtEnd", yes_no(on));
      w.commit();
      break;
    }
    case kCmdContents:
      services_.help.show_context(kHelpContents);
      break;
    default:
      break;
  }
  state_.reset_profile();
  return 1;
}

void MainShell::run_or_open(int id) {
  const bool run = id == kCmdRun;
  // A run in progress is never replaced: its parameter window stays, with
  // its definition, until the run is over.
  if (state_.dialog_busy || state_.execution) {
    services_.messages.show(kMsgDialogBusy);
    return;
  }
  // Set before the file dialog, which takes its title from it, and read again by open_process().
  state_.pending_command = run ? kPendingRun : kPendingOpen;
  const bool pending = state_.storage_pending && !state_.storage_path.empty();
  if (pending) {
    state_.profile.path = state_.storage_path;
    // Run uses up the pending mark here. Open keeps it until the title is decided below, where it
    // tells a resumed session from a file the user chose.
    if (run) state_.storage_pending = false;
  } else if (!file_name_dialog(1)) {
    state_.pending_command = kPendingNone;
    state_.reset_profile();
    return;
  }
  const std::string file = state_.profile.path;
  // The section has to be set before read_process_kind(), which gets its file and section from
  // this profile.
  state_.profile.section = kSectionDravomat;
  int kind = read_process_kind(state_.profile);
  if (kind == kProcNone) {
    services_.messages.show(kMsgFileNotValid, {MessageParam::of(file)});
    state_.batch_mode = false;
    state_.pending_command = kPendingNone;
    state_.reset_profile();
    return;
  }
  if (!load_options(file, *area_, view_, panes_, status_shown_, services_.messages)) {
    // The options were refused (message 537): the definition is not run
    // with values the file does not hold, nor opened.
    state_.batch_mode = false;
    state_.pending_command = kPendingNone;
    state_.reset_profile();
    return;
  }
  state_.process_kind = kind;

  // Taken once, since the steps below must all follow the same choice. In a visible window the
  // process command is posted and storage_path is set below before it is handled. In a hidden one
  // it runs right here, reads the storage_path already set, and leaves the parameter window ready
  // for the show step.
  const bool visible = view_.is_visible();
  // Kind 1 gives the Sort command, kind 3 the Copy command.
  const int command = kCmdSort + kind - 1;
  if (visible) {
    view_.post_command(command);
  } else {
    on_command(command);
  }
  if (run) {
    set_title_with(visible ? file : state_.storage_path);
  } else if (state_.storage_pending) {
    // A resumed session leaves the title as it is, so the history file's name does not appear
    // there.
    state_.storage_pending = false;
  } else {
    set_title_with(visible ? file : state_.storage_path);
  }
  if (visible) state_.storage_path = file;
  if (state_.param && state_.started_hidden) {
    // After a hidden start, Open leaves the window minimized, and so does Run with Iconic checked;
    // any other Run restores the main window and then the parameter window.
    if (!run || view_.checked(kCmdIconic)) {
      view_.show_window(WindowShow::kMinimize);
    } else {
      view_.show_window(WindowShow::kRestore);
      state_.param->restore();
    }
  }
  // Cleared so that later commands no longer change how the window is shown.
  state_.started_hidden = false;
  state_.reset_profile();
}

int MainShell::open_process(int kind) {
  if (state_.param) {
    // Run and Open replace the parameter window; a process command chosen by the user while one is
    // open is refused instead.
    if (state_.pending_command == kPendingRun || state_.pending_command == kPendingOpen) {
      ParamWindowPort* old = state_.param;
      // Cleared before the cancel is sent and before the new window exists, so a close notice
      // arriving during the send cannot wipe out the new pointer.
      state_.param = nullptr;
      old->send_command(kCmdCancel);
    } else {
      services_.messages.show(kMsgTwoProcesses);
      return 1;
    }
  }
  state_.process_kind = kind;
  ParamWindowPort* param = view_.create_param_window(kind);
  if (!param) return 0;
  state_.param = param;
  // Only Run and Open load a definition; a process command from the menu leaves the new window as
  // created.
  if (state_.pending_command == kPendingRun || state_.pending_command == kPendingOpen) {
    state_.profile.section = process_name(kind);
    state_.profile.path = state_.storage_path;
    load_storage_file(StorageLoad{state_.storage_path, kind, param->controls(), *area_, panes_, status_shown_,
                                  services_.messages, loaders_});
    state_.reset_profile();
    // The run starts through the parameter window's own OK, after the file has filled its
    // controls.
    if (state_.pending_command == kPendingRun) param->post_command(kCmdOk);
  }
  // Reset so that the next process command is not taken for part of this Run or Open.
  state_.pending_command = kPendingNone;
  state_.reset_profile();
  return 1;
}

void MainShell::save(bool ask) {
  if (ask) {
    // Cancelling keeps storage_path and the title, unlike a failed save below.
    if (!file_name_dialog(2)) {
      state_.pending_command = kPendingNone;
      state_.reset_profile();
      return;
    }
  } else {
    state_.profile.path = state_.storage_path;
  }
  const std::string file = state_.profile.path;
  view_.set_wait_cursor(true);
  ProfileWriter w(file);
  // Without a parameter window the saver gets a null view.
  View* param = state_.param ? &state_.param->controls() : nullptr;
  bool ok = save_storage_file(StorageSave{w, state_.process_kind, param, view_, *area_, services_.messages}) == 1;
  // The options join the same writer, and commit() is reached only when the definition was
  // accepted.
  if (ok) {
    save_options(w, *area_);
    ok = w.commit();
    // A file that could not be written is no saved definition.
    if (!ok) services_.messages.show(kMsgCannotOutput, {MessageParam::of(file)});
  }
  view_.set_wait_cursor(false);
  if (!ok) {
    // After a failure the path is forgotten, so the next Save asks for a name instead of reusing
    // this one.
    state_.storage_path.clear();
    view_.set_title(kTitle);
  } else {
    state_.storage_path = file;
    set_title_with(state_.storage_path);
  }
  state_.reset_profile();
}

bool MainShell::file_name_dialog(int mode) {
  GuiLanguage lang = gui_language();
  FileDialogRequest r;
  r.save = mode == 2;
  const int pending = state_.pending_command;
  // The title follows pending_command, not mode, so callers must set pending_command first.
  int title = pending == kPendingRun ? kTitleRunFile : pending == kPendingOpen ? kTitleOpenFile : kTitleSaveFileAs;
  r.title = label_text(kFileDialogLabels, kFileDialogLabelCount, title, lang);
  // No name is proposed for Run or Open, nor while storage_path still stands for the resumed
  // history file.
  if ((pending == kPendingSave || pending == kPendingSaveAs) && !state_.history_resumed) {
    if (pending == kPendingSaveAs) {
      r.name = strip_folder(state_.storage_path);
    } else {
      size_t slash = state_.storage_path.rfind('/');
      // The folder keeps its closing slash; a path without one gives an empty folder.
      r.folder = slash == std::string::npos ? std::string() : state_.storage_path.substr(0, slash + 1);
      r.name = strip_folder(state_.storage_path);
    }
  }
  const char* filter = string_text(kStrFileFilter, lang);
  // A missing filter text becomes an empty string, since building a string from a null pointer is
  // undefined.
  r.filters = parse_file_filters(filter ? filter : "");
  r.filter_index = 0;
  r.path_must_exist = true;
  state_.file_dialog_open = true;
  std::string chosen;
  bool ok = services_.files.choose(r, &chosen);
  state_.file_dialog_open = false;
  if (!ok) return false;
  // Only a confirmed choice ends the resumed state and sets profile.path, where callers pick up
  // the name; cancelling changes neither.
  state_.history_resumed = false;
  state_.profile.path = chosen;
  return true;
}

void MainShell::toggle_toolbar() {
  const bool on = !view_.checked(kCmdToolBar);
  view_.set_checked(kCmdToolBar, on);
  if (!on) {
    view_.show_toolbar(nullptr);
    area_->toolbar_painted = false;
    toolbar_shown_ = false;
    view_.place_background(background(), 0, 0);
  } else {
    view_.show_toolbar(&toolbar());
    // The height must be current before the background is placed below the band. The client size
    // comes last, as it depends on toolbar_shown_ too.
    area_->toolbar_height = static_cast<int>(toolbar().band_height);
    toolbar_shown_ = true;
    view_.place_background(background(), 0, area_->toolbar_height + 1);
  }
  apply_client_size();
}

void MainShell::toggle_status_bar() {
  const bool on = !view_.checked(kCmdStatusBar);
  view_.set_checked(kCmdStatusBar, on);
  status_shown_ = on;
  view_.show_status_bar(on);
  apply_client_size();
  // Panes are filled again when the bar returns: the options first, then, with a parameter window
  // open, its three panes, where an empty text stands for an absent block.
  if (on) show_option_panes(*area_, panes_);
  if (state_.param) {
    state_.param->set_status_bar(on);
    if (on) {
      const Definition& d = area_->current;
      panes_.set_param_pane(0, d.selection_block ? kPaneRecordSelect : "");
      panes_.set_param_pane(1, d.recon_block ? kPaneRecordReconst : "");
      panes_.set_param_pane(2, d.sum_block ? kPaneRecordSum : "");
    }
  }
}

void MainShell::on_close() {
  state_.reset_profile();
  if (view_.checked(kCmdSaveStatus)) {
    ProfileWriter w(state_.history_path);
    // The "Iconic" status makes the next start() begin iconic and ignore the position stored with
    // it.
    WindowPlacement place{std::to_string(view_.frame_left()), std::to_string(view_.frame_top()),
                          view_.is_minimized() ? "Iconic" : "Normal"};
    write_window_placement(w, place);
    w.put(kSectionDravomat, "ToolBar", yes_no(view_.checked(kCmdToolBar)));
    w.put(kSectionDravomat, "StatusBar", yes_no(view_.checked(kCmdStatusBar)));
    w.put(kSectionDravomat, "Iconic", yes_no(view_.checked(kCmdIconic)));
    w.put(kSectionDravomat, "Resume", yes_no(view_.checked(kCmdNonInitialize)));
    save_options(w, *area_);
    View* param = state_.param ? &state_.param->controls() : nullptr;
    // Checked before the definition is saved, so a refused file leads to one message and skips
    // both the save and the commit.
    if (profile_file_writable(state_.history_path) == WriteCheck::kRefused) {
      services_.messages.show(kMsgCannotOutput, {MessageParam::of(state_.history_path)});
    } else {
      save_storage_file(StorageSave{w, state_.process_kind, param, view_, *area_, services_.messages});
      // With no parameter window there is nothing to resume, and an empty Proc keeps on_create()
      // from trying. It is put after the save so that this value is the last one written.
      if (!state_.param) w.put(kSectionDravomat, "Proc", "");
      if (!w.commit()) services_.messages.show(kMsgCannotOutput, {MessageParam::of(state_.history_path)});
    }
  }
  state_.reset_profile();
  // Noted before the cancel, which may end the run and change the pointer; close_window() needs to
  // know whether there was one.
  const bool had_run = state_.execution != nullptr;
  if (state_.execution) state_.execution->send_cancel();
  if (state_.param) state_.param->close_window(!view_.is_minimized() && had_run);
  services_.help.close_all();
  view_.destroy();
}

void MainShell::on_size_state(bool minimized) {
  if (state_.execution) state_.execution->set_visible(!minimized);
}

void MainShell::on_activate(bool minimized) {
  if (!state_.param) return;
  // The flag pairs each hide with one show: repeated notices do nothing, and a window hidden for
  // another reason is not brought up here.
  if (minimized && !state_.params_hidden_by_minimize) {
    state_.param->set_visible(false);
    state_.params_hidden_by_minimize = true;
  } else if (!minimized && state_.params_hidden_by_minimize) {
    state_.param->set_visible(true);
    state_.params_hidden_by_minimize = false;
  }
}

// Every use of the parameter window tests this pointer first, so it must be cleared as soon as the
// window is gone.
void MainShell::on_param_window_closed() { state_.param = nullptr; }

bool MainShell::bring_dialog_group(const char* main, std::initializer_list<const char*> children) {
  auto& open = state_.open_dialogs;
  // Children count only while their main dialog is open. The first open one in the list is raised
  // in place of the main dialog, so the order sets the priority. A dialog with no raise function
  // still counts as found.
  if (!open.count(main)) return false;
  for (const char* child : children) {
    auto it = open.find(child);
    if (it != open.end()) {
      if (it->second) it->second();
      return true;
    }
  }
  if (open[main]) open[main]();
  return true;
}

void MainShell::on_ctrl_tab() {
  if (!state_.param) return;
  // The first group with an open main dialog wins. DMHIFLD and DMHIFLDB can belong to two groups;
  // the main dialog tells which. The parameter window is raised only when no group is open.
  if (bring_dialog_group("DMKEYFLD", {"DMHIFLD", "DMHIFLDB"})) return;
  if (bring_dialog_group("DMRECONDLG", {})) return;
  if (bring_dialog_group("DMSELDLG", {"DMHIFLD", "DMHIFLDB", "DMSELFDLG", "DMSELSDLG"})) return;
  if (bring_dialog_group("DMSUMDLG", {})) return;
  if (bring_dialog_group("DMIDXCOB", {"DMICMOVE"})) return;
  state_.param->bring_to_top();
}

WindowPoint MainShell::param_window_origin() {
  // Below the tool bar and its line when shown: 43 pixels under the client top for a band of 42.
  return WindowPoint{view_.frame_left(), view_.client_top() + (toolbar_shown_ ? area_->toolbar_height + 1 : 0)};
}

bool MainShell::on_minimize_request() {
  // An open dialog refuses the minimize and is brought forward instead. An open browse dialog also
  // refuses it, but nothing is raised.
  if (bring_dialog_group("DMRECONDLG", {})) return false;
  if (bring_dialog_group("DMSELDLG", {"DMHIFLD", "DMHIFLDB", "DMSELFDLG", "DMSELSDLG"})) return false;
  if (bring_dialog_group("DMSUMDLG", {})) return false;
  if (bring_dialog_group("DMIDXCOB", {"DMICMOVE"})) return false;
  if (bring_dialog_group("DMKEYFLD", {"DMHIFLD", "DMHIFLDB"})) return false;
  return !state_.browse_dialog_open;
}
