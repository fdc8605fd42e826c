// The common part of the stand-in engine libraries of the command tests.
// Such a library writes what its init entry received, as "name=value"
// lines, to the file named by DVXTEST_ENGINE_DUMP, and then behaves as
// DVXTEST_ENGINE_PLAN says (words "name=N" separated by blanks):
//   init=N     what the init entry returns (default 0)
//   code=N     DRVOREC.result_code it leaves (default 0)
//   context=1  it creates a request context (default 1)
//   count=N    the context's final output count (default 1)
//   ctxcode=N  the context's result code (default 0)
//   ready=1    the context's message set-up completed (default 1)
//   term=N     what kzr5term returns (default 0); kzr5term appends "term".
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/msg.h"
#include "dravonix/drvo.h"

namespace stand_in {

// The number of `name` in the plan, or fallback when the plan has none.
inline long plan_value(const char* name, long fallback) {
  const char* plan = std::getenv("DVXTEST_ENGINE_PLAN");
  if (plan == nullptr) return fallback;
  std::string key = std::string(name) + "=";
  for (const char* p = plan; (p = std::strstr(p, key.c_str())) != nullptr; ++p) {
    if (p == plan || p[-1] == ' ') return std::strtol(p + key.size(), nullptr, 10);
  }
  return fallback;
}

// Appends text to the dump file (nothing when none is named).
inline void dump(const std::string& text) {
  const char* path = std::getenv("DVXTEST_ENGINE_DUMP");
  if (path == nullptr) return;
  if (std::FILE* f = std::fopen(path, "a")) {
    std::fputs(text.c_str(), f);
    std::fclose(f);
  }
}

// The first dump lines: the interface word in hex and whether a memory
// area came.
inline std::string dump_head(uint32_t word, const void* memarea) {
  char hex[16];
  std::snprintf(hex, sizeof hex, "%08x", word);
  std::string s = std::string("word=") + hex + "\n";
  return s + "memarea=" + (memarea == nullptr ? "null" : "set") + "\n";
}

// The rest of an init entry after the dump: the result code, the request
// context the plan asks for, and what the entry returns.
inline int32_t answer_init(DRVOREC* rec) {
  static SortContextPublished context;
  static MessageControl messages;
  rec->result_code = static_cast<int32_t>(plan_value("code", 0));
  if (plan_value("context", 1) != 0) {
    context.final_output_count = static_cast<uint64_t>(plan_value("count", 1));
    context.header.result_code = static_cast<int32_t>(plan_value("ctxcode", 0));
    messages.ready = static_cast<int32_t>(plan_value("ready", 1));
    context.header.message_control = &messages;
    rec->request_handle = &context;
  }
  return static_cast<int32_t>(plan_value("init", 0));
}

// kzr5term: appends "term" and returns what the plan says.
inline int32_t answer_term() {
  dump("term\n");
  return static_cast<int32_t>(plan_value("term", 0));
}

}  // namespace stand_in
