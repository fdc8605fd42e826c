// SortContext concern: the request itself.
//
// Owner: the request set-up (initialisers, parameter checks, the
// environment option catalogue and the cross-checks). These fields say
// what the request is: its function, its links to the caller's records,
// its state, the record description the checks settled, and every value
// read from the environment option catalogue (each read once at set-up;
// nothing reads the environment later). The record form, the code set and
// the record separator live in SortContext.attributes (ctx_plugins.h),
// because the plug-ins read them there.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"

struct SortContext;

// The work of one drvoput or drvoget call for the request's record form and
// passing bit (record_put.cpp, record_get.cpp): 0, 1 end of data, or -1.
typedef int32_t (*CallerRecordFn)(SortContext* ctx, DRVOREC* rec);

struct RequestFields {
  // --- The request's life (set by kzr5init / kzr5ex_init) ---
  DRVOREC* request;              // the caller's DRVOREC; routines that report into it go through this link
  DRVOFUNC* function_table;      // the caller's DRVOFUNC, whose put and get slots the engine switches
  uint32_t interface_version;    // interface version word of drvoopen (only the high 16 bits count)
  uint8_t state;                 // RequestState (0 set-up .. 6 merge open)
  uint8_t function;              // RequestFunction 's', 'm', 'c' (parameter check)
  uint8_t input_by_caller;       // 1: no input files and no standard input; the caller puts the records
  uint8_t output_by_caller;      // 1: no output file and no standard output; the caller takes the records
  char* current_directory;       // the process's current directory at the start (pool 3 buffer)

  // --- Record passing (drvoput, drvoget: each chosen at its first call, then called per record) ---
  CallerRecordFn put_caller_record;  // drvoput's work for the record form and put bit; null before the first put
  CallerRecordFn get_caller_record;  // drvoget's work for the record form and get bit; null before the first get

  // --- What the parameter checks settled (kzr5achk, read_prim_ex, kzr5xchk, cross_check_parameters_ex) ---
  uint8_t overwrite;             // 1: an output may be one of the inputs (sort only)
  uint8_t output_to_stdout;      // 1: output goes to standard output
  uint8_t input_from_stdin;      // 1: input comes from standard input
  uint8_t record_passing;        // RecordPassingBit: one put bit and one get bit (`recoprat`)
  uint8_t keep_input_order;      // 1: equal keys keep their input order (input-order key)
  uint8_t reverse_order;         // 1: the whole-record key is descending
  uint8_t per_input_values_given;  // 1: a per-input skip list was given
  uint8_t text_specs_checked;    // 1: the separator is known and the text-field check has run or is not needed
  uint32_t record_length;        // input record length in bytes (the largest for variable and text records)
  uint32_t given_record_length;  // record length after input-side reconstruction (else record_length;
                                 // after the cross-checks equal to output_record_length), bytes
  uint32_t output_record_length; // output record length in bytes (text: with the separator);
                                 // PluginAttributes.output_record_length points here (extended)
  uint32_t max_output_record_length;  // largest record length any output's own reconstruction produces
  uint32_t merge_input_count;    // number of merge inputs (`input_string`)
  uint8_t ebcdic_variant;        // EBCDIC translation table variant 0, 1, 2 (`altmode`)
  uint8_t text_field_mode;       // TextFieldMode 0, 243 split fields, 244 fixed positions
  uint8_t field_separator_given; // 1: the caller named a field separator; 0: one blank (UTF-16: one unit)
  uint8_t input_text_encoding;   // TextEncoding of the input (both set-ups set 3)
  uint8_t output_text_encoding;  // TextEncoding of the output (both set-ups set 3)
  uint32_t field_separator_length;  // bytes of the field separator
  uint8_t* field_separator;      // the field separator bytes (pool 3 copy, zero-padded)

  // --- Environment option catalogue (kzr5cati; read_environment_options, set_check_level) ---
  uint8_t check_api_calls;       // 1: check level 2, the checked entries stay in DRVOFUNC
  uint8_t check_level_bit1;      // 1: check level 3, the output order is checked
  uint8_t check_record_crc;      // record-check entry requested (no set-up sets it; keep-input-order clears it)
  uint8_t keep_work_files;       // bit 0: keep the work files (DVDBG_TMPKEEP=ON or `debuginfo`)
  uint8_t compress_off;          // 1: DRAVO_COMPRESS=OFF, run blocks are written uncompressed
  uint8_t cobol_line_sequential; // 1: DRAVO_COBFSYS_MODE BSAM or LBSAM (COBOL sequential uses slot 19)
  uint8_t sum_overflow_continue; // 1: DRAVO_SUMOVERCONT=ON, summation goes on after an overflow
  uint8_t unicode_bom;           // UnicodeBomState: 0 off, 1 pending, 2 outputs get a mark, 4 they do not
  uint8_t minus_zero;            // 1: DRAVO_MINUSZERO=ON
  uint16_t compress_mark;        // the 16-bit mark of compressed columns (DRAVO_CMPMARK; default 0xEEEE)
  uint16_t year_pivot;           // two-digit-year pivot (DRAVO_TOPYY; default 60; 0xFFFF not yet set)
  uint32_t work_open_max;        // most work files of the request (DRAVO_TMPOPENMAX; 0: the default 20;
                                 // the sizing may set it for very large native inputs)
  uint32_t error_exit_code;      // DRAVO_ERRCODE (extended only); all ones when not given
  char* user_attribute_file;     // DRAVO_USERATTR: the user attribute file of kanji keys, or null
  char* zpf_server;              // DRAVO_ZPFSERVER string (also in the status blocks of slots 22..24), or null
};
