// Menu 102 and the accelerators of the main window (main_menu.h).
#include "gui/ids/main_menu.h"

namespace {

// Describes the main window's menu as constant tables: the popups in order, each pointing to its
// own rows of items, then the shortcut keys and the texts in two languages. The tables are joined
// by command or popup id, so a new item needs a row in its popup's array and another among the
// labels. The item and label counts come from the array sizes and follow by themselves.
const MenuItemDef kFileItems[] = {
    {kCmdRun, false, false},  {kCmdOpen, false, false}, {kCmdSave, false, false},
    {kCmdSaveAs, false, false}, {kCmdExit, false, true},
};
const MenuItemDef kProcessItems[] = {
    {kCmdSort, false, false}, {kCmdMerge, false, false}, {kCmdCopy, false, false},
};
const MenuItemDef kViewItems[] = {
    {kCmdToolBar, true, false}, {kCmdStatusBar, true, false},
};
// The separator before kCmdIconic divides the three plain commands from the three check items.
const MenuItemDef kOptionItems[] = {
    {kCmdEnvironment, false, false}, {kCmdRecord, false, false}, {kCmdKey, false, false},
    {kCmdIconic, true, true},        {kCmdNonInitialize, true, false}, {kCmdSaveStatus, true, false},
};
const MenuItemDef kHelpItems[] = {
    {kCmdContents, false, false}, {kCmdAbout, false, true},
};

}  // namespace

// The item arrays have static storage, so these pointers stay valid for the whole run. The size 5
// must agree with the header's declaration.
const MenuPopupDef kMainMenu[5] = {
    {kPopupFile, kFileItems, sizeof kFileItems / sizeof kFileItems[0]},
    {kPopupProcess, kProcessItems, sizeof kProcessItems / sizeof kProcessItems[0]},
    {kPopupView, kViewItems, sizeof kViewItems / sizeof kViewItems[0]},
    {kPopupOption, kOptionItems, sizeof kOptionItems / sizeof kOptionItems[0]},
    {kPopupHelp, kHelpItems, sizeof kHelpItems / sizeof kHelpItems[0]},
};

// The text after the tab in kMainMenuLabels shows these keys again, so a changed key must be
// changed there too, in both languages.
const AcceleratorDef kMainAccelerators[6] = {
    {kCmdRun, "Ctrl+R"},   {kCmdOpen, "Ctrl+O"}, {kCmdSort, "Ctrl+T"},
    {kCmdMerge, "Ctrl+G"}, {kCmdCopy, "Ctrl+P"}, {kCmdContents, "F1"},
};

const LabelEntry kMainMenuLabels[] = {
    {kPopupFile, "&File", "ファイル(&F)"},
    {kPopupProcess, "&Process", "処理(&P)"},
    {kPopupView, "&View", "表示(&V)"},
    {kPopupOption, "&Option", "オプション(&O)"},
    {kPopupHelp, "&Help", "ヘルプ(&H)"},
    {kCmdRun, "&Run...\tCtrl+R", "実行(&R)...\tCtrl+R"},
    {kCmdOpen, "&Open...\tCtrl+O", "開く(&O)...\tCtrl+O"},
    {kCmdSave, "&Save", "上書き保存(&S)"},
    {kCmdSaveAs, "Save &As...", "名前を付けて保存(&A)..."},
    {kCmdExit, "E&xit", "終了(&X)"},
    {kCmdSort, "Sor&t...\tCtrl+T", "ソート(&T)...\tCtrl+T"},
    {kCmdMerge, "Mer&ge...\tCtrl+G", "マージ(&G)...\tCtrl+G"},
    {kCmdCopy, "Co&py...\tCtrl+P", "コピー(&P)...\tCtrl+P"},
    {kCmdToolBar, "&Tool Bar", "ツールバー(&T)"},
    {kCmdStatusBar, "&Status Bar", "ステータスバー(&S)"},
    {kCmdEnvironment, "&Environment...", "環境(&E)..."},
    {kCmdRecord, "&Record...", "レコード(&R)..."},
    {kCmdKey, "&Key...", "キー(&K)..."},
    {kCmdIconic, "&Iconic", "アイコン化(&I)"},
    {kCmdNonInitialize, "&Non Initialize", "前回の定義を使用(&N)"},
    {kCmdSaveStatus, "&Save Status", "状態を保存(&S)"},
    {kCmdContents, "&Contents\tF1", "目次(&C)\tF1"},
    {kCmdAbout, "&About Dravonix...", "バージョン情報(&A)..."},
};
const size_t kMainMenuLabelCount = sizeof kMainMenuLabels / sizeof kMainMenuLabels[0];
