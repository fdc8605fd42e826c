// SortContext concern: keys and the sort record.
//
// Owner: the key-table builders (classic and extended) and the record put
// routines. The builders fix the key table, the KeyImage length and the
// SortRecord layout once per request (key_table.h shows the layout); the
// put routines fill one SortRecord per record. Fields come in this order:
// the caller's key options and list, the table and its geometry, the field
// tables of split text, the put routines' work areas.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstdint>

#include "dravonix/drvo.h"
#include "engine/context/field_span.h"
#include "engine/context/key_table.h"

struct KeyFields {
  // --- The caller's keys (parameter checks, readers) ---
  uint8_t keys_given;         // 1: the caller gave at least one key
  uint8_t whole_record_key;   // 1: no key given; the whole record (text: the whole line) is the key
  uint8_t key_options;        // text records: options of the whole-record key (`keyoption`; 0x40 stored as 0x80)
  uint8_t key_options2;       // `keyoption2`: 0 or 2 (wide characters)
  uint32_t user_key_count;    // keys of the caller (1 for the whole-record key)
  DRVOKEY* user_keys;         // extended: the engine's copy of the key list (masks, collating tables and
                              // kanji definitions copied into pool 3); default_record_key builds one entry

  // --- The key table and the SortRecord geometry (key-table builders) ---
  KeyTable* key_table;          // descriptors, encoders and restorers of the request
  uint32_t key_image_length;    // bytes of the KeyImage: parts summed, rounded up to 4, at least 4
  uint32_t sort_record_length;  // bytes of one SortRecord (a multiple of 4)
  uint32_t line_offset;         // variable: where the record's length word and data lie in the SortRecord;
                                // text: where the line lies (0 when the whole line is the key)
  uint32_t line_length_offset;  // text: where the line length (uint32) lies, the last 4 bytes
  uint32_t line_zero_reach;     // text, reused slots: bytes behind a line's start a put clears
                                // (set by put_record_for_reused_slots, once per run generation)
  uint32_t key_field_max;       // split text: the highest field number a key (or kanji reading) names
  uint8_t text_unit_size;       // text records: bytes per character unit, 2 for UTF-16 code sets, else 1
                                // (0 counts as 1); the put routines look for the line end unit by unit
                                // (set by kzr1setf and choose_field_splitters)

  // --- Per-run areas (run set-ups) ---
  FieldSpan* key_spans;         // split text: fields 0..key_field_max of the line being put
  uint8_t* key_work_buffer;     // scratch of the key encoders, 2 x key_work_size bytes (also called key_scratch)
  uint32_t key_work_size;       // the larger of key_image_length and selection_buffer_length
  uint32_t copy_line_length;    // copy function, text: length of the rebuilt line with its separator (put routine)
  uint8_t* record_work_buffer;  // rebuilt or padded record: output record length (+4 variable), rounded up to 4
  const uint8_t* current_record;  // the record the encoders read (set by the put routine before encoding;
                                  // read by the kanji reading field)
};
