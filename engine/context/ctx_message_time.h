// SortContext concern: messages, statistics and times.
//
// Owner: the request's life and its reports (message set-up, request end,
// the phase-time messages of the set-ups). Every time stamp is a reading of
// one clock, clock_monotonic_ns() of platform/sysinfo.h, in nanoseconds;
// an elapsed time is a difference of two readings, so a request that runs
// past midnight reports the right time.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

struct MessageTimeFields {
  // --- Message file (kzr5msgini / kzr5fchk, init_request_messages / check_file_status) ---
  const char* message_file_name;  // the request's message file, or null
  uint8_t message_file_new;       // 1: the message file neither existed nor could be created at the probe
  char input_name_text[24];       // generated input name of message 1047: "drvomrge(n)" or "input(n)"

  // --- Statistics ---
  uint64_t* input_slots;          // records per input: one counter per input file (sort, copy) or per
                                  // merge input (merge), pool 3, zeroed; printed at the request end

  // --- Times, nanoseconds of the monotonic clock ---
  uint64_t start_ns;              // start of the request (kzr5init, kzr5ex_init)
  uint64_t setup_ns;              // sort run set-up (kzr1sprg); phase 1 is measured from here
  uint64_t copy_merge_setup_ns;   // copy or merge run set-up (kzr1cprg, kzr1mprg); their phases from here
  uint64_t phase1_end_ns;         // end of run generation (kzr2eodc)
  uint64_t phase2_end_ns;         // end of the run-index sort (kzr2eodc); phase 3 is measured from here
};
