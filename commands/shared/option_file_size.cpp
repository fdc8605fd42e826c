// The report of an option's file that is too large (option_file_size.h).
//
//   report_option_file_too_large  message 5 naming the option; the limit at
//                                 level 3.
//
// Message 82 ("size exceeds the process's file size limit or the maximum
// file size") would blame a limit of the system; what refuses such a file
// is the command's own limit on what it reads whole into memory. So the
// option's value is refused (message 5), and the limit, for which that
// message has no room, follows on a line of its own.
#include "commands/shared/option_file_size.h"

#include <cstdint>

#include "common/msg.h"
#include "common/msgnum.h"

namespace {

constexpr int kLevelError = 2;
constexpr uint64_t kLargestPrinted = INT32_MAX;

}  // namespace

void report_option_file_too_large(void* context, const char* option, uint64_t limit_bytes) {
  msg_put(context, 0, MSG_VALUE_INVALID, kLevelError, option);
  const uint64_t shown = limit_bytes > kLargestPrinted ? kLargestPrinted : limit_bytes;
  msg_put(context, 0, MSG_BUFFER_BYTES, MSGLEVEL_SUMMARY, option, static_cast<int>(shown));
}
