// The saves of the stores of settings through the one output path
// (file_replace.h): the output opened with a whole plan, its bytes
// written, the output committed; any failure discards it, which leaves
// the old file as it was.
#include "platform/file_replace.h"

#include <cerrno>
#include <string>

#include "platform/output_file.h"

namespace {

// The target's text, kept in the caller's string for as long as the
// output lives.
char* keep_in_string(void* owner, const char* text, size_t length) {
  auto* kept = static_cast<std::string*>(owner);
  kept->assign(text, length);
  return kept->data();
}

}  // namespace

int file_replace_contents(const char* path, const void* data, size_t n) {
  if (path == nullptr || *path == '\0') {
    errno = ENOENT;
    return -1;
  }
  std::string target;
  const OutputPlan plan{nullptr, 0, 0, 1};
  OutputFile out;
  if (output_open(&out, path, &plan, keep_in_string, &target) != 0) return -1;
  if (output_before_write(&out) != 0 || output_write(&out, data, n, nullptr) != 0) {
    output_discard(&out);
    return -1;
  }
  return output_commit(&out);
}
