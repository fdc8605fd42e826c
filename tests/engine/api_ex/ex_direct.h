// Running an extended request straight through the engine's entries
// (kzr5ex_init, kzr5term) with what they print on standard error kept.
#pragma once

#include <string>

#include "common/capture_fd.h"
#include "engine/api_ex/ex_harness.h"
#include "engine/context/sort_context.h"

namespace ex_test {

class Direct : public ExRequest {
 public:
  int32_t init(uint32_t word = DRVO_WORD_2020, bool no_file = false, bool no_opt = false) {
    finish();
    testenv::CaptureFd capture(2);
    const int32_t r = kzr5ex_init(word, &func, &prim, &rec, key, no_file ? nullptr : &file, no_opt ? nullptr : &opt);
    printed_ += capture.text();
    return r;
  }
  int32_t term() {
    testenv::CaptureFd capture(2);
    const int32_t r = kzr5term(&prim, &rec);
    printed_ += capture.text();
    rec.request_handle = nullptr;
    return r;
  }
  SortContext* context() { return static_cast<SortContext*>(rec.request_handle); }
  const std::string& printed() const { return printed_; }
  ~Direct() {
    if (rec.request_handle != nullptr) term();
  }

 private:
  std::string printed_;
};

}  // namespace ex_test
