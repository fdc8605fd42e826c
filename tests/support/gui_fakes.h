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
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "gui/services/file_dialogs.h"
#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/services/system_services.h"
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
