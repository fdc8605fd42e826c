// Stand-in engine library for the dravoex program tests. kzr5ex_init
// writes the extended records it received, as "name=value" lines
// (ex_record_dump.h, after the interface word and the memory words), to the
// file named by DVXTEST_ENGINE_DUMP, and then behaves as
// DVXTEST_ENGINE_PLAN says:
//   init=N     what kzr5ex_init returns (default 0)
//   code=N     DRVOREC.result_code it leaves (default 0)
//   context=1  it creates a request context (default 1)
//   count=N    the context's final output count (default 1)
//   ctxcode=N  the context's result code (default 0)
//   ready=1    the context's message set-up completed (default 1)
//   term=N     what kzr5term returns (default 0); kzr5term appends "term".
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/msg.h"
#include "dravonix/drvo.h"
#include "ex_record_dump.h"

namespace {

SortContextPublished g_context;
MessageControl g_messages;

long plan_value(const char* name, long fallback) {
  const char* plan = std::getenv("DVXTEST_ENGINE_PLAN");
  if (plan == nullptr) return fallback;
  std::string key = std::string(name) + "=";
  for (const char* p = plan; (p = std::strstr(p, key.c_str())) != nullptr; ++p) {
    if (p == plan || p[-1] == ' ') return std::strtol(p + key.size(), nullptr, 10);
  }
  return fallback;
}

void dump(const std::string& text) {
  const char* path = std::getenv("DVXTEST_ENGINE_DUMP");
  if (path == nullptr) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

}  // namespace

int32_t kzr5ex_init(uint32_t word, DRVOFUNC*, void* prim, DRVOREC* rec, DRVOKEY* key, void* file, void* opt) {
  const auto& p = *static_cast<DRVOPRIM_EX*>(prim);
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", word);
  std::string text = std::string("word=") + hex + "\n";
  text += std::string("memarea=") + (p.memarea == nullptr ? "null" : "set") + "\n";
  text += dravoextest::dump_text(
      dravoextest::dump_records(p, key, *static_cast<DRVOFILE_EX*>(file), *static_cast<DRVOOPT_EX*>(opt)));
  dump(text);
  rec->result_code = static_cast<int32_t>(plan_value("code", 0));
  if (plan_value("context", 1) != 0) {
    g_context.final_output_count = static_cast<uint64_t>(plan_value("count", 1));
    g_context.header.result_code = static_cast<int32_t>(plan_value("ctxcode", 0));
    g_messages.ready = static_cast<int32_t>(plan_value("ready", 1));
    g_context.header.message_control = &g_messages;
    rec->request_handle = &g_context;
  }
  return static_cast<int32_t>(plan_value("init", 0));
}

int32_t kzr5term(void*, DRVOREC*) {
  dump("term\n");
  return static_cast<int32_t>(plan_value("term", 0));
}

int32_t kzr5chkp(DRVOREC*) { return -1; }
int32_t kzr5chkg(DRVOREC*) { return -1; }
int32_t kzr5chkm(DRVOREC*) { return -1; }
