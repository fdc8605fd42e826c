// Named values of the request: function, states, record passing, text
// field modes, equal-key modes and the other one-byte codes that several
// parts of the engine test.
//
// Each group below names the SortContext field (or record field) that
// holds it. Values the plug-ins share live in the public headers and are
// not repeated here: record forms (RECORD_FORM_*; 0 means not yet known),
// code sets (CODESET_*), byte-order-mark kinds (BOM_*), open modes
// (OPEN_MODE_*), standard streams (STD_STREAM_*) in dvxplugin.h; the
// DRVOREC request and merge status bytes (DRVO_REQUEST_*,
// DRVO_MERGE_WANTS_*) in drvo.h; the text field modes of
// SortContext.text_field_mode (FIELDMODE_*) in dvxfield.h.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "dravonix/dvxfield.h"

// SortContext.function.
enum RequestFunction : uint8_t {
  FUNC_SORT = 's',
  FUNC_MERGE = 'm',
  FUNC_COPY = 'c',
};

// SortContext.state: the request's life.
enum RequestState : uint8_t {
  STATE_SETUP = 0,       // set-up not finished
  STATE_READY = 1,       // set-up and all checks done
  STATE_PUTTING = 2,     // the caller has put at least one record
  STATE_INPUT_ENDED = 3, // all input is in the engine
  STATE_GETTING = 4,     // the caller is taking records
  STATE_COMPLETE = 5,    // all output written or handed out
  STATE_MERGE_OPEN = 6,  // merge of pre-sorted inputs set up, inputs open
};

// SortContext.record_passing (`recoprat`): one put bit and one get bit.
enum RecordPassingBit : uint8_t {
  PASS_PUT_RECORD = 0x01,
  PASS_GET_RECORD = 0x02,
  PASS_PUT_BLOCK = 0x04,
  PASS_GET_BLOCK = 0x08,
};

// SortContext.summation_mode: equal-key handling on output.
enum SummationMode : uint8_t {
  SUMMODE_NONE = 0,
  SUMMODE_SUM = 1,
  SUMMODE_SUPPRESS = 2,
};

// SortContext.first_last (`outrecpos`).
enum FirstLast : uint8_t {
  FIRSTLAST_FIRST = 161,  // keep the first record of an equal-key group (0xA1)
  FIRSTLAST_LAST = 162,   // keep the last (0xA2)
};

// SortContext.unicode_bom (`DRAVO_UNICODEBOM`), which the input side moves
// from "pending" to a decision at the first read.
enum UnicodeBomState : uint8_t {
  UBOM_OFF = 0,        // option off
  UBOM_PENDING = 1,    // on; the outputs follow the first input, not decided yet
  UBOM_OUTPUTS_GET = 2,  // decided: the input began with a mark, the outputs get one
  UBOM_OUTPUTS_NONE = 4, // decided: no mark on the outputs
};

// SortContext.work_file_source.
enum WorkFileSource : uint8_t {
  WORKSRC_NONE = 0,    // the system temporary folder
  WORKSRC_DIRECTORIES = 'd',  // folder list from the environment (or the caller, extended)
  WORKSRC_NAMES = 'p',        // the caller's work-file names
};

// SortContext.work_phase (published; the windowed front end weighs its
// progress display by it).
enum WorkPhase : uint32_t {
  WORKPHASE_NONE = 0,        // no work files (everything fits in memory)
  WORKPHASE_RUNS = 1,        // run generation
  WORKPHASE_INDEX_SORT = 2,  // the run index is being sorted
  WORKPHASE_MERGE = 3,       // merge of the runs
};

// RunBlockDescriptor state byte.
enum BlockState : uint8_t {
  BLOCK_FREE = 'f',
  BLOCK_IN_USE = 'i',    // being filled or emptied by the engine
  BLOCK_READ = 'r',      // read queued or done; input side: ready to be filled
  BLOCK_WRITE = 'w',     // write queued or done; output side: ready to be written or taken
  BLOCK_MERGING = 'u',   // a merge buffer taking part in the tournament
};

// RunBlockDescriptor status word (also the status of input/output_block_proc).
enum BlockStatus : int32_t {
  BLOCKSTAT_DONE = 0,
  BLOCKSTAT_DISK_FULL = 1,  // the write met a full disk; place the block elsewhere
  BLOCKSTAT_FAILED = -1,
};

// Check levels (`chklevel`, DRAVO_CHKLEVEL) that change behaviour; every
// other level acts as 1.
enum CheckLevel : uint8_t {
  CHECK_NORMAL = 1,
  CHECK_API_CALLS = 2,     // SortContext.check_api_calls: keep the checked DRVOFUNC entries
  CHECK_OUTPUT_ORDER = 3,  // SortContext.check_level_bit1: check the output order
};

// Results of the record movers (move_output_record and the equal-key movers).
enum MoverResult : int {
  MOVER_TAKEN = 0,       // record taken (written, held or merged)
  MOVER_BLOCK_FULL = 1,  // no room: the block's end of data is set; offer the record again
  MOVER_FAILED = -1,     // failure already reported
};

// Results of sum_records and format_sums.
enum SumResult : int {
  SUM_DONE = 0,       // summed (records changed as the rule says)
  SUM_STOPPED = 1,    // summation stops for the rest of the request; completion code stored
  SUM_OVERFLOW_CONTINUE = 2,  // overflow under DRAVO_SUMOVERCONT=ON; both records kept
  SUM_FAILED = -1,
};

// Results of kzr4copy.
enum CopyState : int {
  COPY_OUTPUT_FULL = 0,      // output block full, input block still holds records
  COPY_INPUT_USED = 1,       // input block used up, output block has room
  COPY_BOTH_DONE = 2,        // output block full and input block used up
  COPY_FAILED = -1,
};
