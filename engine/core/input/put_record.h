// Record put routines: one input record into one SortRecord
// (put_record.cpp; the four that rebuild the record first are put_rebuilt.h).
//
// The run set-ups store one of these eight in SortContext.put_record, by
// record form, text field mode and reconstruction; the input phase, run
// generation, the merge of pre-sorted inputs and the copy call it once per
// record. Each copies what the record form needs into the SortRecord at
// `destination`, lets every KeyDescriptor encode its part (and its copy
// entries) in KeyTable order, and answers how many bytes of the input
// block the record took. The rebuilding routines first rebuild the record
// from SortContext.reconstruction_table; in the copy function
// (SortContext.function 'c') they write the rebuilt output record to
// `destination` instead and make no SortRecord.
//
// Before the encoders run, SortContext.record_sequence is incremented (the
// first record gets 1) and SortContext.current_record is set to the record
// the encoders read.
//
// Results (the block step): fixed: record_length; variable: (L + 7) & ~3
// (rebuilt: ((L + 3) & ~3) + 4), L the length word; text: the line length
// plus the separator length. -1 after a message:
//   88, result 111: a variable length word above the record length; a text
//     line (with its separator) longer than the record length;
//   87, result 118: split text with fewer fields than the keys name;
//   73, result 67: a record too short for its reconstruction (or for the
//     per-output reconstruction that follows);
//   17, result 62: a reconstruction item of an unknown kind (variable, text).
// An encoder's -1 is passed on as it is.
#pragma once

#include <cstdint>

#include "engine/context/ctx_routines.h"

struct SortContext;

int64_t put_record_fixed(SortContext* ctx, const uint8_t* record, uint8_t* destination);
int64_t put_record_variable(SortContext* ctx, const uint8_t* record, uint8_t* destination);
// Text at fixed positions, or split text without keys (the whole line is the key).
int64_t put_record_text(SortContext* ctx, const uint8_t* record, uint8_t* destination);
// Split text with keys.
int64_t put_record_text_split(SortContext* ctx, const uint8_t* record, uint8_t* destination);
// put_record_text for a slot that is reused: the bytes behind the line are
// cleared only as far as a key at a fixed position reads (the whole area
// when the line is its own key); the padding beyond keeps what the slot
// held, which nothing reads.
int64_t put_record_text_reused(SortContext* ctx, const uint8_t* record, uint8_t* destination);

// The routine run generation uses for its reused slots, chosen once per
// call: put_record_text_reused for put_record_text (whose reach of zeros,
// the same for every record, it stores in ctx->line_zero_reach), else
// `put` itself.
PutRecordFn put_record_for_reused_slots(SortContext* ctx, PutRecordFn put);

// The routine of a sort or merge run: by record form, by the text field
// mode (split text with keys, else the whole line), and with or without
// reconstruction; null for an unknown record form.
PutRecordFn choose_put_record(const SortContext* ctx);
