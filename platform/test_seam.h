// The one seam through which tests change how the product runs.
//
// A knob is a process-wide setting that no program of the suite sets: only
// tests do, to reach what a machine or a run would otherwise choose. The
// product reads each knob at the one place where it would otherwise decide
// on its own; 0, the value of every knob at start, means "decide as usual".
//
//   TEST_KNOB_THREAD_BUDGET     not 0: thread_budget() (threads.h) answers
//                               this figure instead of the machine's
//   TEST_KNOB_DEFER_TRANSFERS   1: the engine's work-file transfers queued
//                               from now on are each done only when their
//                               block is taken back, never on a helper, so
//                               that code touching a block between queuing
//                               it and taking it back shows at once (a
//                               write would carry the touched bytes, a read
//                               would not have arrived)
//   TEST_KNOB_REFUSE_THREADS    1: thread_start (threads.h) refuses every
//                               thread, as a system without the memory or
//                               the threads for one would
#pragma once

#include <cstdint>

enum TestKnob : uint32_t {
  TEST_KNOB_THREAD_BUDGET = 0,
  TEST_KNOB_DEFER_TRANSFERS = 1,
  TEST_KNOB_REFUSE_THREADS = 2,
  kTestKnobCount = 3
};

// Sets a knob for every thread of the process (0: as usual again).
void test_seam_set(TestKnob knob, uint32_t value);

// The knob's value (0 unless a test set it).
uint32_t test_seam_get(TestKnob knob);
