// What the set-up tests' stand-in plug-in answers and counts (see
// fake_plugin.cpp). The test reaches the module's record through its
// exported fake_plugin_control().
#pragma once

#include <cstdint>

struct FakePluginControl {
  static constexpr uint32_t kLengths = 8;
  // Set by the test.
  int32_t load_result;            // kzrfload's answer: 0, -1 or -2
  int32_t detail_code;            // detail code stored by a failing load
  int32_t stat_result;            // kzrfstat's answer: 0, -1, -2 or -3
  int32_t os_error;               // system error left in the file by a failing stat
  uint8_t form;                   // record form recorded for input files (0 none)
  uint32_t lengths[kLengths];     // record length recorded for the n-th stat call
  uint8_t output_exists;          // 1: output files are found (else they do not exist yet)
  uint8_t output_form;            // record form recorded for output files (0 none)
  // Counted by the plug-in.
  uint32_t load_calls;            // kzrfload calls
  uint32_t delete_calls;          // kzrfdelete calls
  uint32_t stat_calls;            // kzrfstat calls
  uint32_t other_calls;           // open, close, read, write calls (none expected)
  uint32_t last_max_record_length;  // largest record length of the last load
};

typedef FakePluginControl* (*FakePluginControlFn)();
