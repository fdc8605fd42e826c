// File systems of the output and the inputs, from -F (option_file_systems).
//
// The operand is the output's name, then the inputs' names:
//   "cobidx,cobseq,,btrv/USR1"  output 18; inputs 25, 25 (an empty element
//                               repeats the one before), 20 with the
//                               Btrieve owner name USR1
//   ",mfcidx"                   output 16 (a leading comma), input 22
//   "mfcidx"                    refused: no output name
// Output names: 0 dos (16), vql (5), cobseq (25), cobrel (19), cobidx (18),
// cobs64 (32), mfcseq (21), mfcrel (23), zpfseq (35), zpfrel (36), zpfidx
// (37). Input names: those and mfcidx (22) and btrv (20). Names are exact
// and case sensitive and must be followed by a blank, a tab, a comma or the
// end.
//
// Input elements are separated by runs of blanks and tabs or by one comma
// with optional blanks and tabs around it; the comma behind the output name
// (or the leading comma) is the first such separator, and a separator at the
// end adds nothing. A comma that follows another comma with only blanks and
// tabs between them is an empty element: the code before it again, or 16
// when it is the first.
//
// Every element also gets an entry in the owner-name list: null, or for
// "btrv/name" a copy of the name (an empty name is allowed). An input code
// of 20, named or repeated, marks the request as having a Btrieve input,
// which the checks after the pass hand over in the owner block.
//
// A second -F is message 3, every fault of the operand message 4, both
// naming "-F".
#include <cstring>

#include "commands/dravo/command_codes.h"
#include "commands/dravo/command_lists.h"
#include "commands/dravo/command_messages.h"
#include "commands/dravo/option_operands.h"
#include "commands/dravo/option_table.h"
#include "common/pool.h"

namespace {

struct FileSystemName {
  const char* name;   // as typed on the command line
  uint8_t code;       // FileSystemTypeCode
  bool output;        // also an output name
};

constexpr FileSystemName kFileSystems[] = {
    {"0", FS_TYPE_NATIVE, true},
    {"dos", FS_TYPE_NATIVE, true},
    {"vql", 5, true},
    {"cobseq", FS_TYPE_COBOL_SEQUENTIAL, true},
    {"cobrel", FS_TYPE_COBOL_RELATIVE, true},
    {"cobidx", FS_TYPE_COBOL_INDEXED, true},
    {"cobs64", 32, true},
    {"mfcseq", FS_TYPE_MF_SEQUENTIAL, true},
    {"mfcrel", FS_TYPE_MF_RELATIVE, true},
    {"mfcidx", FS_TYPE_MF_INDEXED, false},
    {"btrv", FS_TYPE_BTRIEVE, false},
    {"zpfseq", 35, true},
    {"zpfrel", 36, true},
    {"zpfidx", 37, true},
};

constexpr char kOwnerMark = '/';

bool ends_name(char c) { return c == '\0' || c == ',' || is_blank_or_tab(c); }

// The entry whose name the text at p begins with, followed by what may end
// a name (or by '/' behind btrv); nullptr when none.
const FileSystemName* find_name(const char* p, bool output) {
  for (const FileSystemName& fs : kFileSystems) {
    if (output && !fs.output) continue;
    const size_t length = std::strlen(fs.name);
    if (std::strncmp(p, fs.name, length) != 0) continue;
    const char next = p[length];
    if (ends_name(next) || (!output && fs.code == FS_TYPE_BTRIEVE && next == kOwnerMark)) return &fs;
  }
  return nullptr;
}

// Appends one input code with its owner-name entry. STEP_OK or STEP_FATAL.
int add_input_code(CommandContext* ctx, uint8_t code, const char* owner) {
  auto* slot = static_cast<uint8_t*>(list_next_slot(ctx, LIST_INPUT_FS_CODES));
  if (slot == nullptr) return STEP_FATAL;
  *slot = code;
  list_commit(ctx, LIST_INPUT_FS_CODES);
  auto* name = static_cast<const char**>(list_next_slot(ctx, LIST_OWNER_NAMES));
  if (name == nullptr) return STEP_FATAL;
  *name = owner;
  list_commit(ctx, LIST_OWNER_NAMES);
  if (code == FS_TYPE_BTRIEVE) ctx->btrieve_input = 1;
  return STEP_OK;
}

// A copy of the owner name that runs from p to the next blank, tab, comma
// or end, in pool kind 4; *p moves behind it. nullptr when memory ran out.
const char* copy_owner_name(CommandContext* ctx, const char** p) {
  const char* start = *p;
  const char* end = start;
  while (!ends_name(*end)) ++end;
  const size_t length = static_cast<size_t>(end - start);
  auto* copy = static_cast<char*>(pool_alloc(ctx, POOL_SORT_WORK, length + 1));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, start, length);
  copy[length] = '\0';
  *p = end;
  return copy;
}

// The input part of the operand, from p. comma_pending tells whether a
// comma has been passed since the last element.
int read_input_codes(CommandContext* ctx, const OptionSpec& spec, const char* p, bool comma_pending) {
  uint8_t previous = FS_TYPE_NATIVE;
  for (;;) {
    p = skip_blanks(p);
    if (*p == '\0') return STEP_OK;
    if (*p == ',') {
      if (comma_pending) {
        int status = add_input_code(ctx, previous, nullptr);
        if (status != STEP_OK) return status;
      }
      comma_pending = true;
      ++p;
      continue;
    }
    const FileSystemName* fs = find_name(p, false);
    if (fs == nullptr) return option_error(ctx, MSG_OPTION_INVALID, spec.name);
    p += std::strlen(fs->name);
    const char* owner = nullptr;
    if (*p == kOwnerMark) {
      ++p;
      owner = copy_owner_name(ctx, &p);
      if (owner == nullptr) return STEP_FATAL;
    }
    int status = add_input_code(ctx, fs->code, owner);
    if (status != STEP_OK) return status;
    previous = fs->code;
    comma_pending = false;
  }
}

}  // namespace

int option_file_systems(CommandContext* ctx, const OptionSpec& spec, const OptionUse& use) {
  if (ctx->file_systems_given) return option_error(ctx, MSG_OPTION_DUPLICATE, spec.name);
  ctx->file_systems_given = 1;

  const char* p = use.operand;
  if (*p == ',') {
    ctx->file->output_fs_code = FS_TYPE_NATIVE;
    return read_input_codes(ctx, spec, p + 1, true);
  }
  const FileSystemName* fs = find_name(p, true);
  if (fs == nullptr) return option_error(ctx, MSG_OPTION_INVALID, spec.name);
  ctx->file->output_fs_code = fs->code;
  return read_input_codes(ctx, spec, p + std::strlen(fs->name), false);
}
