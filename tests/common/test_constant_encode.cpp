// The constant encoders: one table of constants per caller's rule set, with
// the bytes each builds or the reason it is refused, then the scanners and
// the EBCDIC tables.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "common/constant_encode.h"
#include "support/record_dump.h"

namespace test_constant_encode {
namespace {

// Feeds tables of constants to constant_build and compares each result as text, so that bytes and
// refusals share one expected column. run_table takes the rule set of one caller and passes each
// Case to build, which returns lowercase hex or "refused N"; refused words the expected side the
// same way. Rows share no state, since build sets up its source, environment and output afresh, so
// they can be added or reordered freely. The scanner and table tests at the end call the helper
// functions directly and use no Case.
struct Case {
  const char* what;
  ConstantForm form;
  uint8_t type;
  // Text and hex go on with their size, but a decimal value is scanned as a C string and so must
  // not contain a zero byte.
  std::string value;     // characters, hexadecimal digits, or [+|-]digits
  uint32_t length;       // written length (0: none)
  uint8_t cdmode;        // 0 counts as ASCII
  // Rows fill this through refused() and not with a literal number, so they keep matching if the
  // status values are renumbered.
  std::string expect;    // the bytes in hex, or "refused N" (ConstantStatus)
  // The two defaulted members come last so that rows can leave them out. Rows are filled by
  // position, so one that sets text_records has to spell out altmode too, as in "0, 1".
  uint8_t altmode = 0;
  uint8_t text_records = 0;
};

using recdump::hex_bytes;

// Fills the source and environment from the row, runs the encoder and folds either outcome into
// one string. A refusal is returned before the output is looked at, so bytes are compared only
// after CONST_OK.
std::string build(const ConstantRules& rules, const Case& c) {
  ConstantSource src{};
  src.form = c.form;
  src.type = c.type;
  src.length = c.length;
  // The form decides which part of the source is filled: decimal.* for numbers, bytes and size for
  // the rest. The other part keeps the zeros from the initialisation above.
  if (c.form == CONST_DECIMAL) {
    // The scan must use up the whole value. "-12" gives 3 and passes; "12x" would give 2, and the
    // returned text matches no expectation, so a mistyped row fails instead of testing a shorter
    // number.
    if (scan_decimal(c.value.c_str(), &src.decimal) != c.value.size()) return "bad test value";
  } else {
    // Points into the row without copying, so the row has to outlive the constant_build call. Hex
    // is handed over as digit characters: "0D0A" arrives with size 4, not as two bytes.
    src.bytes = reinterpret_cast<const uint8_t*>(c.value.data());
    src.size = static_cast<uint32_t>(c.value.size());
  }
  ConstantEnv env{};
  env.cdmode = c.cdmode;
  env.altmode = c.altmode;
  env.text_records = c.text_records;
  ConstantBytes out;
  ConstantStatus status = constant_build(rules, src, env, &out);
  if (status != CONST_OK) return "refused " + std::to_string(status);
  return hex_bytes(constant_data(out), out.size);
}

// Uses EXPECT, so one wrong row does not hide the rows after it.
void run_table(const ConstantRules& rules, const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // The rule set is part of the trace because row names such as "pdl" or "hex padded" recur in
    // several tables.
    SCOPED_TRACE(std::string(rules.name) + ": " + c.what);
    EXPECT_EQ(build(rules, c), c.expect);
  }
}

// Must produce the same wording as the refusal branch of build, since the two are compared as
// plain strings.
std::string refused(ConstantStatus s) { return "refused " + std::to_string(s); }

// unit repeated n times.
std::string rep(const std::string& unit, int n) {
  // For expected hex, one unit is two digits per byte, so rep("61", 256) stands for 256 bytes in
  // 512 characters. A count of zero or less gives an empty string.
  std::string s;
  for (int i = 0; i < n; ++i) s += unit;
  return s;
}

// Short names for the second column keep each table row on one line.
constexpr ConstantForm C = CONST_CHARACTER;
constexpr ConstantForm X = CONST_HEX;
constexpr ConstantForm D = CONST_DECIMAL;

}  // namespace

// These rows carry a written length, which is the size of the result in bytes and not in
// characters: "ABC" as uc2 needs 6, so 4 is refused. Shorter text is filled up with the blank of
// the field type: 20 for asc, 40 for ebc, and 2000 or 0020 for the two uc2 orders, which is why an
// odd uc2 length cannot work. A value that does not fit is refused, never cut.
TEST(ConstantRules, DravoReconstruction) {
  // Zoned numbers get leading zeros and fold the sign into one digit. For -12 in four bytes under
  // 237 that is 30 30 31 52, where 52 is 50 plus the digit 2; plus uses 40, and EBCDIC uses d0 and
  // c0. Packed numbers put the sign in the last half byte: c plus, d minus, f for pdf, none for
  // pdu. Binary fbl stores the low byte first, so -129 is 7fff, while fbi stores the high byte
  // first and 128 in two bytes is 0080.
  run_table(kRulesDravoReconstruction, {
      {"one-byte text", C, FT_ASC, "-", 1, 237, "2d"},
      {"doubled quote, padded", C, FT_ASC, "it's", 6, 237, "697427732020"},
      {"empty text", C, FT_ASC, "", 3, 237, refused(CONST_EMPTY)},
      {"text longer than its length", C, FT_ASC, "ABC", 2, 237, refused(CONST_BAD_LENGTH)},
      {"length above 256", C, FT_ASC, "ABC", 257, 237, refused(CONST_BAD_LENGTH)},
      {"text of 257 bytes", C, FT_ASC, std::string(257, 'a'), 256, 237, refused(CONST_TOO_LONG)},
      {"ebc under EBCDIC", C, FT_EBC, "AB", 4, 236, "c1c24040"},
      {"ebc under ASCII", C, FT_EBC, "AB", 4, 237, refused(CONST_BAD_CODE_SET)},
      {"asc under EBCDIC", C, FT_ASC, "AB", 2, 236, refused(CONST_BAD_CODE_SET)},
      {"sji under UTF-8", C, FT_SJI, "AB", 2, 241, refused(CONST_BAD_CODE_SET)},
      {"asc in fixed UCS-2 records", C, FT_ASC, "AB", 2, 240, "4142"},
      {"asc in UCS-2 text records", C, FT_ASC, "AB", 2, 240, refused(CONST_BAD_CODE_SET), 0, 1},
      {"uc2 padded", C, FT_UC2, "AB", 6, 237, "410042002000"},
      {"uc2 big endian", C, FT_UC2_BE, "AB", 6, 237, "004100420020"},
      {"uc2 odd length", C, FT_UC2, "AB", 5, 237, refused(CONST_ODD)},
      {"uc2 longer than its length", C, FT_UC2, "ABC", 4, 237, refused(CONST_BAD_LENGTH)},
      {"uc2 in ASCII text records", C, FT_UC2, "AB", 4, 237, refused(CONST_BAD_CODE_SET), 0, 1},
      {"uc2 in UCS-2 text records", C, FT_UC2, "AB", 4, 242, "41004200", 0, 1},
      {"ut8 of a two-byte character", C, FT_UT8, "\xc3\xa9", 3, 237, "c3a920"},
      {"ut8 in ASCII text records", C, FT_UT8, "A", 1, 237, refused(CONST_BAD_CODE_SET), 0, 1},
      {"ut8 in UTF-8 text records", C, FT_UT8, "A", 1, 241, "41", 0, 1},
      {"hex padded", X, FT_ASC, "0D0A", 4, 237, "0d0a2020"},
      {"hex, odd digits", X, FT_ASC, "0D0", 2, 237, refused(CONST_ODD)},
      {"hex, length below its bytes", X, FT_ASC, "0D0A", 1, 237, refused(CONST_BAD_LENGTH)},
      {"hex, no digits", X, FT_ASC, "", 1, 237, refused(CONST_EMPTY)},
      {"hex sji", X, FT_SJI, "41", 1, 237, refused(CONST_BAD_TYPE)},
      {"hex ebc padded", X, FT_EBC, "C1", 2, 236, "c140"},
      {"hex uc2 under ASCII", X, FT_UC2, "4100", 4, 237, refused(CONST_BAD_CODE_SET)},
      {"hex uc2 under 240", X, FT_UC2, "4100", 4, 240, "41002000"},
      {"hex uc2 under 242", X, FT_UC2, "0041", 4, 242, "00410020"},
      {"hex uc2 padded from an odd count", X, FT_UC2, "41", 2, 240, refused(CONST_ODD)},
      {"hex uc2 not padded, odd", X, FT_UC2, "41", 1, 240, "41"},
      {"hex ut8 under UTF-8", X, FT_UT8, "41", 2, 241, "4120"},
      {"zdl under ASCII", D, FT_ZDL, "-12", 4, 237, "30303152"},
      {"zdl under EBCDIC", D, FT_ZDL, "-12", 4, 236, "f0f0f1d2"},
      {"zdl plus under EBCDIC", D, FT_ZDL, "12", 2, 236, "f1c2"},
      {"zdl minus under 238", D, FT_ZDL, "-12", 2, 238, "3172"},
      {"zdl plus under 238", D, FT_ZDL, "12", 2, 238, "3132"},
      {"zdl minus under 239", D, FT_ZDL, "-120", 3, 239, "31327d"},
      {"zdl plus under 239", D, FT_ZDL, "121", 3, 239, "313241"},
      {"minus zero is plus", D, FT_ZDL, "-0", 2, 237, "3040"},
      {"alo sign first", D, FT_ALO, "-12", 3, 237, "503132"},
      {"ato sign last", D, FT_ATO, "12", 2, 237, "3142"},
      {"zoned digits above the length", D, FT_ZDL, "123", 2, 237, refused(CONST_BAD_LENGTH)},
      {"zoned length above 18", D, FT_ZDL, "1", 19, 237, refused(CONST_BAD_LENGTH)},
      {"zdu minus", D, FT_ZDU, "-1", 2, 237, refused(CONST_SIGN)},
      {"azu unsigned", D, FT_AZU, "7", 2, 237, "3037"},
      {"als", D, FT_ALS, "12", 3, 237, "2b3132"},
      {"als without room for the sign", D, FT_ALS, "12", 2, 237, refused(CONST_BAD_LENGTH)},
      {"ats under EBCDIC", D, FT_ATS, "-5", 3, 236, "f0f560"},
      {"fbl -1 in one byte", D, FT_FBL, "-1", 1, 237, "ff"},
      {"fbi 128 in one byte", D, FT_FBI, "128", 1, 237, refused(CONST_BAD_LENGTH)},
      {"fbi 128 in two bytes", D, FT_FBI, "128", 2, 237, "0080"},
      {"fbl -129", D, FT_FBL, "-129", 2, 237, "7fff"},
      {"fbm -129 in eight bytes", D, FT_FBM, "-129", 8, 237, "7fffffffffffffff"},
      {"ufb largest", D, FT_UFB, "4294967295", 4, 237, "ffffffff"},
      {"ufb above the largest", D, FT_UFB, "4294967296", 8, 237, refused(CONST_RANGE)},
      {"ufl minus", D, FT_UFL, "-1", 4, 237, refused(CONST_SIGN)},
      {"ufm 255 in one byte", D, FT_UFM, "255", 1, 237, "ff"},
      {"fbi most negative", D, FT_FBI, "-2147483648", 4, 237, "80000000"},
      {"fbi above the signed range", D, FT_FBI, "2147483648", 8, 237, refused(CONST_RANGE)},
      {"binary length 9", D, FT_FBI, "1", 9, 237, refused(CONST_BAD_LENGTH)},
      {"pdl", D, FT_PDL, "123", 2, 237, "123c"},
      {"pdl padded", D, FT_PDL, "-1", 3, 237, "00001d"},
      {"pdl too short", D, FT_PDL, "123", 1, 237, refused(CONST_BAD_LENGTH)},
      {"pdf minus", D, FT_PDF, "-123", 2, 237, refused(CONST_SIGN)},
      {"pdf", D, FT_PDF, "12", 2, 237, "012f"},
      {"pdu minus", D, FT_PDU, "-5", 1, 237, refused(CONST_SIGN)},
      {"pdu", D, FT_PDU, "123", 2, 237, "0123"},
      {"packed length 17", D, FT_PDL, "1", 17, 237, refused(CONST_BAD_LENGTH)},
      {"decimal asc", D, FT_ASC, "1", 1, 237, refused(CONST_BAD_TYPE)},
      {"decimal bit", D, FT_BIT, "1", 1, 237, refused(CONST_BAD_TYPE)},
  });
}

// No row has a written length, so the value sets the size and nothing is padded with blanks.
// Binary numbers come out as four bytes whatever their value: ufb 258 is 00000102. Packed numbers
// round up to whole bytes, so pdl 12 gains a leading zero and becomes 012c.
TEST(ConstantRules, DravoSelection) {
  // The limit of 256 applies to the bytes built. 128 uc2 characters fill it and 129 exceed it; 129
  // two-byte ut8 characters make 258 bytes and are refused. A separate sign counts as well, so ats
  // with 256 digits needs 257 bytes and fails where zdu with 256 digits passes. The bit type takes
  // -128 to 255 in one byte, with -128 as 80, but refuses "-0". An ebc constant is translated or
  // left as ASCII depending on altmode, hence c1c2 and 4142 for the same text.
  run_table(kRulesDravoSelection, {
      {"asc as written", C, FT_ASC, "AB", 0, 237, "4142"},
      {"col as written", C, FT_COL, "a'b", 0, 237, "612762"},
      {"ebc, altmode 0", C, FT_EBC, "AB", 0, 237, "c1c2"},
      {"ebc, another altmode", C, FT_EBC, "AB", 0, 237, "4142", 7},
      {"uc2", C, FT_UC2, "AB", 0, 237, "41004200"},
      {"uc2 big endian", C, FT_UC2_BE, "AB", 0, 237, "00410042"},
      {"uc2 of 128 characters", C, FT_UC2, std::string(128, 'a'), 0, 237, rep("6100", 128)},
      {"uc2 of 129 characters", C, FT_UC2, std::string(129, 'a'), 0, 237, refused(CONST_TOO_LONG)},
      {"ut8 of 256 characters", C, FT_UT8, std::string(256, 'a'), 0, 237, rep("61", 256)},
      {"ut8 of 256 bytes above", C, FT_UT8, rep("\xc3\xa9", 129), 0, 237, refused(CONST_TOO_LONG)},
      {"text of 257 characters", C, FT_ASC, std::string(257, 'a'), 0, 237, refused(CONST_TOO_LONG)},
      {"text for a zoned field", C, FT_ZDL, "1", 0, 237, refused(CONST_BAD_TYPE)},
      {"empty text", C, FT_ASC, "", 0, 237, refused(CONST_EMPTY)},
      {"hex asc", X, FT_ASC, "0d0A", 0, 237, "0d0a"},
      {"hex uc2, 6 digits", X, FT_UC2, "004100", 0, 237, refused(CONST_ODD)},
      {"hex uc2, 8 digits", X, FT_UC2, "41004200", 0, 237, "41004200"},
      {"hex of 512 digits", X, FT_ASC, std::string(512, 'f'), 0, 237, std::string(512, 'f')},
      {"hex of 514 digits", X, FT_ASC, std::string(514, 'f'), 0, 237, refused(CONST_TOO_LONG)},
      {"hex sji", X, FT_SJI, "8140", 0, 237, refused(CONST_BAD_TYPE)},
      {"hex for a binary field", X, FT_FBI, "00", 0, 237, refused(CONST_BAD_TYPE)},
      {"bit 255", D, FT_BIT, "255", 0, 237, "ff"},
      {"bit -128", D, FT_BIT, "-128", 0, 237, "80"},
      {"bit 256", D, FT_BIT, "256", 0, 237, refused(CONST_RANGE)},
      {"bit -129", D, FT_BIT, "-129", 0, 237, refused(CONST_RANGE)},
      {"bit -0", D, FT_BIT, "-0", 0, 237, refused(CONST_RANGE)},
      {"zdl 10", D, FT_ZDL, "10", 0, 237, "3140"},
      {"zdl -12 under EBCDIC", D, FT_ZDL, "-12", 0, 236, "f1d2"},
      {"zdu -12", D, FT_ZDU, "-12", 0, 237, refused(CONST_SIGN)},
      {"zoned of 256 digits", D, FT_ZDU, std::string(256, '1'), 0, 237, rep("31", 256)},
      {"zoned of 257 digits", D, FT_ZDU, std::string(257, '1'), 0, 237, refused(CONST_TOO_LONG)},
      {"als", D, FT_ALS, "-7", 0, 237, "2d37"},
      {"ats of 256 digits", D, FT_ATS, std::string(256, '1'), 0, 237, refused(CONST_TOO_LONG)},
      {"pdl -12345", D, FT_PDL, "-12345", 0, 237, "12345d"},
      {"pdl of an even count", D, FT_PDL, "12", 0, 237, "012c"},
      {"pdu 123", D, FT_PDU, "123", 0, 237, "0123"},
      {"pdf minus", D, FT_PDF, "-1", 0, 237, refused(CONST_SIGN)},
      {"fbi -1", D, FT_FBI, "-1", 0, 237, "ffffffff"},
      {"ufl largest", D, FT_UFL, "4294967295", 0, 237, "ffffffff"},
      {"ufl above", D, FT_UFL, "4294967296", 0, 237, refused(CONST_RANGE)},
      {"fbl 2147483648", D, FT_FBL, "2147483648", 0, 237, refused(CONST_RANGE)},
      {"fbl -2147483648", D, FT_FBL, "-2147483648", 0, 237, "00000080"},
      {"ufb small", D, FT_UFB, "258", 0, 237, "00000102"},
      {"decimal for asc", D, FT_ASC, "12", 0, 237, refused(CONST_BAD_TYPE)},
      {"decimal for uc2", D, FT_UC2, "12", 0, 237, refused(CONST_BAD_TYPE)},
  });
}

// Lengths are written here again, and values that do not fit are refused. The hex rows mark where
// this set departs from the Dravo one: hex uc2 passes under 237, where the other refuses the code
// set, and a single uc2 byte of length 1 under 240 is refused as odd, where the other accepts it.
TEST(ConstantRules, ExtendedReconstruction) {
  // Padding follows the field type and not the code set: hex ebc under 237 is still filled with
  // 40. Signedness decides what one byte holds: 128 is refused for fbl, whose byte ends at 127,
  // and is 80 for ufl.
  run_table(kRulesExReconstruction, {
      {"text padded", C, FT_ASC, "AB", 4, 237, "41422020"},
      {"text longer than its length", C, FT_ASC, "ABC", 2, 237, refused(CONST_BAD_LENGTH)},
      {"ebc only under EBCDIC", C, FT_EBC, "A", 1, 237, refused(CONST_BAD_CODE_SET)},
      {"zdl -5 in three bytes", D, FT_ZDL, "-5", 3, 237, "303055"},
      {"fbl -1 in two bytes", D, FT_FBL, "-1", 2, 237, "ffff"},
      {"fbl 128 in one byte", D, FT_FBL, "128", 1, 237, refused(CONST_BAD_LENGTH)},
      {"ufl 128 in one byte", D, FT_UFL, "128", 1, 237, "80"},
      {"hex padded", X, FT_ASC, "4142", 3, 237, "414220"},
      {"hex uc2 passes every code set", X, FT_UC2, "4100", 4, 237, "41002000"},
      {"hex uc2 always even", X, FT_UC2, "41", 1, 240, refused(CONST_ODD)},
      {"hex ebc under ASCII", X, FT_EBC, "C1", 2, 237, "c140"},
  });
}

// Sizes come from the values, as in the Dravo selection, but hex may run past 256 bytes: 257 and
// 4096 bytes pass while text of 257 is still refused. Long hex uc2 must still consist of whole
// two-byte units, so 300 times 4100 passes and 301 single bytes do not.
TEST(ConstantRules, ExtendedCondition) {
  // The yy types hold a two-digit value. yyc text follows the code set: "25" is 3235 under 237,
  // 32003500 under 240 and 00320035 under 242, and hex input has to decode to digits in that same
  // order. For decimals the number counts and not its written width, so 0099 passes and 1999 is
  // refused. The minus sign is kept by yyp (005d), refused by yyd and ignored by yyc.
  run_table(kRulesExCondition, {
      {"fbm most negative", D, FT_FBM, "-2147483648", 0, 237, "00000080"},
      {"ufl above", D, FT_UFL, "4294967296", 0, 237, refused(CONST_RANGE)},
      {"fbi -2", D, FT_FBI, "-2", 0, 237, "fffffffe"},
      {"pdl -123", D, FT_PDL, "-123", 0, 237, "123d"},
      {"pdu 123", D, FT_PDU, "123", 0, 237, "0123"},
      {"zdl -120 under 239", D, FT_ZDL, "-120", 0, 239, "31327d"},
      {"zdl -120 under EBCDIC", D, FT_ZDL, "-120", 0, 236, "f1f2d0"},
      {"uc2 big endian", C, FT_UC2_BE, "AB", 0, 237, "00410042"},
      {"hex sji", X, FT_SJI, "8140", 0, 237, refused(CONST_BAD_TYPE)},
      {"text of 256 bytes", C, FT_ASC, std::string(256, 'z'), 0, 237, rep("7a", 256)},
      {"text of 257 bytes", C, FT_ASC, std::string(257, 'z'), 0, 237, refused(CONST_TOO_LONG)},
      {"hex without its own digit limit", X, FT_ASC, std::string(512, '0'), 0, 237, std::string(512, '0')},
      {"hex of 257 bytes", X, FT_ASC, rep("61", 257), 0, 237, rep("61", 257)},
      {"hex of 4096 bytes", X, FT_ASC, rep("0f", 4096), 0, 237, rep("0f", 4096)},
      {"long hex uc2, whole units", X, FT_UC2, rep("4100", 300), 0, 237, rep("4100", 300)},
      {"long hex uc2, half a unit", X, FT_UC2, rep("41", 301), 0, 237, refused(CONST_ODD)},
      {"long text stays refused", C, FT_ASC, std::string(300, 'a'), 0, 237, refused(CONST_TOO_LONG)},
      {"yyc text", C, FT_YYC, "25", 0, 237, "3235"},
      {"yyc text under 240", C, FT_YYC, "25", 0, 240, "32003500"},
      {"yyc text under 242", C, FT_YYC, "25", 0, 242, "00320035"},
      {"yyc text of one digit", C, FT_YYC, "2", 0, 237, refused(CONST_BAD_TEXT)},
      {"yyc text not digits", C, FT_YYC, "2x", 0, 237, refused(CONST_BAD_TEXT)},
      {"yyc hex", X, FT_YYC, "3235", 0, 237, "3235"},
      {"yyc hex not a digit", X, FT_YYC, "3A35", 0, 237, refused(CONST_BAD_TEXT)},
      {"yyc hex under 240", X, FT_YYC, "32003500", 0, 240, "32003500"},
      {"yyc hex under 240, wrong order", X, FT_YYC, "00320035", 0, 240, refused(CONST_BAD_TEXT)},
      {"yyc hex under 242", X, FT_YYC, "00320035", 0, 242, "00320035"},
      {"yyz 7", D, FT_YYZ, "7", 0, 237, "3047"},
      {"yyz 1999", D, FT_YYZ, "1999", 0, 237, refused(CONST_RANGE)},
      {"yyz leading zeros", D, FT_YYZ, "0099", 0, 237, "3949"},
      {"yyp 99", D, FT_YYP, "99", 0, 237, "099c"},
      {"yyp -5", D, FT_YYP, "-5", 0, 237, "005d"},
      {"yyd 5", D, FT_YYD, "5", 0, 237, "05"},
      {"yyd -5", D, FT_YYD, "-5", 0, 237, refused(CONST_SIGN)},
      {"yyc decimal, sign ignored", D, FT_YYC, "-5", 0, 242, "00300035"},
      {"col hex", X, FT_COL, "41", 0, 237, "41"},
  });
}

// This set cuts oversized values where the reconstruction sets above refuse them. Text and hex
// lose what lies beyond the length on the right: ABCDE in 3 becomes ABC. Numbers lose their high
// end instead: zdl 12345 in 3 keeps 345 as 33 34 45, pdl in 2 keeps 345c, and fbi 65793, which is
// 010101 in hex, keeps 0101.
TEST(ConstantRules, ProcedureFileReconstruction) {
  // The zoned sign stays ASCII even under 236, so -12 gives the same bytes under both code sets.
  // Signed binary stops one short of the usual minimum: -2147483648 is refused although four bytes
  // could hold it. In eight bytes -1 is filled with ff and the largest ufb with 00. Fewer types
  // are known: ebc, pdf and hex for ut8 are refused as types.
  run_table(kRulesProcdefReconstruction, {
      {"asc padded", C, FT_ASC, "AB", 4, 237, "41422020"},
      {"euc padded", C, FT_KANJI_FIELD, "AB", 4, 237, "41422020"},
      {"characters beyond the length dropped", C, FT_ASC, "ABCDE", 3, 237, "414243"},
      {"ebc is no code word here", C, FT_EBC, "AB", 2, 236, refused(CONST_BAD_TYPE)},
      {"hex padded", X, FT_ASC, "41", 3, 237, "412020"},
      {"hex bytes beyond the length dropped", X, FT_ASC, "414243", 2, 237, "4142"},
      {"hex odd", X, FT_ASC, "4", 1, 237, refused(CONST_ODD)},
      {"hex only asc", X, FT_UT8, "41", 1, 241, refused(CONST_BAD_TYPE)},
      {"zdl -12", D, FT_ZDL, "-12", 4, 237, "30303152"},
      {"zdl sign stays ASCII under EBCDIC", D, FT_ZDL, "-12", 4, 236, "30303152"},
      {"zdl digits dropped from the left", D, FT_ZDL, "12345", 3, 237, "333445"},
      {"zdl length 19", D, FT_ZDL, "1", 19, 237, refused(CONST_BAD_LENGTH)},
      {"pdl 123", D, FT_PDL, "123", 2, 237, "123c"},
      {"pdl digits dropped from the left", D, FT_PDL, "12345", 2, 237, "345c"},
      {"fbi -1", D, FT_FBI, "-1", 4, 237, "ffffffff"},
      {"fbi -1 in eight bytes", D, FT_FBI, "-1", 8, 237, "ffffffffffffffff"},
      {"fbi high bytes dropped", D, FT_FBI, "65793", 2, 237, "0101"},
      {"ufb largest", D, FT_UFB, "4294967295", 4, 237, "ffffffff"},
      {"ufb largest in eight bytes", D, FT_UFB, "4294967295", 8, 237, "00000000ffffffff"},
      {"fbi 2147483648", D, FT_FBI, "2147483648", 4, 237, refused(CONST_RANGE)},
      {"fbi -2147483648", D, FT_FBI, "-2147483648", 4, 237, refused(CONST_RANGE)},
      {"fbi -0", D, FT_FBI, "-0", 2, 237, "0000"},
      {"ufb minus", D, FT_UFB, "-1", 4, 237, refused(CONST_SIGN)},
      {"pdf is no type here", D, FT_PDF, "1", 1, 237, refused(CONST_BAD_TYPE)},
  });
}

// Separate-sign numbers follow the code set while zoned ones do not: under 236, als -12 is 60f1f2
// but zdl -12 stays 3152. The sign takes one of the 256 bytes, so als holds at most 255 digits.
TEST(ConstantRules, ProcedureFileSelection) {
  // A negative bit value is the complement of its magnitude: 12 is 0c, so -12 gives f3, and -255
  // gives 00. This differs from the Dravo selection, where -128 is stored as 80 and -129 is
  // already out of range. ufb uses all 32 bits, so 2147483648 passes there and is refused for fbi.
  run_table(kRulesProcdefSelection, {
      {"zdl -12", D, FT_ZDL, "-12", 0, 237, "3152"},
      {"zdl stays ASCII under EBCDIC", D, FT_ZDL, "-12", 0, 236, "3152"},
      {"alo sign first", D, FT_ALO, "12", 0, 237, "4132"},
      {"als under EBCDIC", D, FT_ALS, "-12", 0, 236, "60f1f2"},
      {"ats under ASCII", D, FT_ATS, "12", 0, 237, "31322b"},
      {"als of 255 digits", D, FT_ALS, std::string(255, '0'), 0, 237, "2b" + rep("30", 255)},
      {"als of 256 digits", D, FT_ALS, std::string(256, '0'), 0, 237, refused(CONST_TOO_LONG)},
      {"bit -12 as its complement", D, FT_BIT, "-12", 0, 237, "f3"},
      {"bit -255", D, FT_BIT, "-255", 0, 237, "00"},
      {"bit -256", D, FT_BIT, "-256", 0, 237, refused(CONST_RANGE)},
      {"pdl -12", D, FT_PDL, "-12", 0, 237, "012d"},
      {"fbi 2147483648", D, FT_FBI, "2147483648", 0, 237, refused(CONST_RANGE)},
      {"ufb 2147483648", D, FT_UFB, "2147483648", 0, 237, "80000000"},
      {"ufb 4294967295", D, FT_UFB, "4294967295", 0, 237, "ffffffff"},
      {"ufb 4294967296", D, FT_UFB, "4294967296", 0, 237, refused(CONST_RANGE)},
      {"ufb 2147483647", D, FT_UFB, "2147483647", 0, 237, "7fffffff"},
      {"ufb minus", D, FT_UFB, "-1", 0, 237, refused(CONST_SIGN)},
      {"zdu is no type here", D, FT_ZDU, "1", 0, 237, refused(CONST_BAD_TYPE)},
      {"text for zdl", C, FT_ZDL, "1", 0, 237, refused(CONST_BAD_TYPE)},
      {"text of 256", C, FT_ASC, std::string(256, 'q'), 0, 237, rep("71", 256)},
      {"text of 257", C, FT_ASC, std::string(257, 'q'), 0, 237, refused(CONST_TOO_LONG)},
      {"hex of 514 digits", X, FT_ASC, std::string(514, '1'), 0, 237, refused(CONST_TOO_LONG)},
  });
}

// This set also limits the number of digits written, not just the value: "0001" for bit and
// "00000000001" for fbi are refused although both equal 1.
TEST(ConstantRules, FrontEndSelection) {
  // bit -5 is the complement of 05, hence fa. The signed range is symmetric: -2147483647 gives
  // 80000001 and one less is refused.
  run_table(kRulesGuiSelection, {
      {"zdl -125", D, FT_ZDL, "-125", 0, 237, "313255"},
      {"zdl stays ASCII under EBCDIC", D, FT_ZDL, "-12", 0, 236, "3152"},
      {"pdl -123", D, FT_PDL, "-123", 0, 237, "123d"},
      {"bit 5", D, FT_BIT, "5", 0, 237, "05"},
      {"bit -5", D, FT_BIT, "-5", 0, 237, "fa"},
      {"bit -255", D, FT_BIT, "-255", 0, 237, "00"},
      {"bit 256", D, FT_BIT, "256", 0, 237, refused(CONST_RANGE)},
      {"bit of four digits", D, FT_BIT, "0001", 0, 237, refused(CONST_RANGE)},
      {"fbi 2147483647", D, FT_FBI, "2147483647", 0, 237, "7fffffff"},
      {"fbi -2147483647", D, FT_FBI, "-2147483647", 0, 237, "80000001"},
      {"fbi -2147483648", D, FT_FBI, "-2147483648", 0, 237, refused(CONST_RANGE)},
      {"fbi of eleven digits", D, FT_FBI, "00000000001", 0, 237, refused(CONST_RANGE)},
      {"ufb 4294967295", D, FT_UFB, "4294967295", 0, 237, "ffffffff"},
      {"ufb minus", D, FT_UFB, "-5", 0, 237, refused(CONST_SIGN)},
      {"decimal for asc", D, FT_ASC, "1", 0, 237, refused(CONST_BAD_TYPE)},
      {"text of 256", C, FT_ASC, std::string(256, 'q'), 0, 237, rep("71", 256)},
      {"text for pdl", C, FT_PDL, "1", 0, 237, refused(CONST_BAD_TYPE)},
      {"hex of 512 digits", X, FT_ASC, std::string(512, 'a'), 0, 237, rep("aa", 256)},
  });
}

// The scanner returns how many characters it consumed, both quotes included, or -1 when the text
// is not closed or is too long. The size it reports counts the text after doubled quotes are
// folded into one.
TEST(ConstantScanners, QuotedText) {
  uint8_t out[300];
  // Starts at a value that none of the calls should report, so the later check for 0 proves that
  // an empty text sets the size.
  uint32_t size = 99;
  // Seven characters are consumed, from the opening to the closing quote, and four remain as text.
  // The scan stops before ".4asc", leaving the length and type to the caller.
  EXPECT_EQ(scan_quoted_text("'it''s'.4asc", '\0', 256, out, &size), 7);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), "it's");
  EXPECT_EQ(scan_quoted_text("''x", '\0', 256, out, &size), 2);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(scan_quoted_text("'''x", '\0', 256, out, &size), -1);      // one quote inside, never closed
  EXPECT_EQ(scan_quoted_text("'abc", '\0', 256, out, &size), -1);
  // The second argument names a byte that is turned into a blank; '\0' switches that off, as the
  // next call shows. The literal is split after \x01 because the b would otherwise be read as
  // another hex digit.
  EXPECT_EQ(scan_quoted_text("'a\x01" "b'", '\x01', 256, out, &size), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), "a b");
  EXPECT_EQ(scan_quoted_text("'a\x01" "b'", '\0', 256, out, &size), 5);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size), "a\x01" "b");
  // The limit counts text bytes without the quotes: three fit a limit of 3 while five characters
  // are consumed.
  EXPECT_EQ(scan_quoted_text("'abc'", '\0', 3, out, &size), 5);
  EXPECT_EQ(scan_quoted_text("'abcd'", '\0', 3, out, &size), -1);
}

TEST(ConstantScanners, NumbersAndDigits) {
  DecimalText d{};
  // The sign counts as consumed but not as a digit, and leading zeros are kept: five characters,
  // four digits. The comma ends the scan without an error.
  EXPECT_EQ(scan_decimal("-0012,x", &d), 5u);
  EXPECT_EQ(d.count, 4u);
  EXPECT_EQ(d.negative, 1);
  uint64_t v = 0;
  // The value is the magnitude alone, 12 although the text was negative; callers take the sign
  // from the negative member. The limit is inclusive, so 12 passes and 11 does not.
  EXPECT_TRUE(decimal_value(d, 12, &v));
  EXPECT_EQ(v, 12u);
  EXPECT_FALSE(decimal_value(d, 11, &v));
  // ASSERT, because the next check reads the digits that this scan stores.
  ASSERT_EQ(scan_decimal("7", &d), 1u);
  // An overflow test that first subtracts the digit from the limit would wrap here, as 5 - 7 is
  // huge in unsigned arithmetic, and would let the 7 through.
  EXPECT_FALSE(decimal_value(d, 5, &v));   // a limit below one digit
  // A sign without digits is no number, so nothing is consumed and 0 is returned, just as for a
  // leading letter.
  EXPECT_EQ(scan_decimal("+", &d), 0u);
  EXPECT_EQ(scan_decimal("x1", &d), 0u);
  const std::string many(40, '9');
  // Scanning has no 64-bit limit: all 40 digits are taken, and only the conversion fails, since
  // the largest 64-bit value has 20 digits.
  ASSERT_EQ(scan_decimal(many.c_str(), &d), 40u);
  EXPECT_FALSE(decimal_value(d, UINT64_MAX, &v));
  EXPECT_EQ(count_hex_digits("0aF9g1"), 4u);
  EXPECT_EQ(count_hex_digits(".1"), 0u);

  // Gives the fewest bytes that hold the value. With a sign, 128 needs two, because 80 alone would
  // read as -128; without one, a single byte reaches 255.
  EXPECT_EQ(binary_size(0, true), 1u);
  EXPECT_EQ(binary_size(-128, true), 1u);
  EXPECT_EQ(binary_size(128, true), 2u);
  EXPECT_EQ(binary_size(-129, true), 2u);
  EXPECT_EQ(binary_size(255, false), 1u);
  EXPECT_EQ(binary_size(256, false), 2u);
  EXPECT_EQ(binary_size(4294967295LL, false), 4u);
  EXPECT_EQ(binary_size(-2147483648LL, true), 4u);
  // Two digits share a byte and a sign takes half of one. Three digits and a sign fill 2 bytes,
  // three without a sign round up to 2, and four digits with the f take five halves, so 3 bytes.
  EXPECT_EQ(packed_size(3, PACKED_SIGNED), 2u);
  EXPECT_EQ(packed_size(3, PACKED_UNSIGNED), 2u);
  EXPECT_EQ(packed_size(4, PACKED_UNSIGNED), 2u);
  EXPECT_EQ(packed_size(4, PACKED_F), 3u);
}

TEST(ConstantScanners, AsciiToEbcdicTables) {
  const uint8_t* v0 = ebcdic_table_for_altmode(0);
  const uint8_t* v1 = ebcdic_table_for_altmode(1);
  const uint8_t* v2 = ebcdic_table_for_altmode(2);
  // ASSERT, since the loop below indexes all three tables and a null one would crash the test
  // program.
  ASSERT_NE(v0, nullptr);
  ASSERT_NE(v1, nullptr);
  ASSERT_NE(v2, nullptr);
  EXPECT_EQ(ebcdic_table_for_altmode(3), nullptr);
  EXPECT_EQ(ebcdic_table_for_altmode(-1), nullptr);

  // A source byte, then its expected translation for altmode 0, 1 and 2.
  struct Row { int byte; int e0, e1, e2; };
  // The rows favour bytes on which the tables disagree. $ and backslash (24 and 5C) swap 5B and E0
  // between table 0 and the others, lower-case letters become 3F in table 1 only, and of the
  // sampled bytes from 80 to FE, table 1 alone maps some to anything but 3F.
  const Row rows[] = {
      {0x00, 0x00, 0x00, 0x00}, {0x04, 0x37, 0x37, 0x37}, {0x20, 0x40, 0x40, 0x40},
      {0x24, 0x5B, 0xE0, 0xE0}, {0x5C, 0xE0, 0x5B, 0x5B}, {0x30, 0xF0, 0xF0, 0xF0},
      {0x41, 0xC1, 0xC1, 0xC1}, {0x5A, 0xE9, 0xE9, 0xE9}, {0x60, 0x79, 0x79, 0x79},
      {0x61, 0x81, 0x3F, 0x81}, {0x7A, 0xA9, 0x3F, 0xA9}, {0x7B, 0xC0, 0xC0, 0xC0},
      {0x7F, 0x07, 0x07, 0x07}, {0x80, 0x3F, 0x20, 0x3F}, {0xA1, 0x3F, 0x41, 0x3F},
      {0xB1, 0x3F, 0x81, 0x3F}, {0xDF, 0x3F, 0xBF, 0x3F}, {0xE2, 0x3F, 0x3F, 0x3F},
      {0xFE, 0x3F, 0xFE, 0x3F}, {0xFF, 0xFF, 0xFF, 0xFF},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.byte);
    EXPECT_EQ(v0[r.byte], r.e0);
    EXPECT_EQ(v1[r.byte], r.e1);
    EXPECT_EQ(v2[r.byte], r.e2);
  }
  uint8_t text[] = {'a', '$', 'Z'};
  // Translates in place, so the order matters: the altmode without a table must leave the buffer
  // untouched for the altmode 0 call to start from ASCII.
  ascii_to_ebcdic(text, 3, 9);   // another altmode: as written
  EXPECT_EQ(hex_bytes(text, 3), "61245a");
  ascii_to_ebcdic(text, 3, 0);
  EXPECT_EQ(hex_bytes(text, 3), "815be9");
}
}  // namespace test_constant_encode
