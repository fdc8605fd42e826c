// Composing a message box of the front end: the message text with its %s
// fields filled in, and the box's buttons and icon chosen by severity.
//
//   MessageParam            one %s parameter: a string id (not 0), or a text.
//   compose_message(id, params, lang)
//                           the message text. A missing message id gives
//                           "Can not load Message.". Without a parameter
//                           list (nullptr) the text stays as it is; with one,
//                           at each "%s", in order,
//                           the next parameter: an id's text (at most 255
//                           characters; "?:<id>" when the id has no text) or
//                           the parameter's own text; "?:noarg" once the
//                           parameters have run out. A "%s" inside a filled-in
//                           text stays as it is (a file name may hold one),
//                           and the composed text has no length limit.
//   message_box_style(severity)
//                           the buttons, default button and icon of a
//                           severity: 1 Yes/No, 2 Yes/No/Cancel (question);
//                           3 and 4 OK (exclamation); 5 OK (stop); 12 Yes/No
//                           with No as default (question); any other OK
//                           (information).
//
// Callers use severity 4 for errors and warnings, 5 for the fatal start-up
// errors, 1 and 2 for questions. Every box has the caption "Dravonix".
#pragma once

#include <string>
#include <vector>

#include "gui/text/string_table.h"

// The buttons a box can return, numbered as the system numbers them.
enum class MsgButton { kNone = 0, kOk = 1, kCancel = 2, kYes = 6, kNo = 7 };

enum class MsgIcon { kInformation, kQuestion, kExclamation, kStop };

enum MsgSeverity {
  kSevYesNo = 1,
  kSevYesNoCancel = 2,
  kSevNotice = 3,
  kSevWarning = 4,
  kSevFatal = 5,
  kSevYesNoDefaultNo = 12,
};

struct MessageParam {
  int id = 0;        // string id; 0 means: use text
  std::string text;  // the parameter's own text (id 0)

  static MessageParam str(int string_id) { return MessageParam{string_id, {}}; }
  static MessageParam of(std::string t) { return MessageParam{0, std::move(t)}; }
};

using MessageParams = std::vector<MessageParam>;

struct MessageBoxStyle {
  std::vector<MsgButton> buttons;  // in the order shown
  MsgButton default_button;        // the button Enter presses
  MsgIcon icon;
};

// The caption of every message box.
constexpr const char kMessageCaption[] = "Dravonix";
// The text of a message id the table does not hold.
constexpr const char kMissingMessageText[] = "Can not load Message.";

std::string compose_message(int id, const MessageParams* params, GuiLanguage lang);
MessageBoxStyle message_box_style(int severity);
