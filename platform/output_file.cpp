// Outputs that are put in place only when they are complete
// (output_file.h): the temporary beside the target, the rename, the
// removal.
#include "platform/output_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/fileio.h"

int output_replacement_open(const char* path, std::string* target, std::string* temp, bool* absent) {
  if (absent != nullptr) *absent = false;
  if (path == nullptr || *path == '\0') return OUTPUT_WRITE_DIRECTLY;
  std::string where = path;
  struct stat lst;
  if (::lstat(path, &lst) == 0 && S_ISLNK(lst.st_mode)) {
    char* real = ::realpath(path, nullptr);
    if (real == nullptr) return OUTPUT_WRITE_DIRECTLY;  // a link to nothing: the open creates its target
    where = real;
    std::free(real);
  }
  // Only an existing file has something to lose; a new one is created by
  // the open, as is whatever the open must refuse or report.
  struct stat st;
  if (file_stat(where.c_str(), &st) != 0) {
    if (absent != nullptr && errno == ENOENT && where == path) *absent = true;
    return OUTPUT_WRITE_DIRECTLY;
  }
  if (!S_ISREG(st.st_mode) || st.st_nlink > 1) return OUTPUT_WRITE_DIRECTLY;
  const mode_t mode = st.st_mode & 07777;

  std::string templ = where + ".XXXXXX";
  std::vector<char> name(templ.begin(), templ.end());
  name.push_back('\0');
  const int fd = file_mkstemps(name.data(), 0);
  if (fd < 0) return OUTPUT_WRITE_DIRECTLY;
  if (::fchmod(fd, mode) != 0 ||
      ((st.st_uid != ::geteuid() || st.st_gid != ::getegid()) && ::fchown(fd, st.st_uid, st.st_gid) != 0 &&
       st.st_uid != ::geteuid())) {
    // A file this process cannot give the target's mode or owner would
    // change the target: write it directly instead.
    file_close(fd);
    file_unlink(name.data());
    return OUTPUT_WRITE_DIRECTLY;
  }
  *target = where;
  *temp = name.data();
  return fd;
}

int output_replacement_commit(const char* temp, const char* target) {
  if (::rename(temp, target) == 0) return 0;
  const int err = errno;
  file_unlink(temp);
  errno = err;
  return -1;
}

void output_replacement_discard(const char* temp) {
  const int err = errno;
  file_unlink(temp);
  errno = err;
}
