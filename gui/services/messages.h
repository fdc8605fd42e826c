// Messages service: every message box of the front end goes through it.
//
//   Messages::show(id, params, severity)  the message with a parameter list
//   Messages::show(id, severity)          the message without one (its text
//                                         is shown as it stands)
// Both return the button that closed the box. The production service is
// StringTableMessages: it composes the text from the string table
// (show_message.h) and hands it to a MessageBoxPort, which the window layer
// implements with a real box. Tests use a scripted double instead
// (tests/support/gui_fakes.h), which records each message and answers with
// a chosen button.
#pragma once

#include <string>

#include "gui/text/show_message.h"

class Messages {
 public:
  virtual ~Messages() = default;

  // params nullptr: no parameter list.
  virtual MsgButton show_message(int id, const MessageParams* params, int severity) = 0;

  MsgButton show(int id, const MessageParams& params, int severity = kSevWarning) {
    return show_message(id, &params, severity);
  }
  MsgButton show(int id, int severity = kSevWarning) { return show_message(id, nullptr, severity); }
};

// A box on the screen: caption, text, buttons and icon; returns the button
// pressed (the default button when the box is closed otherwise).
class MessageBoxPort {
 public:
  virtual ~MessageBoxPort() = default;
  virtual MsgButton show_box(const std::string& caption, const std::string& text, const MessageBoxStyle& style) = 0;
};

class StringTableMessages : public Messages {
 public:
  explicit StringTableMessages(MessageBoxPort& port) : port_(port) {}
  MsgButton show_message(int id, const MessageParams* params, int severity) override {
    return port_.show_box(kMessageCaption, compose_message(id, params, gui_language()), message_box_style(severity));
  }

 private:
  MessageBoxPort& port_;
};
