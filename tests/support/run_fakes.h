// A scripted engine for the run dialog's tests: a request context in
// memory (two input groups and an output group), a set-up that waits for
// the temporary-directory hand-over through the pump as the engine does,
// a number of pump calls before and after the context exists, and the
// result, result code and sub-error to end with. It records the records
// it was given.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "gui/run/engine.h"

// An engine request in memory: a published context with one input group
// and an output group.
struct FakeRequest {
  SortContextPublished ctx{};
  FileGroup inputs[2]{};
  FileGroup output{};
  FileControlBlock in_files[2]{};
  FileControlBlock out_file{};
  FakeRequest() {
    for (int i = 0; i < 2; ++i) inputs[i].file = &in_files[i];
    output.file = &out_file;
    ctx.input_groups = inputs;
    ctx.output_group = &output;
  }
};

struct ScriptedEngine : Engine {
  FakeRequest request;
  int pumps_before_context = 0;   // pump calls before the context exists
  int pumps_after_context = 3;
  int result = 0;
  int32_t result_code = 0;
  int32_t sub_error = 0;
  int close_result = 0;
  int opens = 0, closes = 0;
  DRVOPRIM prim_seen{};
  DRVOFILE file_seen{};
  DRVOOPT opt_seen{};
  std::vector<KeyEntry> keys_seen;
  std::vector<std::string> inputs_seen;
  std::string temp_seen;  // what was handed over, "-" for nothing
  bool cancelled = false;
  std::function<void(FakeRequest&, int)> on_pump;  // called after each pump with its number

  int open(DRVOFUNC*, DRVOPRIM* prim, DRVOREC* rec, DRVOKEY* key, DRVOFILE* file, DRVOOPT* opt,
           EnginePump* pump) override {
    ++opens;
    prim_seen = *prim;
    file_seen = *file;
    opt_seen = *opt;
    for (uint32_t i = 0; key && i < key->count; ++i) keys_seen.push_back(key->keys[i]);
    for (uint32_t i = 0; i < file->input_list->count; ++i) inputs_seen.push_back(file->input_list->names[i]);
    int n = 0;
    // Every open is a new request: no folder handed over, no cancel yet.
    request.ctx.gui_temp_directory = nullptr;
    request.ctx.cancel_requested = 0;
    for (int i = 0; i < pumps_before_context; ++i) pump->pump();
    rec->request_handle = &request.ctx;
    // The set-up waits for the hand-over as the engine does.
    for (int round = 0; round < 1000 && !request.ctx.gui_temp_directory; ++round) {
      if (pump->pump() == 1 && request.ctx.cancel_requested == 1) {
        cancelled = true;
        return -1;
      }
    }
    temp_seen = request.ctx.gui_temp_directory ? request.ctx.gui_temp_directory : "-";
    for (int i = 0; i < pumps_after_context; ++i) {
      if (on_pump) on_pump(request, ++n);
      if (pump->pump() == 1 && request.ctx.cancel_requested == 1) {
        cancelled = true;
        return 1;
      }
    }
    rec->result_code = result_code;
    rec->sub_error_code = sub_error;
    return result;
  }
  int close(DRVOFUNC*, DRVOPRIM*, DRVOREC* rec) override {
    ++closes;
    rec->request_handle = nullptr;
    return close_result;
  }
};


