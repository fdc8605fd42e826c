// New files written by name and published without replacing anything
// (named_output.h): the file comes from output_open's new-file path, is
// linked under a hidden temporary name, and the output itself is then
// discarded, which only closes its descriptor (and drops the short name a
// file system without files without a name gave it). The publication is a
// rename that refuses to replace (renameat2 with RENAME_NOREPLACE), or a
// hard link where the file system has no such rename.
#include "platform/named_output.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/fileio.h"
#include "platform/output_file.h"
#include "platform/unique_name.h"

namespace {

constexpr size_t kLongName = 200;     // longer names give way to the caller's stem
constexpr size_t kLetters = 8;        // the unique part of the temporary name
constexpr int kTempTries = 16;        // names tried before a taken name counts as a failure

char* keep_in_string(void* owner, const char* text, size_t length) {
  auto* kept = static_cast<std::string*>(owner);
  kept->assign(text, length);
  return kept->data();
}

// The folder part of a path ("" for a name alone, "/" for the root's
// files), with its slash, and the name after it.
void split(const std::string& path, std::string* folder, std::string* name) {
  const size_t slash = path.find_last_of('/');
  *folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  *name = slash == std::string::npos ? path : path.substr(slash + 1);
}

void sync_folder(const std::string& folder) {
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

int named_output_make(const char* path, const char* long_stem, std::string* temp) {
  OutputPlan plan{};
  plan.whole = 1;  // never written in place: a new file or nothing
  OutputFile out;
  std::string kept;
  if (output_open(&out, path, &plan, keep_in_string, &kept) != 0) return -1;
  if (out.replaces || (out.way != OUTPUT_ANONYMOUS && out.way != OUTPUT_NAMED_TEMP)) {
    // The name was taken between the caller's look and this open.
    output_discard(&out);
    errno = EEXIST;
    return -1;
  }
  std::string folder, name;
  split(path, &folder, &name);
  const std::string stem = name.size() > kLongName ? std::string(long_stem) : name;
  for (int tries = 0;; ++tries) {
    char letters[kLetters + 1] = {};
    unique_letters(letters, kLetters);
    std::string candidate = folder + "." + stem + "." + letters + ".tmp";
    if (file_link_anonymous(out.fd, candidate.c_str()) == 0) {
      *temp = std::move(candidate);
      break;
    }
    if (errno != EEXIST || tries + 1 == kTempTries) {
      output_discard(&out);
      return -1;
    }
  }
  output_discard(&out);  // the file stays under its temporary name
  return 0;
}

int named_output_publish(const std::string& temp, const char* path) {
  int rc = ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path, RENAME_NOREPLACE);
  if (rc != 0 && errno == EINVAL) {
    rc = ::link(temp.c_str(), path);
    if (rc == 0) file_unlink(temp.c_str());
  }
  if (rc != 0) {
    named_output_discard(temp);
    return -1;
  }
  std::string folder, name;
  split(path, &folder, &name);
  sync_folder(folder);
  return 0;
}

void named_output_discard(const std::string& temp) {
  const int err = errno;
  file_unlink(temp.c_str());
  errno = err;
}
