// The viewer's configuration file "folian.ini": its statements, read into
// a document tree, and the key name its "%REGISTRY=" statements give.
//
// The file is read in pieces of at most 148 characters, line end
// included (a longer line goes on as a piece of its own); a CR before the
// LF counts as part of the line end, as a text-mode read would. A
// statement counts only at the first character of a piece, in the letter
// case shown:
//   ;             comment
//   %REGISTRY=    key below the machine root for "#REG=" (at most 99
//                 characters; longer is empty); closes the open entry
//   %FOLDER       closes the open entry, opens a folder
//   %DOCUMENT     closes the open entry, opens a document
//   #FNAME= #DNAME= #LEVEL= #FILE= #REG=   fill the open entry
//   %END          closes the open entry and ends the file
// A value starts after the blanks and tabs behind the statement word and
// loses its trailing blanks, tabs and line end. "\" in a configured path
// counts as "/".
//
//   parse_folian      reads the text of the file into a tree; answers the
//                     messages to show (in order) and whether the tree
//                     stands. On a failure the tree is discarded.
//   load_folian       the same for the file in the program's folder; a
//                     missing file is "Incorrect run time environment".
//   frame_key_name    the key the frame keeps its pane widths under.
#pragma once

#include <string>
#include <vector>

#include "viewer/doc_tree.h"

// The default key of the tree's state and of "#REG=" values.
extern const char kDefaultTreeKey[];   // "SOFTWARE\Talvera\Orbalis Documentation"
// The default key of the frame's pane widths.
extern const char kDefaultFrameKey[];  // "SOFTWARE\Talvera\Orbalix Documentation"
// The configuration file's name, in the program's folder.
extern const char kConfigurationFile[];  // "folian.ini"

// The machine store as "#REG=" reads it.
class MachineValues {
 public:
  virtual ~MachineValues() = default;
  // Opens a key below the machine root for reading.
  virtual bool open_key(const std::string& key) = 0;
  // Reads a text value of the key opened last into *text; false when it
  // is missing or holds more than `limit` characters.
  virtual bool read(const std::string& name, size_t limit, std::string* text) = 0;
};

// MachineValues over the machine registry store (platform/registry.h).
class RegistryMachineValues : public MachineValues {
 public:
  bool open_key(const std::string& key) override;
  bool read(const std::string& name, size_t limit, std::string* text) override;

 private:
  std::string key_;
};

struct FolianResult {
  bool tree_ok = false;               // true: the whole file was read and the tree stands
  std::vector<std::string> messages;  // message boxes to show, in order
  std::string key;                    // the key in force at the end ("%REGISTRY=" or the default)
};

// Reads `text` into `tree` (which must be empty). program_folder ends with
// "/"; "#FILE=" paths are program_folder followed by the value.
FolianResult parse_folian(const std::string& text, const std::string& program_folder, MachineValues& machine,
                          DocTree* tree);

// Reads program_folder + "folian.ini" into `tree`.
FolianResult load_folian(const std::string& program_folder, MachineValues& machine, DocTree* tree);

// The folder whose "folian.ini" the viewer reads, ending with "/": the
// program's own folder (program_folder, ending with "/") when the file is
// there, as in the build tree; otherwise the installed pages in
// share/dravonix/docs/ beside the program's bin/ folder, when the file is
// there; otherwise the program's folder (whose missing file the viewer
// then reports).
std::string documentation_folder(const std::string& program_folder);

// The frame's key from the text of the configuration file: the last
// "%REGISTRY=" value before "%END" (a value over 99 characters clears
// it), else kDefaultFrameKey. An empty key counts as none.
std::string frame_key_name(const std::string& text);
// The same from program_folder + "folian.ini" (kDefaultFrameKey when the
// file is missing).
std::string load_frame_key_name(const std::string& program_folder);
