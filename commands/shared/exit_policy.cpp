// Exit-code policy and installed-version check (module kzr0cmderrcode),
// shared by dravo and dravoex.
//
//   exit_code_for_completion    exit code of a request that ran: the
//                               configured code of a summation outcome
//                               (115, 116, 119), else 0.
//   exit_code_for_zero_records  exit code of a request that wrote nothing.
//   exit_code_for_failure       exit code of any failure: always 1.
//   read_sum_exit_codes         reads the three summation exit codes.
//   read_zerocond_exit_code     reads the zero-record exit code.
//   check_installed_version     tells whether the installed version is the
//                               one these commands belong to.
//
// Each configured value is read as text into a 256-byte buffer; its number
// is the run of digits it starts with. The option tool writes strings; a
// value stored as a number is taken by its number. A value that is absent,
// empty or does not fit the buffer counts as 0. A usable exit code is 0 to
// 255; only the value the outcome selects is judged, so a bad DRAVO_SUMFILD
// goes unnoticed in a run that ended with 115. The digits are added up with
// a ceiling instead of wrapping, so that eleven nines stay "too large"
// rather than turning into some small exit code.
#include "commands/shared/exit_policy.h"

#include <cerrno>
#include <cstring>
#include <string>

#include "common/msg.h"
#include "common/msgnum.h"
#include "platform/fileio.h"
#include "platform/registry.h"

const char kInstalledVersion[] = "V05.0L10";

namespace {

constexpr char kProductKey[] = "SOFTWARE\\Talvera\\Dravomat";
constexpr char kSumOverValue[] = "DRAVO_SUMOVER";
constexpr char kSumShortValue[] = "DRAVO_SUMSHRT";
constexpr char kSumFieldValue[] = "DRAVO_SUMFILD";
constexpr char kZeroCondValue[] = "DRAVO_ZEROCOND";
constexpr char kVersionValue[] = "Ver";

constexpr size_t kValueBufferSize = 256;   // bytes a value is read into, NUL included
constexpr uint32_t kHighestExitCode = 255;
constexpr uint32_t kNumberCeiling = 0xFFFFFFFFu;

constexpr int kLevelError = 2;

// Opens the product key: 0, or -1 after message 83.
int open_product_key(void* context) {
  int status = reg_open_key(REG_MACHINE, kProductKey);
  if (status == REG_OK) return 0;
  if (status == REG_NO_STORE) {
    // A store that is there but no regular file of a sane size is named.
    const std::string store = reg_store_path(REG_MACHINE);
    const int fd = file_open_regular(store.c_str(), FILE_CONFIG_MAX_BYTES);
    if (fd >= 0) {
      file_close(fd);
    } else if (errno == EINVAL || errno == EISDIR) {
      msg_put(context, 0, MSG_BAD_ATTRIBUTE, kLevelError, store.c_str());
      return -1;
    } else if (errno == EFBIG) {
      msg_put(context, 0, MSG_FILE_TOO_LARGE, kLevelError, store.c_str());
      return -1;
    }
  }
  msg_put(context, 0, MSG_SYSTEM_CALL, kLevelError, "RegOpenKeyEx", reg_error_number(status));
  return -1;
}

// The leading digits of text as a number, held at the ceiling.
uint32_t leading_number(const char* text) {
  uint64_t number = 0;
  for (const char* p = text; *p >= '0' && *p <= '9'; ++p) {
    number = number * 10 + static_cast<uint64_t>(*p - '0');
    if (number > kNumberCeiling) number = kNumberCeiling;
  }
  return static_cast<uint32_t>(number);
}

// Reads one exit-code value into *out when it is present and not empty.
void read_exit_code_value(const char* name, uint32_t* out) {
  char buf[kValueBufferSize];
  size_t length = 0;
  int status = reg_read_string(REG_MACHINE, kProductKey, name, buf, sizeof buf, &length);
  if (status == REG_OK && length > 0) {
    *out = leading_number(buf);
  } else if (status == REG_WRONG_TYPE) {
    uint32_t number = 0;
    if (reg_read_dword(REG_MACHINE, kProductKey, name, &number) == REG_OK) *out = number;
  }
}

// A configured number as an exit code: itself when 0..255, else 0 after
// message 93 naming the value.
int usable_exit_code(void* context, uint32_t number, const char* name) {
  if (number <= kHighestExitCode) return static_cast<int>(number);
  msg_put(context, RC_BAD_ENVIRONMENT, MSG_BAD_VARIABLE, kLevelError, name);
  return 0;
}

}  // namespace

int read_sum_exit_codes(void* context, uint32_t* sumover, uint32_t* sumshrt, uint32_t* sumfild) {
  if (open_product_key(context) != 0) return -1;
  read_exit_code_value(kSumOverValue, sumover);
  read_exit_code_value(kSumShortValue, sumshrt);
  read_exit_code_value(kSumFieldValue, sumfild);
  return 0;
}

int read_zerocond_exit_code(void* context, uint32_t* zerocond) {
  if (open_product_key(context) != 0) return -1;
  read_exit_code_value(kZeroCondValue, zerocond);
  return 0;
}

int exit_code_for_completion(void* context, int32_t completion_code) {
  uint32_t sumover = 0;
  uint32_t sumshrt = 0;
  uint32_t sumfild = 0;
  read_sum_exit_codes(context, &sumover, &sumshrt, &sumfild);
  switch (completion_code) {
    case COMPLETION_SUM_OVERFLOW:
      return usable_exit_code(context, sumover, kSumOverValue);
    case COMPLETION_SUM_SHORT:
      return usable_exit_code(context, sumshrt, kSumShortValue);
    case COMPLETION_SUM_INVALID:
      return usable_exit_code(context, sumfild, kSumFieldValue);
    default:
      return 0;
  }
}

int exit_code_for_zero_records(void* context) {
  uint32_t zerocond = 0;
  read_zerocond_exit_code(context, &zerocond);
  return usable_exit_code(context, zerocond, kZeroCondValue);
}

int exit_code_for_failure(void* /*context*/) { return 1; }

int check_installed_version(void* context) {
  if (open_product_key(context) != 0) return -1;
  char buf[kValueBufferSize];
  size_t length = 0;
  int status = reg_read_string(REG_MACHINE, kProductKey, kVersionValue, buf, sizeof buf, &length);
  if (status != REG_OK || length == 0) return -1;
  return std::strcmp(buf, kInstalledVersion) == 0 ? 0 : -1;
}
