// The test seam (test_seam.h): one relaxed atomic per knob. A knob is set
// before the runs it is meant for and read where the product decides, so
// no ordering beyond the value itself is needed.
#include "platform/test_seam.h"

#include <atomic>

namespace {

std::atomic<uint32_t> g_knobs[kTestKnobCount];  // every knob 0 at start (static storage)

}  // namespace

void test_seam_set(TestKnob knob, uint32_t value) { g_knobs[knob].store(value, std::memory_order_relaxed); }

uint32_t test_seam_get(TestKnob knob) { return g_knobs[knob].load(std::memory_order_relaxed); }
