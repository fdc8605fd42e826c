// Pass 4 of the procedure-definition reader (read_procdef_files): DRVOFILE
// from the process section.
//
//   InputFiles        the input names: separated by blanks, a name in
//                     double quotes may hold blanks (and commas belong to
//                     names); no name fails the pass
//   OutputFile        one name, taken the same way, added to the outputs
//   InputFileFormat   the file-system code of every input
//   OutputFileFormat  the output's file-system code
//   QuellanCompress, QuellanRecordCompress, QuellanIdx
//                     indexed output only: the index description
//                     (procdef_index.cpp)
//
// Format names are compared exactly by their beginning (a longer value with
// the right beginning matches): QuellanSeq* 25, QuellanIdx* 18, QuellanRel*
// 19, Text and Binary 16; Btrieve fails the pass without a notice, another
// name is refused. An output in Text needs text input.
//
// A '/' at the start of the value, right before a double quote, is
// dropped: the front end writes it so that the quotes survive a
// private-profile reader that strips them, and its own reader drops it the
// same way. Any other '/' belongs to a name (on this platform an absolute
// name begins with one), so both readers see the same names.
#include <cstring>

#include "commands/dravo/command_codes.h"
#include "commands/dravo/command_lists.h"
#include "commands/dravo/procdef_state.h"
#include "dravonix/drvo.h"

namespace {

// One name at *p (blanks before it skipped): *start and *length; *p behind
// it. false at the end of the text, or for a quoted name without its
// closing quote (which ends the walk).
bool next_name(const char** p, const char** start, size_t* length) {
  const char* q = *p;
  while (*q == ' ') ++q;
  if (*q == '\0') return false;
  if (*q == '"') {
    const char* close = std::strchr(q + 1, '"');
    if (close == nullptr) return false;
    *start = q + 1;
    *length = static_cast<size_t>(close - q - 1);
    *p = close + 1;
    return true;
  }
  const char* end = q;
  while (*end != '\0' && *end != ' ') ++end;
  *start = q;
  *length = static_cast<size_t>(end - q);
  *p = end;
  return true;
}

// The value without the writer's '/' before a leading double quote
// (blanks before it passed over).
const char* names_start(const char* value) {
  const char* q = value;
  while (*q == ' ') ++q;
  return q[0] == '/' && q[1] == '"' ? q + 1 : value;
}

// A NUL-ended copy of a name in the work area.
const char* copy_name(ProcdefReader* r, const char* start, size_t length) {
  auto* copy = static_cast<char*>(procdef_alloc(r, length + 1));
  if (copy != nullptr) std::memcpy(copy, start, length);
  return copy;
}

int read_input_names(ProcdefReader* r) {
  if (!procdef_require(r, r->process_section, "InputFiles")) return kPassFailed;
  const uint32_t count = count_file_names(r->value);
  if (count == 0) return kPassFailed;
  CommandContext* ctx = r->ctx;
  if (list_replace(ctx, LIST_INPUT_NAMES, count) != 0) return kPassFailed;
  const char* p = names_start(r->value);
  const char* start = nullptr;
  size_t length = 0;
  for (uint32_t i = 0; i < count && next_name(&p, &start, &length); ++i) {
    const char* name = copy_name(r, start, length);
    if (name == nullptr) return kPassFailed;
    if (add_input_file(ctx, name) != STEP_OK) return kPassFailed;
  }
  return kPassOk;
}

int read_output_name(ProcdefReader* r) {
  if (!procdef_require(r, r->process_section, "OutputFile")) return kPassFailed;
  const char* p = names_start(r->value);
  const char* start = p;
  size_t length = 0;
  if (!next_name(&p, &start, &length)) length = 0;
  const char* name = copy_name(r, start, length);
  if (name == nullptr) return kPassFailed;
  r->ctx->file->output_name = name;
  return add_output_file(r->ctx, name) == STEP_OK ? kPassOk : kPassFailed;
}

struct FormatName {
  const char* name;   // beginning of the value
  int code;           // FileSystemTypeCode; 0: fails without a notice (Btrieve)
};

constexpr FormatName kInputFormats[] = {
    {"QuellanSeqFix", FS_TYPE_COBOL_SEQUENTIAL}, {"QuellanSeqVar", FS_TYPE_COBOL_SEQUENTIAL},
    {"QuellanIdxFix", FS_TYPE_COBOL_INDEXED},    {"QuellanIdxVar", FS_TYPE_COBOL_INDEXED},
    {"QuellanRelFix", FS_TYPE_COBOL_RELATIVE},   {"QuellanRelVar", FS_TYPE_COBOL_RELATIVE},
    {"BtrieveFix", 0},                           {"BtrieveVar", 0},
    {"Text", FS_TYPE_NATIVE},                    {"Binary", FS_TYPE_NATIVE},
};

constexpr FormatName kOutputFormats[] = {
    {"QuellanSeq", FS_TYPE_COBOL_SEQUENTIAL}, {"QuellanIdx", FS_TYPE_COBOL_INDEXED},
    {"QuellanRel", FS_TYPE_COBOL_RELATIVE},   {"Btrieve", 0},
    {"Binary", FS_TYPE_NATIVE},               {"Text", FS_TYPE_NATIVE},
};

template <size_t N>
const FormatName* find_format(const FormatName (&table)[N], const char* value) {
  for (const FormatName& f : table) {
    if (begins_with(value, f.name)) return &f;
  }
  return nullptr;
}

int read_input_format(ProcdefReader* r) {
  if (!procdef_require(r, r->process_section, "InputFileFormat")) return kPassFailed;
  CommandContext* ctx = r->ctx;
  const uint32_t inputs = list_count(ctx, LIST_INPUT_NAMES);
  if (list_replace(ctx, LIST_INPUT_FS_CODES, inputs) != 0) return kPassFailed;
  const FormatName* format = find_format(kInputFormats, r->value);
  if (format == nullptr) return procdef_invalid(r);
  if (format->code == 0) return kPassFailed;
  for (uint32_t i = 0; i < inputs; ++i) {
    auto* code = static_cast<uint8_t*>(list_next_slot(ctx, LIST_INPUT_FS_CODES));
    if (code == nullptr) return kPassFailed;
    *code = static_cast<uint8_t>(format->code);
    list_commit(ctx, LIST_INPUT_FS_CODES);
  }
  return kPassOk;
}

int read_output_format(ProcdefReader* r) {
  if (!procdef_require(r, r->process_section, "OutputFileFormat")) return kPassFailed;
  const FormatName* format = find_format(kOutputFormats, r->value);
  if (format == nullptr) return procdef_invalid(r);
  if (format->code == 0) return kPassFailed;
  if (begins_with(r->value, "Text") && !r->text_input) return procdef_invalid(r);
  r->ctx->file->output_fs_code = static_cast<uint8_t>(format->code);
  return kPassOk;
}

int read_index(ProcdefReader* r) {
  uint8_t flag = 0;
  if (!procdef_require(r, r->process_section, "QuellanCompress")) return kPassFailed;
  if (same_text_any_case(r->value, "Yes")) flag |= INDEX_FLAG_INDEX_COMPRESSION;
  if (!procdef_require(r, r->process_section, "QuellanRecordCompress")) return kPassFailed;
  if (same_text_any_case(r->value, "Yes")) flag |= INDEX_FLAG_RECORD_COMPRESSION;
  if (!procdef_require(r, r->process_section, "QuellanIdx")) return kPassFailed;
  return read_procdef_index(r, flag);
}

}  // namespace

uint32_t count_file_names(const char* value) {
  uint32_t count = 0;
  const char* p = names_start(value);
  const char* start = nullptr;
  size_t length = 0;
  while (next_name(&p, &start, &length)) ++count;
  return count;
}

int read_procdef_files(ProcdefReader* r) {
  if (read_input_names(r) != kPassOk || read_output_name(r) != kPassOk) return kPassFailed;
  if (read_input_format(r) != kPassOk || read_output_format(r) != kPassOk) return kPassFailed;
  if (r->ctx->file->output_fs_code != FS_TYPE_COBOL_INDEXED) return kPassOk;
  return read_index(r);
}
