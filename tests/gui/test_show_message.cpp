// Message composition and box styles.
#include <gtest/gtest.h>

#include <string>

#include "gui/text/message_ids.h"
#include "gui/text/show_message.h"
#include "support/gui_fakes.h"

namespace test_show_message {
namespace {

// Each %s takes the next parameter. One without a parameter becomes "?:noarg", and a parameter id
// without a text becomes "?:" and the id, as in "?:9999". Text that was filled in is not searched
// again, so the %s in "/tmp/a%sb" survives. An unknown message id gives a fixed text and drops its
// parameters.
TEST(ShowMessage, FillsFieldsFromIdsAndTexts) {
  struct Case {
    const char* what;
    int id;
    MessageParams params;
    const char* expected;
  };
  const std::string long_name(600, 'n');
  const Case cases[] = {
      {"id parameter", kMsgNameTooLong, {MessageParam::str(kStrSave)}, "Save file name is too long."},
      {"id and text", kMsgNotRegistered, {MessageParam::str(kStrClass), MessageParam::of("DMBKGRND")},
       "Class'DMBKGRND' cannot be registered."},
      {"missing parameter", kMsgNotRegistered, {MessageParam::str(kStrClass)}, "Class'?:noarg' cannot be registered."},
      {"no parameters at all", kMsgSpecPairError, {}, "There is an error in the ?:noarg and ?:noarg specifications."},
      {"parameter id without text", kMsgSpecError, {MessageParam::str(9999)},
       "There is an error in the ?:9999 specification."},
      {"missing message", 9999, {MessageParam::str(kStrSave)}, "Can not load Message."},
      {"file name holding %s stays as it is", kMsgCannotOutput, {MessageParam::of("/tmp/a%sb")},
       "The program cannot output to file '/tmp/a%sb'."},
      {"extra parameters are ignored", kMsgNoProcess, {MessageParam::of("x")},
       "Processing is not defined.  Select the processing."},
      {"line break", kMsgQuellanStatus, {MessageParam::of("0x35")},
       "An error was occurred in Quellan file system.\nStatus Code:0x35"},
  };
  for (const Case& c : cases) {
    // The list goes in by address because an empty list and a null pointer mean different things:
    // the empty one still fills the fields with "?:noarg".
    EXPECT_EQ(compose_message(c.id, &c.params, GuiLanguage::kEnglish), c.expected) << c.what;
  }
}

// The name alone is 2000 characters long and must come through whole, so composing must not go
// through a fixed-size buffer.
TEST(ShowMessage, HasNoLengthLimit) {
  std::string name(2000, 'a');
  MessageParams p = {MessageParam::of(name)};
  EXPECT_EQ(compose_message(kMsgFileNotValid, &p, GuiLanguage::kEnglish),
            "File '" + name + "' does not exist, or there is an error in the contents.  Specify the correct file name.");
}

// With a null list nothing is substituted and %s stays visible in the result.
TEST(ShowMessage, WithoutAParameterListTheTextStaysAsItIs) {
  EXPECT_EQ(compose_message(kMsgNotCalled, nullptr, GuiLanguage::kEnglish), "%s was not called.");
}

// The language applies to the parameter too: kStrSave has to appear with its Japanese text, not
// the English one.
TEST(ShowMessage, JapaneseTextTakesTheSameParameters) {
  MessageParams p = {MessageParam::str(kStrSave)};
  std::string ja = compose_message(kMsgNameTooLong, &p, GuiLanguage::kJapanese);
  EXPECT_EQ(ja.find("%s"), std::string::npos);
  EXPECT_NE(ja.find(string_text(kStrSave, GuiLanguage::kJapanese)), std::string::npos);
}

// Severity 12 shows the same box as 1 but with No as the default. The values 0 and 7 have no style
// of their own and fall back to a plain OK box with the information icon.
TEST(ShowMessage, SeverityChoosesButtonsDefaultAndIcon) {
  using B = MsgButton;
  struct Case {
    int severity;
    std::vector<B> buttons;
    B default_button;
    MsgIcon icon;
  };
  const Case cases[] = {
      {1, {B::kYes, B::kNo}, B::kYes, MsgIcon::kQuestion},
      {2, {B::kYes, B::kNo, B::kCancel}, B::kYes, MsgIcon::kQuestion},
      {3, {B::kOk}, B::kOk, MsgIcon::kExclamation},
      {4, {B::kOk}, B::kOk, MsgIcon::kExclamation},
      {5, {B::kOk}, B::kOk, MsgIcon::kStop},
      {12, {B::kYes, B::kNo}, B::kNo, MsgIcon::kQuestion},
      {0, {B::kOk}, B::kOk, MsgIcon::kInformation},
      {7, {B::kOk}, B::kOk, MsgIcon::kInformation},
  };
  for (const Case& c : cases) {
    MessageBoxStyle s = message_box_style(c.severity);
    // Comparing the vectors checks the order of the buttons as well as which ones there are.
    EXPECT_EQ(s.buttons, c.buttons) << c.severity;
    EXPECT_EQ(s.default_button, c.default_button) << c.severity;
    EXPECT_EQ(s.icon, c.icon) << c.severity;
  }
}

// The production service composes through the string table and hands the
// box to the port with the caption "Dravonix".
TEST(ShowMessage, StringTableMessagesHandsTheComposedBoxToThePort) {
  // The port records what it is given and answers No, so the result of show() proves that the
  // port's answer is passed back.
  struct Port : MessageBoxPort {
    std::string caption, text;
    MessageBoxStyle style;
    MsgButton show_box(const std::string& c, const std::string& t, const MessageBoxStyle& s) override {
      caption = c;
      text = t;
      style = s;
      return MsgButton::kNo;
    }
  } port;
  // This selects the English texts, which the comparison below depends on, and is set before the
  // service is created.
  setenv("LC_ALL", "C", 1);
  StringTableMessages messages(port);
  EXPECT_EQ(messages.show(kMsgNameTooLong, {MessageParam::str(kStrSave)}, kSevYesNoDefaultNo), MsgButton::kNo);
  EXPECT_EQ(port.caption, "Dravonix");
  EXPECT_EQ(port.text, "Save file name is too long.");
  EXPECT_EQ(port.style.default_button, MsgButton::kNo);
}

// Queued answers are used up in order. The single Yes serves the first call; the second finds none
// left and gets No. A call without a parameter list is recorded as having none, which differs from
// an empty list.
TEST(ShowMessage, ScriptedDoubleRecordsAndAnswers) {
  ScriptedMessages m;
  m.answers.push_back(MsgButton::kYes);
  EXPECT_EQ(m.show(kMsgUndefinedField, kSevYesNo), MsgButton::kYes);
  EXPECT_EQ(m.show(kMsgUndefinedField, kSevYesNoDefaultNo), MsgButton::kNo);
  ASSERT_EQ(m.shown.size(), 2u);
  EXPECT_EQ(m.last().text, "There is an undefined field.  Close without defining?");
  EXPECT_FALSE(m.last().has_params);
}

}  // namespace
}  // namespace test_show_message
