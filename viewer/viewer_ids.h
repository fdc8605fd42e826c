// Resource and command ids of the documentation viewer. A menu entry's
// or a window's objectName is its id written as the decimal number.
#pragma once

enum ViewerId {
  kIdMenu = 128,              // the frame's menu
  kIdAboutDialog = 100,       // About box
  kIdIconTextDocument = 132,  // image of a text document without a registered icon
  kIdIconFolderClosed = 135,  // tree image 0
  kIdIconFolderOpen = 136,    // tree image 1
  kIdIconDocument = 137,      // tree image 2: a document without an icon of its own
  kIdPdfSeparate = 32771,     // "&PDF in Separate Window"
  kIdAbout = 57664,           // "&About Documentation Viewer..."
  kIdExit = 57665,            // "E&xit"
  kIdStatusBar = 59393,       // status bar
  kIdSplitter = 59648,        // first pane of the splitter
};

// Images of the tree's image list that are always there.
enum TreeImage {
  kImageFolderClosed = 0,
  kImageFolderOpen = 1,
  kImageDocument = 2,
};
