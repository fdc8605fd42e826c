// The context of one run of dravo (CommandContext): created by pool_create,
// passed to every routine of the command and used as the context of every
// message and allocation. It begins with the CommonContextHeader, so the
// common library (messages, pools, environment) works on it directly.
//
// The parameter records it points to are the classic-interface records of
// dravonix/drvo.h, built here and lent to the engine by one drvoopen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dravonix/drvo.h"
#include "dravonix/dvxcommon.h"

struct CommandNameTables;

// The interface word dravo runs its request at.
constexpr uint32_t kDravoInterfaceWord = DRVO_WORD_1160;

// UCS-2 byte order taken from DVDBG_UCS2TYPE / DRAVO_UCS2TYPE.
enum : uint8_t {
  UCS2_ORDER_DEFAULT = 0,        // neither variable, or another text
  UCS2_ORDER_LITTLE_ENDIAN = 1,  // "LITTLE_ENDIAN"
  UCS2_ORDER_BIG_ENDIAN = 2,     // "BIG_ENDIAN": code set 242, uc2 fields type 214
};

// The lists the parsers grow while they read the command line. Each is a
// block from pool kind 4 that begins with its 32-bit count; a full list
// moves to a larger zero-filled block (command_lists.h).
enum CommandListKind {
  LIST_INPUT_NAMES = 0,   // NameList: input file names (DRVOFILE.input_list)
  LIST_INPUT_FS_CODES,    // FileSystemCodeList: -F input codes (DRVOFILE.input_fs_codes)
  LIST_OUTPUTS,           // OutputList: -o entries (DRVOFILE.output_list)
  LIST_OWNER_NAMES,       // NameList: Btrieve owner names of -F (the owner block)
  LIST_INDEX_ITEMS,       // IndexDescription: -X items (DRVOFILE.index_description)
  LIST_KEYS,              // DRVOKEY: key items
  LIST_SUM_FIELDS,        // SummationBlock: -g fields (DRVOOPT.summation)
  LIST_SELECTIONS,        // SelectionBlock: -p conditions (DRVOOPT.selection)
  LIST_RECONSTRUCTIONS,   // ReconstructionBlock: -e items (DRVOOPT.reconstruction)
  LIST_KIND_COUNT
};

struct CommandList {
  void* block;            // the list's current block (count first); nullptr before start-up
  uint32_t room;          // entries the block has room for
  uint32_t _pad12;        // alignment
};

struct CommandContext {
  CommonContextHeader header;      // pools, message control, result code, catalogue

  // Option flags, 0 or 1 each.
  uint8_t sort_given;              // -s
  uint8_t merge_given;             // -m
  uint8_t copy_given;              // -c
  uint8_t reclen_given;            // -z
  uint8_t summation_given;         // -g
  uint8_t suppress_given;          // -u
  uint8_t fifo_given;              // -f
  uint8_t stdout_given;            // -w
  uint8_t reverse_given;           // -r
  uint8_t overwrite_given;         // -v
  uint8_t help_given;              // -h
  uint8_t main_index_key_complete; // -X: an item with e has closed the main index key
  uint32_t arg_token_count;        // tokens of the argument file read last
  char** arg_tokens;               // those tokens (pool kind 5)
  uint8_t* collating_table;        // -x: 256 bytes, byte i is the weight of byte value i; nullptr until the first -x

  // The request's parameter records.
  DRVOFUNC* func;                  // function table, filled by the load stub (pool kind 3)
  DRVOPRIM* prim;                  // primary parameters (pool kind 3)
  DRVOREC* rec;                    // result record (pool kind 3)
  DRVOKEY* key;                    // key list; moves when it grows (pool kind 4)
  DRVOFILE* file;                  // files (pool kind 4)
  DRVOOPT* opt;                    // option blocks (pool kind 4)

  void* kanji_chain;               // head of the -M kanji definitions; nullptr none
  const CommandNameTables* names;  // type, operator and letter names (name_tables.h)
  int32_t procdef_used;            // 1 when -P read a procedure-definition file
  uint8_t skip_list_given;         // -R
  uint8_t ucs2_byte_order;         // UCS2_ORDER_*

  // Further state of this implementation.
  uint8_t reconstruction_noted;    // -e seen; parsed after pass 2
  uint8_t selection_noted;         // -p seen; parsed after pass 2
  uint8_t kanji_noted;             // -M seen; parsed after pass 2
  uint8_t btrieve_input;           // an input code of -F was btrv
  uint8_t argument_file_used;      // pass 1 expanded at least one -a
  uint8_t file_systems_given;      // -F seen (a second -F is refused)
  uint32_t configured_memsize;     // bytes -y asked for; DRVOPRIM.memsize is set to it before drvoopen
  int32_t last_file_error;         // system error number of the command's last failed file operation; 0 none
  uint32_t word_count;             // words pass 2 reads (after argument files); -P allows at most two
  OutputListEntry* owner_block;    // Btrieve owner block handed in output-list slot 0; nullptr none
  CommandList lists[LIST_KIND_COUNT];  // the growing lists, by CommandListKind
};
static_assert(offsetof(CommandContext, header) == 0, "the common library works on the head");
static_assert(offsetof(CommandContext, arg_token_count) == 52, "flags take 12 bytes");

// Outcome of a parsing step.
enum StepStatus {
  STEP_OK = 0,      // go on
  STEP_ERROR = -1,  // a command-line error has been reported: usage text, exit code 1
  STEP_FATAL = -2,  // memory ran out or a file could not be read (reported): exit 1 at once
};
