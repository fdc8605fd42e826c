// The key type and file format tables of the front end (name_tables.h).
//
// The key type rows are the work area's own copies (GuiWorkArea keeps
// them, with their texts in fixed arrays); each is made at compile time
// from its code's row of the field type table, so a name or a combo text
// is written only there. The file formats are the front end's own: no
// other part of the suite knows them.
#include "gui/workarea/name_tables.h"

#include <cstring>
#include <utility>

#include "common/field_types.h"
#include "gui/workarea/work_area.h"

namespace {

constexpr KeyTypeEntry key_type_entry(size_t index) {
  const FieldType* type = field_type_of(kKeyTypeCodes[index]);
  KeyTypeEntry e{};
  e.index = static_cast<int>(index);
  e.field_type_code = type->code;
  for (size_t i = 0; i < sizeof e.name - 1; ++i) e.name[i] = type->name[i];
  for (size_t i = 0; type->display_name[i] != '\0' && i < sizeof e.display_name - 1; ++i) {
    e.display_name[i] = type->display_name[i];
  }
  return e;
}

template <size_t... I>
constexpr std::array<KeyTypeEntry, sizeof...(I)> key_type_entries(std::index_sequence<I...>) {
  return {key_type_entry(I)...};
}

}  // namespace

constinit const std::array<KeyTypeEntry, kKeyTypeCount> kKeyTypes =
    key_type_entries(std::make_index_sequence<kKeyTypeCount>());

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

const FieldType& record_op_type(size_t row) { return *field_type_of(kRecordOpTypeCodes[row % kRecordOpTypeCount]); }

void build_type_tables(GuiWorkArea* area) {
  for (size_t i = 0; i < kKeyTypeCount; ++i) area->key_type_table[i] = kKeyTypes[i];
  for (size_t i = 0; i < kInputFormatCount; ++i) area->input_format_table[i] = kInputFormats[i];
  for (size_t i = 0; i < kOutputFormatCount; ++i) area->output_format_table[i] = kOutputFormats[i];
}

const FileFormatEntry* find_format_by_name(const FileFormatEntry* table, size_t count, const char* name,
                                           const char* (*shown)(const char*)) {
  for (size_t i = 0; i < count; ++i) {
    if (std::strcmp(shown ? shown(table[i].name) : table[i].name, name) == 0) return &table[i];
  }
  return nullptr;
}
