// Record reconstruction (reconstruction.h): the checks of the dialog's field
// and value entries, the entry texts, the engine's ReconstructionBlock with
// its value images, and the storage loader. Value types are the rows of
// the record operation type list; value images come from the shared
// constant encoders under the front end's rules, so a value stored by the
// front end and one read by dravo -P give the same bytes.
#include "gui/recon/reconstruction.h"

#include <cstring>

#include "common/constant_encode.h"
#include "common/hex_digit.h"
#include "common/number_text.h"
#include "gui/edits/file_names.h"
#include "gui/services/messages.h"
#include "gui/text/message_ids.h"

namespace {

// Checks what is typed for an entry, writes it as text, and later turns such texts into the block
// the engine reads. The check functions return a ReconCheck holding either a message with its
// control or the entry text. build_recon_block() runs parse_recon_entry() over the texts and
// collects fixed-size items plus a separate list of value images; recon_block_image() joins these
// into one buffer and fills in the pointers. Loading from storage uses the same builder as the
// dialog, so both paths refuse the same entries. Value images are paired with constant items
// purely by order.
constexpr size_t kMostEditCharacters = 31;
constexpr uint64_t kMostEnd = 32000;

// The text stays empty on a refusal; callers must look at the message before using it.
ReconCheck fail(int message, int control, MessageParams params = {}) {
  ReconCheck c;
  c.message = message;
  c.control = control;
  c.params = std::move(params);
  return c;
}


// Turns an encoder status into a message id, with 0 for success. Statuses without a case of their
// own fall to the general value error.
int constant_message(ConstantStatus status) {
  switch (status) {
    case CONST_OK: return 0;
    case CONST_BAD_TYPE:
    case CONST_EMPTY:
    case CONST_BAD_CODE_SET: return kMsgKeyTypeCodeError;
    case CONST_SIGN: return kMsgValueCodeError;
    case CONST_BAD_LENGTH: return kMsgValueLengthError;
    case CONST_ODD: return kMsgOddHexDigits;
    default: return kMsgValueError;
  }
}

}  // namespace

bool read_recon_number(const std::string& edit, std::string* digits) {
  return read_edit_number(edit, kMostEditCharacters, false, digits);
}

ReconCheck check_recon_field(const std::string& position_edit, const std::string& length_edit, uint64_t r) {
  std::string position, length;
  // The number is read first and its value tested second, so the digits are used only when the
  // edit was readable.
  if (!read_recon_number(position_edit, &position) || digits_value_capped(position) >= kMostEnd) {
    return fail(kMsgPositionError, kIdReconPosition);
  }
  if (!read_recon_number(length_edit, &length) || digits_value_capped(length) == 0) return fail(kMsgLengthError, kIdReconLength);
  const uint64_t p = digits_value_capped(position), n = digits_value_capped(length);
  const MessageParams pair = {MessageParam::str(kStrPosition), MessageParam::str(kStrLength)};
  // Position and length can each be fine and still end too far out: 31999 with length 1 ends at
  // 32000 and passes, with length 2 it is refused.
  if (p + n > kMostEnd) return fail(kMsgSpecPairError, kIdReconLength, pair);
  // A record length of 0 skips the record checks. With 80, position 70 and length 10 end exactly
  // at 80 and pass; length 11 is refused as a pair, while position 80 is refused by itself.
  if (r != 0) {
    if (p >= r) return fail(kMsgPositionError, kIdReconPosition);
    if (p + n > r) return fail(kMsgSpecPairError, kIdReconLength, pair);
  }
  ReconCheck ok;
  ok.text = position + "." + length;
  return ok;
}

// The order of the tests decides which message appears when several things are wrong: the value's
// form first, then the length, then how code, type and length fit together.
ReconCheck check_recon_value(const std::string& value, int code, const std::string& length_edit, int type_row) {
  const FieldType& type = record_op_type(static_cast<size_t>(type_row));
  const bool binary = type.code == FT_FBI || type.code == FT_UFB;
  if (value.empty()) return fail(kMsgValueError, kIdReconValue);
  std::string operand;
  bool negative = false;
  switch (code) {
    case kReconDecimal: {
      size_t i = 0;
      if (value[0] == '+' || value[0] == '-') {
        negative = value[0] == '-';
        i = 1;
      }
      // A sign alone is refused; at least one digit has to follow it.
      if (i == value.size()) return fail(kMsgValueError, kIdReconValue);
      for (size_t k = i; k < value.size(); ++k) {
        if (value[k] < '0' || value[k] > '9') return fail(kMsgValueError, kIdReconValue);
      }
      const std::string digits = value.substr(i);
      if (binary) {
        // The digit count includes leading zeros, so eleven digits are refused even when their
        // value is small.
        if (digits.size() > 10) return fail(kMsgValueError, kIdReconValue);
        const uint64_t v = digits_value_capped(digits);
        // The sign has been cut off by now, so the limit applies to the magnitude.
        if (v > (type.code == FT_FBI ? 2147483647u : 4294967295u)) return fail(kMsgValueError, kIdReconValue);
      }
      operand = "d" + value;
      break;
    }
    case kReconHex:
      for (char c : value) {
        if (hex_digit_value(c) < 0) return fail(kMsgValueError, kIdReconValue);
      }
      // Eight hexadecimal digits make four bytes, the most accepted for the two binary types.
      if (binary && value.size() > 8) return fail(kMsgValueError, kIdReconValue);
      operand = "x" + value;
      break;
    default:
      for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\'') continue;
        // A quote inside the value must be typed twice: it''s passes, it's is refused. The pair
        // stays doubled in the entry text, and parse_recon_entry() reduces it to one character.
        if (i + 1 == value.size() || value[i + 1] != '\'') return fail(kMsgValueError, kIdReconValue);
        ++i;
      }
      operand = "'" + value + "'";
      break;
  }
  std::string length;
  if (!read_recon_number(length_edit, &length)) return fail(kMsgValueLengthError, kIdReconValueLength);
  const uint64_t n = digits_value_capped(length);
  if (n < 1 || n > type.most_value_length) return fail(kMsgValueLengthError, kIdReconValueLength);
  // The test looks at the sign and not the value, so -0 is refused for this type as well.
  if (type.code == FT_UFB && code == kReconDecimal && negative) return fail(kMsgValueCodeError, kIdReconValue);
  const bool asc = type.code == FT_ASC;
  // Characters go only with asc and decimal numbers only with the other types; hexadecimal goes
  // with them all.
  if ((code == kReconCharacter && !asc) || (code == kReconDecimal && asc)) {
    return fail(kMsgKeyTypeCodeError, kIdReconType);
  }
  if (code == kReconHex && asc && value.size() % 2 != 0) return fail(kMsgOddHexDigits, kIdReconValue);
  // A number's bytes must fit the field.
  if (code == kReconHex && !asc && type.code != FT_ZDL && value.size() > 2 * n) {
    return fail(kMsgValueError, kIdReconValue);
  }
  ReconCheck ok;
  // The parts join without blanks, as in 'AB'.5asc or d-12.3pdl, which is the form
  // parse_recon_entry() reads back.
  ok.text = operand + "." + length + type.name;
  return ok;
}

// Returns 0, kReconMalformed when the text does not have the form of an entry, or a message id
// when the form is right but the value is refused. The image is filled only for a value; a field
// leaves it empty.
int parse_recon_entry(const std::string& text, ReconstructionItem* item, std::vector<uint8_t>* image) {
  *item = ReconstructionItem{};
  image->clear();
  const char* q = text.c_str();
  // The first character decides the kind: a quote, d or x starts a value, and anything else must
  // read as a field.
  if (*q != '\'' && *q != 'd' && *q != 'x') {
    // Each test moves q past what it read, so their order follows the text. Length 0 or anything
    // after the length makes the entry malformed.
    if (!read_digits(&q, UINT32_MAX, &item->source.position) || *q++ != '.' ||
        !read_digits(&q, UINT32_MAX, &item->length) || item->length == 0 || *q != '\0') {
      return kReconMalformed;
    }
    item->kind = RECON_FIELD;
    return 0;
  }

  ConstantSource src{};
  // Declared outside the branch because src.bytes points into it until constant_build() has run.
  std::vector<uint8_t> chars;
  if (*q == '\'') {
    for (++q;; ++q) {
      if (*q == '\0') return kReconMalformed;
      if (*q == '\'') {
        // A quote followed by another stands for one quote character; a quote followed by anything
        // else ends the value. 'it''s'.4asc gives the four characters it's.
        if (q[1] != '\'') break;
        ++q;
      }
      chars.push_back(static_cast<uint8_t>(*q));
    }
    ++q;
    src.form = CONST_CHARACTER;
    src.bytes = chars.data();
    src.size = static_cast<uint32_t>(chars.size());
  } else if (*q == 'x') {
    ++q;
    src.form = CONST_HEX;
    src.bytes = reinterpret_cast<const uint8_t*>(q);
    // Counting stops at the first character that is not a hexadecimal digit; unless that is the
    // point, the entry is malformed below.
    src.size = count_hex_digits(q);
    q += src.size;
  } else {
    ++q;
    const size_t used = scan_decimal(q, &src.decimal);
    if (used == 0) {
      // A sign without digits: the value does not suit its type.
      while (*q == '+' || *q == '-') ++q;
    }
    src.form = CONST_DECIMAL;
    q += used;
    // With no digits before the point, as in d+.3pdl, the form is intact and only the value is
    // wrong, so a message is returned instead of kReconMalformed.
    if (used == 0 && *q == '.') return kMsgKeyTypeCodeError;
  }
  if (*q++ != '.' || !read_digits(&q, UINT32_MAX, &src.length)) return kReconMalformed;
  const FieldType* type = field_type_in(kRecordOpTypeCodes, q);
  // The type name has to end the entry. The null test comes first, so q[3] is read only after a
  // name has matched.
  if (type == nullptr || q[3] != '\0') return kReconMalformed;
  src.type = type->code;
  ConstantEnv env{};
  env.cdmode = CODESET_ASCII;
  ConstantBytes built{};
  const int message = constant_message(constant_build(kRulesGuiReconstruction, src, env, &built));
  if (message != 0) return message;
  // The bytes are copied out because built is local. The item's constant pointer is left for
  // recon_block_image() to set.
  image->assign(built.bytes, built.bytes + built.size);
  item->kind = RECON_CONSTANT;
  item->length = built.size;
  return 0;
}

int build_recon_block(const std::vector<std::string>& entries, EngineBlock* block) {
  if (entries.size() > kMostReconEntries) return kMsgMemoryNotAllocated;
  std::vector<ReconstructionItem> items;
  EngineBlock b;
  for (const std::string& text : entries) {
    ReconstructionItem item;
    std::vector<uint8_t> image;
    const int message = parse_recon_entry(text, &item, &image);
    // The first refused entry ends the build, and the caller's block stays untouched because it is
    // assigned only at the end.
    if (message != 0) return message;
    // Fields add nothing here, so the nth image belongs to the nth constant item and not to the
    // nth entry.
    if (item.kind == RECON_CONSTANT) b.values.emplace_back(image.begin(), image.end());
    items.push_back(item);
  }
  b.count = static_cast<uint32_t>(items.size());
  b.entries.resize(items.size() * sizeof(ReconstructionItem));
  // The guard avoids a memcpy with the possibly null data() of an empty vector.
  if (!items.empty()) std::memcpy(b.entries.data(), items.data(), b.entries.size());
  *block = std::move(b);
  return 0;
}

// Lays out the header, the items, then the images. The items point into the returned vector's own
// buffer: moving the vector keeps them valid, while a copy would still point into the first
// buffer.
std::vector<uint64_t> recon_block_image(const EngineBlock& block) {
  std::vector<ReconstructionItem> items(block.entries.size() / sizeof(ReconstructionItem));
  if (!items.empty()) std::memcpy(items.data(), block.entries.data(), items.size() * sizeof(ReconstructionItem));
  size_t bytes = sizeof(ReconstructionBlock) + items.size() * sizeof(ReconstructionItem);
  const size_t values_at = bytes;
  // One extra byte per image holds its closing NUL, which the zero fill below supplies.
  for (const auto& v : block.values) bytes += v.size() + 1;
  // Whole 64-bit words give the buffer its alignment, and the size is rounded up: 41 bytes take 6
  // words.
  std::vector<uint64_t> image((bytes + 7) / 8, 0);
  auto* base = reinterpret_cast<unsigned char*>(image.data());
  reinterpret_cast<ReconstructionBlock*>(base)->count = static_cast<uint32_t>(items.size());
  size_t at = values_at, next = 0;
  for (ReconstructionItem& item : items) {
    // Field items are passed over without using up an image, which keeps images and constants in
    // step.
    if (item.kind != RECON_CONSTANT || next == block.values.size()) continue;
    const auto& v = block.values[next++];
    if (!v.empty()) std::memcpy(base + at, v.data(), v.size());
    item.source.constant = base + at;
    at += v.size() + 1;
  }
  if (!items.empty()) {
    // The items are copied in only now, after their constant pointers have been set.
    std::memcpy(base + sizeof(ReconstructionBlock), items.data(), items.size() * sizeof(ReconstructionItem));
  }
  return image;
}

bool load_recon_from_storage(GuiWorkArea& area, Messages& messages) {
  Definition& d = area.current;
  if (!d.recon_text) return false;
  // Starting as malformed makes a list with too many entries, which is never built, fail in the
  // same way as an unreadable one.
  int message = kReconMalformed;
  EngineBlock block;
  if (d.recon_text->items.size() <= kMostReconEntries) message = build_recon_block(d.recon_text->items, &block);
  if (message != 0) {
    // Texts and block are both dropped, so the definition holds no texts without a matching block.
    d.recon_text.reset();
    d.recon_block.reset();
    if (message == kReconMalformed) {
      messages.show(kMsgReconstructNotRead, kSevFatal);
    } else {
      messages.show(message, kSevWarning);
    }
    return false;
  }
  d.recon_block = std::move(block);
  return true;
}
