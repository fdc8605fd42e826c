// Rules of the option tool's settings dialog (see settings_presenter.h).
//
//   require_setup_value    an installation value must be there and not
//                          empty.
//   check_setup_version    Ver must not be below "V02.0L20", compared
//                          byte by byte as unsigned characters (so
//                          "V02.0L1" is below it and "V05.0L10" above).
//   load_exit_code_value   selects the stored digit of one list; a
//                          missing or empty value leaves the list without
//                          a selection, so OK leaves it unchanged (the
//                          commands read an empty value as 0 as well).
//   save_exit_code_values  writes each list that has a selection, in the
//                          order SUMOVER, SUMSHRT, SUMFILD, ZEROCOND,
//                          stopping at the first write that fails; the
//                          values written before it stay written.
#include "tools/dravoopt/settings_presenter.h"

#include <cstring>

#include "tools/dravoopt/settings_ids.h"
#include "tools/dravoopt/settings_texts.h"

const ExitCodeList kExitCodeLists[4] = {
    {kIdSumOver, "DRAVO_SUMOVER", "A value of DRAVO_SUMOVER is incorrect."},
    {kIdSumShort, "DRAVO_SUMSHRT", "A value of DRAVO_SUMSHRT is incorrect."},
    {kIdSumField, "DRAVO_SUMFILD", "A value of DRAVO_SUMFILD is incorrect."},
    {kIdZeroCond, "DRAVO_ZEROCOND", "A value of DRAVO_ZEROCOND is incorrect."},
};

const char kLowestVersion[] = "V02.0L20";

namespace {

constexpr int kDigits = 10;            // entries "0" to "9": an entry's index is its digit
constexpr size_t kListTextLimit = 3;   // characters of a list's text that are written

// strcmp on unsigned bytes: the order of the stored version texts.
int compare_bytes(const std::string& a, const char* b) {
  return std::strcmp(a.c_str(), b);  // strcmp compares as unsigned char
}

}  // namespace

void SettingsPresenter::on_init() {
  std::vector<std::string> digits;
  for (int d = 0; d < kDigits; ++d) digits.push_back(std::to_string(d));
  for (const ExitCodeList& list : kExitCodeLists) view_.set_list(list.id, digits);

  bool ok = require_setup_value("Product_Directory") && require_setup_value("DLL_Name") &&
            check_setup_version();
  for (const ExitCodeList& list : kExitCodeLists) ok = ok && load_exit_code_value(list);
  if (!ok) view_.close(kEndChecksFailed);
}

void SettingsPresenter::on_ok() {
  messages_.show(settings_text::kSaving);
  if (save_exit_code_values()) messages_.show(settings_text::kSaved);
}

void SettingsPresenter::on_cancel() { view_.close(kEndCancelled); }

void SettingsPresenter::on_close_box() { view_.close(kEndCancelled); }

bool SettingsPresenter::require_setup_value(const char* name) {
  std::string text;
  if (store_.read(name, &text) == ValueRead::kFound && !text.empty()) return true;
  messages_.show(settings_text::kNoSetup);
  return false;
}

bool SettingsPresenter::check_setup_version() {
  std::string text;
  if (store_.read("Ver", &text) != ValueRead::kFound) {
    messages_.show(settings_text::kNoSetup);
    return false;
  }
  if (compare_bytes(text, kLowestVersion) < 0) {
    messages_.show(settings_text::kOldVersion);
    return false;
  }
  return true;
}

bool SettingsPresenter::load_exit_code_value(const ExitCodeList& list) {
  std::string text;
  switch (store_.read(list.value, &text)) {
    case ValueRead::kMissing:
      return true;
    case ValueRead::kNoKey:
      messages_.show(settings_text::kNoSetup);
      return false;
    case ValueRead::kUnreadable:
      messages_.show(list.message);
      return false;
    case ValueRead::kFound:
      break;
  }
  if (text.empty()) return true;
  if (text.size() == 1 && text[0] >= '0' && text[0] <= '9') {
    view_.select(list.id, text[0] - '0');
    return true;
  }
  messages_.show(list.message);
  return false;
}

bool SettingsPresenter::save_exit_code_values() {
  if (!store_.open_for_write()) {
    messages_.show(settings_text::kWriteFailed);
    return false;
  }
  std::string texts[4];
  for (int i = 0; i < 4; ++i) texts[i] = view_.text(kExitCodeLists[i].id).substr(0, kListTextLimit);
  for (int i = 0; i < 4; ++i) {
    if (texts[i].empty()) continue;
    if (!store_.write(kExitCodeLists[i].value, texts[i])) {
      messages_.show(settings_text::kWriteFailed);
      store_.close();
      return false;
    }
  }
  store_.close();
  return true;
}
