// Record summation (summation.h).
#include "gui/sum/summation.h"

#include <cstring>

#include "dravonix/drvo.h"
#include "gui/services/messages.h"
#include "gui/param/file_names.h"
#include "gui/text/message_ids.h"

const SummationType kSummationTypes[kSummationTypeCount] = {
    {"asc", "ASCII(asc)", 161, 256},
    {"pdl", "Packed decimal(pdl)", 197, 16},
    {"zdl", "External decimal(zdl)", 162, 18},
    {"fbi", "Fixed-point binary(fbi)", 194, 8},
    {"ufb", "Unsigned fixed-point binary(ufb)", 198, 8},
};

namespace {

constexpr size_t kMostEditCharacters = 235;
constexpr uint64_t kMostEnd = 32000;

SummationCheck fail(int message, int control, MessageParams params = {}) {
  SummationCheck c;
  c.message = message;
  c.control = control;
  c.params = std::move(params);
  return c;
}

// Digits at *p (at least one, value at most 0xFFFFFFFF).
bool read_number(const char** p, uint32_t* value) {
  const char* q = *p;
  uint64_t v = 0;
  while (*q >= '0' && *q <= '9') {
    v = v * 10 + static_cast<uint64_t>(*q - '0');
    if (v > 0xFFFFFFFFu) return false;
    ++q;
  }
  if (q == *p) return false;
  *value = static_cast<uint32_t>(v);
  *p = q;
  return true;
}

}  // namespace

bool read_sum_number(const std::string& edit, bool keep_zeros, std::string* digits) {
  if (edit.size() > kMostEditCharacters) return false;
  size_t i = 0;
  if (!edit.empty() && (edit[0] == '0' || edit[0] == ' ')) {
    const size_t first = edit.find_first_not_of("0 ");
    if (first == std::string::npos) {
      std::string zeros;
      for (char c : edit) {
        if (c == '0') zeros += c;
      }
      if (zeros.empty()) return false;
      *digits = keep_zeros ? zeros : "0";
      return true;
    }
    i = first;
  }
  while (i < edit.size() && edit[i] == ' ') ++i;
  const size_t start = i;
  while (i < edit.size() && edit[i] >= '0' && edit[i] <= '9') ++i;
  if (i == start) return false;
  *digits = edit.substr(start, i - start);
  while (i < edit.size() && edit[i] == ' ') ++i;
  return i == edit.size();
}

SummationCheck check_summation_entry(const std::string& position_edit, const std::string& length_edit, int type_row,
                                     uint64_t r) {
  std::string position, length;
  if (!read_sum_number(position_edit, true, &position) || digits_value_capped(position) >= kMostEnd) {
    return fail(kMsgPositionError, kIdSumPosition);
  }
  if (!read_sum_number(length_edit, false, &length) || digits_value_capped(length) == 0) {
    return fail(kMsgLengthError, kIdSumLength);
  }
  const uint64_t p = digits_value_capped(position), n = digits_value_capped(length);
  if (p + n > kMostEnd || (r > 0 && p + n > r)) {
    const int focus = (r == 0 || p < r) ? kIdSumLength : kIdSumPosition;
    return fail(kMsgSpecPairError, focus, {MessageParam::str(kStrPosition), MessageParam::str(kStrLength)});
  }
  const SummationType& type = kSummationTypes[static_cast<size_t>(type_row) % kSummationTypeCount];
  if (n > type.most_length) return fail(kMsgLengthError, kIdSumLength);
  SummationCheck ok;
  ok.text = position + "." + length + type.name;
  return ok;
}

int build_summation_block(const std::vector<std::string>& items, EngineBlock* block) {
  if (items.size() > kMostSummationItems) return kMsgMemoryNotAllocated;
  std::vector<SummationField> fields;
  for (const std::string& item : items) {
    SummationField f{};
    const char* q = item.c_str();
    if (!read_number(&q, &f.position) || *q++ != '.' || !read_number(&q, &f.length)) return kSummationMalformed;
    const SummationType* type = nullptr;
    for (const SummationType& t : kSummationTypes) {
      if (std::strncmp(q, t.name, 3) == 0) type = &t;
    }
    if (type == nullptr || q[3] != '\0') return kSummationMalformed;
    f.type = type->code;
    fields.push_back(f);
  }
  EngineBlock b;
  b.count = static_cast<uint32_t>(fields.size());
  b.entries.resize(fields.size() * sizeof(SummationField));
  if (!fields.empty()) std::memcpy(b.entries.data(), fields.data(), b.entries.size());
  *block = std::move(b);
  return 0;
}

std::vector<uint64_t> summation_block_image(const EngineBlock& block) {
  const size_t bytes = sizeof(SummationBlock) + block.entries.size();
  std::vector<uint64_t> image((bytes + 7) / 8, 0);
  auto* head = reinterpret_cast<SummationBlock*>(image.data());
  head->count = block.count;
  if (!block.entries.empty()) std::memcpy(head->fields, block.entries.data(), block.entries.size());
  return image;
}

bool load_summation_from_storage(GuiWorkArea& area, Messages& messages) {
  Definition& d = area.current;
  if (!d.sum_text) return false;
  EngineBlock block;
  const int message = build_summation_block(d.sum_text->items, &block);
  if (message != 0) {
    d.sum_text.reset();
    d.sum_block.reset();
    messages.show(message == kSummationMalformed ? kMsgFileContents : message, kSevWarning);
    return false;
  }
  d.sum_block = std::move(block);
  return true;
}
