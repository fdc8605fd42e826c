// The conversion stand-in (kcxicnv.so) through its four entry points:
// Shift-JIS and EUC-JP into Vokkana with its framing (shift-in 0x28 / 0x38,
// shift-out 0x29, the double-byte blank 0x40 0x40, EBCDIC-kana single
// bytes), the iconv contract on bad, incomplete and oversized input, the
// shift state across calls, and the names it refuses.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <set>
#include <string>

#include "standin_harness.h"

namespace test_kcxicnv {
namespace {

using standin::hex;

// These follow the standard iconv functions, with the target code before the source code in the
// open. iconv_error is an addition to them.
typedef void* (*OpenFn)(const char*, const char*);
typedef size_t (*ConvFn)(void*, char**, size_t*, char**, size_t*);
typedef int (*CloseFn)(void*);
typedef int (*ErrorFn)(void*);

// A failed open answers the pointer value -1, not null, and a failed conversion the largest
// size_t, as in iconv.
void* const kFailedOpen = reinterpret_cast<void*>(static_cast<intptr_t>(-1));
constexpr size_t kFailed = static_cast<size_t>(-1);

// The reverse of standin::hex. %n tells how many characters a scan consumed, blanks included, so p
// moves on by 2 for "41" and then by 3 for " 88". The loop ends at the first text that is no hex
// number, and an empty text gives no bytes.
std::string bytes(const char* hex_text) {
  std::string out;
  unsigned v = 0;
  int used = 0;
  for (const char* p = hex_text; std::sscanf(p, " %2x%n", &v, &used) == 1; p += used) out += static_cast<char>(v);
  return out;
}

class Kcxicnv : public ::testing::Test {
 protected:
  // The library must stay the first member: the entry points below are looked up in it as they are
  // initialised, in order of declaration. It is released with the fixture, so a test closes its
  // handles before it ends.
  standin::Library lib{"kcxicnv.so"};
  OpenFn open = lib.entry<OpenFn>("iconv_open");
  ConvFn conv = lib.entry<ConvFn>("iconv");
  CloseFn close = lib.entry<CloseFn>("iconv_close");
  ErrorFn error = lib.entry<ErrorFn>("iconv_error");

  // One conversion call on a fresh handle.
  struct Outcome {
    size_t result;       // what iconv answered
    int err;             // errno after it (0 when it succeeded)
    int last_error;      // iconv_error afterwards
    std::string out;     // bytes written
    size_t in_used;      // input bytes consumed
  };
  // Does not open, flush or close, so several runs on one handle show the shift state carried from
  // one call to the next. A small room provokes E2BIG.
  Outcome run(void* cd, const std::string& in, size_t room = 64) {
    std::string buffer(room, '\0');
    // iconv takes a non-const char** for its input, hence the cast.
    char* in_p = const_cast<char*>(in.data());
    size_t in_left = in.size();
    char* out_p = buffer.data();
    size_t out_left = room;
    errno = 0;
    Outcome o;
    o.result = conv(cd, &in_p, &in_left, &out_p, &out_left);
    // errno is saved before iconv_error is called, since a later call may change it. It counts
    // only after a failure.
    o.err = o.result == kFailed ? errno : 0;
    o.last_error = error(cd);
    o.out = buffer.substr(0, room - out_left);
    o.in_used = in.size() - in_left;
    EXPECT_EQ(in_p, in.data() + o.in_used) << "the input pointer moves with the count";
    return o;
  }
  // The handle is closed without a flush, so output that ends in double-byte mode lacks its
  // closing 29: the circled digit gives 28 AD A1 and nothing more.
  Outcome convert(const char* from, const std::string& in, size_t room = 64) {
    void* cd = open("Vokkana", from);
    EXPECT_NE(cd, kFailedOpen) << from;
    Outcome o = run(cd, in, room);
    EXPECT_EQ(close(cd), 0);
    return o;
  }
};

TEST_F(Kcxicnv, ConvertsShiftJisAndEucJpIntoVokkana) {
  struct Row {
    const char* name;
    const char* from;
    const char* in;
    const char* out;
  };
  const Row rows[] = {
      // 山田 ﾀﾛｳ　一: kanji behind 0x28, back with 0x29 for the blank and the
      // half-width kana, the ideographic blank as 40 40
      {"kanji, kana, blanks", "sjisms", "8E 52 93 63 20 C0 DB B3 81 40 88 EA",
       "28 BB B3 C5 C4 29 40 91 BB 83 28 40 40 B0 EC"},
      {"the same text in EUC-JP", "U90", "BB B3 C5 C4 20 8E C0 8E DB 8E B3 A1 A1 B0 EC",
       "28 BB B3 C5 C4 29 40 91 BB 83 28 40 40 B0 EC"},
      {"letters and digits", "sjisms", "41 42 61 7A 30 39", "C1 C2 62 B9 F0 F9"},
      {"half-width ka with the voiced mark", "U90", "8E B6 8E DE", "86 BE"},
      {"hiragana and katakana rows", "sjisms", "82 A9 83 4A", "28 A4 AB A5 AB"},
      {"NEC circled digit one", "sjisms", "87 40", "28 AD A1"},
      {"IBM extension kanji: supplementary set", "sjisms", "FA 40", "38 F3 F3"},
      {"NEC-selected IBM kanji", "sjisms", "ED 40", "38 D4 E3"},
      {"supplementary, then JIS X 0208, then ASCII", "U90", "8F B0 A1 B0 EC 41", "38 B0 A1 29 28 B0 EC 29 C1"},
      {"the repeat mark", "sjisms", "90 6C 81 58", "28 BF CD A1 B9"},
  };
  // The two double-byte sets have their own shift-in codes, and a change between them passes
  // through single-byte mode. In the supplementary row, 8F B0 A1 gives 38 B0 A1, the next kanji 29
  // 28 B0 EC, and the letter 29 C1.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Outcome o = convert(row.from, bytes(row.in));
    EXPECT_EQ(o.result, 0u);
    EXPECT_EQ(hex(o.out), row.out);
    // iconv_error answers -1 as long as no conversion on the handle has failed; after a failure it
    // gives the same number as errno.
    EXPECT_EQ(o.last_error, -1) << "no failure yet";
  }
}

TEST_F(Kcxicnv, StopsAtBadOrIncompleteInputAfterWhatItConverted) {
  struct Row {
    const char* name;
    const char* from;
    const char* in;
    int err;
    size_t used;
    const char* out;
  };
  // EINVAL means that the input ends inside a character, which more bytes could complete; EILSEQ
  // means that the bytes can never be one. The count used stops before the offending character: of
  // B0 EC B0 the first two bytes are taken and converted, the last is left to the caller.
  const Row rows[] = {
      {"Shift-JIS lead byte at the end", "sjisms", "41 88", EINVAL, 1, "C1"},
      {"Shift-JIS lead byte with a wrong second byte", "sjisms", "41 88 20", EILSEQ, 1, "C1"},
      {"byte 0x80 of Shift-JIS", "sjisms", "80", EILSEQ, 0, ""},
      {"NEC row 13 is not EUC-JP", "U90", "41 AD A1", EILSEQ, 1, "C1"},
      {"EUC-JP pair cut short", "U90", "B0 EC B0", EINVAL, 2, "28 B0 EC"},
      {"EUC-JP supplementary set cut short", "U90", "8F B0", EINVAL, 0, ""},
      {"EUC-JP byte 0xFF", "U90", "FF", EILSEQ, 0, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    Outcome o = convert(row.from, bytes(row.in));
    EXPECT_EQ(o.result, kFailed);
    EXPECT_EQ(o.err, row.err);
    EXPECT_EQ(o.last_error, row.err);
    EXPECT_EQ(o.in_used, row.used);
    EXPECT_EQ(hex(o.out), row.out);
  }
}

TEST_F(Kcxicnv, WritesACharacterWholeOrNotAtAll) {
  // 一 needs 28 B0 EC: with two bytes of room nothing is written or taken.
  Outcome tight = convert("sjisms", bytes("41 88 EA"), 3);
  EXPECT_EQ(tight.result, kFailed);
  EXPECT_EQ(tight.err, E2BIG);
  EXPECT_EQ(tight.last_error, E2BIG);
  // The letter took one byte of the three, and two are too few for the kanji with its shift-in.
  // The input stops before 88, so a caller can go on from there with a new buffer. Four bytes, 1 +
  // 3, are just enough.
  EXPECT_EQ(tight.in_used, 1u);
  EXPECT_EQ(hex(tight.out), "C1");
  Outcome enough = convert("sjisms", bytes("41 88 EA"), 4);
  EXPECT_EQ(enough.result, 0u);
  EXPECT_EQ(hex(enough.out), "C1 28 B0 EC");
}

TEST_F(Kcxicnv, KeepsTheShiftStateUntilResetOrFlushed) {
  void* cd = open("Vokkana", "sjisms");
  ASSERT_NE(cd, kFailedOpen);
  EXPECT_EQ(hex(run(cd, bytes("88 EA")).out), "28 B0 EC");
  EXPECT_EQ(hex(run(cd, bytes("88 EA")).out), "B0 EC") << "still in double-byte mode";

  // Flushing writes the shift-out the run owes, once; without room it fails.
  char none[1];
  char* out = none;
  size_t left = 0;
  // A null input asks for the flush. With no room it fails but keeps the debt, so the second
  // attempt below still writes the 29.
  EXPECT_EQ(conv(cd, nullptr, nullptr, &out, &left), kFailed);
  EXPECT_EQ(errno, E2BIG);
  char buffer[4];
  out = buffer;
  left = sizeof buffer;
  EXPECT_EQ(conv(cd, nullptr, nullptr, &out, &left), 0u);
  // The text runs from the start of the buffer to the moved output pointer, so this also checks
  // that exactly one byte was written.
  EXPECT_EQ(hex(std::string(buffer, out)), "29");
  EXPECT_EQ(conv(cd, nullptr, nullptr, &out, &left), 0u);
  EXPECT_EQ(out, buffer + 1) << "nothing more owed";

  // The reset of the engine (four empty arguments) forgets the mode.
  EXPECT_EQ(hex(run(cd, bytes("88 EA")).out), "28 B0 EC");
  // Without an output buffer no 29 can be written; the handle just returns to single-byte mode,
  // and the next kanji starts with 28 again.
  EXPECT_EQ(conv(cd, nullptr, nullptr, nullptr, nullptr), 0u);
  EXPECT_EQ(hex(run(cd, bytes("88 EA")).out), "28 B0 EC");
  EXPECT_EQ(close(cd), 0);
}

TEST_F(Kcxicnv, OpensOnlyItsOwnPairsOfCodes) {
  // The names must match as a pair: "sjis" and "EUC-JP" are refused although "sjisms" and "U90"
  // are accepted, and a null name on either side is an error, not a default.
  for (const auto& [to, from] : {std::pair<const char*, const char*>{"Vokkana", "sjis"},
                                 {"Vokkana", "EUC-JP"},
                                 {"UTF-8", "sjisms"},
                                 {"Vokkana", nullptr},
                                 {nullptr, "U90"}}) {
    errno = 0;
    EXPECT_EQ(open(to, from), kFailedOpen) << (to ? to : "null") << " / " << (from ? from : "null");
    EXPECT_EQ(errno, EINVAL);
  }
  void* cd = open("VOKKANA", "U90");
  ASSERT_NE(cd, kFailedOpen) << "the target name is matched without regard to case";
  EXPECT_EQ(close(cd), 0);

  // The address of a local variable is a valid pointer that no open has returned; iconv_error
  // answers -1 for it, as for a failed open.
  int local = 0;
  void* stranger = &local;
  errno = 0;
  EXPECT_EQ(close(kFailedOpen), -1);
  EXPECT_EQ(errno, EBADF);
  EXPECT_EQ(error(kFailedOpen), -1);
  EXPECT_EQ(error(stranger), -1);
  char* in = nullptr;
  EXPECT_EQ(conv(nullptr, &in, nullptr, nullptr, nullptr), kFailed);
}

TEST_F(Kcxicnv, SingleByteCodeIsOneToOneAndNeverAShiftCode) {
  void* cd = open("Vokkana", "U90");
  ASSERT_NE(cd, kFailedOpen);
  std::set<unsigned char> seen;
  // One handle serves for every character. An output of exactly one byte shows that no shift code
  // was added, and insert reports false when an earlier character already gave the same byte. The
  // ASSERTs leave just this lambda, so the loops go on with the next character.
  auto check = [&](const std::string& in) {
    Outcome o = run(cd, in);
    ASSERT_EQ(o.result, 0u) << hex(in);
    ASSERT_EQ(o.out.size(), 1u) << hex(in);
    const unsigned char b = static_cast<unsigned char>(o.out[0]);
    EXPECT_TRUE(b != 0x28 && b != 0x29 && b != 0x38) << hex(in);
    EXPECT_TRUE(seen.insert(b).second) << hex(in) << " shares " << hex(o.out);
  };
  // The string is built from a count and a character so that code 0 is converted too, instead of
  // ending the text.
  for (int c = 0; c < 0x80; ++c) check(std::string(1, static_cast<char>(c)));
  // In EUC-JP a half-width kana is 8E followed by its code, A1 to DF.
  for (int c = 0xA1; c <= 0xDF; ++c) check(std::string{'\x8E', static_cast<char>(c)});
  // 128 ASCII codes and 63 kana give 191 different bytes.
  EXPECT_EQ(seen.size(), 0x80u + (0xDF - 0xA1 + 1));
  EXPECT_EQ(hex(run(cd, " ").out), "40");
  EXPECT_EQ(close(cd), 0);
}

}  // namespace
}  // namespace test_kcxicnv
