// Commands run in the background by the end-to-end tests that watch a run
// while it goes on (signals, kills, runs as another user): a workspace
// with a work folder of its own, the start of a command (optionally as
// another user, for a test that runs as root), what its descriptors lead
// to, and feeding and draining its FIFOs and pipes.
//
// The tests never wait a fixed time: each one feeds or drains the command
// and polls, with a generous deadline, until the command has reached the
// phase it wants.
#pragma once

#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "e2e/e2e_support.h"

extern char** environ;

namespace e2e {

inline constexpr auto kDeadline = std::chrono::seconds(120);  // generous: the machine may be loaded

// A workspace with a work folder of its own for the work files.
class SafetySpace : public Workspace {
 public:
  SafetySpace() {
    for (const char* v : {"DVDBG_TMPKEEP", "DRAVO_TMPKEEP", "DRAVO_COMPRESS", "DVDBG_COMPRESS"})
      guards_.emplace_back(std::make_unique<testenv::ScopedEnv>(v, nullptr));
    shell("mkdir work");
    guards_.emplace_back(std::make_unique<testenv::ScopedEnv>("DRAVO_TMPDIR", path("work").c_str()));
  }
  std::vector<std::string> files_in(const std::string& folder) const {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(path(folder).c_str())) {
      while (dirent* e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
      }
      ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  // The path as /proc shows it (links resolved).
  std::string real(const std::string& name) const {
    char* r = ::realpath(path(name).c_str(), nullptr);
    std::string out = r != nullptr ? r : path(name);
    std::free(r);
    return out;
  }
  mode_t mode_of(const std::string& name) const {
    struct stat st {};
    EXPECT_EQ(::stat(path(name).c_str(), &st), 0) << name;
    return st.st_mode & 07777;
  }
  // Lets other users into the workspace (and its work folder) to read and
  // run there; true when it could.
  bool open_to_others() const {
    return ::chmod(path("").c_str(), 0755) == 0 && ::chmod(path("work").c_str(), 01777) == 0;
  }

 private:
  std::vector<std::unique_ptr<testenv::ScopedEnv>> guards_;
};

// A command started in the background in the workspace folder; its
// standard error goes to the file ".stderr", its standard output to the
// file ".stdout" or, with a pipe, to `out_read`.
struct Background {
  pid_t pid = -1;
  int out_read = -1;  // the reading end of the output pipe, or -1
  int status = 0;     // wait status once ended
  bool ended = false;
};

// The user a command runs as: the test's own, or another one (the test
// must be root to change to it).
struct RunAs {
  bool other = false;  // false: the test's own user
  uid_t uid = 0;       // the user and its group when `other`
  gid_t gid = 0;
};

// The user nobody, whom the tests that need another user run commands as.
// The workspace folder must let it in (SafetySpace::open_to_others).
inline RunAs nobody() { return RunAs{true, 65534, 65534}; }

// A program of the build with its words, made ready before a fork: the
// child of the fork may only make calls that are safe there, so every
// text it needs exists already.
class Command {
 public:
  static constexpr int kKeepInput = -1;  // exec's `in`: the test's own standard input
  static constexpr int kNullInput = -2;  // exec's `in`: /dev/null

  Command(const SafetySpace& ws, const std::string& program, const std::vector<std::string>& words)
      : binary_(std::string(DVX_E2E_BIN_DIR) + "/" + program),
        folder_(ws.path("")),
        out_file_(ws.path(".stdout")),
        err_file_(ws.path(".stderr")),
        words_(words) {
    argv_.push_back(const_cast<char*>(binary_.c_str()));
    for (const auto& w : words_) argv_.push_back(const_cast<char*>(w.c_str()));
    argv_.push_back(nullptr);
  }

  // In the child: runs the program in the workspace folder with `in`,
  // `out` and `err` as its standard streams (kKeepInput or kNullInput; -1
  // for the file .stdout, the file .stderr), descriptors 3 to 255 closed
  // when close_others, the termination signals at their default handling,
  // as the user `as`. Never returns (127: it could not start, 126: the
  // user could not be changed).
  [[noreturn]] void exec(int in, int out, int err, bool close_others, const RunAs& as) const {
    if (::chdir(folder_.c_str()) != 0) ::_exit(127);
    const int i = in == kNullInput ? ::open("/dev/null", O_RDONLY) : in;
    const int e = err >= 0 ? err : ::open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int o = out >= 0 ? out : ::open(out_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if ((in == kNullInput && i < 0) || e < 0 || o < 0) ::_exit(127);
    if (i >= 0) ::dup2(i, 0);
    ::dup2(o, 1);
    ::dup2(e, 2);
    if (close_others) {
      for (int fd = 3; fd < 256; ++fd) ::close(fd);
    }
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    for (int s : {SIGPIPE, SIGINT, SIGTERM, SIGHUP}) ::sigaction(s, &plain, nullptr);
    if (as.other && (::setgroups(0, nullptr) != 0 || ::setresgid(as.gid, as.gid, as.gid) != 0 ||
                     ::setresuid(as.uid, as.uid, as.uid) != 0))
      ::_exit(126);
    ::execve(binary_.c_str(), argv_.data(), environ);
    ::_exit(127);
  }

 private:
  std::string binary_;
  std::string folder_;
  std::string out_file_;
  std::string err_file_;
  std::vector<std::string> words_;
  std::vector<char*> argv_;
};

inline Background start(const SafetySpace& ws, const std::string& program, const std::vector<std::string>& words,
                        bool output_pipe, const RunAs& as = RunAs{}) {
  Background bg;
  int pipe_fds[2] = {-1, -1};
  if (output_pipe) {
    EXPECT_EQ(::pipe(pipe_fds), 0);
    ::fcntl(pipe_fds[0], F_SETFD, FD_CLOEXEC);  // the reading end stays the test's
  }
  const Command command(ws, program, words);
  bg.pid = ::fork();
  if (bg.pid == 0) command.exec(Command::kKeepInput, output_pipe ? pipe_fds[1] : -1, -1, false, as);
  if (output_pipe) {
    ::close(pipe_fds[1]);
    bg.out_read = pipe_fds[0];
    ::fcntl(bg.out_read, F_SETFL, ::fcntl(bg.out_read, F_GETFL) | O_NONBLOCK);
  }
  return bg;
}

inline bool poll_end(Background* bg) {
  if (bg->ended) return true;
  if (::waitpid(bg->pid, &bg->status, WNOHANG) == bg->pid) bg->ended = true;
  return bg->ended;
}

// One descriptor of a command: its /proc name and what it leads to (a
// file without a name shows as "FOLDER/#INODE (deleted)").
struct OpenFile {
  std::string link;    // /proc/PID/fd/N; stat() reaches the file through it
  std::string target;  // what the link reads
};

inline std::vector<OpenFile> open_file_links(pid_t pid) {
  std::vector<OpenFile> files;
  const std::string folder = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* d = ::opendir(folder.c_str())) {
    while (dirent* e = ::readdir(d)) {
      char target[PATH_MAX];
      const std::string link = folder + "/" + e->d_name;
      const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
      if (n > 0) files.push_back(OpenFile{link, std::string(target, static_cast<size_t>(n))});
    }
    ::closedir(d);
  }
  return files;
}

// What the command's descriptors lead to (/proc/PID/fd).
inline std::vector<std::string> open_files(pid_t pid) {
  std::vector<std::string> targets;
  for (const OpenFile& f : open_file_links(pid)) targets.push_back(f.target);
  return targets;
}

inline bool has_open_file(pid_t pid, const std::string& prefix) {
  for (const std::string& t : open_files(pid)) {
    if (t.compare(0, prefix.size(), prefix) == 0) return true;
  }
  return false;
}

// The command's descriptors that lead to a file directly in `folder`
// (a path as /proc shows it) with no name there, or with a name not among
// `known`: an output that is being made.
inline std::vector<OpenFile> new_files_open(pid_t pid, const std::string& folder,
                                            const std::vector<std::string>& known) {
  const std::string deleted = " (deleted)";
  std::vector<OpenFile> found;
  for (const OpenFile& f : open_file_links(pid)) {
    if (f.target.compare(0, folder.size() + 1, folder + "/") != 0) continue;
    std::string name = f.target.substr(folder.size() + 1);
    if (name.find('/') != std::string::npos) continue;
    if (name.size() > deleted.size() && name.compare(name.size() - deleted.size(), deleted.size(), deleted) == 0) {
      found.push_back(f);
      continue;
    }
    if (std::find(known.begin(), known.end(), name) == known.end()) found.push_back(f);
  }
  return found;
}

// Bytes of the file a descriptor of new_files_open leads to (0 when gone).
inline uint64_t size_through(const OpenFile& f) {
  struct stat st {};
  return ::stat(f.link.c_str(), &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

// Calls step until it answers true, the command ends, or the deadline
// passes. true when step answered true.
inline bool poll_until(Background* bg, const std::function<bool()>& step) {
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  while (std::chrono::steady_clock::now() < until) {
    if (step()) return true;
    if (poll_end(bg)) return false;
    ::usleep(2000);
  }
  return false;
}

// Waits for the end, doing `step` meanwhile (feeding or draining).
inline void wait_end(Background* bg, const std::function<void()>& step) {
  const auto until = std::chrono::steady_clock::now() + kDeadline;
  while (!poll_end(bg) && std::chrono::steady_clock::now() < until) {
    step();
    ::usleep(1000);
  }
  if (!bg->ended) {
    ::kill(bg->pid, SIGKILL);
    ::waitpid(bg->pid, &bg->status, 0);
    bg->ended = true;
    ADD_FAILURE() << "the command did not end";
  }
}

// Runs dravo as `as` and waits for its end: the exit code (-1 when a
// signal ended it) and what it wrote on its standard streams.
inline RunResult run_as(const SafetySpace& ws, const RunAs& as, const std::vector<std::string>& words) {
  Background bg = start(ws, "dravo", words, false, as);
  wait_end(&bg, [] {});
  RunResult r;
  r.exit_code = WIFEXITED(bg.status) ? WEXITSTATUS(bg.status) : -1;
  r.out = ws.read(".stdout");
  r.err = ws.read(".stderr");
  return r;
}

// Ended by the signal (its usual status) or with exit status 1.
inline void expect_cancelled(const Background& bg, int sig) {
  const bool by_signal = WIFSIGNALED(bg.status) && WTERMSIG(bg.status) == sig;
  const bool by_exit = WIFEXITED(bg.status) && WEXITSTATUS(bg.status) == 1;
  EXPECT_TRUE(by_signal || by_exit) << "wait status " << bg.status;
}

// Writes what fits into a non-blocking descriptor, from `data` at *at
// (wrapping round). Errors (a full pipe, no reader) are ignored.
inline void feed(int fd, const std::string& data, size_t* at) {
  const size_t chunk = 65536;
  const size_t n = std::min(chunk, data.size() - *at);
  const ssize_t put = ::write(fd, data.data() + *at, n);
  if (put > 0) *at = (*at + static_cast<size_t>(put)) % data.size();
}

// Reads what is waiting on a non-blocking descriptor; the bytes read.
inline size_t drain(int fd) {
  char buf[65536];
  size_t total = 0;
  for (;;) {
    const ssize_t got = ::read(fd, buf, sizeof buf);
    if (got <= 0) return total;
    total += static_cast<size_t>(got);
  }
}

// Stop signals sent while a result is copied over a file: what came of it.
struct CopySignals {
  bool began;             // the copy began (the file's first byte changed) before the command ended
  bool during;            // every signal was sent while the file was still shorter than its whole result
  std::vector<int> sent;  // the signals sent, in order
};

// Once the file `path` no longer starts with `old_first` (a copy over it
// has begun), sends `count` stop signals to the command, SIGINT, SIGTERM
// or SIGHUP picked at random, each within 30 ms of the one before, and
// waits for the command's end. `whole` is the length of the whole result.
inline CopySignals signal_the_copy(Background* bg, const std::string& path, char old_first, size_t whole, int count,
                                   std::mt19937* random) {
  CopySignals got{false, false, {}};
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    ADD_FAILURE() << path << ": " << std::strerror(errno);
    wait_end(bg, [] {});
    return got;
  }
  got.began = poll_until(bg, [&] {
    char first = 0;
    return ::pread(fd, &first, 1, 0) == 1 && first != old_first;
  });
  const int kinds[] = {SIGINT, SIGTERM, SIGHUP};
  for (int i = 0; got.began && i < count; ++i) {
    ::usleep(std::uniform_int_distribution<useconds_t>(0, 30000)(*random));
    const int sig = kinds[std::uniform_int_distribution<int>(0, 2)(*random)];
    if (::kill(bg->pid, sig) != 0) break;
    got.sent.push_back(sig);
  }
  struct stat after {};
  got.during = got.began && got.sent.size() == static_cast<size_t>(count) && ::fstat(fd, &after) == 0 &&
               static_cast<size_t>(after.st_size) < whole;
  ::close(fd);
  wait_end(bg, [] {});
  return got;
}

struct IgnorePipeSignal {
  struct sigaction former {};
  IgnorePipeSignal() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &ignore, &former);
  }
  ~IgnorePipeSignal() { ::sigaction(SIGPIPE, &former, nullptr); }
};

}  // namespace e2e
