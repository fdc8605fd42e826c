// The state of one reading of a procedure-definition file, shared by its
// passes (procdef_*.cpp), and the few services they all use.
//
// Everything the reader keeps (the file's full name, the value buffers,
// copies of names, constants, kanji definitions, the collating table) comes
// from one work area taken from the command's temporary pool and handed out
// front to back by procdef_alloc; nothing is given back. The parameter
// records point into it while the engine runs, which is fine: the pools
// live until the command ends.
//
// Key lookups follow the private-profile rules of the file format: section
// and key names without regard to case, a missing key told apart from an
// empty one, and a key whose value reads NONECHAR counted as missing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "commands/dravo/command_context.h"

// The process a file describes; its name is also the name of the section
// that holds the process's keys.
enum ProcdefProcess : uint8_t {
  PROCESS_SORT = 0,    // section "Sort"
  PROCESS_MERGE = 1,   // section "Merge"
  PROCESS_COPY = 2,    // section "Copy"
};

struct ProcdefReader {
  CommandContext* ctx;          // the command whose records are filled
  uint8_t* area_next;           // next free byte of the work area
  uint64_t area_left;           // bytes left in the work area
  const char* path;             // the file's absolute name (work area)
  uint32_t file_size;           // bytes of the file; every value fits a buffer of this size
  uint32_t _pad36;              // alignment
  char* value;                  // value buffer: file_size bytes, receives every value read
  char* value2;                 // second value buffer (SelectCond), taken by the options pass
  ProcdefProcess process;       // from the key Proc
  uint8_t _pad57[7];            // alignment
  const char* process_section;  // "Sort", "Merge" or "Copy"
  const char* last_section;     // section of the last key looked up (for the notice)
  const char* last_key;         // the last key looked up (for the notice)
  bool missing;                 // the last required key is missing: the missing-key notice
  bool invalid;                 // a value was refused: the invalid-value notice
  bool text_input;              // InputFileFormat is Text
  bool equal_key;               // EqualKey is FIFO or Suppress
  uint32_t _pad92;              // alignment
};

// The section of the whole process's options.
constexpr char kSectionDravomat[] = "Dravomat";

// The pass result: 0 or -1 (why, if anyone is told, is in the flags).
constexpr int kPassOk = 0;
constexpr int kPassFailed = -1;

// size bytes from the work area, zero-filled and aligned for pointers;
// nullptr when fewer are left (nothing is reported).
void* procdef_alloc(ProcdefReader* r, uint64_t size);
// The largest size procdef_alloc can still hand out.
uint64_t procdef_largest_alloc(const ProcdefReader* r);

// Reads the key of section into buf (size bytes, NUL included; cleared
// first). A key that is not in the file reads as "NONECHAR", and a value
// equal to that text (any case) sets r->missing. Remembers section and key
// for the notice.
void procdef_get(ProcdefReader* r, const char* section, const char* key, char* buf, size_t size);

// procdef_get into the value buffer. false when the key is missing (the
// flag stays set: a required key fails its pass with the notice).
bool procdef_require(ProcdefReader* r, const char* section, const char* key);

// As procdef_require for a key that may be absent: false when it is
// missing, with the flag set back.
bool procdef_optional(ProcdefReader* r, const char* section, const char* key);

// Refuses the value just read: sets r->invalid and gives kPassFailed.
inline int procdef_invalid(ProcdefReader* r) {
  r->invalid = true;
  return kPassFailed;
}

// Whole texts equal without regard to case (ASCII letters).
bool same_text_any_case(const char* a, const char* b);

// text begins with prefix, compared exactly.
bool begins_with(const char* text, const char* prefix);

// The decimal value of a number text: optional blanks, an optional sign and
// the leading digits; no digits give 0. A negative value, or one above
// 2147483647, gives -1.
int64_t procdef_decimal(const char* text);

// Reads a run of at least one digit at *p that begins with a digit, at most
// max_digits of them, into *out and moves *p behind it; false when there is
// no digit or the number is above 2147483647.
bool procdef_digits(const char** p, uint32_t max_digits, uint32_t* out);

// Behind the quoted text that starts at p (a quote; two quotes inside
// stand for one); the end of the text when it is not closed.
const char* procdef_skip_quoted(const char* p);

// Names of the passes (procdef_*.cpp), in the order the reader runs them.
int read_procdef_prim(ProcdefReader* r);      // DRVOPRIM
int read_procdef_keys(ProcdefReader* r);      // DRVOKEY
int read_procdef_files(ProcdefReader* r);     // DRVOFILE
int read_procdef_options(ProcdefReader* r);   // DRVOOPT

// Number of file names in an InputFiles value (procdef_files.cpp): names
// separated by blanks, a name in double quotes may hold blanks. Pass 1
// counts the inputs of a merge with it, pass 4 splits the same value.
uint32_t count_file_names(const char* value);

// The index description of an indexed output (procdef_index.cpp, part of
// pass 4): the key QuellanIdx with the given idx_flag bits.
int read_procdef_index(ProcdefReader* r, uint8_t idx_flag);

// One Reconstruct constant at text into the work area (procdef_constant.cpp,
// part of pass 5); false when it is refused.
bool parse_recon_constant(ProcdefReader* r, const char* text, const uint8_t** bytes, uint32_t* length);

// The selection of the options pass (procdef_selection.cpp): the Select
// value (in r->value) and the SelectCond value into the SelectionBlock.
int build_procdef_selection(ProcdefReader* r, const char* select, const char* select_cond);

// The expression forms of SelectCond (procdef_select_text.cpp).
//   join_selection_items: the conditions of Select joined by one separator
//     (' ' for OR, ',' for AND); nullptr when the work area is exhausted.
//   expand_selection_expression: the OR-of-AND text of the expression over
//     references C1, C2, ..., each replaced by its condition; nullptr when
//     the expression fails (r->invalid set for an unpaired ')').
//   count_selection_items: the conditions of a Select value (runs of
//     blanks and commas separate them outside quoted constants).
char* join_selection_items(ProcdefReader* r, const char* select, char separator);
char* expand_selection_expression(ProcdefReader* r, uint32_t count, const char* select,
                                  const char* expression);
uint32_t count_selection_items(const char* select);
