// The name tables of the front end: key types and file formats.
//
//   kKeyTypeCodes       the 16 key types in combo order, as FieldTypeCodes.
//   kKeyTypes           their rows (KeyTypeTable): names and combo texts
//                       from the field type table (common/field_types.h).
//   kRecordOpTypeCodes  the five types of the summation and reconstruction
//                       dialogs' type lists, in list order.
//   record_op_type      the field type of a row of those lists (taken
//                       modulo the number of rows).
//   kInputFormats       the 8 input file formats in combo order.
//   kOutputFormats      the 5 output file formats in combo order.
//   build_type_tables   copies the three tables into a work area (done once
//                       when the main window is created).
//   find_format_by_name the entry whose combo text equals a text, or nullptr
//                       (the combo text of a name as the list shows it).
//
// Row 5 of the key types holds type code 173 and row 8 holds 175: the codes
// are not in table order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "common/field_types.h"
#include "dravonix/dvxfield.h"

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

constexpr uint8_t kFieldModeText = FIELDMODE_FIXED;  // field mode of the Text format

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

inline constexpr uint8_t kKeyTypeCodes[kKeyTypeCount] = {
    FT_ASC, FT_BIT, FT_FBI, FT_UFB, FT_FBL, FT_UFL, FT_IFL, FT_PDL,
    FT_PDU, FT_ZDL, FT_ZDU, FT_ALS, FT_ATS, FT_ALO, FT_ATO, FT_COL,
};
constexpr size_t kRecordOpTypeCount = 5;
inline constexpr uint8_t kRecordOpTypeCodes[kRecordOpTypeCount] = {FT_ASC, FT_PDL, FT_ZDL, FT_FBI, FT_UFB};
const FieldType& record_op_type(size_t row);

extern const std::array<KeyTypeEntry, kKeyTypeCount> kKeyTypes;
extern const FileFormatEntry kInputFormats[kInputFormatCount];
extern const FileFormatEntry kOutputFormats[kOutputFormatCount];

// Output format entry 3, the one that has index keys.
constexpr int kOutputIndexedEntry = 3;

struct GuiWorkArea;
void build_type_tables(GuiWorkArea* area);

// shown: the text a list shows for an entry's name (nullptr: the name).
const FileFormatEntry* find_format_by_name(const FileFormatEntry* table, size_t count, const char* name,
                                           const char* (*shown)(const char*) = nullptr);
