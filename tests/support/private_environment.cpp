// The private environment of a test process (private_environment.h): the
// caller's variables that the suite reads are scrubbed, a fresh folder
// holds the home, the temporary folder and the machine store's path, and
// the folder is removed at the end of the process that made it.
//
// A test program enters it before main, from the constructor below. A
// program that a test starts inside the environment (a death test's child,
// a test program run by another) finds the marker variable naming the
// folder and keeps what its parent set up, so a store or home the parent
// chose reaches the child.
#include "support/private_environment.h"

#include "support/fresh_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

extern char** environ;

namespace private_environment {
namespace {

// Names the folder of the environment the process runs in.
constexpr char kMarker[] = "DVX_PRIVATE_ENV";
constexpr char kFolderStem[] = "dvxenv";
constexpr char kFolderPrefix[] = "dvxenv-";

// Variables the suite reads whose caller's values must not reach a test.
constexpr const char* kScrubbedPrefixes[] = {"DRAVO_", "DVDBG_", "DRAVONIX_"};
constexpr const char* kScrubbed[] = {"LC_ALL", "LC_MESSAGES", "LANGUAGE", "TEMP", "TMP", "XDG_CONFIG_DIRS",
                                     "XDG_DATA_DIRS"};

// The folder this process made ("" when none) and the process that made
// it. Plain data: they must outlive the C++ objects destroyed at exit,
// before the removal registered with atexit runs.
char g_folder[4096];
pid_t g_owner = 0;

bool scrubbed(const std::string& name) {
  for (const char* prefix : kScrubbedPrefixes) {
    if (name.compare(0, std::strlen(prefix), prefix) == 0) return true;
  }
  for (const char* exact : kScrubbed) {
    if (name == exact) return true;
  }
  return false;
}

void scrub() {
  std::vector<std::string> names;
  for (char** e = environ; *e != nullptr; ++e) {
    const char* eq = std::strchr(*e, '=');
    if (eq == nullptr) continue;
    std::string name(*e, static_cast<size_t>(eq - *e));
    if (scrubbed(name)) names.push_back(name);
  }
  for (const std::string& name : names) unsetenv(name.c_str());
}

// The marker of a parent's environment: a folder of ours that exists.
bool inside_parent() {
  const char* folder = std::getenv(kMarker);
  if (folder == nullptr || *folder == '\0') return false;
  struct stat st;
  if (::stat(folder, &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  return std::filesystem::path(folder).filename().string().rfind(kFolderPrefix, 0) == 0;
}

void remove_folder() {
  if (g_folder[0] == '\0' || ::getpid() != g_owner) return;
  std::error_code ec;
  std::filesystem::remove_all(g_folder, ec);
}

// The folder below the caller's TMPDIR where that names a folder one can
// make folders in by its full path, else below /tmp. A TMPDIR that is
// unset, empty, relative, missing or not writable must not leave the
// tests without a folder of their own: they would make their files in
// the caller's folders instead.
bool make_folder(std::string* why) {
  const std::string folder = freshfolder::make(freshfolder::tmpdir_then_tmp(), kFolderStem, why);
  if (folder.empty()) return false;
  const std::string home = folder + "/home";
  const std::string tmp = folder + "/tmp";
  const std::string runtime = folder + "/runtime";
  // Open to other users as /tmp is (without its right to add files): the
  // tests that run a command as another user hand it files below TMPDIR.
  // The session's run-time folder is the user's alone, as Qt wants it.
  if (::chmod(folder.c_str(), 0755) != 0 || ::mkdir(home.c_str(), 0700) != 0 || ::mkdir(tmp.c_str(), 0755) != 0 ||
      ::chmod(tmp.c_str(), 0755) != 0 || ::mkdir(runtime.c_str(), 0700) != 0 || folder.size() >= sizeof g_folder) {
    *why += "; " + folder + ": " + (folder.size() >= sizeof g_folder ? "name too long" : std::strerror(errno));
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return false;
  }
  std::memcpy(g_folder, folder.c_str(), folder.size() + 1);
  g_owner = ::getpid();
  std::atexit(remove_folder);
  setenv(kMarker, folder.c_str(), 1);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
  setenv("XDG_STATE_HOME", (home + "/.local/state").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  setenv("TMPDIR", tmp.c_str(), 1);
  setenv("DRAVONIX_HKLM", (folder + "/machine-registry.ini").c_str(), 1);
  return true;
}

}  // namespace

bool enter(std::string* reason) {
  static int entered = 0;   // 1 made, -1 failed, 0 not yet
  static std::string why;   // why it failed
  if (entered == 0) {
    if (inside_parent()) {
      entered = 1;
    } else {
      scrub();
      setenv("LANG", "C.UTF-8", 1);
      entered = make_folder(&why) ? 1 : -1;
    }
  }
  if (reason != nullptr) *reason = why;
  return entered > 0;
}

namespace {

// Before main, and before any test's own set-up reads a variable. Without
// a folder of its own no test may run: each would make and remove its
// files wherever the caller's environment points, or where an empty path
// leads. The program ends here, saying why in one line.
__attribute__((constructor)) void enter_before_main() {
  std::string why;
  if (enter(&why)) return;
  const std::string line = std::string(program_invocation_short_name) +
                           ": no private folder could be made for the tests (" + why + "): no test was run\n";
  (void)!::write(2, line.data(), line.size());
  ::_exit(1);
}

}  // namespace
}  // namespace private_environment
