// Menu 102 of the main window and its accelerators (VantaAccel): command
// ids, the popups they sit in, their texts, and the keys that send them.
// The tool-bar buttons send 1101, 1102, 1104, 1200, 1201 and 1202.
#pragma once

#include <cstddef>

#include "gui/text/labels.h"

// Command ids of the main window.
enum MainCommand : int {
  kCmdOk = 1,              // OK of a dialog or the parameter window
  kCmdCancel = 2,          // Cancel
  kCmdExit = 1100,
  kCmdRun = 1101,
  kCmdOpen = 1102,
  kCmdSave = 1103,
  kCmdSaveAs = 1104,
  kCmdSort = 1200,
  kCmdMerge = 1201,
  kCmdCopy = 1202,
  kCmdToolBar = 1300,
  kCmdStatusBar = 1301,
  kCmdEnvironment = 1400,
  kCmdRecord = 1401,
  kCmdKey = 1402,
  kCmdIconic = 1403,
  kCmdNonInitialize = 1404,
  kCmdSaveStatus = 1405,
  kCmdAbout = 1500,
  kCmdContents = 1501,
};

// Popup menus (ids of our own; the menu resource gives them no number).
enum MainPopup : int {
  kPopupFile = 9101,
  kPopupProcess = 9102,
  kPopupView = 9103,
  kPopupOption = 9104,
  kPopupHelp = 9105,
};

struct MenuItemDef {
  int id;                 // command id
  bool checkable;         // a check item
  bool separator_before;  // a separator line above it
};

struct MenuPopupDef {
  int id;                      // MainPopup
  const MenuItemDef* items;
  size_t count;
};

struct AcceleratorDef {
  int command;      // command id sent
  const char* key;  // key sequence in portable form ("Ctrl+R", "F1")
};

extern const MenuPopupDef kMainMenu[5];
extern const AcceleratorDef kMainAccelerators[6];
// Texts of the popups and items, by id; an item's text holds its
// accelerator after a tab.
extern const LabelEntry kMainMenuLabels[];
extern const size_t kMainMenuLabelCount;

// The help context of Help > Contents.
constexpr int kHelpContents = 1000;
