// The option tool's settings dialog without a display: the start checks
// over a real machine store of the test's own (installation values, the
// version order, one-digit exit codes), what OK writes, and what a failed
// write leaves behind.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "support/testenv.h"
#include "tools/dravoopt/settings_ids.h"
#include "tools/dravoopt/settings_presenter.h"
#include "tools/dravoopt/settings_texts.h"
#include "tools/dravoopt/setup_store.h"

namespace test_settings_presenter {
namespace {

using namespace settings_text;

// The window: lists, selections and the end code as the presenter left them.
class FakeView : public SettingsView {
 public:
  // Filling a list drops its selection to row -1, so text() answers "" for it until select() is
  // called. A test must therefore select its rows after on_init(), because a selection made
  // earlier is lost when the lists are filled.
  void set_list(int id, const std::vector<std::string>& items) override {
    lists[id] = items;
    selected[id] = -1;
  }
  void select(int id, int row) override { selected[id] = row; }
  // Answers the string in the selected row, and "" for an id that was never filled, has no
  // selection or stands at -1. The row is used as an index without an upper check, so a test may
  // select only rows that the list holds.
  std::string text(int id) const override {
    auto l = lists.find(id);
    auto s = selected.find(id);
    if (l == lists.end() || s == selected.end() || s->second < 0) return "";
    return l->second[static_cast<size_t>(s->second)];
  }
  void close(int code) override { end_code = code; }

  std::map<int, std::vector<std::string>> lists;
  std::map<int, int> selected;
  // The value -1 means that close() has not been called, which is how the tests see that the
  // dialog is still open.
  int end_code = -1;
};

class FakeMessages : public MessageBoxes {
 public:
  void show(const std::string& text) override { shown.push_back(text); }
  std::vector<std::string> shown;
};

// Each row number equals the digit it holds, so selecting row 7 makes text() answer "7", and a
// stored "3" is expected to select row 3.
const std::vector<std::string> kDigits = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};

// The dialog over a machine store file of the test's own.
class SettingsTest : public testing::Test {
 protected:
  // Writes the product key with the installation values and the given
  // lines, and starts the dialog.
  void start(const std::vector<std::string>& lines, bool installed = true) {
    // The key line comes first, so the installation values and the case's own lines all fall under
    // the product key. With installed set to false a case supplies the three installation values
    // itself and can leave one out.
    std::string text = "[SOFTWARE\\Talvera\\Dravomat]\n";
    if (installed) text += "Product_Directory=sz:/opt/dravonix/lib\nDLL_Name=sz:dvxsort.so\nVer=sz:V05.0L10\n";
    for (const std::string& line : lines) text += line + "\n";
    testenv::write_file(store_file_, text);
    presenter_.on_init();
  }
  std::string stored() const { return testenv::read_file(store_file_); }

  testenv::TempDir dir_;
  // The order of the members matters, since they are initialized from top to bottom: the file name
  // needs dir_, the environment entry needs the file name, and the presenter comes last because it
  // is handed the view, the store and the messages.
  std::string store_file_ = dir_.file("machine.ini");
  testenv::ScopedEnv hklm_{"DRAVONIX_HKLM", store_file_.c_str()};
  testenv::ScopedEnv faults_{"DVX_FAULT_INJECT", nullptr};
  FakeView view_;
  FakeMessages messages_;
  RegistrySetupStore store_;
  SettingsPresenter presenter_{view_, store_, messages_};
};

TEST_F(SettingsTest, StartChecksShowTheFirstFailureAndEndWithZero) {
  // The text consists of digits only, so the refusal expected for it comes from its length and not
  // from a wrong character.
  const std::string long_value(600, '5');
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    bool installed;
    const char* message;  // nullptr: the dialog opens
  } cases[] = {
      {"installed, no exit codes", {}, true, nullptr},
      {"missing product folder", {"DLL_Name=sz:x.so", "Ver=sz:V05.0L10"}, false, kNoSetup},
      {"empty product folder", {"Product_Directory=sz:", "DLL_Name=sz:x.so", "Ver=sz:V05.0L10"}, false, kNoSetup},
      {"missing library name", {"Product_Directory=sz:/opt", "Ver=sz:V05.0L10"}, false, kNoSetup},
      {"missing version", {"Product_Directory=sz:/opt", "DLL_Name=sz:x.so"}, false, kNoSetup},
      {"too long a product folder", {"Product_Directory=sz:" + std::string(520, 'p'), "DLL_Name=sz:x",
                                     "Ver=sz:V05.0L10"}, false, kNoSetup},
      {"zero-record code of two digits", {"DRAVO_ZEROCOND=sz:12"}, true, "A value of DRAVO_ZEROCOND is incorrect."},
      {"summation-short code not a digit", {"DRAVO_SUMSHRT=sz:x"}, true, "A value of DRAVO_SUMSHRT is incorrect."},
      {"invalid-data code stored as a number", {"DRAVO_SUMFILD=dword:7"}, true,
       "A value of DRAVO_SUMFILD is incorrect."},
      {"overflow code too long to read", {"DRAVO_SUMOVER=sz:" + long_value}, true,
       "A value of DRAVO_SUMOVER is incorrect."},
      {"first bad list wins", {"DRAVO_ZEROCOND=sz:x", "DRAVO_SUMOVER=sz:-1"}, true,
       "A value of DRAVO_SUMOVER is incorrect."},
      {"empty values leave lists unselected", {"DRAVO_SUMOVER=sz:", "DRAVO_ZEROCOND=sz:"}, true, nullptr},
  };
  // All cases run on the one presenter of the fixture. Assigning a new FakeView clears lists,
  // selections and end code but keeps the object the presenter was built with; without this an end
  // code from a failed case would spoil the next one.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    view_ = FakeView();
    messages_.shown.clear();
    start(c.lines, c.installed);
    // The digits are expected in all four lists whether or not the checks pass, so filling the
    // lists must not depend on their outcome.
    for (int id : {kIdSumOver, kIdSumShort, kIdSumField, kIdZeroCond}) EXPECT_EQ(view_.lists[id], kDigits);
    if (c.message) {
      // Comparing the whole vector also proves that there was a single message. With both
      // DRAVO_ZEROCOND and DRAVO_SUMOVER bad, only DRAVO_SUMOVER is named, whatever their order in
      // the file.
      EXPECT_EQ(messages_.shown, std::vector<std::string>{c.message});
      EXPECT_EQ(view_.end_code, kEndChecksFailed);
    } else {
      EXPECT_TRUE(messages_.shown.empty());
      EXPECT_EQ(view_.end_code, -1);
    }
  }
}

TEST_F(SettingsTest, VersionComparesByteForByte) {
  // The limit lies at V02.0L20, and the texts are compared as bytes, not as numbers. V02.0L2 is a
  // shorter beginning of the limit and sorts before it, V02.0L19 loses at '1' against '2', and
  // V02.0L200 passes because it is the limit with one more character. An empty version counts as
  // an old one, not as a missing one.
  struct Case {
    const char* ver;
    bool opens;
  } cases[] = {
      {"V02.0L20", true}, {"V02.0L1", false},  {"V02.0L19", false}, {"V02.0L200", true},
      {"V05.0L10", true}, {"V02.0L2", false},  {"", false},         {"v01", true},  // 'v' sorts after 'V'
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ver);
    view_ = FakeView();
    messages_.shown.clear();
    // The folder and the library name are present in each case, so the version alone decides the
    // outcome.
    start({"Product_Directory=sz:/opt", "DLL_Name=sz:x.so", std::string("Ver=sz:") + c.ver}, false);
    if (c.opens) {
      EXPECT_TRUE(messages_.shown.empty());
      EXPECT_EQ(view_.end_code, -1);
    } else {
      EXPECT_EQ(messages_.shown, std::vector<std::string>{kOldVersion});
      EXPECT_EQ(view_.end_code, kEndChecksFailed);
    }
  }
}

TEST_F(SettingsTest, MissingStoreOrKeyIsNoSetup) {
  presenter_.on_init();  // no store file at all
  EXPECT_EQ(messages_.shown, std::vector<std::string>{kNoSetup});
  EXPECT_EQ(view_.end_code, kEndChecksFailed);

  messages_.shown.clear();
  // The file now exists and even holds a good version, but under another key, which must not count
  // as the product's.
  testenv::write_file(store_file_, "[SOFTWARE\\Talvera\\Other]\nVer=sz:V05.0L10\n");
  presenter_.on_init();
  EXPECT_EQ(messages_.shown, std::vector<std::string>{kNoSetup});
}

TEST_F(SettingsTest, StoredDigitsAreSelected) {
  start({"DRAVO_SUMOVER=sz:3", "DRAVO_SUMSHRT=sz:0", "DRAVO_ZEROCOND=sz:9"});
  EXPECT_EQ(view_.end_code, -1);
  EXPECT_EQ(view_.selected[kIdSumOver], 3);
  EXPECT_EQ(view_.selected[kIdSumShort], 0);
  // DRAVO_SUMFILD is not in the store, so its list keeps the -1 that set_list() gave it. Row 0
  // would be wrong here, as it stands for the digit 0.
  EXPECT_EQ(view_.selected[kIdSumField], -1);
  EXPECT_EQ(view_.selected[kIdZeroCond], 9);
}

TEST_F(SettingsTest, OkWithoutSelectionsWritesNothingAndReportsSuccess) {
  start({});
  // The text is taken after start(), so the comparison below covers the installation values as
  // well as the four codes.
  const std::string before = stored();
  presenter_.on_ok();
  EXPECT_EQ(messages_.shown, (std::vector<std::string>{kSaving, kSaved}));
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(view_.end_code, -1);  // the dialog stays open
}

TEST_F(SettingsTest, OkStoresTheSelectedDigitsAsText) {
  start({"DRAVO_SUMOVER=sz:4"});
  view_.select(kIdSumField, 7);
  presenter_.on_ok();
  EXPECT_EQ(messages_.shown, (std::vector<std::string>{kSaving, kSaved}));
  char buf[8];
  size_t length = 0;
  // The value is read back through the registry calls as well as from the file text, which shows
  // that it was stored as a string. The length leaves out the terminator: "7" gives 1.
  ASSERT_EQ(reg_read_string(REG_MACHINE, kProductKey, "DRAVO_SUMFILD", buf, sizeof buf, &length), REG_OK);
  EXPECT_STREQ(buf, "7");
  EXPECT_EQ(length + 1, 2u);  // the digit and its NUL
  EXPECT_NE(stored().find("DRAVO_SUMFILD=sz:7\n"), std::string::npos);
  // The list left as loaded is written back as it was.
  EXPECT_NE(stored().find("DRAVO_SUMOVER=sz:4\n"), std::string::npos);
  // A list without a selection is skipped; it is not written as an empty value.
  EXPECT_EQ(stored().find("DRAVO_SUMSHRT"), std::string::npos);

  // A second OK changes a value again; the dialog is still open.
  view_.select(kIdSumField, 2);
  // This list had neither a stored value nor a selection at the first OK, so the second OK has to
  // change one value and add another.
  view_.select(kIdZeroCond, 0);
  presenter_.on_ok();
  EXPECT_NE(stored().find("DRAVO_SUMFILD=sz:2\n"), std::string::npos);
  EXPECT_NE(stored().find("DRAVO_ZEROCOND=sz:0\n"), std::string::npos);
  EXPECT_EQ(view_.end_code, -1);
}

// The store of an installed tree names its folders relative to itself, so
// the tree works wherever it is put; saving leaves them exactly as written.
TEST_F(SettingsTest, SavingKeepsAnInstalledTreesRelativeValues) {
  const std::string installed =
      "[SOFTWARE\\Talvera\\Dravomat]\n"
      "DLL_Name=sz:../../lib/dravonix/dvxsort.so\n"
      "Product_Directory=sz:../../lib/dravonix\n"
      "Ver=sz:V05.0L10\n"
      "\n"
      "[SOFTWARE\\Talvera\\TESSALIN\\Tessalin]\n"
      "insdir=sz:../../lib/dravonix\n";
  testenv::write_file(store_file_, installed);
  presenter_.on_init();
  ASSERT_EQ(view_.end_code, -1) << "the relative values count as an installation";
  view_.select(kIdSumOver, 3);
  presenter_.on_ok();
  // The whole file is compared: the new value goes to the end of the product key's own lines,
  // before the blank line, and the other key and the order of the old values stay as they were.
  EXPECT_EQ(stored(),
            "[SOFTWARE\\Talvera\\Dravomat]\n"
            "DLL_Name=sz:../../lib/dravonix/dvxsort.so\n"
            "Product_Directory=sz:../../lib/dravonix\n"
            "Ver=sz:V05.0L10\n"
            "DRAVO_SUMOVER=sz:3\n"
            "\n"
            "[SOFTWARE\\Talvera\\TESSALIN\\Tessalin]\n"
            "insdir=sz:../../lib/dravonix\n");
}

TEST_F(SettingsTest, StoreThatCannotBeWrittenChangesNothing) {
  start({});
  view_.select(kIdSumOver, 5);
  view_.select(kIdZeroCond, 6);
  const std::string before = stored();
  // The fault is set only after start() has written the store file, so it meets the save and not
  // the preparation. It ends with the scope of this test.
  testenv::ScopedEnv fail("DVX_FAULT_INJECT", "write:machine.ini:0:EROFS");
  presenter_.on_ok();
  EXPECT_EQ(messages_.shown, (std::vector<std::string>{kSaving, kWriteFailed}));
  // Two digits were selected, and neither may show up in the file after the failure.
  EXPECT_EQ(stored(), before);
  EXPECT_EQ(view_.end_code, -1);
}

TEST_F(SettingsTest, CancelAndCloseBoxEndWithOne) {
  start({});
  presenter_.on_cancel();
  EXPECT_EQ(view_.end_code, kEndCancelled);
  // Both ways out give the same code, so the first result is wiped; otherwise the second check
  // would pass even if on_close_box() did nothing.
  view_.end_code = -1;
  presenter_.on_close_box();
  EXPECT_EQ(view_.end_code, kEndCancelled);
  EXPECT_TRUE(messages_.shown.empty());
}

// A store that fails on a chosen write, recording what reached it.
class ScriptedStore : public SetupStore {
 public:
  ValueRead read(const char*, std::string* text) override {
    text->clear();
    return ValueRead::kMissing;
  }
  bool open_for_write() override {
    events.push_back("open");
    return open_ok;
  }
  bool write(const char* name, const std::string& text) override {
    events.push_back(std::string(name) + "=" + text);
    // The attempt is recorded before its result is known, so a failed write appears among the
    // events too. With writes_left at 1 the first write counts down to 0 and succeeds, the second
    // reaches -1 and fails.
    return --writes_left >= 0;
  }
  void close() override { events.push_back("close"); }

  bool open_ok = true;
  int writes_left = 100;
  std::vector<std::string> events;
};

TEST(SettingsSave, WritesInOrderAndStopsAtTheFirstFailure) {
  // After the failed second write DRAVO_ZEROCOND is not tried, yet the key is still closed. When
  // the key cannot be opened there is nothing to close, so "open" stays the only event.
  struct Case {
    const char* name;
    bool open_ok;
    int writes_left;
    std::vector<std::string> events;
    std::vector<std::string> shown;
  } cases[] = {
      {"all written", true, 100,
       {"open", "DRAVO_SUMOVER=1", "DRAVO_SUMFILD=3", "DRAVO_ZEROCOND=4", "close"}, {kSaving, kSaved}},
      {"second write fails", true, 1, {"open", "DRAVO_SUMOVER=1", "DRAVO_SUMFILD=3", "close"},
       {kSaving, kWriteFailed}},
      {"key cannot be opened", false, 100, {"open"}, {kSaving, kWriteFailed}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeView view;
    FakeMessages messages;
    ScriptedStore store;
    SettingsPresenter presenter(view, store, messages);
    // This call is needed although its checks fail: it fills the lists that the selections below
    // index into. The message it shows is cleared afterwards.
    presenter.on_init();  // the scripted store has no installation values
    messages.shown.clear();
    store.open_ok = c.open_ok;
    store.writes_left = c.writes_left;
    store.events.clear();
    // The summation-short list is left unselected, so no event for it may appear between
    // DRAVO_SUMOVER and DRAVO_SUMFILD.
    view.select(kIdSumOver, 1);
    view.select(kIdSumField, 3);
    view.select(kIdZeroCond, 4);
    presenter.on_ok();
    EXPECT_EQ(store.events, c.events);
    EXPECT_EQ(messages.shown, c.shown);
  }
}

}  // namespace
}  // namespace test_settings_presenter
