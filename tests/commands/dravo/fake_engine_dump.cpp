// Stand-in engine library for the dravo command tests. kzr5init writes the
// records it received, as "name=value" lines (record_dump.h, after the
// interface word and whether a memory area came), to the file named by
// DVXTEST_ENGINE_DUMP, and then behaves as DVXTEST_ENGINE_PLAN says:
//   init=N     what kzr5init returns (default 0)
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
#include "record_dump.h"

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

std::string describe(uint32_t word, const DRVOPRIM& prim, const DRVOKEY* key, const DRVOFILE& file,
                     const DRVOOPT& opt) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", word);
  std::string s = std::string("word=") + hex + "\n";
  s += std::string("memarea=") + (prim.memarea == nullptr ? "null" : "set") + "\n";
  return s + dravotest::dump_text(dravotest::dump_records(prim, key, file, opt));
}

}  // namespace

int32_t kzr5init(uint32_t word, DRVOFUNC*, void* prim, DRVOREC* rec, DRVOKEY* key, void* file, void* opt) {
  dump(describe(word, *static_cast<DRVOPRIM*>(prim), key, *static_cast<DRVOFILE*>(file),
                *static_cast<DRVOOPT*>(opt)));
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
