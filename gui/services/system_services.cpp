// Production clock, memory and help-page services (see system_services.h,
// help.h).
#include "gui/services/system_services.h"

#include <string>

#include "gui/services/help.h"
#include "gui/services/messages.h"
#include "gui/text/message_ids.h"
#include "platform/sysinfo.h"

// Serves the front end's needs from the system: steady time cut to whole milliseconds, memory
// figures and help pages. An empty path from help_page_path() may go straight to show_help_page(),
// which then warns.
uint64_t SystemClock::milliseconds() { return clock_monotonic_ns() / 1000000u; }

MemoryStatus SystemMemory::status() {
  MemoryStatus s;
  MemoryFigures f{};
  // A failed read or a zero total returns the default zeros, which also keeps the division below
  // from dividing by zero.
  if (!memory_figures(&f) || f.physical_total == 0) return s;
  s.total_bytes = f.physical_total;
  // The cap keeps the unsigned subtraction from wrapping. With 8000 total and 2000 available, the
  // load is 6000 * 100 / 8000 = 75.
  uint64_t avail = f.physical_available > f.physical_total ? f.physical_total : f.physical_available;
  s.load_percent = static_cast<unsigned>((f.physical_total - avail) * 100 / f.physical_total);
  return s;
}

std::string help_page_path(const std::string& bin_dir, int context_id) {
  if (bin_dir.empty()) return {};
  std::string dir = bin_dir;
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  return dir + "/../share/dravonix/help/" + std::to_string(context_id) + ".html";
}

bool show_help_page(const std::string& page, int context_id, const std::function<bool(const std::string&)>& exists,
                    const std::function<bool(const std::string&)>& open, Messages& messages) {
  if (!page.empty() && exists(page) && open(page)) return true;
  const std::string name = page.empty() ? std::to_string(context_id) + ".html" : page;
  messages.show(kMsgHelpNotShown, {MessageParam::of(name)});
  return false;
}
