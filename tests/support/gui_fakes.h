// Test doubles of the front end's view interface and services, for
// presenter tests without a display.
//
//   FakeView         holds each control's text, check, enabled and shown
//                    state, list items and selection; records the focus,
//                    select_all, title and close calls. A test "types" with
//                    set_text and reads back what the presenter did.
//   ScriptedMessages records every message (id, parameters, severity and
//                    the text composed from the string table, in English)
//                    and answers with scripted buttons, else the
//                    severity's default button.
//   FakeFileDialogs  records each request and answers with scripted names
//                    (an empty answer is a cancel).
//   FakeHelp, FakeClock, FakeScreen, FakeMemory
//                    record or answer with set values.
//   FakeParamWindow  a parameter window: its controls are a FakeView; it
//                    records posted and sent commands and close requests,
//                    and tells the shell it closed (on_closed) on Cancel
//                    and on an immediate close.
//   FakeMainView     the main window: menu checks and title in a FakeView,
//                    frame, bars, background and client size as plain
//                    members, posted commands queued (run them with
//                    MainShell::on_command), parameter windows made on
//                    request (or refused), menu dialogs answered by a
//                    flag.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <map>
#include <string>
#include <vector>

#include "gui/services/file_dialogs.h"
#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/services/system_services.h"
#include "gui/shell/main_view.h"
#include "gui/view/view.h"

class FakeView : public View {
 public:
  struct Control {
    std::string text;
    bool checked = false;
    bool enabled = true;
    bool shown = true;
    std::vector<std::string> items;
    std::vector<int> selection;
  };

  std::map<int, Control> controls;
  std::vector<int> focus_calls;        // ids given focus, in order
  std::vector<int> select_all_calls;   // ids whose text was selected
  std::string title;
  std::vector<int> close_calls;        // results of close()

  Control& at(int id) { return controls[id]; }
  int last_focus() const { return focus_calls.empty() ? 0 : focus_calls.back(); }
  bool is_enabled(int id) { return at(id).enabled; }

  std::string text(int id) override {
    Control& c = at(id);
    // A list's text is its selected item, as a list box reports it.
    if (c.text.empty() && !c.selection.empty() && c.selection.front() >= 0 &&
        static_cast<size_t>(c.selection.front()) < c.items.size()) {
      return c.items[static_cast<size_t>(c.selection.front())];
    }
    return c.text;
  }
  void set_text(int id, const std::string& s) override { at(id).text = s; }
  void enable(int id, bool on) override { at(id).enabled = on; }
  bool checked(int id) override { return at(id).checked; }
  void set_checked(int id, bool on) override { at(id).checked = on; }
  void show(int id, bool on) override { at(id).shown = on; }
  std::vector<std::string> list_items(int id) override { return at(id).items; }
  void set_list(int id, const std::vector<std::string>& items) override {
    at(id).items = items;
    at(id).selection.clear();
  }
  std::vector<int> selected(int id) override { return at(id).selection; }
  void select(int id, const std::vector<int>& rows) override { at(id).selection = rows; }
  void focus(int id) override { focus_calls.push_back(id); }
  void select_all(int id) override { select_all_calls.push_back(id); }
  void set_title(const std::string& s) override { title = s; }
  void close(int result) override { close_calls.push_back(result); }
};

class ScriptedMessages : public Messages {
 public:
  struct Shown {
    int id;
    MessageParams params;
    bool has_params;
    int severity;
    std::string text;  // composed in English
  };

  std::vector<Shown> shown;
  std::deque<MsgButton> answers;  // answered in order; then the default button

  MsgButton show_message(int id, const MessageParams* params, int severity) override {
    shown.push_back(Shown{id, params ? *params : MessageParams{}, params != nullptr, severity,
                          compose_message(id, params, GuiLanguage::kEnglish)});
    if (!answers.empty()) {
      MsgButton b = answers.front();
      answers.pop_front();
      return b;
    }
    return message_box_style(severity).default_button;
  }

  std::vector<int> ids() const {
    std::vector<int> out;
    for (const Shown& s : shown) out.push_back(s.id);
    return out;
  }
  const Shown& last() const { return shown.back(); }
};

class FakeFileDialogs : public FileDialogs {
 public:
  std::vector<FileDialogRequest> requests;
  std::deque<std::string> answers;  // "" = cancel; none left = cancel

  bool choose(const FileDialogRequest& request, std::string* chosen) override {
    requests.push_back(request);
    if (answers.empty()) return false;
    std::string a = answers.front();
    answers.pop_front();
    if (a.empty()) return false;
    *chosen = a;
    return true;
  }
};

class FakeHelp : public Help {
 public:
  std::vector<int> contexts;
  int closed = 0;
  void show_context(int context_id) override { contexts.push_back(context_id); }
  void close_all() override { ++closed; }
};

class FakeClock : public Clock {
 public:
  uint64_t now = 0;
  uint64_t milliseconds() override { return now; }
};

class FakeScreen : public Screen {
 public:
  int screen_width = 1024;
  int width() override { return screen_width; }
};

class FakeMemory : public Memory {
 public:
  MemoryStatus value;
  MemoryStatus status() override { return value; }
};

class FakeParamWindow : public ParamWindowPort {
 public:
  FakeView view;
  std::vector<int> posted;
  std::vector<int> sent;
  std::vector<bool> close_requests;  // posted flag of each close request
  bool visible = true;
  int restores = 0;
  std::vector<bool> status_bar_calls;
  std::function<void()> on_closed;

  View& controls() override { return view; }
  void post_command(int id) override { posted.push_back(id); }
  void send_command(int id) override {
    sent.push_back(id);
    if (id == 2) closed();
  }
  void close_window(bool is_posted) override {
    close_requests.push_back(is_posted);
    if (!is_posted) closed();
  }
  void set_visible(bool shown) override { visible = shown; }
  void restore() override { ++restores; }
  void set_status_bar(bool shown) override { status_bar_calls.push_back(shown); }
  int brought_to_top = 0;
  void bring_to_top() override { ++brought_to_top; }

 private:
  void closed() {
    if (on_closed) {
      auto f = on_closed;
      on_closed = nullptr;
      f();
    }
  }
};

class FakeMainView : public MainView {
 public:
  FakeView menu;  // menu items, title
  bool minimized = false;
  bool visible = false;
  std::vector<WindowShow> shows;
  int left = -1, top = -1;
  bool system_placed = false;
  bool other_window = false;
  int client_width = 0, client_height = 0;
  const ToolbarLayout* toolbar = nullptr;
  bool status_bar = false;
  int status_height = 20;
  int background_x = -1, background_y = -1;
  const BackgroundLayout* background = nullptr;
  std::deque<int> posted;
  int close_posts = 0;
  bool refuse_param_window = false;
  std::vector<std::unique_ptr<FakeParamWindow>> params;  // every one made
  std::function<void()> on_param_closed;                 // set to the shell's notice
  std::vector<int> dialogs_run;
  bool dialogs_available = false;
  int wait_cursor_calls = 0;
  bool destroyed = false;

  FakeParamWindow* last_param() { return params.empty() ? nullptr : params.back().get(); }
  int take_posted() {
    int id = posted.front();
    posted.pop_front();
    return id;
  }

  std::string text(int id) override { return menu.text(id); }
  void set_text(int id, const std::string& s) override { menu.set_text(id, s); }
  void enable(int id, bool on) override { menu.enable(id, on); }
  bool checked(int id) override { return menu.checked(id); }
  void set_checked(int id, bool on) override { menu.set_checked(id, on); }
  void show(int id, bool on) override { menu.show(id, on); }
  std::vector<std::string> list_items(int id) override { return menu.list_items(id); }
  void set_list(int id, const std::vector<std::string>& items) override { menu.set_list(id, items); }
  std::vector<int> selected(int id) override { return menu.selected(id); }
  void select(int id, const std::vector<int>& rows) override { menu.select(id, rows); }
  void focus(int id) override { menu.focus(id); }
  void select_all(int id) override { menu.select_all(id); }
  void set_title(const std::string& s) override { menu.set_title(s); }
  void close(int result) override { menu.close(result); }

  bool is_minimized() override { return minimized; }
  bool is_visible() override { return visible; }
  void show_window(WindowShow how) override {
    shows.push_back(how);
    visible = how != WindowShow::kHide;
    minimized = how == WindowShow::kMinimize;
  }
  void move_to(int l, int t) override {
    left = l;
    top = t;
  }
  void place_by_system() override { system_placed = true; }
  int frame_left() override { return left; }
  int frame_top() override { return top; }
  int client_top_y = 0;
  int client_top() override { return client_top_y; }
  bool other_main_window_exists() override { return other_window; }
  void set_client_size(int w, int h) override {
    client_width = w;
    client_height = h;
  }
  void show_toolbar(const ToolbarLayout* layout) override { toolbar = layout; }
  void show_status_bar(bool shown) override { status_bar = shown; }
  int status_bar_height() override { return status_height; }
  void place_background(const BackgroundLayout& layout, int x, int y) override {
    background = &layout;
    background_x = x;
    background_y = y;
  }
  void post_command(int id) override { posted.push_back(id); }
  ParamWindowPort* create_param_window(int) override {
    if (refuse_param_window) return nullptr;
    params.push_back(std::make_unique<FakeParamWindow>());
    params.back()->on_closed = on_param_closed;
    return params.back().get();
  }
  bool run_dialog(int command) override {
    dialogs_run.push_back(command);
    return dialogs_available;
  }
  void set_wait_cursor(bool) override { ++wait_cursor_calls; }
  void post_close() override { ++close_posts; }
  void destroy() override { destroyed = true; }
};
