// Where the widget tests put the pictures of their windows for a person
// to look at: the folder DVX_RENDER_DIR names, when it names one by its
// full path. Unset, empty or relative, it names none: an empty folder
// would put "file_dialog.png" at the root of the file system, a relative
// one would put the pictures in the folder the test runs in.
#pragma once

#include <cstdlib>
#include <string>

namespace widgettest {

// The folder, or "" when the pictures are not wanted.
inline std::string render_dir() {
  const char* dir = std::getenv("DVX_RENDER_DIR");
  return dir != nullptr && dir[0] == '/' ? std::string(dir) : std::string();
}

}  // namespace widgettest
