// The key type and file format tables (name_tables.h).
#include "gui/workarea/name_tables.h"

#include <cstring>

#include "gui/workarea/work_area.h"

const KeyTypeEntry kKeyTypes[kKeyTypeCount] = {
    {0, 161, "asc", "ASCII(asc)"},
    {1, 193, "bit", "Unsigned binary number(bit)"},
    {2, 194, "fbi", "Fixed-point binary(fbi)"},
    {3, 198, "ufb", "Unsigned fixed-point binary(ufb)"},
    {4, 199, "fbl", "Fixed-point binary - little endian(fbl)"},
    {5, 173, "ufl", "Unsigned fixed-point binary - little endian(ufl)"},
    {6, 195, "ifl", "IEEE floating-point binary(ifl)"},
    {7, 197, "pdl", "Packed decimal(pdl)"},
    {8, 175, "pdu", "Unsigned packed decimal(pdu)"},
    {9, 162, "zdl", "External decimal(zdl)"},
    {10, 167, "zdu", "Unsigned external decimal(zdu)"},
    {11, 163, "als", "Leading separate signed(als)"},
    {12, 164, "ats", "Trailing separate signed(ats)"},
    {13, 165, "alo", "Leading overpunch signed(alo)"},
    {14, 166, "ato", "Trailing overpunch signed(ato)"},
    {15, 202, "col", "Collating sequence(col)"},
};

const FileFormatEntry kInputFormats[kInputFormatCount] = {
    {0, kFsNative, 'v', kFmtText, kFieldModeText, "Text"},
    {1, kFsNative, 'f', kFmtBinaryFix, 0, "Binary(Fix)"},
    {2, kFsCobolSequential, 'f', kFmtCobolSeqFix, 0, "COBOL Sequential(Fix)"},
    {3, kFsCobolSequential, 'v', kFmtCobolSeqVar, 0, "COBOL Sequential(Var)"},
    {4, kFsCobolIndexed, 'f', kFmtCobolIdxFix, 0, "COBOL Indexed(Fix)"},
    {5, kFsCobolIndexed, 'v', kFmtCobolIdxVar, 0, "COBOL Indexed(Var)"},
    {6, kFsCobolRelative, 'f', kFmtCobolRelFix, 0, "COBOL Relative(Fix)"},
    {7, kFsCobolRelative, 'v', kFmtCobolRelVar, 0, "COBOL Relative(Var)"},
};

const FileFormatEntry kOutputFormats[kOutputFormatCount] = {
    {0, kFsNative, 'v', kFmtText, kFieldModeText, "Text"},
    {1, kFsNative, 'f', kFmtBinaryFix, 0, "Binary(Fix)"},
    {2, kFsCobolSequential, 'f', kFmtCobolSeqOut, 0, "COBOL Sequential"},
    {3, kFsCobolIndexed, 'f', kFmtCobolIdxOut, 0, "COBOL Indexed"},
    {4, kFsCobolRelative, 'f', kFmtCobolRelOut, 0, "COBOL Relative"},
};

void build_type_tables(GuiWorkArea* area) {
  for (size_t i = 0; i < kKeyTypeCount; ++i) area->key_type_table[i] = kKeyTypes[i];
  for (size_t i = 0; i < kInputFormatCount; ++i) area->input_format_table[i] = kInputFormats[i];
  for (size_t i = 0; i < kOutputFormatCount; ++i) area->output_format_table[i] = kOutputFormats[i];
}

const FileFormatEntry* find_format_by_name(const FileFormatEntry* table, size_t count, const char* name) {
  for (size_t i = 0; i < count; ++i) {
    if (std::strcmp(table[i].name, name) == 0) return &table[i];
  }
  return nullptr;
}
