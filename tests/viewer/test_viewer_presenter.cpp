// The documentation viewer's windows without a display: filling the tree,
// the start page, the opening rules, the expanded folders kept as the
// 8-byte tree_mask, the PDF setting, the pane widths, Tab between the
// panes, and the images documents get from the registered file types.
// The configuration file and the registry stores are the test's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "platform/registry_types.h"
#include "support/testenv.h"
#include "viewer/viewer_ids.h"
#include "viewer/viewer_presenter.h"
#include "viewer/viewer_texts.h"

namespace test_viewer_presenter {
namespace {

using namespace viewer_text;
using Strings = std::vector<std::string>;

// The window: tree items, the selection, pages shown, titles and focus.
class FakeView : public ViewerView {
 public:
  struct Item {
    int parent;
    std::string text;
    int image;
    int selected_image;
    bool expanded;
  };

  // Handles restart only with a new FakeView: next_ is left alone here, so a handle from before
  // the clear cannot come to mean a later item.
  void clear_tree() override {
    items.clear();
    order.clear();
    selected = 0;
  }
  // Handles count up from 1, which leaves 0 free to mean "no item" in selected and in the result
  // of find().
  int insert_item(int parent, const std::string& text, int image, int selected_image) override {
    const int handle = next_++;
    items[handle] = {parent, text, image, selected_image, false};
    order.push_back(handle);
    return handle;
  }
  void select_item(int item) override { selected = item; }
  int selected_item() const override { return selected; }
  // at() throws on an unknown handle, 0 included, so asking about an item that was never inserted
  // fails the test instead of adding an empty entry to the map.
  bool item_expanded(int item) const override { return items.at(item).expanded; }
  void expand_item(int item) override { items.at(item).expanded = true; }
  void focus_tree() override { focus = "tree"; }
  void show_page(const std::string& path) override { pages.push_back(path); }
  void focus_html() override { focus = "html"; }
  void set_window_title(const std::string& title) override { titles.push_back(title); }
  void set_pdf_check(bool on) override { pdf_check = on; }
  void set_pane_widths(const PaneWidths& w) override { widths = w; }
  // Own icons and file icons share one list, and the result is the position in it, so the order of
  // the calls decides each image number.
  int add_own(int icon_id) override {
    images.push_back("own " + std::to_string(icon_id));
    return static_cast<int>(images.size()) - 1;
  }
  int add_from_file(const std::string& file, int index) override {
    // A file the test has not named in loadable counts as unreadable. Nothing is appended then, so
    // a failed load uses up no image number.
    if (!loadable.count(file)) return -1;
    images.push_back(file + "," + std::to_string(index));
    return static_cast<int>(images.size()) - 1;
  }

  // The handle of the item with this text.
  int find(const std::string& text) const {
    // The whole text must match, so "Start Page" does not find "Start Page old". With equal texts
    // the lowest handle, the item inserted first, wins; 0 means no match.
    for (const auto& [handle, item] : items) {
      if (item.text == text) return handle;
    }
    return 0;
  }
  // The result follows the order of insertion, not the order in which items were expanded, so
  // tests can compare it with a fixed list.
  Strings expanded_texts() const {
    Strings out;
    for (int h : order) {
      if (items.at(h).expanded) out.push_back(items.at(h).text);
    }
    return out;
  }

  std::map<int, Item> items;
  std::vector<int> order;
  int selected = 0;
  Strings pages;
  Strings titles;
  std::string focus;
  bool pdf_check = false;
  // No width expected in these tests is negative, while 0 is a real minimum, so -1 shows that
  // set_pane_widths() has not been called on this view.
  PaneWidths widths{-1, -1, -1, -1};
  Strings images;
  std::set<std::string> loadable;

 private:
  int next_ = 1;
};

class RecordedMessages : public ViewerMessages {
 public:
  void show(const std::string& text) override { shown.push_back(text); }
  Strings shown;
};

class RecordedDesktop : public Desktop {
 public:
  void open(const std::string& path) override { opened.push_back(path); }
  Strings opened;
};

// n top folders F0.. each holding one document d0.. (d<i>.htm).
std::string folders_config(int n) {
  // Every folder gets a document because a folder without one is dropped from the tree, as
  // FirstRunWithoutSavedState checks with "Empty". That keeps folder i at position i in the mask.
  // For n = 0 only the end line is left.
  std::string text;
  for (int i = 0; i < n; ++i) {
    const std::string k = std::to_string(i);
    text += "%FOLDER\n#FNAME=F" + k + "\n#LEVEL=1\n%DOCUMENT\n#DNAME=d" + k + "\n#FILE=d" + k + ".htm\n";
  }
  return text + "%END\n";
}

// The entries cover one case each: two start pages, a search page, several file types, an
// upper-case suffix and a folder with nothing in it. Paths are written with backslashes, while the
// tests expect them back with forward slashes.
const char kMixedConfig[] =
    "%DOCUMENT\n#DNAME=Start Page old\n#FILE=old.htm\n"
    "%DOCUMENT\n#DNAME=Start Page\n#FILE=start.htm\n"
    "%DOCUMENT\n#DNAME=Search...\n#FILE=doc\\search.htm\n"
    "%FOLDER\n#FNAME=Manuals\n#LEVEL=1\n"
    "%DOCUMENT\n#DNAME=Guide\n#FILE=doc\\guide.pdf\n"
    "%DOCUMENT\n#DNAME=Notes\n#FILE=doc\\notes.txt\n"
    "%DOCUMENT\n#DNAME=Page\n#FILE=doc\\page.html\n"
    "%DOCUMENT\n#DNAME=Help\n#FILE=doc\\help.chm\n"
    "%DOCUMENT\n#DNAME=Old help\n#FILE=doc\\old.HLP\n"
    "%DOCUMENT\n#DNAME=Sheet\n#FILE=doc\\sheet.ods\n"
    "%FOLDER\n#FNAME=Empty\n#LEVEL=2\n"
    "%END\n";

// Runs the real presenter against recording fakes and two store files in a temporary directory.
// Tests call the presenter's event methods in the order a window would, then read what reached the
// fakes or the user store. Member order matters: the directory comes first because the environment
// settings and the presenter use it, and the fakes come before the presenter, which is built on
// them.
class ViewerTest : public testing::Test {
 protected:
  ViewerTest() {
    // The body runs after all members are built, so these strings are still empty when the
    // presenter is constructed. That is why the members below work out their paths from dir_
    // directly.
    machine_store_ = dir_.file("machine.ini");
    user_store_ = dir_.file("user.ini");
    folder_ = dir_.path() + "/";
  }

  // Writes the configuration file and runs the start-up steps.
  void start(const std::string& config) {
    // The file has to be in place first, since on_tree_initial_update() reads it. Tests that need
    // stored values or registered file types also write those before calling start().
    testenv::write_file(folder_ + "folian.ini", config);
    presenter_.on_frame_create();
    presenter_.on_tree_create();
    presenter_.on_tree_initial_update();
    presenter_.on_html_initial_update();
  }
  // A fresh window over the same stores, as at the next run.
  void restart(const std::string& config) {
    // The closing steps must run while the old view still holds its widths and expanded items,
    // because the state to be saved comes from there.
    presenter_.on_tree_destroy();
    presenter_.on_frame_destroy(view_.widths);
    // Assigning in place keeps the object the presenter refers to. The presenter itself is not
    // rebuilt, so whatever the start-up steps do not set again carries over from the run before.
    view_ = FakeView();
    messages_.shown.clear();
    desktop_.opened.clear();
    start(config);
  }
  void click(const std::string& text) {
    // The presenter asks the view for the selection, so it is set before the event. A text that is
    // not in the tree selects 0, which is the case of no entry.
    view_.selected = view_.find(text);
    presenter_.on_left_button_down();
  }
  void enter(const std::string& text) {
    view_.selected = view_.find(text);
    presenter_.on_return();
  }
  std::string user_store() const { return testenv::read_file(user_store_); }
  void register_pdf_reader() {
    // A failed ASSERT here leaves only this helper, not the calling test. The caller therefore
    // checks pdf_reader() itself after start().
    ASSERT_EQ(reg_write_string(REG_MACHINE, "Software\\Classes\\.pdf", "", "Reader.Document"), REG_OK);
    ASSERT_EQ(reg_create_key(REG_MACHINE, "Software\\Classes\\Reader.Document"), REG_OK);
  }

  testenv::TempDir dir_;
  std::string machine_store_;
  std::string user_store_;
  std::string folder_;
  testenv::ScopedEnv hklm_{"DRAVONIX_HKLM", dir_.file("machine.ini").c_str()};
  testenv::ScopedEnv hkcu_{"DRAVONIX_HKCU", dir_.file("user.ini").c_str()};
  FakeView view_;
  RecordedMessages messages_;
  RecordedDesktop desktop_;
  RegistryMachineValues machine_;
  ViewerPresenter presenter_{view_, messages_, desktop_, machine_, dir_.path() + "/"};
};

TEST_F(ViewerTest, FirstRunWithoutSavedState) {
  start(kMixedConfig);
  EXPECT_TRUE(messages_.shown.empty());
  // With nothing stored the widths fall back to 320 and 916 with minimums of 0.
  EXPECT_EQ(view_.widths.tree_cur, 320);
  EXPECT_EQ(view_.widths.tree_min, 0);
  EXPECT_EQ(view_.widths.view_cur, 916);
  EXPECT_EQ(view_.widths.view_min, 0);
  EXPECT_TRUE(view_.expanded_texts().empty());
  EXPECT_FALSE(view_.pdf_check);
  EXPECT_EQ(presenter_.pdf_separate(), 0);
  // The empty folder is gone; the later of two start pages is selected.
  EXPECT_EQ(view_.find("Empty"), 0);
  // Nine documents and the folder "Manuals" make 10; "Empty" would have been the eleventh.
  EXPECT_EQ(view_.items.size(), 10u);
  EXPECT_EQ(view_.selected, view_.find("Start Page"));
  EXPECT_EQ(view_.pages, Strings{folder_ + "start.htm"});
  EXPECT_EQ(view_.titles, Strings{"Start Page - Documentation Viewer"});
  EXPECT_EQ(presenter_.state_key(), "SOFTWARE\\Talvera\\Orbalis Documentation");
  EXPECT_EQ(presenter_.frame_key(), "SOFTWARE\\Talvera\\Orbalix Documentation");
  // Folders get images 0 and 1; documents without a registered icon 2.
  const FakeView::Item& manuals = view_.items.at(view_.find("Manuals"));
  EXPECT_EQ(manuals.image, kImageFolderClosed);
  EXPECT_EQ(manuals.selected_image, kImageFolderOpen);
  EXPECT_EQ(view_.items.at(view_.find("Guide")).parent, view_.find("Manuals"));
  EXPECT_EQ(view_.items.at(view_.find("Page")).image, kImageDocument);
  // The three own icons are loaded first and in this order, which is what makes the constants for
  // closed folder, open folder and document equal 0, 1 and 2.
  EXPECT_EQ(view_.images, (Strings{"own 135", "own 136", "own 137"}));
}

TEST_F(ViewerTest, OpeningRules) {
  // This has to come before start(), so that the reader is already registered when the presenter
  // starts up.
  register_pdf_reader();
  start(kMixedConfig);
  ASSERT_EQ(presenter_.pdf_reader(), 0);
  struct Case {
    const char* entry;
    bool separate;
    Strings desktop;
    Strings pages;
    const char* title;  // nullptr: unchanged
  } cases[] = {
      {"Search...", false, {"doc/search.htm"}, {}, nullptr},
      {"Guide", true, {"doc/guide.pdf"}, {}, nullptr},
      {"Guide", false, {"doc/guide.pdf"}, {}, nullptr},  // the pane cannot show a PDF
      {"Help", false, {"doc/help.chm"}, {}, nullptr},
      {"Old help", false, {"doc/old.HLP"}, {}, nullptr},
      {"Sheet", false, {"doc/sheet.ods"}, {}, nullptr},
      {"Notes", true, {}, {"doc/notes.txt"}, "Notes - Documentation Viewer"},
      {"Page", false, {}, {"doc/page.html"}, "Page - Documentation Viewer"},
      {"Manuals", false, {}, {}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    // The setting carries over from row to row, so it is toggled only when it differs. It starts
    // at 0, the first Guide row switches it to 1 and the second switches it back.
    if ((presenter_.pdf_separate() == 1) != c.separate) presenter_.on_toggle_pdf_separate();
    EXPECT_EQ(view_.pdf_check, c.separate);
    // start() has already shown the start page, and earlier rows leave their own records, so the
    // lists are emptied to hold the effect of this row alone.
    desktop_.opened.clear();
    view_.pages.clear();
    view_.titles.clear();
    // Enter opens an entry even if it is the open one, so the second Guide row does not depend on
    // what the first one did.
    enter(c.entry);
    Strings desktop;
    for (const std::string& p : c.desktop) desktop.push_back(folder_ + p);
    Strings pages;
    for (const std::string& p : c.pages) pages.push_back(folder_ + p);
    EXPECT_EQ(desktop_.opened, desktop);
    EXPECT_EQ(view_.pages, pages);
    // A null title stands for an empty list: an entry that goes to the desktop, or a folder, must
    // leave the window title alone.
    EXPECT_EQ(view_.titles, c.title ? Strings{c.title} : Strings{});
  }
  EXPECT_TRUE(messages_.shown.empty());
}

TEST_F(ViewerTest, PdfWithoutAReaderShowsTheMessage) {
  start(kMixedConfig);
  ASSERT_EQ(presenter_.pdf_reader(), -1);
  presenter_.on_toggle_pdf_separate();
  enter("Guide");
  EXPECT_EQ(messages_.shown, Strings{kNoPdfReader});
  EXPECT_TRUE(desktop_.opened.empty());
  // A click shows it too, but not while a press has just expanded or
  // collapsed a folder.
  click("Guide");
  EXPECT_EQ(messages_.shown.size(), 2u);
  // Two notices in a row hold back just one click, so they act as a flag and not as a count. The
  // click after that shows the message again, which brings the total to 3.
  presenter_.on_item_expanding();
  presenter_.on_item_expanding();
  click("Guide");
  EXPECT_EQ(messages_.shown.size(), 2u);
  click("Guide");
  EXPECT_EQ(messages_.shown.size(), 3u);
}

TEST_F(ViewerTest, ClickingTheOpenEntryDoesNothingButEnterReopensIt) {
  start(kMixedConfig);
  click("Page");
  EXPECT_EQ(view_.pages.back(), folder_ + "doc/page.html");
  // This is 2 here, the start page and "Page". Enter and the double click each add one, then
  // "Notes" and "Page" add two more, which gives the shown + 4 at the end.
  const size_t shown = view_.pages.size();
  click("Page");
  EXPECT_EQ(view_.pages.size(), shown);
  enter("Page");
  EXPECT_EQ(view_.pages.size(), shown + 1);
  view_.selected = view_.find("Page");
  presenter_.on_double_click();
  EXPECT_EQ(view_.pages.size(), shown + 2);
  // Another entry, then back: a click opens it again.
  click("Notes");
  click("Page");
  EXPECT_EQ(view_.pages.size(), shown + 4);
}

TEST_F(ViewerTest, SelectionWithoutAnEntry) {
  start(kMixedConfig);
  // 0 is never given out as a handle, so this is a tree with nothing selected.
  view_.selected = 0;
  presenter_.on_return();
  EXPECT_EQ(messages_.shown, Strings{kEntryNotFound});
}

TEST_F(ViewerTest, ExpandedFoldersAreKeptAsTreeMask) {
  start(folders_config(12));
  // The flags are set directly on the view, so the presenter hears nothing of them until an event
  // makes it read the tree again.
  view_.items.at(view_.find("F0")).expanded = true;
  view_.items.at(view_.find("F9")).expanded = true;
  // Only a key code below 48 recomputes the mask.
  presenter_.on_tree_key_up(65);
  EXPECT_EQ(presenter_.tree_mask(), TreeMask{});
  presenter_.on_tree_key_up(40);
  // Folder i has bit 0x80 >> (i % 8) of byte i / 8. F0 gives 0x80 in byte 0; F9 gives 0x80 >> 1 =
  // 0x40 in byte 1.
  EXPECT_EQ(presenter_.tree_mask(), (TreeMask{0x80, 0x40, 0, 0, 0, 0, 0, 0}));

  restart(folders_config(12));
  EXPECT_NE(user_store().find("[SOFTWARE\\Talvera\\Orbalis Documentation]\n"
                              "tree_mask=hex:80,40,00,00,00,00,00,00\n"
                              "pdf_separate=dword:0\n"),
            std::string::npos)
      << user_store();
  // The fresh view starts with every item collapsed, so these two can only have been expanded from
  // the saved mask.
  EXPECT_EQ(view_.expanded_texts(), (Strings{"F0", "F9"}));
  EXPECT_EQ(presenter_.tree_mask(), (TreeMask{0x80, 0x40, 0, 0, 0, 0, 0, 0}));
}

TEST_F(ViewerTest, OnlyTheFirst64FoldersAreKept) {
  start(folders_config(70));
  // The documents are named d0, d1 and so on, so the capital F picks out the folders alone.
  for (auto& [handle, item] : view_.items) item.expanded = item.text[0] == 'F';
  // Enter recomputes the mask too, as the arrow key does in the test before.
  presenter_.on_return();
  EXPECT_EQ(presenter_.tree_mask(), (TreeMask{0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}));
  restart(folders_config(70));
  const Strings expanded = view_.expanded_texts();
  // Eight bytes hold 64 bits, for F0 to F63. F64 to F69 were expanded as well but have no bit, so
  // they come back collapsed.
  ASSERT_EQ(expanded.size(), 64u);
  EXPECT_EQ(expanded.back(), "F63");
}

TEST_F(ViewerTest, PdfSettingIsKeptPerUser) {
  start(kMixedConfig);
  presenter_.on_toggle_pdf_separate();
  EXPECT_TRUE(view_.pdf_check);
  restart(kMixedConfig);
  EXPECT_EQ(presenter_.pdf_separate(), 1);
  // A new FakeView has the check off, so this shows that the start-up steps pass the stored
  // setting on to the window.
  EXPECT_TRUE(view_.pdf_check);
}

TEST_F(ViewerTest, PaneWidths) {
  const char* key = "[SOFTWARE\\Talvera\\Orbalix Documentation]\n";
  // view_min is left out on purpose: the four widths are used together or not at all.
  testenv::write_file(user_store_, std::string(key) + "tree_cur=dword:200\ntree_min=dword:50\nview_cur=dword:700\n");
  start(kMixedConfig);
  EXPECT_EQ(view_.widths.tree_cur, 320);  // one missing: all four defaults
  EXPECT_EQ(view_.widths.view_cur, 916);

  testenv::write_file(user_store_, std::string(key) +
                                       "tree_cur=dword:200\ntree_min=dword:50\nview_cur=dword:700\nview_min=dword:80\n");
  // The new view puts the widths back to -1, so the values below must come from the second start.
  // on_frame_destroy() is not called in between, because it would write over the store just
  // prepared.
  view_ = FakeView();
  start(kMixedConfig);
  EXPECT_EQ(view_.widths.tree_cur, 200);
  EXPECT_EQ(view_.widths.tree_min, 50);
  EXPECT_EQ(view_.widths.view_cur, 700);
  EXPECT_EQ(view_.widths.view_min, 80);

  // The widths to save come from the argument and not from the view, which still holds 200, 50,
  // 700 and 80.
  presenter_.on_frame_destroy(PaneWidths{250, 10, 900, 20});
  EXPECT_NE(user_store().find("tree_cur=dword:250\ntree_min=dword:10\nview_cur=dword:900\nview_min=dword:20\n"),
            std::string::npos)
      << user_store();
}

TEST_F(ViewerTest, StateKeysFollowTheConfiguration) {
  // A %REGISTRY line puts the tree state and the pane widths under one key. Without it they go to
  // two different ones, see FirstRunWithoutSavedState.
  start(std::string("%REGISTRY=SOFTWARE\\Talvera\\Manuals\n") + folders_config(1));
  // The expected text has the tree state ahead of the widths, matching the order of these two
  // calls.
  presenter_.on_tree_destroy();
  presenter_.on_frame_destroy(PaneWidths{300, 0, 900, 0});
  EXPECT_NE(user_store().find("[SOFTWARE\\Talvera\\Manuals]\ntree_mask=hex:00,00,00,00,00,00,00,00\n"
                              "pdf_separate=dword:0\ntree_cur=dword:300\n"),
            std::string::npos)
      << user_store();
}

TEST_F(ViewerTest, TabMovesBetweenThePanes) {
  start(kMixedConfig);
  view_.selected = view_.find("Notes");
  presenter_.on_tree_tab();
  EXPECT_EQ(view_.focus, "html");
  // Clearing the selection shows that the way back restores the item that was selected when Tab
  // left the tree, rather than finding it still in place.
  view_.selected = 0;
  presenter_.on_html_tab();
  EXPECT_EQ(view_.focus, "tree");
  EXPECT_EQ(view_.selected, view_.find("Notes"));
}

TEST_F(ViewerTest, FailedReadLeavesAnEmptyTreeAndTheFocusInIt) {
  start("%FOLDER\n#FNAME=A\n#LEVEL=7\n%END\n");
  EXPECT_EQ(messages_.shown, (Strings{kFolderIncomplete, "%END"}));
  EXPECT_TRUE(view_.items.empty());
  // Focus is set by hand so that the check below proves Tab did not move it: with no items in the
  // tree the focus stays there.
  view_.focus = "tree";
  presenter_.on_tree_tab();
  EXPECT_EQ(view_.focus, "tree");

  messages_.shown.clear();
  std::remove((folder_ + "folian.ini").c_str());
  view_ = FakeView();
  // This one step is enough to get the message, as it is the one that looks for the configuration
  // file.
  presenter_.on_tree_initial_update();
  EXPECT_EQ(messages_.shown, Strings{kNoConfiguration});
}

TEST_F(ViewerTest, ImagesOfRegisteredFileTypes) {
  const std::string icons = dir_.file("icons.png");
  // .htm: an icon that loads; .txt: a class whose icon file does not (the
  // text document image replaces it); .chm: through CurVer; .pdf and .hlp:
  // nothing registered.
  testenv::write_file(machine_store_,
                      "[Software\\Classes\\.htm]\n@=sz:Page\n"
                      "[Software\\Classes\\Page\\DefaultIcon]\n@=sz:" + icons + ",2\n"
                      "[Software\\Classes\\.txt]\n@=sz:Text\n"
                      "[Software\\Classes\\Text\\DefaultIcon]\n@=sz:/nowhere/text.png\n"
                      "[Software\\Classes\\.chm]\n@=sz:Help\n"
                      "[Software\\Classes\\Help\\CurVer]\n@=sz:Help.2\n"
                      "[Software\\Classes\\Help.2\\DefaultIcon]\n@=sz:" + icons + ",-7\n");
  // The fake loads by name only, so no real icon file is needed. It must be told before start(),
  // when the images are collected.
  view_.loadable = {icons};
  start(kMixedConfig);
  // The own icons take 0 to 2. The text icon fails to load, so own icon 132 becomes 3, then .htm
  // gets 4 and .chm gets 5. The order is not that of the store, which lists .htm first. The ",-7"
  // of the .chm icon arrives as index 0.
  EXPECT_EQ(view_.images, (Strings{"own 135", "own 136", "own 137", "own 132", icons + ",2", icons + ",0"}));
  EXPECT_EQ(presenter_.images().txt, 3);
  EXPECT_EQ(presenter_.images().htm, 4);
  EXPECT_EQ(presenter_.images().chm, 5);
  // Here 0 means that the type has no image of its own. It is not used as an image number, since 0
  // is the closed folder; "Guide" gets the general document image instead, as checked below.
  EXPECT_EQ(presenter_.images().pdf, 0);
  EXPECT_EQ(view_.items.at(view_.find("Page")).image, 4);  // html shows the htm image
  EXPECT_EQ(view_.items.at(view_.find("Notes")).image, 3);
  EXPECT_EQ(view_.items.at(view_.find("Guide")).image, kImageDocument);
  // ...and opens in the pane like any other document.
  enter("Page");
  EXPECT_EQ(view_.pages.back(), folder_ + "doc/page.html");
}

TEST(ViewerRules, PaneAndTitles) {
  struct Case {
    const char* path;
    bool pane;
  } cases[] = {
      {"/p/a.htm", true},  {"/p/a.HTML", true}, {"/p/a.txt", true},          {"/p/a.pdf", false},
      {"/p/a.chm", false}, {"/p/a", false},     {"http://x/a.htm", false}, {"file:///p/a.htm", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(pane_can_show(c.path), c.pane);
  }
  EXPECT_EQ(window_title_of("Start Page"), "Start Page - Documentation Viewer");
  // A title that already ends in the program's name is left as it is, so the name is not added
  // twice.
  EXPECT_EQ(window_title_of("Guide - Documentation Viewer"), "Guide - Documentation Viewer");
}

}  // namespace
}  // namespace test_viewer_presenter
