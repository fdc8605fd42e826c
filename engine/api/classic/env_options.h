// The environment option catalogue of a request (kzr5cati, classic).
//
// Every option exists as DVDBG_<name> (looked up first) and DRAVO_<name>.
// A present but bad value is message 93 naming the variable, result 226.
// The readers below are shared with the extended set-up.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "dravonix/drvo.h"

struct SortContext;

// Classic set-up of all options, the FileSystemTable and the work folders:
// 0, or -1 after a reported failure (or a cancel during the initial message
// pump, without a message).
int kzr5cati(SortContext* ctx, uint32_t word, DRVOFUNC* func, DRVOPRIM* prim, DRVOREC* rec,
             const DRVOFILE* file);

// The name of the variable an option was read from (for message 93).
struct EnvOptionName {
  char text[48];  // "DVDBG_<option>" or "DRAVO_<option>", NUL-terminated
};

// The value of DVDBG_<option>, else DRAVO_<option> (pool 3 copy, nullptr when
// both are unset or empty); name gets the variable that held it (the DRAVO_
// name when neither did). ENV_NO_MEMORY when the copy failed (reported by
// the pool).
char* env_option_value(SortContext* ctx, const char* option, EnvOptionName* name);

// Parses a DRAVO_TOPYY value: 0 with the pivot in *pivot, -1 when bad. The
// current UTC year (for AUTO(n)) is passed in.
int parse_year_pivot(const char* value, int current_year, uint16_t* pivot);

// Parses a DRAVO_CMPMARK value: its first four hexadecimal digits, or
// 0xEEEE when they are not four hexadecimal digits.
uint16_t parse_compress_mark(const char* value);

// Parses a work-folder list (";"-separated, ended by NUL or a line feed)
// into a pool-3 array: 0 with *dirs and *count, -1 when the list is bad
// (nothing reported), -2 after a reported memory failure.
int parse_work_directories(SortContext* ctx, const char* list, char*** dirs, uint32_t* count);

// DVDBG_TMPKEEP (a debug name only, no DRAVO_ form): "ON" sets *keep to 1,
// "OFF" to 0, unset leaves it. 0, or -1 after message 93 or a memory
// failure (reported by the pool).
int read_debug_tmpkeep(SortContext* ctx, uint8_t* keep);

// An "ON"/"OFF" option: 1 ON, 0 OFF, -1 unset, -2 after message 93, -3
// after a memory failure (reported by the pool).
int env_option_on_off(SortContext* ctx, const char* option);

// A keyword option: the index of the matching word, -1 unset, -2 after
// message 93, -3 after a memory failure.
int env_option_keyword(SortContext* ctx, const char* option, std::initializer_list<const char*> words);

// Parses a TMPOPENMAX value: blanks and tabs, then decimal digits to the
// end; anything else (or a number beyond 32 bits) is 0.
uint32_t parse_open_max(const char* value);
