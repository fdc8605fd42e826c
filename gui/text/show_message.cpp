// Message composition and box styles (show_message.h): a string-table text
// with its parameters filled in (a parameter that names a string is cut to
// 255 characters, counted in UTF-8 characters), and the icon and buttons a
// severity gives. The Qt message service and the tests compose alike.
#include "gui/text/show_message.h"

#include <string>

namespace {

constexpr size_t kParamTextLimit = 255;  // characters of a parameter's string-table text

// The first max_chars characters of a UTF-8 text (continuation bytes
// 10xxxxxx do not start a character).
std::string first_chars(const char* text, size_t max_chars) {
  std::string s(text);
  size_t chars = 0;
  for (size_t i = 0; i < s.size(); ++i) {
    if ((static_cast<unsigned char>(s[i]) & 0xC0) != 0x80) {
      if (chars == max_chars) return s.substr(0, i);
      ++chars;
    }
  }
  return s;
}

std::string param_text(const MessageParam& p, GuiLanguage lang) {
  if (p.id == 0) return p.text;
  const char* text = string_text(p.id, lang);
  if (!text) return "?:" + std::to_string(p.id);
  return first_chars(text, kParamTextLimit);
}

}  // namespace

std::string compose_message(int id, const MessageParams* params, GuiLanguage lang) {
  const char* text = string_text(id, lang);
  if (!text) return kMissingMessageText;
  if (!params) return text;
  std::string out;
  size_t next = 0;
  for (const char* p = text; *p;) {
    if (p[0] == '%' && p[1] == 's') {
      out += next < params->size() ? param_text((*params)[next], lang) : std::string("?:noarg");
      ++next;
      p += 2;
    } else {
      out += *p++;
    }
  }
  return out;
}

MessageBoxStyle message_box_style(int severity) {
  switch (severity) {
    case kSevYesNo:
      return {{MsgButton::kYes, MsgButton::kNo}, MsgButton::kYes, MsgIcon::kQuestion};
    case kSevYesNoCancel:
      return {{MsgButton::kYes, MsgButton::kNo, MsgButton::kCancel}, MsgButton::kYes, MsgIcon::kQuestion};
    case kSevNotice:
    case kSevWarning:
      return {{MsgButton::kOk}, MsgButton::kOk, MsgIcon::kExclamation};
    case kSevFatal:
      return {{MsgButton::kOk}, MsgButton::kOk, MsgIcon::kStop};
    case kSevYesNoDefaultNo:
      return {{MsgButton::kYes, MsgButton::kNo}, MsgButton::kNo, MsgIcon::kQuestion};
    default:
      return {{MsgButton::kOk}, MsgButton::kOk, MsgIcon::kInformation};
  }
}
