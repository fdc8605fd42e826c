// Tables of the source codes (see source_codes.h).
//
//   source_code    the table of "sjisms" or "U90", made once per process
//   source_decode  one character of a source text as a Vokkana character
//
// Making a table: each possible sequence of the code (about 11,000 for
// Shift-JIS, 18,000 for EUC-JP) goes through glibc once; that takes a few
// milliseconds, and the tables (at most 128 KiB each) stay while the
// library is loaded, shared by every conversion opened from that code.
#include "plugins/kanji/source_codes.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "plugins/kanji/glibc_iconv.h"

namespace kcx {

using vokkana::Unit;
using vokkana::UNIT_INVALID;

enum SourceKind : uint8_t { SOURCE_SJIS = 0, SOURCE_EUC = 1 };

struct SourceCode {
  SourceKind kind;           // which code this is
  Unit single[256];          // by byte: the characters of one byte
  bool lead[256];            // Shift-JIS: the byte starts a two-byte character
  std::vector<Unit> pairs;   // Shift-JIS: (lead - 0x80) * 256 + second byte; EUC: 94 x 94 by row, cell
  std::vector<Unit> kana;    // EUC: by the byte behind 0x8E
  std::vector<Unit> supplement;  // EUC: 94 x 94 by row, cell behind 0x8F
};

namespace {

constexpr char kGlibcTarget[] = "EUC-JP-MS";
constexpr char kGlibcShiftJis[] = "CP932";
constexpr char kGlibcEuc[] = "EUC-JP";
constexpr size_t kEucCells = 94;  // rows and cells of a 94 x 94 set
constexpr uint8_t kEucFirst = 0xA1;
constexpr uint8_t kEucLast = 0xFE;
constexpr uint8_t kEucKana = 0x8E;
constexpr uint8_t kEucSupplement = 0x8F;

bool sjis_lead(uint8_t b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }
bool sjis_trail(uint8_t b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
bool euc_byte(uint8_t b) { return b >= kEucFirst && b <= kEucLast; }

// What glibc makes of one sequence, as a Vokkana character.
Unit convert_one(GlibcConverter cd, const uint8_t* seq, size_t n) {
  uint8_t out[8];
  size_t written = 0;
  if (!glibc_convert_all(cd, seq, n, out, sizeof out, &written)) return Unit{UNIT_INVALID, 0, 0, 0};
  return vokkana::unit_from_euc(out, written);
}

void make_sjis(SourceCode* code, GlibcConverter cd) {
  code->pairs.assign(0x80 * 256, Unit{UNIT_INVALID, 0, 0, 0});
  for (unsigned b = 0; b < 256; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    code->lead[b] = sjis_lead(byte);
    if (code->lead[b]) continue;
    code->single[b] = convert_one(cd, &byte, 1);
  }
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!code->lead[lead]) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!sjis_trail(static_cast<uint8_t>(trail))) continue;
      const uint8_t seq[2] = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail)};
      code->pairs[(lead - 0x80) * 256 + trail] = convert_one(cd, seq, 2);
    }
  }
}

void make_euc(SourceCode* code, GlibcConverter cd) {
  for (unsigned b = 0; b < 0x80; ++b) {
    const uint8_t byte = static_cast<uint8_t>(b);
    code->single[b] = convert_one(cd, &byte, 1);
  }
  code->kana.assign(256, Unit{UNIT_INVALID, 0, 0, 0});
  for (unsigned b = kEucFirst; b <= kEucLast; ++b) {
    const uint8_t seq[2] = {kEucKana, static_cast<uint8_t>(b)};
    code->kana[b] = convert_one(cd, seq, 2);
  }
  code->pairs.assign(kEucCells * kEucCells, Unit{UNIT_INVALID, 0, 0, 0});
  code->supplement.assign(kEucCells * kEucCells, Unit{UNIT_INVALID, 0, 0, 0});
  for (unsigned row = 0; row < kEucCells; ++row) {
    for (unsigned cell = 0; cell < kEucCells; ++cell) {
      const uint8_t b1 = static_cast<uint8_t>(kEucFirst + row);
      const uint8_t b2 = static_cast<uint8_t>(kEucFirst + cell);
      const uint8_t pair[2] = {b1, b2};
      code->pairs[row * kEucCells + cell] = convert_one(cd, pair, 2);
      const uint8_t triple[3] = {kEucSupplement, b1, b2};
      code->supplement[row * kEucCells + cell] = convert_one(cd, triple, 3);
    }
  }
}

// Makes the table of one code; nullptr when glibc cannot convert from it.
std::unique_ptr<SourceCode> make_code(SourceKind kind) {
  GlibcConverter cd = glibc_open(kGlibcTarget, kind == SOURCE_SJIS ? kGlibcShiftJis : kGlibcEuc);
  if (cd == nullptr) return nullptr;
  auto code = std::make_unique<SourceCode>();
  code->kind = kind;
  std::memset(code->single, 0, sizeof code->single);
  std::memset(code->lead, 0, sizeof code->lead);
  if (kind == SOURCE_SJIS) {
    make_sjis(code.get(), cd);
  } else {
    make_euc(code.get(), cd);
  }
  glibc_close(cd);
  return code;
}

// One table per code, made on first use and freed when the library is
// unloaded.
struct CodeSlot {
  std::once_flag once;                      // guards the making
  std::unique_ptr<const SourceCode> code;   // the table, or null when it cannot be made
};

const SourceCode* code_of(SourceKind kind) {
  static CodeSlot slots[2];
  CodeSlot& slot = slots[kind];
  std::call_once(slot.once, [&slot, kind] { slot.code = make_code(kind); });
  return slot.code.get();
}

int decode_sjis(const SourceCode* code, const uint8_t* p, size_t n, Unit* unit) {
  if (!code->lead[p[0]]) {
    *unit = code->single[p[0]];
    return unit->kind == UNIT_INVALID ? -1 : 1;
  }
  if (n < 2) return 0;
  if (!sjis_trail(p[1])) return -1;
  *unit = code->pairs[(p[0] - 0x80) * 256 + p[1]];
  return unit->kind == UNIT_INVALID ? -1 : 2;
}

int decode_euc(const SourceCode* code, const uint8_t* p, size_t n, Unit* unit) {
  const uint8_t b = p[0];
  int length = 0;
  if (b < 0x80) {
    *unit = code->single[b];
    length = 1;
  } else if (b == kEucKana) {
    if (n < 2) return 0;
    *unit = code->kana[p[1]];
    length = 2;
  } else if (b == kEucSupplement) {
    if (n < 2) return 0;
    if (!euc_byte(p[1])) return -1;
    if (n < 3) return 0;
    if (!euc_byte(p[2])) return -1;
    *unit = code->supplement[(p[1] - kEucFirst) * kEucCells + (p[2] - kEucFirst)];
    length = 3;
  } else if (euc_byte(b)) {
    if (n < 2) return 0;
    if (!euc_byte(p[1])) return -1;
    *unit = code->pairs[(b - kEucFirst) * kEucCells + (p[1] - kEucFirst)];
    length = 2;
  } else {
    return -1;
  }
  return unit->kind == UNIT_INVALID ? -1 : length;
}

}  // namespace

const SourceCode* source_code(const char* name) {
  if (name == nullptr) return nullptr;
  if (std::strcmp(name, "sjisms") == 0) return code_of(SOURCE_SJIS);
  if (std::strcmp(name, "U90") == 0) return code_of(SOURCE_EUC);
  return nullptr;
}

int source_decode(const SourceCode* code, const uint8_t* p, size_t n, Unit* unit) {
  return code->kind == SOURCE_SJIS ? decode_sjis(code, p, n, unit) : decode_euc(code, p, n, unit);
}

}  // namespace kcx
