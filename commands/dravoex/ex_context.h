// The context of one run of dravoex (ExCommandContext): created by
// pool_create, passed to every routine of the command and used as the
// context of every message and allocation. It begins with the
// CommonContextHeader, so the common library (messages, pools,
// environment) works on it directly.
//
// The parameter records it points to are the extended-interface records of
// dravonix/drvo.h, built by the group analysis and lent to the engine by one
// drvoopen at the interface word 0x20200000.
//
// Memory: the command-line words, the argument-file tokens and the group
// texts live in pool kind 5 (temporary), which is released before
// drvoopen; the records and everything they point to (names, literals,
// separators, tables) live in pool kind 4 until the command ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dravonix/drvo.h"
#include "dravonix/dvxcommon.h"

// The interface word dravoex runs its request at.
constexpr uint32_t kDravoexInterfaceWord = DRVO_WORD_2020;

// A blank inside one command-line word. A real blank separates the items of
// a group, so every blank typed inside a (quoted) word travels through the
// whole analysis as this byte; messages turn it back into a blank, and each
// keyword says what it means in its value.
constexpr char kBlankMarker = '\x01';

// UCS-2 byte order taken from DVDBG_UCS2TYPE / DRAVO_UCS2TYPE.
enum : uint8_t {
  EX_UCS2_DEFAULT = 0,         // neither variable, or another text
  EX_UCS2_LITTLE_ENDIAN = 1,   // "LITTLE_ENDIAN"
  EX_UCS2_BIG_ENDIAN = 2,      // "BIG_ENDIAN": code set 242, uc2 fields type 214
};

// A list of NUL-terminated texts in pool kind 5: the command-line words
// after argument-file expansion, or the keyword groups (GroupList).
struct TextList {
  uint32_t count;          // number of texts
  uint32_t _pad4;          // alignment
  char** texts;            // count pointers to NUL-terminated texts
};

struct ExCommandContext {
  CommonContextHeader header;     // pools, message control, result code, catalogue

  uint8_t* collating_table;       // colseq=: 256 bytes, entry i the weight of byte i; nullptr until the first colseq=

  // The request's parameter records (pool kind 4), allocated by the analysis.
  DRVOFUNC* func;                 // function table, filled by the load stub
  DRVOPRIM_EX* prim;              // primary parameters
  DRVOREC* rec;                   // result record
  DRVOKEY* key;                   // key list (count 0 with room for one key until key= replaces it)
  DRVOFILE_EX* file;              // input and output tables, message file, temporary folders
  DRVOOPT_EX* opt;                // summation table, FIFO / suppress, first / last

  uint8_t memsize_given;          // 1 once memsize= has been taken
  uint8_t ucs2_byte_order;        // EX_UCS2_*
  uint8_t help_requested;         // a word "-h": usage text after every failure, no run
  uint8_t recform_given;          // 1 once recform= has been taken
  uint32_t arg_token_count;       // tokens of the argument file read last
  char** arg_tokens;              // those tokens (pool kind 5)

  uint32_t configured_memsize;    // bytes memsize= asked for; DRVOPRIM_EX.memsize is set to it before drvoopen
  int32_t last_file_error;        // system error number of the command's last failed file operation; 0 none
};
static_assert(offsetof(ExCommandContext, header) == 0, "the common library works on the head");

// Outcome of a step of the command.
enum ExStatus {
  EX_OK = 0,        // go on
  EX_FAILED = -1,   // reported; the command ends with exit code 1
};
