// The merges' order check of a build with assertions: a sequence of
// records leaving a merge that breaks its order, or a count that does not
// add up, stops the program; a sound one passes. (A build without
// assertions keeps no check: these tests skip there.)
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "engine/keys/image_order_check.h"

namespace test_image_order_check {
namespace {

// A 4-byte image whose top byte (the last) is `key` and whose low byte is
// `sequence` (where the image ends in a sequence key, it is the low end).
[[maybe_unused]] std::vector<uint8_t> image(uint8_t key, uint8_t sequence = 0) { return {sequence, 0, 0, key}; }

struct Leave {
  uint8_t key;
  uint8_t sequence;
  uint32_t input;
};

struct Case {
  const char* name;
  bool own_images;           // every image ends in a sequence key
  std::vector<Leave> out;    // the records leaving, in turn
  int64_t in;                // records that went in
  uint64_t put;              // records the request put (0: not counted)
  const char* death;         // what the check says, or null: it passes
};

[[maybe_unused]] void run(const Case& c) {
  int owner = 0;
  ImageOrderCheck* check = image_check_start(&owner, 4, c.own_images);
  image_check_in(check, c.in);
  for (const Leave& l : c.out) image_check_record(check, image(l.key, l.sequence).data(), l.input);
  image_check_end(&owner, c.put);
}

TEST(ImageOrderCheck, StopsAMergeThatBreaksItsOrderOrLosesARecord) {
#ifdef NDEBUG
  GTEST_SKIP() << "a build without assertions keeps no order check";
#else
  const Case cases[] = {
      {"rising keys", false, {{1, 0, 0}, {2, 0, 0}, {9, 0, 0}}, 3, 3, nullptr},
      {"equal keys by input number", false, {{1, 0, 0}, {1, 0, 2}, {1, 0, 2}, {3, 0, 1}}, 4, 0, nullptr},
      {"no record", false, {}, 0, 0, nullptr},
      {"a lower key", false, {{2, 0, 0}, {1, 0, 0}}, 2, 0, "lower than the one before"},
      {"a lower key after equal ones", false, {{2, 0, 0}, {2, 0, 0}, {1, 0, 0}}, 3, 0, "lower than the one before"},
      {"equal keys out of input order", false, {{1, 0, 1}, {1, 0, 0}}, 2, 0, "out of input order"},
      {"sequence keys rising", true, {{1, 1, 0}, {1, 2, 0}, {2, 0, 0}}, 3, 3, nullptr},
      {"a sequence key repeated", true, {{1, 1, 0}, {1, 1, 0}}, 2, 0, "sequence key not higher"},
      {"a record lost", false, {{1, 0, 0}, {2, 0, 0}}, 3, 0, "3 records in, 0 put, 2 out"},
      {"a record twice", false, {{1, 0, 0}, {1, 0, 0}}, 1, 0, "1 records in, 0 put, 2 out"},
      {"fewer out than put", false, {{1, 0, 0}}, 1, 2, "1 records in, 2 put, 1 out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.death == nullptr) {
      run(c);
    } else {
      EXPECT_DEATH(run(c), c.death);
    }
  }
#endif
}

TEST(ImageOrderCheck, AStartUnderTheSameOwnerReplacesAnAbandonedCheck) {
#ifdef NDEBUG
  GTEST_SKIP() << "a build without assertions keeps no order check";
#else
  int owner = 0;
  ImageOrderCheck* first = image_check_start(&owner, 4, false);
  image_check_record(first, image(9).data());  // abandoned with a record out and none in
  ImageOrderCheck* second = image_check_start(&owner, 4, false);
  EXPECT_EQ(image_check_of(&owner), second);
  image_check_in(second, 1);
  image_check_record(second, image(1).data());  // lower than the abandoned merge's record: a merge of its own
  image_check_end(&owner, 1);
  EXPECT_EQ(image_check_of(&owner), nullptr);
#endif
}

}  // namespace
}  // namespace test_image_order_check
