// The character attribute table (see attribute_table.h).
//
//   attribute_table_make  the built-in list merged with the user attribute
//                         file, sorted by Vokkana code
//   attribute_table_find  binary search for one character
//   attribute_table_free  frees a table
//
// The built-in list is written in UTF-8 below and converted once per load
// of the library through glibc (UTF-8 -> EUC-JP -> Vokkana); the user file
// is converted the same way each time a table is opened.
#include "plugins/kanji/attribute_table.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/fileio.h"
#include "plugins/kanji/glibc_iconv.h"
#include "plugins/kanji/vokkana_code.h"

namespace kcx {

struct AttributeTable {
  std::vector<AttributeEntry> entries;  // sorted by code, one per character
};

namespace {

// One line of the built-in list.
struct BuiltIn {
  const char* character;  // UTF-8
  uint16_t radical;       // classic radical number
  uint16_t strokes;       // stroke count
  const char* on;         // on reading, half-width katakana, "-" none
  const char* kun;        // kun reading, the same
};

// Common kanji: numbers, days, directions, seasons, frequent name parts.
constexpr BuiltIn kBuiltIn[] = {
    {"一", 1, 1, "ｲﾁ", "ﾋﾄ"},     {"二", 7, 2, "ﾆ", "ﾌﾀ"},       {"三", 1, 3, "ｻﾝ", "ﾐ"},
    {"四", 31, 5, "ｼ", "ﾖ"},      {"五", 7, 4, "ｺﾞ", "ｲﾂ"},      {"六", 12, 4, "ﾛｸ", "ﾑ"},
    {"七", 1, 2, "ｼﾁ", "ﾅﾅ"},     {"八", 12, 2, "ﾊﾁ", "ﾔ"},      {"九", 5, 2, "ｷｭｳ", "ｺｺﾉ"},
    {"十", 24, 2, "ｼﾞｭｳ", "ﾄｵ"},  {"百", 106, 6, "ﾋｬｸ", "-"},    {"千", 24, 3, "ｾﾝ", "ﾁ"},
    {"万", 1, 3, "ﾏﾝ", "-"},      {"円", 13, 4, "ｴﾝ", "ﾏﾙ"},     {"日", 72, 4, "ﾆﾁ", "ﾋ"},
    {"月", 74, 4, "ｹﾞﾂ", "ﾂｷ"},   {"火", 86, 4, "ｶ", "ﾋ"},       {"水", 85, 4, "ｽｲ", "ﾐｽﾞ"},
    {"木", 75, 4, "ﾓｸ", "ｷ"},     {"金", 167, 8, "ｷﾝ", "ｶﾈ"},    {"土", 32, 3, "ﾄﾞ", "ﾂﾁ"},
    {"年", 51, 6, "ﾈﾝ", "ﾄｼ"},    {"山", 46, 3, "ｻﾝ", "ﾔﾏ"},     {"川", 47, 3, "ｾﾝ", "ｶﾜ"},
    {"田", 102, 5, "ﾃﾞﾝ", "ﾀ"},   {"人", 9, 2, "ｼﾞﾝ", "ﾋﾄ"},     {"口", 30, 3, "ｺｳ", "ｸﾁ"},
    {"大", 37, 3, "ﾀﾞｲ", "ｵｵ"},   {"小", 42, 3, "ｼｮｳ", "ﾁｲ"},    {"中", 2, 4, "ﾁｭｳ", "ﾅｶ"},
    {"上", 1, 3, "ｼﾞｮｳ", "ｳｴ"},   {"下", 1, 3, "ｶ", "ｼﾀ"},       {"本", 75, 5, "ﾎﾝ", "ﾓﾄ"},
    {"東", 75, 8, "ﾄｳ", "ﾋｶﾞｼ"},  {"西", 146, 6, "ｾｲ", "ﾆｼ"},    {"南", 24, 9, "ﾅﾝ", "ﾐﾅﾐ"},
    {"北", 21, 5, "ﾎｸ", "ｷﾀ"},    {"春", 72, 9, "ｼｭﾝ", "ﾊﾙ"},    {"夏", 35, 10, "ｶ", "ﾅﾂ"},
    {"秋", 115, 9, "ｼｭｳ", "ｱｷ"},  {"冬", 15, 5, "ﾄｳ", "ﾌﾕ"},     {"花", 140, 7, "ｶ", "ﾊﾅ"},
    {"鳥", 196, 11, "ﾁｮｳ", "ﾄﾘ"}, {"子", 39, 3, "ｼ", "ｺ"},       {"女", 38, 3, "ｼﾞｮ", "ｵﾝﾅ"},
    {"男", 102, 7, "ﾀﾞﾝ", "ｵﾄｺ"}, {"佐", 9, 7, "ｻ", "-"},        {"藤", 140, 18, "ﾄｳ", "ﾌｼﾞ"},
    {"鈴", 167, 13, "ﾚｲ", "ｽｽﾞ"}, {"高", 189, 10, "ｺｳ", "ﾀｶｲ"},  {"橋", 75, 16, "ｷｮｳ", "ﾊｼ"},
    {"渡", 85, 12, "ﾄ", "ﾜﾀﾙ"},   {"辺", 162, 5, "ﾍﾝ", "ﾍﾞ"},    {"伊", 9, 6, "ｲ", "-"},
    {"加", 19, 5, "ｶ", "ｸﾜｴﾙ"},   {"村", 75, 7, "ｿﾝ", "ﾑﾗ"},     {"松", 75, 8, "ｼｮｳ", "ﾏﾂ"},
    {"林", 75, 8, "ﾘﾝ", "ﾊﾔｼ"},   {"森", 75, 12, "ｼﾝ", "ﾓﾘ"},    {"石", 112, 5, "ｾｷ", "ｲｼ"},
    {"井", 7, 4, "ｾｲ", "ｲ"},      {"野", 166, 11, "ﾔ", "ﾉ"},      {"京", 8, 8, "ｷｮｳ", "-"},
    {"都", 163, 11, "ﾄ", "ﾐﾔｺ"},  {"阪", 170, 7, "ﾊﾝ", "ｻｶ"},     {"島", 46, 10, "ﾄｳ", "ｼﾏ"},
};

constexpr char kGlibcUtf8[] = "UTF-8";
constexpr char kGlibcEuc[] = "EUC-JP-MS";
constexpr char kNoReading[] = "-";
constexpr size_t kReadingBytes = 6;
constexpr uint8_t kEucKana = 0x8E;

// The class (attribute 32) of a JIS X 0208 character, by its row.
void class_of(uint16_t code, uint8_t out[2]) {
  const unsigned row = (code >> 8) >= 0xA1 ? (code >> 8) - 0xA0 : 0;
  if (row >= 16 && row <= 47) {
    out[0] = 0x01, out[1] = 0x01;
  } else if (row >= 48 && row <= 84) {
    out[0] = 0x01, out[1] = 0x02;
  } else if (row == 4) {
    out[0] = 0x02, out[1] = 0x01;
  } else if (row == 5) {
    out[0] = 0x02, out[1] = 0x02;
  } else {
    out[0] = 0x03, out[1] = 0x00;
  }
}

void put_u16(uint8_t out[2], uint32_t v) {
  out[0] = static_cast<uint8_t>(v >> 8);
  out[1] = static_cast<uint8_t>(v);
}

// UTF-8 text -> EUC-JP bytes; false when glibc refuses it.
bool to_euc(GlibcConverter cd, const std::string& utf8, std::string* euc) {
  std::vector<uint8_t> out(utf8.size() * 2 + 8);
  size_t written = 0;
  if (!glibc_convert_all(cd, reinterpret_cast<const uint8_t*>(utf8.data()), utf8.size(), out.data(), out.size(),
                         &written))
    return false;
  euc->assign(reinterpret_cast<const char*>(out.data()), written);
  return true;
}

// One character -> its Vokkana code (a double-byte character of either set).
bool character_code(GlibcConverter cd, const std::string& utf8, uint16_t* code) {
  std::string euc;
  if (!to_euc(cd, utf8, &euc)) return false;
  const vokkana::Unit u = vokkana::unit_from_euc(reinterpret_cast<const uint8_t*>(euc.data()), euc.size());
  if (u.kind != vokkana::UNIT_DOUBLE && u.kind != vokkana::UNIT_SUPPLEMENT) return false;
  *code = static_cast<uint16_t>((u.b1 << 8) | u.b2);
  return true;
}

// A reading -> 6 bytes of single-byte Vokkana, blank-padded; "-" is none.
bool reading_bytes(GlibcConverter cd, const std::string& utf8, uint8_t out[kReadingBytes]) {
  std::memset(out, vokkana::kBlank, kReadingBytes);
  if (utf8 == kNoReading) return true;
  std::string euc;
  if (!to_euc(cd, utf8, &euc)) return false;
  size_t n = 0;
  for (size_t i = 0; i < euc.size();) {
    const auto* p = reinterpret_cast<const uint8_t*>(euc.data()) + i;
    const size_t length = p[0] == kEucKana ? 2 : 1;
    if (i + length > euc.size()) return false;
    const vokkana::Unit u = vokkana::unit_from_euc(p, length);
    if (u.kind != vokkana::UNIT_SINGLE || n == kReadingBytes) return false;
    out[n++] = u.b1;
    i += length;
  }
  return true;
}

bool make_entry(GlibcConverter cd, const std::string& character, uint32_t radical, uint32_t strokes,
                const std::string& on, const std::string& kun, AttributeEntry* e) {
  std::memset(e, 0, sizeof *e);
  if (radical > 0xFFFF || strokes > 0xFFFF) return false;
  if (!character_code(cd, character, &e->code)) return false;
  put_u16(e->radical, radical);
  put_u16(e->strokes, strokes);
  class_of(e->code, e->kind);
  return reading_bytes(cd, on, e->on) && reading_bytes(cd, kun, e->kun);
}

// The built-in list converted, once per load. Empty with *ok false when
// glibc cannot convert it.
const std::vector<AttributeEntry>& built_in(bool* ok) {
  static std::once_flag once;
  static std::vector<AttributeEntry> entries;
  static bool made = false;
  std::call_once(once, [] {
    GlibcConverter cd = glibc_open(kGlibcEuc, kGlibcUtf8);
    if (cd == nullptr) return;
    made = true;
    for (const BuiltIn& b : kBuiltIn) {
      AttributeEntry e;
      if (!make_entry(cd, b.character, b.radical, b.strokes, b.on, b.kun, &e)) {
        made = false;
        break;
      }
      entries.push_back(e);
    }
    glibc_close(cd);
    if (!made) entries.clear();
  });
  *ok = made;
  return entries;
}

bool parse_number(const std::string& text, uint32_t* out) {
  if (text.empty() || text.size() > 5) return false;
  uint32_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + static_cast<uint32_t>(c - '0');
  }
  *out = v;
  return true;
}

std::vector<std::string> words_of(const std::string& line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
    size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
    if (i > start) words.push_back(line.substr(start, i - start));
  }
  return words;
}

// Adds the lines of the user attribute file to entries.
int32_t read_user_file(const char* path, std::vector<AttributeEntry>* entries) {
  std::string text;
  if (file_read_contents(path, &text) != 0) return ATTR_USER_FILE_READ;
  GlibcConverter cd = glibc_open(kGlibcEuc, kGlibcUtf8);
  if (cd == nullptr) return ATTR_NO_CONVERTER;
  int32_t result = ATTR_OK;
  size_t start = 0;
  while (start < text.size() && result == ATTR_OK) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::vector<std::string> w = words_of(line);
    if (w.empty() || w[0][0] == '#' || w[0][0] == ';') continue;
    uint32_t radical = 0;
    uint32_t strokes = 0;
    AttributeEntry e;
    if (w.size() != 5 || !parse_number(w[1], &radical) || !parse_number(w[2], &strokes) ||
        !make_entry(cd, w[0], radical, strokes, w[3], w[4], &e)) {
      result = ATTR_USER_FILE_LINE;
      break;
    }
    entries->push_back(e);
  }
  glibc_close(cd);
  return result;
}

}  // namespace

int32_t attribute_table_make(const char* user_file, AttributeTable** out) {
  *out = nullptr;
  bool ok = false;
  const std::vector<AttributeEntry>& base = built_in(&ok);
  if (!ok) return ATTR_NO_CONVERTER;
  auto* table = new (std::nothrow) AttributeTable;
  if (table == nullptr) return ATTR_NO_MEMORY;
  // User lines come after the built-in ones; the stable sort keeps that
  // order among entries of one character, and the last of them wins.
  table->entries = base;
  if (user_file != nullptr && *user_file != '\0') {
    const int32_t r = read_user_file(user_file, &table->entries);
    if (r != ATTR_OK) {
      delete table;
      return r;
    }
  }
  std::vector<AttributeEntry>& e = table->entries;
  std::stable_sort(e.begin(), e.end(), [](const AttributeEntry& a, const AttributeEntry& b) { return a.code < b.code; });
  std::vector<AttributeEntry> unique;
  unique.reserve(e.size());
  for (const AttributeEntry& entry : e) {
    if (!unique.empty() && unique.back().code == entry.code) {
      unique.back() = entry;
    } else {
      unique.push_back(entry);
    }
  }
  e.swap(unique);
  *out = table;
  return ATTR_OK;
}

const AttributeEntry* attribute_table_find(const AttributeTable* table, uint16_t code) {
  const std::vector<AttributeEntry>& e = table->entries;
  auto it = std::lower_bound(e.begin(), e.end(), code,
                             [](const AttributeEntry& a, uint16_t c) { return a.code < c; });
  return it != e.end() && it->code == code ? &*it : nullptr;
}

void attribute_table_free(AttributeTable* table) { delete table; }

}  // namespace kcx
