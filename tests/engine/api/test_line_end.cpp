// The line end a request names by linedlmt, spelt in its code set: the
// record separator of classic text records and an extended output's own
// delimiter both come from it, so a wrong byte order or a lost unit would
// split every UTF-16 line in the wrong place.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "engine/api/setup/line_end.h"

namespace test_line_end {
namespace {

struct Case {
  uint8_t linedlmt;
  uint8_t cs;
  std::string bytes;
};

TEST(LineEnd, EachDelimiterInEachCodeSet) {
  const Case cases[] = {
      {1, CODESET_ASCII, "\n"},
      {2, CODESET_ASCII, "\r"},
      {3, CODESET_ASCII, "\r\n"},
      {0, CODESET_ASCII, "\r\n"},  // not given: CR LF
      {3, CODESET_UTF8, "\r\n"},
      {1, CODESET_UCS2_LE, std::string("\n\0", 2)},
      {2, CODESET_UCS2_LE, std::string("\r\0", 2)},
      {3, CODESET_UCS2_LE, std::string("\r\0\n\0", 4)},
      {1, CODESET_UCS2_BE, std::string("\0\n", 2)},
      {3, CODESET_UCS2_BE, std::string("\0\r\0\n", 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "linedlmt " << int(c.linedlmt) << " code set " << int(c.cs));
    uint8_t out[8] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
    const uint32_t length = encode_line_end(c.linedlmt, c.cs, out);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(out), length), c.bytes);
    EXPECT_EQ(out[length], 0xEE);  // nothing written past the line end
  }
}

}  // namespace
}  // namespace test_line_end
