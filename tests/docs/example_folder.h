// A private folder to run the examples of a document or a manual page in,
// as a reader would run them: the built programs on PATH, a home of its
// own, none of the DRAVO_, DVDBG_, DRAVONIX_ or locale variables of the
// caller, and pkg-config pointed at the build tree's own dravonix.pc (in
// lib/pkgconfig, beside the load stub library). The loader is given no
// folder of its own (no LD_LIBRARY_PATH): a C program an example builds
// must find the library the way its compile line tells it to, as it must
// against an installation.
#pragma once

#include <filesystem>
#include <string>

#include "docs/shell_run.h"
#include "support/testenv.h"

namespace docexample {

class ExampleFolder {
 public:
  // run/ is where the commands run; beside it the script of the command at
  // hand and the home folder. A folder that cannot be made leaves ready()
  // false, and nothing is written.
  ExampleFolder() {
    if (root_.path().empty()) return;
    std::error_code ec;
    for (const char* sub : {"run", "home"}) {
      if (!std::filesystem::create_directories(root_.file(sub), ec) || ec) return;
    }
    ready_ = true;
  }

  bool ready() const { return ready_; }

  void write(const std::string& name, const std::string& text) const {
    if (ready_) testenv::write_file(root_.file("run/" + name), text);
  }

  // The command's exit status, and its standard output and standard error
  // as they came.
  docshell::Ran run(const std::string& command) const {
    if (!ready_) return docshell::Ran{-1, "no private folder to run in"};
    using docshell::quote;
    const std::string home = root_.file("home");
    std::string script =
        "for v in $(compgen -e); do case $v in DRAVO_*|DVDBG_*|LC_*|LANG|LANGUAGE|DRAVONIX_*|LD_LIBRARY_PATH) unset \"$v\";; esac; done\n"
        "export PATH=" + quote(DVX_BIN_DIR) + ":\"$PATH\"\n"
        "export HOME=" + quote(home) + " XDG_CONFIG_HOME=" + quote(home + "/.config") +
        " XDG_DATA_HOME=" + quote(home + "/.local/share") + "\n"
        "export PKG_CONFIG_PATH=" + quote(DVX_LIB_DIR "/pkgconfig") + "\n"
        "set -o pipefail\n"
        "cd " + quote(root_.file("run")) + " || exit 99\n" +
        command + "\n";
    testenv::write_file(root_.file("command.sh"), script);
    return docshell::run("bash --noprofile --norc " + quote(root_.file("command.sh")) + " 2>&1 </dev/null");
  }

 private:
  testenv::TempDir root_;
  bool ready_ = false;
};

// A text without the CR of each CR LF (every message of the catalogue
// ends in CR LF; a document shows the line alone).
inline std::string without_cr_before_lf(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    out += text[i];
  }
  return out;
}

}  // namespace docexample
