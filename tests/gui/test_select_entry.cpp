// One condition from the selection dialog's fields: the number reading of
// the Position and Length edits, the checks in their order with the
// message and the control that gets the focus, and the condition text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/select/condition_entry.h"
#include "gui/select/select_ids.h"
#include "gui/text/message_ids.h"

namespace test_select_entry {
namespace {

// Feeds dialog fields to the checking code without any view. value_entry() and pair_entry() fill a
// ConditionEntry for the two kinds of comparison, and check_condition_entry() answers with either
// the finished condition text or a message, the control to focus and the message's parameters.
// read_field_number() is tested alone first, since the positions and lengths in the later rows
// follow its rules. The enumerators are passed on as plain row numbers of the type list, so their
// order must stay that of the list: moving one would make an entry come out under another type's
// name.
enum Type { asc, pdl, zdl, fbi, ufb, bit, als, ats, alo, ato };

TEST(ConditionEntry, PositionAndLengthEdits) {
  struct Row {
    const char* edit;
    const char* digits;   // nullptr: refused
  };
  // Zeros and blanks are skipped until the first other digit, so 00 0 7 reads as 7, and a text of
  // zeros keeps a single 0. After that digit a blank may only trail: " 12 " is accepted and "1 2"
  // is not. At least one digit is needed, so blanks alone are refused.
  for (const Row& r : std::vector<Row>{{"007", "7"},
                                       {"000", "0"},
                                       {"0 12", "12"},
                                       {" 12 ", "12"},
                                       {"12", "12"},
                                       {"1 2", nullptr},
                                       {"", nullptr},
                                       {"   ", nullptr},
                                       {"1a", nullptr},
                                       {"-1", nullptr},
                                       {"00 0 7", "7"}}) {
    SCOPED_TRACE(r.edit);
    std::string digits;
    const bool ok = read_field_number(r.edit, &digits);
    EXPECT_EQ(ok, r.digits != nullptr);
    // The digits are compared only on success; after a refusal nothing is expected of them.
    if (ok) {
      EXPECT_EQ(digits, r.digits);
    }
  }
}

// A field compared with a value.
ConditionEntry value_entry(const char* position, const char* length, Type type, const char* value, ValueCode code,
                           uint64_t record_length = 0) {
  ConditionEntry e;
  e.compared_position = position;
  e.compared_length = length;
  e.compared_type = type;
  // Has to be switched off here. pair_entry() leaves it alone and relies on a new entry being a
  // field pair.
  e.field_pair = false;
  e.value = value;
  e.value_code = code;
  e.record_length = record_length;
  return e;
}

// A field compared with another field.
ConditionEntry pair_entry(const char* position, const char* length, Type type, const char* position2,
                          const char* length2, Type type2, uint64_t record_length = 0) {
  ConditionEntry e;
  e.compared_position = position;
  e.compared_length = length;
  e.compared_type = type;
  e.comparing_position = position2;
  e.comparing_length = length2;
  e.comparing_type = type2;
  e.record_length = record_length;
  return e;
}

TEST(ConditionEntry, ChecksInOrderWithTheirControls) {
  struct Row {
    const char* what;
    ConditionEntry entry;
    const char* text;   // when accepted
    int message;
    int control;
  };
  // An accepted entry has zero both as its message and as its control.
  const int none = 0;
  // Positions count from 0, so a field must satisfy position + length <= limit. The limit is 32000
  // without a record length: 31999 and 1 fit, 31999 and 2 do not. With R = 80, 79 and 2 reach 81
  // and fail. A bit field is exempt from that sum because its second number is a mask, so 79 with
  // mask 255 passes. als needs at least 2. A position at R gives kMsgPositionError on the compared
  // side, but kMsgFieldPositionError on the comparing side.
  for (const Row& r : std::vector<Row>{
           {"position typed 007", value_entry("007", "4", asc, "41", kValueHex), "7.4asc.eq.x41", 0, none},
           {"all zeros", value_entry("000", "2", pdl, "-15", kValueDecimal), "0.2pdl.eq.d-15", 0, none},
           {"blank inside", value_entry("1 2", "4", asc, "A", kValueCharacter), nullptr, kMsgFieldPositionError,
            kIdSelComparedPosition},
           {"31999 and 1", value_entry("31999", "1", asc, "A", kValueCharacter), "31999.1asc.eq.'A'", 0, none},
           {"31999 and 2", value_entry("31999", "2", asc, "A", kValueCharacter), nullptr, kMsgSpecPairError,
            kIdSelComparedLength},
           {"32000", value_entry("32000", "1", asc, "A", kValueCharacter), nullptr, kMsgFieldPositionError,
            kIdSelComparedPosition},
           {"R=80, position 80", value_entry("80", "1", asc, "A", kValueCharacter, 80), nullptr, kMsgPositionError,
            kIdSelComparedPosition},
           {"R=80, 79 and 2", value_entry("79", "2", asc, "A", kValueCharacter, 80), nullptr, kMsgSpecPairError,
            kIdSelComparedLength},
           {"R=80, bit 79 mask 255", value_entry("79", "255", bit, "8", kValueDecimal, 80), "79.255bit.eq.d8", 0,
            none},
           {"als of length 1", value_entry("0", "1", als, "1", kValueDecimal), nullptr, kMsgFieldLengthError,
            kIdSelComparedLength},
           {"asc of 257", value_entry("0", "257", asc, "A", kValueCharacter), nullptr, kMsgFieldLengthError,
            kIdSelComparedLength},
           {"bit mask 256", value_entry("0", "256", bit, "1", kValueDecimal), nullptr, kMsgFieldLengthError,
            kIdSelComparedLength},
           {"asc against pdl", pair_entry("0", "4", asc, "8", "4", pdl), nullptr, kMsgTypePairError,
            kIdSelComparingType},
           {"zdl against pdl", pair_entry("0", "4", zdl, "8", "3", pdl), "0.4zdl.eq.8.3pdl", 0, none},
           {"ats against als", pair_entry("0", "4", ats, "8", "3", als), "0.4ats.eq.8.3als", 0, none},
           {"comparing length 0", pair_entry("0", "4", zdl, "8", "0", zdl), nullptr, kMsgFieldLengthError,
            kIdSelComparingLength},
           {"comparing als of 1", pair_entry("0", "4", als, "8", "1", als), nullptr, kMsgFieldLengthError,
            kIdSelComparingLength},
           {"comparing at R", pair_entry("0", "4", asc, "80", "1", asc, 80), nullptr, kMsgFieldPositionError,
            kIdSelComparingPosition},
           {"comparing past R", pair_entry("0", "4", asc, "78", "4", asc, 80), nullptr, kMsgSpecPairError,
            kIdSelComparingLength},
           {"hex 414", value_entry("0", "4", asc, "414", kValueHex), nullptr, kMsgValueError, kIdSelValue},
           {"hex 4G", value_entry("0", "4", asc, "4G", kValueHex), nullptr, kMsgValueError, kIdSelValue},
           {"AB''C", value_entry("0", "8", asc, "AB''C", kValueCharacter), "0.8asc.eq.'AB''C'", 0, none},
           {"a lone quote", value_entry("0", "8", asc, "AB'C", kValueCharacter), nullptr, kMsgValueError, kIdSelValue},
           {"empty value", value_entry("0", "8", asc, "", kValueCharacter), nullptr, kMsgValueError, kIdSelValue},
           {"sign alone +", value_entry("0", "2", pdl, "+", kValueDecimal), nullptr, kMsgValueError, kIdSelValue},
           {"sign alone -", value_entry("0", "2", pdl, "-", kValueDecimal), nullptr, kMsgValueError, kIdSelValue},
           {"ufb minus", value_entry("0", "4", ufb, "-5", kValueDecimal), nullptr, kMsgValueError, kIdSelValue},
           {"ufb plus", value_entry("0", "4", ufb, "+5", kValueDecimal), "0.4ufb.eq.d+5", 0, none},
           {"decimal for asc", value_entry("0", "4", asc, "12", kValueDecimal), nullptr, kMsgTypeValueCodeError,
            kIdSelCode},
           {"text for pdl", value_entry("0", "4", pdl, "12", kValueCharacter), nullptr, kMsgTypeValueCodeError,
            kIdSelCode},
       }) {
    SCOPED_TRACE(r.what);
    ConditionCheck c = check_condition_entry(r.entry);
    EXPECT_EQ(c.message, r.message);
    EXPECT_EQ(c.control, r.control);
    // Refused rows have no text, and the result's text is then left unchecked.
    if (r.text) {
      EXPECT_EQ(c.text, r.text);
    }
    if (r.message == kMsgSpecPairError) {
      // The message for a bad pair carries both numbers, position first, and the size is asserted
      // before they are indexed.
      ASSERT_EQ(c.params.size(), 2u);
      EXPECT_EQ(c.params[0].id, kStrPosition);
      EXPECT_EQ(c.params[1].id, kStrLength);
    }
  }
}

TEST(ConditionEntry, OptionsOperatorsAndValueLimits) {
  ConditionEntry e = value_entry("0", "8", asc, "A", kValueCharacter);
  e.option_bits = 0x01 | 0x04;   // b and i
  e.operator_row = 1;
  EXPECT_EQ(check_condition_entry(e).text, "0.8ascbi.ne.'A'");
  // Five bits give five letters, but not in the order of the bits: i is 0x04, as seen above, and
  // yet it follows both d and j. Row 5 of the operator list is le, as row 1 was ne.
  e.option_bits = 0x0F | 0x40;   // every letter but w, written in table order
  e.operator_row = 5;
  EXPECT_EQ(check_condition_entry(e).text, "0.8ascbdjin.le.'A'");
  e.option_bits = 0;
  // The wide form has a field of its own. The option bits are cleared first, because the
  // arithmetic option and the wide form exclude each other. The operator row is still 5 from
  // above.
  e.wide_bits = 0x02;
  EXPECT_EQ(check_condition_entry(e).text, "0.8ascw.le.'A'");
  // Options belong to asc fields only.
  ConditionEntry z = value_entry("0", "4", zdl, "1", kValueDecimal);
  z.option_bits = 0x01;
  EXPECT_EQ(check_condition_entry(z).text, "0.4zdl.eq.d1");

  // The value may be much longer than the field, here 256 characters against a length of 8; only
  // its own limit counts.
  EXPECT_EQ(check_condition_entry(value_entry("0", "8", asc, std::string(256, 'q').c_str(), kValueCharacter)).message, 0);
  EXPECT_EQ(check_condition_entry(value_entry("0", "8", asc, std::string(257, 'q').c_str(), kValueCharacter)).message,
            kMsgValueError);
  // The limit is on bytes, and two hex digits make one: 512 digits are 256 bytes and pass, 514 are
  // 257 and fail. An odd count such as 513 would be refused for its half byte and prove nothing
  // about the limit.
  EXPECT_EQ(check_condition_entry(value_entry("0", "8", asc, std::string(512, 'a').c_str(), kValueHex)).message, 0);
  EXPECT_EQ(check_condition_entry(value_entry("0", "8", asc, std::string(514, 'a').c_str(), kValueHex)).message,
            kMsgValueError);
}

}  // namespace
}  // namespace test_select_entry
