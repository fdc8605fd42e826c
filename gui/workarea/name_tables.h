// The name tables of the front end: key types and file formats.
//
//   kKeyTypes           the 16 key types in combo order (KeyTypeTable).
//   kInputFormats       the 8 input file formats in combo order.
//   kOutputFormats      the 5 output file formats in combo order.
//   build_type_tables   copies the three tables into a work area (done once
//                       when the main window is created).
//   find_format_by_name the entry whose combo text equals a text, or nullptr.
//
// Row 5 of the key types holds type code 173 and row 8 holds 175: the codes
// are not in table order.
#pragma once

#include <cstddef>
#include <cstdint>

// A file format of the front end; it never reaches the engine (0xE2 is not
// used).
enum FileFormatCode : uint8_t {
  kFmtBinaryFix = 0xE1,
  kFmtText = 0xE3,
  kFmtCobolSeqOut = 0xE4,
  kFmtCobolSeqFix = 0xE5,
  kFmtCobolSeqVar = 0xE6,
  kFmtCobolIdxOut = 0xE7,
  kFmtCobolIdxFix = 0xE8,
  kFmtCobolIdxVar = 0xE9,
  kFmtCobolRelOut = 0xEA,
  kFmtCobolRelFix = 0xEB,
  kFmtCobolRelVar = 0xEC,
};

// File-system classes of a format.
enum : uint8_t { kFsNative = 16, kFsCobolSequential = 2, kFsCobolIndexed = 18, kFsCobolRelative = 19 };

constexpr uint8_t kFieldModeText = 244;  // field mode of the Text format

struct KeyTypeEntry {
  int index;                // position in the key type combo
  uint8_t field_type_code;  // the engine's type code
  char name[4];             // three-letter name
  char display_name[53];    // combo text
};

struct FileFormatEntry {
  int index;                  // position in the format combo
  uint8_t file_system_class;  // kFsNative, kFsCobolSequential, ...
  uint8_t format_record_form; // 'f' fixed or 'v' variable
  uint8_t format_code;        // FileFormatCode
  uint8_t field_mode;         // kFieldModeText for Text, else 0
  char name[24];              // combo text
};

constexpr size_t kKeyTypeCount = 16;
constexpr size_t kInputFormatCount = 8;
constexpr size_t kOutputFormatCount = 5;

extern const KeyTypeEntry kKeyTypes[kKeyTypeCount];
extern const FileFormatEntry kInputFormats[kInputFormatCount];
extern const FileFormatEntry kOutputFormats[kOutputFormatCount];

// Output format entry 3, the one that has index keys.
constexpr int kOutputIndexedEntry = 3;

struct GuiWorkArea;
void build_type_tables(GuiWorkArea* area);

const FileFormatEntry* find_format_by_name(const FileFormatEntry* table, size_t count, const char* name);
