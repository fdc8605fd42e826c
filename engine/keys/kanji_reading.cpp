// The reading part of a form-2 kanji key.
//
//   kzr0fatr  turns the reading field (the kana reading of the key's
//             kanji, in a second field of the record) into four planes of
//             class bytes at the top of the key's image
//
// The reading is first brought into the library's code: a "vok" reading
// (218) is double-byte text already and is put behind a shift-in byte; an
// EBCDIC reading (177) is single-byte text as it stands; Shift-JIS and 203
// readings are converted. The text is then walked character by character,
// one class entry per character:
//   e0 reading class  16 x consonant row + vowel (row 1 vowels, 2 k, 3 s,
//                     4 t, 5 n, 6 h, 7 m, 8 y, 9 r, 10 w; vowel 1 a .. 5 o);
//                     voiced, semi-voiced and small kana take the class of
//                     their plain kana; the moraic n is 0xB1
//   e1 voicing        0 plain, 1 voiced, 2 semi-voiced
//   e2 small kana     1 small, 0 normal
//   e3 script         1 katakana, 0 hiragana
//   e4 vowel class    16 + vowel (0xB1 for n): what a prolonged-sound mark
//                     after the kana repeats
// Marks change the entry before them (voicing marks) or repeat it
// (iteration marks, prolonged sound); anything that is not kana gives an
// all-zero entry. The planes, from the most significant down: e0 of every
// character, then e1, e2, e3; each plane n bytes (n = the reading field's
// length), zero-filled behind the last character. So readings order by
// their kana first, then plain before voiced, normal before small, and
// hiragana before katakana; a shorter reading orders before a longer one it
// begins.
//
// Worked example: the reading "カ" "ー" in Shift-JIS (0x83 0x4A 0x81 0x5B),
// n = 4, converts to 28 A5 AB A1 BC: katakana ka (e0 0x21, e3 1, e4 0x11),
// then the prolonged sound (e0 = e4 = 0x11, e3 1). Planes from the top
// byte down: 21 11 00 00 | 00 00 00 00 | 00 00 00 00 | 01 01 00 00.
#include <array>

#include "dravonix/dvxfield.h"
#include "engine/context/sort_context.h"
#include "engine/keys/kanji_keys.h"

namespace {

constexpr uint8_t kHiraganaRow = 0xA4;
constexpr uint8_t kKatakanaRow = 0xA5;
constexpr uint8_t kSignRow = 0xA1;
constexpr uint8_t kKanaFirst = 0xA1;      // second byte of the first kana of a row
constexpr uint8_t kHiraganaLast = 0xF3;   // second byte of the hiragana n
constexpr uint8_t kKatakanaLast = 0xF6;   // second byte of the small katakana ke
constexpr uint8_t kMoraicN = 0xB1;        // reading class and vowel class of n

// Reading class (e0) of the kana of JIS rows 4 and 5 by second byte
// 0xA1 .. 0xF6.
constexpr uint8_t kKanaClass[kKatakanaLast - kKanaFirst + 1] = {
    0x11, 0x11, 0x12, 0x12, 0x13, 0x13, 0x14, 0x14, 0x15, 0x15,                    // a i u e o, each small first
    0x21, 0x21, 0x22, 0x22, 0x23, 0x23, 0x24, 0x24, 0x25, 0x25,                    // ka ga .. ko go
    0x31, 0x31, 0x32, 0x32, 0x33, 0x33, 0x34, 0x34, 0x35, 0x35,                    // sa za .. so zo
    0x41, 0x41, 0x42, 0x42, 0x43, 0x43, 0x43, 0x44, 0x44, 0x45, 0x45,              // ta da .. small tsu tsu zu .. to do
    0x51, 0x52, 0x53, 0x54, 0x55,                                                  // na .. no
    0x61, 0x61, 0x61, 0x62, 0x62, 0x62, 0x63, 0x63, 0x63, 0x64, 0x64, 0x64, 0x65, 0x65, 0x65,  // ha ba pa ..
    0x71, 0x72, 0x73, 0x74, 0x75,                                                  // ma .. mo
    0x81, 0x81, 0x83, 0x83, 0x85, 0x85,                                            // small ya ya .. yo
    0x91, 0x92, 0x93, 0x94, 0x95,                                                  // ra .. ro
    0xA1, 0xA1, 0xA2, 0xA4, 0xA5, kMoraicN,                                        // small wa wa wi we wo n
    0x13, 0x21, 0x24,                                                              // vu, small ka, small ke
};
constexpr uint8_t kVoicedKana[] = {0xAC, 0xAE, 0xB0, 0xB2, 0xB4, 0xB6, 0xB8, 0xBA, 0xBC, 0xBE, 0xC0,
                                   0xC2, 0xC5, 0xC7, 0xC9, 0xD0, 0xD3, 0xD6, 0xD9, 0xDC, 0xF4};
constexpr uint8_t kSemiVoicedKana[] = {0xD1, 0xD4, 0xD7, 0xDA, 0xDD};
constexpr uint8_t kSmallKana[] = {0xA1, 0xA3, 0xA5, 0xA7, 0xA9, 0xC3, 0xE3, 0xE5, 0xE7, 0xEE, 0xF5, 0xF6};

// Single-byte kana of the library's code: byte, e0, e2 (e1 0, e3 1).
struct SingleKana {
  uint8_t byte;  // the single-byte character
  uint8_t e0;    // reading class
  uint8_t e2;    // small kana
};
constexpr SingleKana kSingleKana[] = {
    {0x46, 0xA5, 0}, {0x47, 0x11, 1}, {0x48, 0x12, 1}, {0x49, 0x13, 1}, {0x51, 0x14, 1}, {0x52, 0x15, 1},
    {0x53, 0x81, 1}, {0x54, 0x83, 1}, {0x55, 0x85, 1}, {0x56, 0x43, 1},
    {0x81, 0x11, 0}, {0x82, 0x12, 0}, {0x83, 0x13, 0}, {0x84, 0x14, 0}, {0x85, 0x15, 0},
    {0x86, 0x21, 0}, {0x87, 0x22, 0}, {0x88, 0x23, 0}, {0x89, 0x24, 0}, {0x8A, 0x25, 0},
    {0x8C, 0x31, 0}, {0x8D, 0x32, 0}, {0x8E, 0x33, 0}, {0x8F, 0x34, 0}, {0x90, 0x35, 0},
    {0x91, 0x41, 0}, {0x92, 0x42, 0}, {0x93, 0x43, 0}, {0x94, 0x44, 0}, {0x95, 0x45, 0},
    {0x96, 0x51, 0}, {0x97, 0x52, 0}, {0x98, 0x53, 0}, {0x99, 0x54, 0}, {0x9A, 0x55, 0},
    {0x9D, 0x61, 0}, {0x9E, 0x62, 0}, {0x9F, 0x63, 0}, {0xA2, 0x64, 0}, {0xA3, 0x65, 0},
    {0xA4, 0x71, 0}, {0xA5, 0x72, 0}, {0xA6, 0x73, 0}, {0xA7, 0x74, 0}, {0xA8, 0x75, 0},
    {0xA9, 0x81, 0}, {0xAA, 0x83, 0}, {0xAC, 0x85, 0},
    {0xAD, 0x91, 0}, {0xAE, 0x92, 0}, {0xAF, 0x93, 0}, {0xBA, 0x94, 0}, {0xBB, 0x95, 0},
    {0xBC, 0xA1, 0}, {0xBD, kMoraicN, 0},
};

constexpr uint8_t vowel_class(uint8_t e0) {
  return e0 == kMoraicN ? kMoraicN : static_cast<uint8_t>(0x10 | (e0 & 0x0F));
}

constexpr bool listed(const uint8_t* list, size_t n, uint8_t b) {
  for (size_t i = 0; i < n; ++i) {
    if (list[i] == b) return true;
  }
  return false;
}

// Class entries of the double-byte kana by second byte (e3 left 0).
constexpr std::array<KanjiClassEntry, 256> make_double_table() {
  std::array<KanjiClassEntry, 256> t{};
  for (unsigned b = kKanaFirst; b <= kKatakanaLast; ++b) {
    KanjiClassEntry e{};
    e.reading_class = kKanaClass[b - kKanaFirst];
    e.vowel_class = vowel_class(e.reading_class);
    const uint8_t byte = static_cast<uint8_t>(b);
    if (listed(kVoicedKana, sizeof kVoicedKana, byte)) e.voicing = 1;
    if (listed(kSemiVoicedKana, sizeof kSemiVoicedKana, byte)) e.voicing = 2;
    if (listed(kSmallKana, sizeof kSmallKana, byte)) e.small_kana = 1;
    t[b] = e;
  }
  return t;
}

// Class entries of the single-byte kana by byte (all katakana).
constexpr std::array<KanjiClassEntry, 256> make_single_table() {
  std::array<KanjiClassEntry, 256> t{};
  for (const SingleKana& k : kSingleKana) {
    KanjiClassEntry e{};
    e.reading_class = k.e0;
    e.small_kana = k.e2;
    e.katakana = 1;
    e.vowel_class = vowel_class(k.e0);
    t[k.byte] = e;
  }
  return t;
}

constexpr std::array<KanjiClassEntry, 256> kDoubleKana = make_double_table();
constexpr std::array<KanjiClassEntry, 256> kSingleKanaTable = make_single_table();

// The walk over one converted reading.
struct ClassWalk {
  KanjiClassEntry* entries;  // the class entries (SortContext.kanji_classes)
  uint32_t count;            // entries made
  uint32_t limit;            // room: the reading field's length

  KanjiClassEntry* previous() { return count > 0 ? &entries[count - 1] : nullptr; }
  void add(const KanjiClassEntry& e) {
    if (count < limit) entries[count++] = e;
  }
  void zero() { add(KanjiClassEntry{}); }
  // Prolonged sound: the vowel of the kana before it.
  void prolong() {
    const KanjiClassEntry* p = previous();
    if (p == nullptr) return zero();
    KanjiClassEntry e{};
    e.reading_class = p->vowel_class;
    e.vowel_class = p->vowel_class;
    e.katakana = p->katakana;
    add(e);
  }
  // A voicing mark: changes the kana before it.
  void voice(uint8_t voicing) {
    KanjiClassEntry* p = previous();
    if (p == nullptr) return zero();
    p->voicing = voicing;
  }
  // An iteration mark: the kana before it again.
  void repeat(int voicing, uint8_t katakana) {
    const KanjiClassEntry* p = previous();
    if (p == nullptr) return zero();
    KanjiClassEntry e = *p;
    if (voicing >= 0) e.voicing = static_cast<uint8_t>(voicing);
    e.katakana = katakana;
    add(e);
  }

  void double_byte(uint8_t b1, uint8_t b2) {
    if (b1 == kHiraganaRow || b1 == kKatakanaRow) {
      const uint8_t last = b1 == kHiraganaRow ? kHiraganaLast : kKatakanaLast;
      if (b2 < kKanaFirst || b2 > last) return zero();
      KanjiClassEntry e = kDoubleKana[b2];
      e.katakana = b1 == kKatakanaRow ? 1 : 0;
      return add(e);
    }
    if (b1 != kSignRow) return zero();
    switch (b2) {
      case 0xBC: case 0xBD: case 0xBE: case 0xDD: return prolong();  // prolonged sound, dashes
      case 0xAB: return voice(1);                                     // voiced-sound mark
      case 0xAC: return voice(2);                                     // semi-voiced-sound mark
      case 0xB5: return repeat(-1, 0);                                // hiragana iteration mark
      case 0xB3: return repeat(-1, 1);                                // katakana iteration mark
      case 0xB6: return repeat(1, 0);                                 // voiced hiragana iteration
      case 0xB4: return repeat(1, 1);                                 // voiced katakana iteration
      default: return zero();
    }
  }

  void single_byte(uint8_t s) {
    switch (s) {
      case 0x58: case 0x60: return prolong();       // prolonged sound, hyphen
      case 0x45: case 0x4B: case 0x6B: return zero();  // middle dot, full stop, comma
      case 0xBE: return voice(1);
      case 0xBF: return voice(2);
      default: break;
    }
    const KanjiClassEntry& e = kSingleKanaTable[s];
    if (e.reading_class == 0) return zero();
    add(e);
  }

  void walk(const uint8_t* text, uint64_t length) {
    bool double_mode = false;
    uint64_t i = 0;
    while (i < length && count < limit) {
      const uint8_t b = text[i];
      if (b == KANJI_SHIFT_IN || b == KANJI_SHIFT_IN_SUPPLEMENT) {
        double_mode = true;
        ++i;
      } else if (b == KANJI_SHIFT_OUT) {
        double_mode = false;
        ++i;
      } else if (double_mode) {
        if (i + 1 >= length) break;  // half a character at the end
        double_byte(b, text[i + 1]);
        i += 2;
      } else {
        single_byte(b);
        ++i;
      }
    }
  }
};

}  // namespace

int32_t kzr0fatr(SortContext* ctx, uint8_t* image, const uint8_t* reading, uint32_t reading_length,
                 const KanjiConversion* conversion) {
  // An EBCDIC reading is single-byte text of the library's code as it stands.
  const uint8_t* text = reading;
  int64_t length = reading_length;
  if (conversion == nullptr || conversion->type != FT_EBC) {
    text = ctx->kanji_convert_buffer;
    length = kanji_convert(ctx, conversion, reading, reading_length, "kzr0fatr", 0);
    if (length < 0) return -1;
  }

  ClassWalk w{ctx->kanji_classes, 0, reading_length};
  w.walk(text, static_cast<uint64_t>(length));

  // Four planes downwards from the top byte of the key.
  uint8_t* p = image + ctx->kanji_reading_part + ctx->kanji_attr_part;
  const KanjiClassEntry* e = ctx->kanji_classes;
  const uint32_t c = w.count;
  for (int plane = 0; plane < 4; ++plane) {
    for (uint32_t j = 0; j < reading_length; ++j) {
      uint8_t v = 0;
      if (j < c) {
        v = plane == 0 ? e[j].reading_class : plane == 1 ? e[j].voicing : plane == 2 ? e[j].small_kana : e[j].katakana;
      }
      *--p = v;
    }
  }
  return static_cast<int32_t>(4 * reading_length);
}
