// The file door's fault table (fault_inject.h): parses DVX_FAULT_INJECT
// into rules and passes every file call to the system, except where a rule
// says the call fails.
//
// The rules' state (bytes carried, opens counted, folder removed) and the
// descriptors opened under a matching path live in one record guarded by a
// mutex; a descriptor remembers which rules its path matched when it was
// opened or made, so reads and writes test a small mask, never a path.
// Descriptors opened before the rules took effect, and descriptors of
// 4096 and above, are not watched. Everything is in fixed arrays: each
// copy of this file inside a plug-in is unloaded with it and must leave no
// allocation behind.
//
// Example: "write:/out1:10:ENOSPC" and a file /tmp/x/out1 opened for
// writing: a write of 8 bytes passes; a write of 8 more writes 2 and
// answers 2; the next write fails with ENOSPC; fstatvfs on the file tells
// 0 bytes free; an ftruncate that cuts 4 bytes off makes room for 4 more.
#include "platform/fault_inject.h"

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

#include "platform/file_ops.h"

namespace {

enum RuleKind { RULE_WRITE, RULE_READ, RULE_READ_AT, RULE_OPEN, RULE_VANISH, RULE_SYNC, RULE_TRACE, RULE_SLOW };

constexpr size_t kMaxRules = 32;       // rules of one text
constexpr size_t kMaxPart = 1024;      // bytes of a rule's path part, its NUL included
constexpr size_t kMaxText = 8192;      // bytes of the variable's text, its NUL included
constexpr int kMaxWatched = 4096;      // descriptors from here on are not watched
constexpr size_t kMaxTraced = 64;      // descriptors a trace rule follows at once
constexpr size_t kMaxRoots = 4;        // folders below which files may be removed or made

// One rule of the variable.
struct Rule {
  RuleKind kind;          // what it acts on
  char part[kMaxPart];    // substring of the path (VANISH: the folder), NUL-terminated
  size_t part_length;     // its bytes
  uint64_t limit;         // bytes (WRITE, READ, VANISH), opens (OPEN) or syncs (SYNC) that pass; READ_AT: the bad byte; SLOW: microseconds
  int error;              // errno of the failing calls (not VANISH, TRACE)
  uint64_t used;          // bytes carried, opens or syncs made so far
  bool done;              // VANISH: the folder has been removed
  char file[kMaxPart];    // TRACE: the file the lines go to, NUL-terminated
};

// A descriptor a trace rule follows: the path it was opened or made with.
struct Traced {
  int fd;                 // -1: a free slot
  bool written;           // its first write was traced
  char path[kMaxPart];    // NUL-terminated
};

// The whole state of this copy's fault table. Fixed arrays, no heap: a
// plug-in's copy lives in a shared object that is unloaded with its
// request, and must leave nothing behind (nor anything to destroy).
struct FaultState {
  std::mutex lock;                  // guards everything below
  bool seen;                        // the variable was ever set in this copy
  char text[kMaxText];              // the variable's text the rules came from
  Rule rules[kMaxRules];            // the rules, in the variable's order
  size_t rule_count;                // rules in use
  uint32_t watched[kMaxWatched];    // per open descriptor: mask of the rules its path matched
  Traced traced[kMaxTraced];        // descriptors whose path matched a trace rule
  char roots[kMaxRoots][kMaxPart];  // the folders of fenced(), as the last parse found them
  size_t root_count;                // roots in use
};

FaultState g_state;

FaultState& state() { return g_state; }

int error_by_name(const std::string& name) {
  static const struct {
    const char* name;
    int value;
  } kNames[] = {{"ENOSPC", ENOSPC}, {"EDQUOT", EDQUOT}, {"EIO", EIO},       {"EFBIG", EFBIG},
                {"ENOENT", ENOENT}, {"EACCES", EACCES}, {"EMFILE", EMFILE}, {"EROFS", EROFS},
                {"EINTR", EINTR},   {"EINVAL", EINVAL}, {"EAGAIN", EAGAIN}};
  for (const auto& n : kNames) {
    if (name == n.name) return n.value;
  }
  char* end = nullptr;
  long v = std::strtol(name.c_str(), &end, 10);
  return (!name.empty() && *end == '\0' && v > 0 && v < 4096) ? static_cast<int>(v) : 0;
}

std::vector<std::string> split(const std::string& text, char at) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    size_t to = text.find(at, from);
    parts.push_back(text.substr(from, to == std::string::npos ? std::string::npos : to - from));
    if (to == std::string::npos) return parts;
    from = to + 1;
  }
}

void complain(const std::string& rule) {
  std::string line = std::string(kFaultInjectVariable) + ": rule not understood: " + rule + "\n";
  (void)!::write(2, line.data(), line.size());
}

// The path with its repeated and trailing '/' dropped; "" when it is not a
// full path or has a "." or ".." step, which no fence could judge.
std::string plain_path(const std::string& path) {
  if (path.empty() || path[0] != '/') return std::string();
  std::string out;
  for (const std::string& step : split(path, '/')) {
    if (step.empty()) continue;
    if (step == "." || step == "..") return std::string();
    out += "/" + step;
  }
  return out.empty() ? "/" : out;
}

// The folders a rule may remove or make files below: the test process's
// private folder (DVX_PRIVATE_ENV) and TMPDIR, each as named and with its
// links resolved. Never the root folder itself.
void find_roots(FaultState& s) {
  s.root_count = 0;
  for (const char* name : {"DVX_PRIVATE_ENV", "TMPDIR"}) {
    const char* value = std::getenv(name);
    if (value == nullptr) continue;
    std::string forms[2] = {plain_path(value), std::string()};
    if (char* real = ::realpath(value, nullptr)) {
      forms[1] = real;
      std::free(real);
    }
    for (const std::string& root : forms) {
      if (root.size() < 2 || root.size() >= kMaxPart || s.root_count == kMaxRoots) continue;
      std::memcpy(s.roots[s.root_count++], root.c_str(), root.size() + 1);
    }
  }
}

// A path that lies below one of the roots (not a root itself).
bool below_roots(const FaultState& s, const std::string& path) {
  for (size_t i = 0; i < s.root_count; ++i) {
    const size_t n = std::strlen(s.roots[i]);
    if (path.size() > n + 1 && path.compare(0, n, s.roots[i]) == 0 && path[n] == '/') return true;
  }
  return false;
}

// A rule that removes a folder or makes a file acts only below the roots:
// a path built from an empty or wrong base ("/work", "/calls.txt") would
// otherwise remove or write the machine's own files. The folder that
// holds the path is judged with its links resolved as well, when it is
// there.
bool fenced(const FaultState& s, const std::string& path) {
  const std::string plain = plain_path(path);
  if (plain != path && plain + "/" != path) return false;
  if (!below_roots(s, plain)) return false;
  const std::string parent = plain.substr(0, plain.rfind('/'));
  char* real = ::realpath(parent.c_str(), nullptr);
  if (real == nullptr) return true;
  const std::string resolved = std::string(real) + plain.substr(plain.rfind('/'));
  std::free(real);
  return below_roots(s, resolved);
}

void refuse(const std::string& rule, const std::string& path) {
  std::string line = std::string(kFaultInjectVariable) + ": rule refused: " + rule + " (" + path +
                     " is not below the private folder or TMPDIR)\n";
  (void)!::write(2, line.data(), line.size());
}

// Reads the rules of text into s (the counts start at 0).
void parse(FaultState& s, const std::string& text) {
  s.rule_count = 0;
  find_roots(s);
  for (const std::string& item : split(text, ';')) {
    if (item.empty() || item[0] == '#') continue;  // a tag, read by no one
    std::vector<std::string> f = split(item, ':');
    Rule r{};
    bool ok = f.size() >= 3 && !f[1].empty() && f[1].size() < kMaxPart;
    if (ok) {
      if (f[0] == "write") r.kind = RULE_WRITE;
      else if (f[0] == "read") r.kind = RULE_READ;
      else if (f[0] == "readat") r.kind = RULE_READ_AT;
      else if (f[0] == "open") r.kind = RULE_OPEN;
      else if (f[0] == "vanish") r.kind = RULE_VANISH;
      else if (f[0] == "sync") r.kind = RULE_SYNC;
      else if (f[0] == "trace") r.kind = RULE_TRACE;
      else if (f[0] == "slow") r.kind = RULE_SLOW;
      else ok = false;
    }
    if (ok) {
      std::memcpy(r.part, f[1].c_str(), f[1].size() + 1);
      r.part_length = f[1].size();
    }
    if (ok && r.kind == RULE_TRACE) {
      const std::string file = item.substr(f[0].size() + f[1].size() + 2);
      ok = !file.empty() && file.size() < kMaxPart;
      if (ok && !fenced(s, file)) {
        refuse(item, file);
        continue;
      }
      if (ok) std::memcpy(r.file, file.c_str(), file.size() + 1);
      if (ok && s.rule_count < kMaxRules) {
        s.rules[s.rule_count++] = r;
        continue;
      }
    } else if (ok) {
      char* end = nullptr;
      r.limit = std::strtoull(f[2].c_str(), &end, 10);
      ok = !f[2].empty() && *end == '\0';
    }
    if (ok && (r.kind == RULE_VANISH || r.kind == RULE_SLOW)) {
      ok = f.size() == 3;
    } else if (ok) {
      ok = f.size() == 4 && (r.error = error_by_name(f[3])) != 0;
    }
    if (!ok || s.rule_count == kMaxRules) {
      complain(item);
      continue;
    }
    if (r.kind == RULE_VANISH && !fenced(s, f[1])) {
      refuse(item, f[1]);
      continue;
    }
    s.rules[s.rule_count++] = r;
  }
}

// Rules whose part the path contains (VANISH: the path lies under the folder).
uint32_t rules_for(const FaultState& s, const char* path) {
  uint32_t mask = 0;
  if (path == nullptr) return 0;
  for (size_t i = 0; i < s.rule_count; ++i) {
    const Rule& r = s.rules[i];
    bool match = r.kind == RULE_VANISH ? std::strncmp(path, r.part, r.part_length) == 0 &&
                                             (path[r.part_length] == '/' || path[r.part_length] == '\0')
                                       : std::strstr(path, r.part) != nullptr;
    if (match) mask |= 1u << i;
  }
  return mask;
}

uint32_t watched_mask(const FaultState& s, int fd) { return fd >= 0 && fd < kMaxWatched ? s.watched[fd] : 0; }

// The rules of kind `kind` among `mask`.
uint32_t of_kind(const FaultState& s, uint32_t mask, RuleKind kind) {
  uint32_t out = 0;
  for (size_t i = 0; i < s.rule_count; ++i) {
    if ((mask & (1u << i)) != 0 && s.rules[i].kind == kind) out |= 1u << i;
  }
  return out;
}

Traced* traced_slot(FaultState& s, int fd) {
  for (Traced& t : s.traced) {
    if (t.fd == fd && fd >= 0) return &t;
  }
  return nullptr;
}

// Appends one line, "what a[ b]", to the file of every trace rule of mask.
void trace(const FaultState& s, uint32_t mask, const char* what, const char* a, const char* b = nullptr) {
  const uint32_t rules = of_kind(s, mask, RULE_TRACE);
  if (rules == 0) return;
  std::string line = std::string(what) + " " + a;
  if (b != nullptr) line += std::string(" ") + b;
  line += "\n";
  for (size_t i = 0; i < s.rule_count; ++i) {
    if ((rules & (1u << i)) == 0) continue;
    const int out = ::open(s.rules[i].file, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (out < 0) continue;
    (void)!::write(out, line.data(), line.size());
    ::close(out);
  }
}

// A call on a traced descriptor: its line (nothing for a descriptor no
// trace rule follows).
void trace_fd(FaultState& s, int fd, const char* what, const char* detail = nullptr) {
  const Traced* t = traced_slot(s, fd);
  if (t != nullptr) trace(s, watched_mask(s, fd), what, t->path, detail);
}

void unwatch(FaultState& s, int fd) {
  if (Traced* t = traced_slot(s, fd)) {
    trace(s, watched_mask(s, fd), "close", t->path);
    t->fd = -1;
  }
  if (fd >= 0 && fd < kMaxWatched) s.watched[fd] = 0;
}

// An open or a work-file creation of path: 0 it may go ahead, else the errno.
int open_refused(FaultState& s, const char* path) {
  const uint32_t mask = rules_for(s, path);
  for (size_t i = 0; i < s.rule_count; ++i) {
    Rule& r = s.rules[i];
    if (r.kind != RULE_OPEN || (mask & (1u << i)) == 0) continue;
    if (r.used >= r.limit) return r.error;
    ++r.used;
  }
  return 0;
}

void watch(FaultState& s, int fd, const char* path) {
  if (fd < 0 || fd >= kMaxWatched) return;
  s.watched[fd] = rules_for(s, path);
  if (of_kind(s, s.watched[fd], RULE_TRACE) == 0) return;
  Traced* slot = traced_slot(s, fd);
  for (Traced& t : s.traced) {
    if (slot == nullptr && t.fd < 0) slot = &t;
  }
  if (slot == nullptr || std::strlen(path) >= kMaxPart) return;
  slot->fd = fd;
  slot->written = false;
  std::memcpy(slot->path, path, std::strlen(path) + 1);
}

// How many of n bytes a transfer of the kind may move on fd: n, fewer, or
// 0 with *error set when none may.
size_t allowed(FaultState& s, int fd, RuleKind kind, size_t n, int* error) {
  *error = 0;
  const uint32_t mask = watched_mask(s, fd);
  if (mask == 0) return n;
  for (size_t i = 0; i < s.rule_count; ++i) {
    const Rule& r = s.rules[i];
    if (r.kind != kind || (mask & (1u << i)) == 0) continue;
    const uint64_t left = r.used < r.limit ? r.limit - r.used : 0;
    if (left == 0) {
      *error = r.error;
      return 0;
    }
    if (n > left) n = static_cast<size_t>(left);
  }
  return n;
}

// Counts a transfer that moved `moved` bytes; removes a folder whose rule
// is due (after the write, which reached the file).
void count(FaultState& s, int fd, RuleKind kind, size_t moved) {
  const uint32_t mask = watched_mask(s, fd);
  if (mask == 0) return;
  for (size_t i = 0; i < s.rule_count; ++i) {
    Rule& r = s.rules[i];
    if ((mask & (1u << i)) == 0) continue;
    if (r.kind == kind) r.used += moved;
    if (r.kind == RULE_VANISH && kind == RULE_WRITE && !r.done) {
      r.used += moved;
      if (r.used >= r.limit) {
        r.done = true;
        // Judged again as it goes: a link on the way may have been made
        // since the rule was read.
        const std::string folder(r.part, r.part_length);
        std::error_code ec;
        if (fenced(s, folder)) {
          std::filesystem::remove_all(folder, ec);
        } else {
          refuse("vanish:" + folder, folder);
        }
      }
    }
  }
}

int fault_open(const char* path, int flags, mode_t mode) {
  FaultState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (int err = open_refused(s, path)) {
    errno = err;
    return -1;
  }
  const int fd = file_ops_system()->open(path, flags, mode);
  if (fd >= 0) watch(s, fd, path);
  return fd;
}

int fault_mkstemps(char* templ, int suffix_length) {
  FaultState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  if (int err = open_refused(s, templ)) {
    errno = err;
    return -1;
  }
  const int fd = file_ops_system()->mkstemps(templ, suffix_length);
  if (fd >= 0) watch(s, fd, templ);
  return fd;
}

// A file without a name is matched by the name it is made for.
int fault_open_anonymous(const char* folder, const char* for_path, mode_t mode) {
  FaultState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  const char* name = for_path != nullptr ? for_path : folder;
  if (int err = open_refused(s, name)) {
    errno = err;
    return -1;
  }
  const int fd = file_ops_system()->open_anonymous(folder, for_path, mode);
  if (fd >= 0) watch(s, fd, name);
  return fd;
}

int fault_close(int fd) {
  FaultState& s = state();
  {
    std::lock_guard<std::mutex> guard(s.lock);
    unwatch(s, fd);
  }
  return file_ops_system()->close(fd);
}

// A write or sync of fd waits as its slow rules say, outside the lock (so
// that other threads' calls go on meanwhile), resuming after signals.
void wait_if_slow(int fd) {
  FaultState& s = state();
  uint64_t micros = 0;
  {
    std::lock_guard<std::mutex> guard(s.lock);
    const uint32_t slow = of_kind(s, watched_mask(s, fd), RULE_SLOW);
    for (size_t i = 0; i < s.rule_count; ++i) {
      if ((slow & (1u << i)) != 0 && s.rules[i].limit > micros) micros = s.rules[i].limit;
    }
  }
  if (micros == 0) return;
  struct timespec left {static_cast<time_t>(micros / 1000000), static_cast<long>(micros % 1000000) * 1000};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

template <typename Call>
ssize_t transfer(int fd, RuleKind kind, size_t n, Call call) {
  if (kind == RULE_WRITE) wait_if_slow(fd);
  FaultState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  int error = 0;
  const size_t may = n == 0 ? 0 : allowed(s, fd, kind, n, &error);
  if (error != 0) {
    errno = error;
    return -1;
  }
  const ssize_t moved = call(may);
  if (moved > 0) count(s, fd, kind, static_cast<size_t>(moved));
  if (kind == RULE_WRITE) {
    Traced* t = traced_slot(s, fd);
    if (t != nullptr && !t->written) {
      t->written = true;
      trace(s, watched_mask(s, fd), "write", t->path);
    }
  }
  return moved;
}

ssize_t fault_read(int fd, void* buf, size_t n) {
  return transfer(fd, RULE_READ, n, [&](size_t m) { return file_ops_system()->read(fd, buf, m); });
}

ssize_t fault_write(int fd, const void* buf, size_t n) {
  return transfer(fd, RULE_WRITE, n, [&](size_t m) { return file_ops_system()->write(fd, buf, m); });
}

// A positioned read of n bytes from `offset` that covers a bad byte of a
// READ_AT rule: its errno, else 0.
int read_at_refused(int fd, size_t n, off_t offset) {
  FaultState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  const uint32_t mask = watched_mask(s, fd);
  for (size_t i = 0; i < s.rule_count; ++i) {
    const Rule& r = s.rules[i];
    if (r.kind != RULE_READ_AT || (mask & (1u << i)) == 0 || offset < 0) continue;
    const uint64_t from = static_cast<uint64_t>(offset);
    if (r.limit >= from && r.limit - from < n) return r.error;
  }
  return 0;
}

ssize_t fault_pread(int fd, void* buf, size_t n, off_t offset) {
  if (int err = read_at_refused(fd, n, offset)) {
    errno = err;
    return -1;
  }
  return transfer(fd, RULE_READ, n, [&](size_t m) { return file_ops_system()->pread(fd, buf, m, offset); });
}

ssize_t fault_pwrite(int fd, const void* buf, size_t n, off_t offset) {
  return transfer(fd, RULE_WRITE, n, [&](size_t m) { return file_ops_system()->pwrite(fd, buf, m, offset); });
}

// A cut-back gives the bytes cut off back to the rules that fill a device.
int fault_ftruncate(int fd, off_t length) {
  FaultState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  struct stat st;
  const bool known = file_ops_system()->fstat(fd, &st) == 0;
  const int rc = file_ops_system()->ftruncate(fd, length);
  const uint32_t mask = watched_mask(s, fd);
  if (rc == 0) trace_fd(s, fd, "truncate", std::to_string(length).c_str());
  if (rc == 0 && known && st.st_size > length && mask != 0) {
    const uint64_t freed = static_cast<uint64_t>(st.st_size - length);
    for (size_t i = 0; i < s.rule_count; ++i) {
      Rule& r = s.rules[i];
      if (r.kind == RULE_WRITE && (mask & (1u << i)) != 0 && (r.error == ENOSPC || r.error == EDQUOT)) {
        r.used = r.used > freed ? r.used - freed : 0;
      }
    }
  }
  return rc;
}

// A file on a device that fills: its free space is what the rule has left.
int fault_fstatvfs(int fd, struct statvfs* st) {
  const int rc = file_ops_system()->fstatvfs(fd, st);
  if (rc != 0) return rc;
  FaultState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  const uint32_t mask = watched_mask(s, fd);
  for (size_t i = 0; i < s.rule_count; ++i) {
    const Rule& r = s.rules[i];
    if (r.kind != RULE_WRITE || (mask & (1u << i)) == 0 || (r.error != ENOSPC && r.error != EDQUOT)) continue;
    const uint64_t left = r.used < r.limit ? r.limit - r.used : 0;
    const uint64_t unit = st->f_frsize != 0 ? st->f_frsize : 1;
    if (static_cast<uint64_t>(st->f_bavail) * unit > left) {
      // Counted in bytes: a device of one-byte blocks with `left` free.
      st->f_bsize = 1;
      st->f_frsize = 1;
      st->f_blocks = static_cast<fsblkcnt_t>(r.limit);
      st->f_bfree = static_cast<fsblkcnt_t>(left);
      st->f_bavail = static_cast<fsblkcnt_t>(left);
    }
  }
  return 0;
}

int fault_fdatasync(int fd) {
  wait_if_slow(fd);
  FaultState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  const uint32_t syncs = of_kind(s, watched_mask(s, fd), RULE_SYNC);
  for (size_t i = 0; i < s.rule_count; ++i) {
    Rule& r = s.rules[i];
    if ((syncs & (1u << i)) == 0) continue;
    if (r.used >= r.limit) {
      errno = r.error;
      return -1;
    }
    ++r.used;
  }
  const int rc = file_ops_system()->fdatasync(fd);
  if (rc == 0) trace_fd(s, fd, "sync");
  return rc;
}

int fault_link_fd(int fd, const char* path) {
  FaultState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  const int rc = file_ops_system()->link_fd(fd, path);
  if (rc == 0) trace_fd(s, fd, "link", path);
  return rc;
}

int fault_rename(const char* from, const char* to) {
  FaultState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  const int rc = file_ops_system()->rename(from, to);
  if (rc == 0) trace(s, rules_for(s, from) | rules_for(s, to), "rename", from, to);
  return rc;
}

FileOps make_fault_ops() {
  FileOps ops = *file_ops_system();
  ops.open = fault_open;
  ops.close = fault_close;
  ops.read = fault_read;
  ops.write = fault_write;
  ops.pread = fault_pread;
  ops.pwrite = fault_pwrite;
  ops.ftruncate = fault_ftruncate;
  ops.fstatvfs = fault_fstatvfs;
  ops.mkstemps = fault_mkstemps;
  ops.open_anonymous = fault_open_anonymous;
  ops.fdatasync = fault_fdatasync;
  ops.link_fd = fault_link_fd;
  ops.rename = fault_rename;
  return ops;
}

const FileOps* fault_ops() {
  static const FileOps ops = make_fault_ops();
  return &ops;
}

}  // namespace

void fault_inject_refresh() {
  // The common case, a variable never set in this process, costs one
  // getenv and no lock.
  static std::atomic<bool> ever_set{false};
  const char* text = std::getenv(kFaultInjectVariable);
  if (text == nullptr && !ever_set.load(std::memory_order_acquire)) return;
  ever_set.store(true, std::memory_order_release);
  FaultState& s = state();
  std::lock_guard<std::mutex> guard(s.lock);
  const std::string now = text != nullptr ? text : "";
  if (s.seen && now == s.text) return;
  s.seen = true;
  if (now.size() >= kMaxText) {
    complain(now.substr(0, 40) + "... (longer than " + std::to_string(kMaxText - 1) + " bytes)");
    s.text[0] = '\0';
    s.rule_count = 0;
  } else {
    std::memcpy(s.text, now.c_str(), now.size() + 1);
    parse(s, now);
  }
  std::memset(s.watched, 0, sizeof s.watched);
  for (Traced& t : s.traced) t.fd = -1;
  const FileOps* current = file_ops();
  if (current != file_ops_system() && current != fault_ops()) return;  // a test's own table
  file_ops_install(s.rule_count == 0 ? nullptr : fault_ops());
}
