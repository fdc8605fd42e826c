// The product banner of a request.
//
// print_banner reports message 1052 ("Dravo Kernel  <<< version >>>  DATE
// date TIME time") at level 3, at the start of a request and again at its
// end. The version is the machine registry value Ver of
// SOFTWARE\Talvera\Dravomat (empty when missing); date and time are the
// local ones, 24-hour form. At the start it also reports the system
// (message 1162) and the physical and virtual memory figures (1163 in KiB,
// 1164 in MiB) at level 5.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <string>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/api/run/banner.h"
#include "engine/context/sort_context.h"
#include "platform/registry.h"
#include "platform/sysinfo.h"

namespace {

constexpr size_t kVersionBytes = 256;
constexpr const char* kProductKey = "SOFTWARE\\Talvera\\Dravomat";

// An unsigned 64-bit figure as decimal text (the texts take strings).
struct Decimal {
  explicit Decimal(uint64_t n) { std::snprintf(text, sizeof text, "%llu", static_cast<unsigned long long>(n)); }
  char text[24];  // at most 20 digits and the terminator
};

}  // namespace

void print_banner(SortContext* ctx, int at_end) {
  char version[kVersionBytes];
  if (reg_read_string(REG_MACHINE, kProductKey, "Ver", version, sizeof version, nullptr) != REG_OK) version[0] = '\0';

  std::string date;
  std::string time;
  if (!clock_local_texts(&date, &time)) {
    msg_put(ctx, 0, MSG_SYSTEM_CALL, MSGLEVEL_ERROR, "GetTimeFormat", errno);
    date.clear();
    time.clear();
  }
  msg_put(ctx, 0, msg_statistics(MSG_BANNER), MSGLEVEL_SUMMARY, version, date.c_str(), time.c_str());
  if (at_end == 1) return;

  SystemVersion system{};
  if (system_version(&system)) {
    msg_put(ctx, 0, msg_statistics(MSG_SYSTEM_VERSION), MSGLEVEL_SYSTEM,
            system.name.c_str(), system.major, system.minor, system.build,
            system.detail.c_str());
  }
  MemoryFigures memory{};
  if (memory_figures(&memory)) {
    const Decimal physical_free(memory.physical_available / 1024);
    const Decimal physical_total(memory.physical_total / 1024);
    const Decimal virtual_free(memory.virtual_available / 1048576);
    const Decimal virtual_total(memory.virtual_total / 1048576);
    msg_put(ctx, 0, msg_statistics(MSG_PHYSICAL_MEMORY), MSGLEVEL_SYSTEM, physical_free.text, physical_total.text);
    msg_put(ctx, 0, msg_statistics(MSG_VIRTUAL_MEMORY), MSGLEVEL_SYSTEM, virtual_free.text, virtual_total.text);
  }
}
