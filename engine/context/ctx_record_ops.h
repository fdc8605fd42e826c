// SortContext concern: selection, summation and reconstruction.
//
// Owner: the record-operation tables (their builders fix the tables and
// the limits at set-up; the run set-ups allocate the buffers once per run;
// the selectors, the summation and the put routines use them per record).
// Fields come in this order: switches, tables, selection limits,
// reconstruction limits, summation limits and state, then the per-run
// buffers.
//
// Names: some of these fields are also called by other names; only the
// names here are used in code: select_image_length and select_operand_max
// are selection_buffer_length; select_last_byte is selection_max_position;
// select_buffer_1/2 are select_key_buffer/select_key_buffer2;
// select_field_spans is selection_spans; sum_field_end is
// sum_max_position; sum_fields_length and sum_work_size are
// sum_work_length; sum_wide_length and sum_narrow_size are
// sum_ucs2_max_length; sum_highest_field is sum_field_max.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "engine/context/field_span.h"
#include "engine/context/reconstruction_table.h"
#include "engine/context/selection_table.h"
#include "engine/context/summation_table.h"

struct RecordOpsFields {
  // --- Switches (parameter checks, readers) ---
  uint8_t select_on;             // 1: input-side selection (selection_table)
  uint8_t reconstruct_on;        // 1: input-side reconstruction (reconstruction_table)
  uint8_t sum_on;                // 1: summation was asked for (end messages)
  uint8_t suppress_on;           // 1: duplicate suppression was asked for (end messages)
  uint8_t summation_mode;        // SummationMode 0, 1 sum, 2 suppress; set to 0 for good when summation stops
  uint8_t first_last_given;      // 1: the first or last of equal-key records is kept (first/last key in the image)
  uint8_t first_last;            // FirstLast 161 keep the first, 162 keep the last
  uint8_t output_select_on;      // 1: an output group has a selection of its own (extended)
  uint8_t output_reconstruct_on; // 1: an output group has a reconstruction of its own (extended)

  // --- Tables (pool 3) ---
  SelectionTable* selection_table;            // input-side selection (classic; extended: the input group's)
  ReconstructionTable* reconstruction_table;  // input-side reconstruction
  SummationTable* summation_table;            // summation fields (fixed/variable: positions rewritten to the copies)
  PutSideTables* input_record_ops;            // extended, records put by the caller: {selection, reconstruction}
  GetSideTables* output_record_ops;           // extended, records got by the caller (built, not applied)

  // --- Selection limits ---
  uint32_t selection_buffer_length;     // largest operand image, rounded up to 4: each operand buffer holds
                                        // 2 x this (the operand widened in the upper half, its image below)
  uint32_t selection_max_position;      // the builders' running value for the input side: highest byte a
                                        // fixed-position operand reads + 1, 0 none; the cross-checks test it,
                                        // the selectors read SelectionTable.required_length instead
  uint32_t out_selection_max_position;  // the same for the output side's tables
  uint32_t selection_field_max;         // highest field number a split-text condition names (all tables)

  // --- Reconstruction limits ---
  uint32_t reconstruction_field_count;  // split text: highest field number the input side reads + 1
  uint32_t output_recon_field_count;    // split text: the same for the latest output's own table
  uint32_t recon_max_position;          // highest byte offset the input-side items read (fixed positions)
  uint32_t out_recon_max_position;      // the same for an output's own table
  uint8_t recon_to_end;                 // 1: an input-side item copies to the end of the record (kind 244)
  uint8_t recon_reads_input;            // 1: input-side items read fixed positions of the record
  uint8_t out_recon_reads_input;        // 1: an output's own items read fixed positions

  // --- Summation limits and state ---
  uint8_t sum_format_given;       // 1: a text summation field has a sign or fill format
  uint8_t sum_overflow_reported;  // 1: the first overflow under DRAVO_SUMOVERCONT=ON has been reported
  uint32_t sum_field_max;         // split text: highest summation field number
  uint32_t sum_work_length;       // sum of the summation field lengths, rounded up to 4 (bytes)
  uint32_t sum_max_position;      // highest last byte (position + length - 1) of a summation field, from the
                                  // caller's positions
  uint32_t sum_ucs2_max_length;   // longest UTF-16 (213, 214) summation field, rounded up to 4; 0 none

  // --- Per-run buffers (run set-ups, pool 4) ---
  uint8_t* select_key_buffer;     // operand-1 buffer of the selectors, 2 x selection_buffer_length bytes
  uint8_t* select_key_buffer2;    // operand-2 buffer, right behind the first
  FieldSpan* selection_spans;     // split text: selection_field_max + 1 fields of the line being selected
  FieldSpan* reconstruction_spans;  // split text: reconstruction_field_count fields of the input line
  uint8_t* sum_work_area;         // sum_work_length bytes: the results of one sum_records call
  uint8_t* sum_narrow_kept;       // sum_ucs2_max_length bytes: single-byte form of a UTF-16 field (kept record)
  uint8_t* sum_narrow_other;      // the same for the other record
  FieldPtr* sum_fields_kept;      // split text: fields 0..sum_field_max of the kept line
  FieldPtr* sum_fields_other;     // split text: fields 0..sum_field_max of the other line
};
