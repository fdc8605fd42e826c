// The key table: one descriptor per key, with its chosen encoder and
// restorer, and the layout of the sort record the keys are encoded into.
//
// Every record the engine sorts or merges travels as a SortRecord whose
// front part, the KeyImage, holds an order-preserving image of all keys.
// Two records are ordered by comparing their KeyImages and nothing else:
// as unsigned 32-bit little-endian words, from the last word down to the
// first; the first unequal word decides. So the image's last byte is the
// most significant, and a field compared from its first byte is stored
// reversed. Example: an ascending 3-byte "asc" key and a descending 2-byte
// "fbi" key give an 8-byte image: bytes 0-1 the complemented fbi image,
// bytes 2-4 "asc" reversed, bytes 5-7 zero; the asc key decides first.
//
// SortRecord, sort_record_length bytes (a multiple of 4):
//   [0, key_image_length)      KeyImage: the sequence keys at the low end
//                              (input order at 0, first/last above it),
//                              then the user keys, last key lowest
//   copy entries (type 236)    summation field copies first (fixed and
//                              variable records), then the record stretches
//                              that no key restores
//   line_offset                variable: the record's 4-byte length word
//                              and data travel in copy entries here; text:
//                              the line without its separator, zero-filled
//   line_length_offset         text: the line length (uint32, LE), the last
//                              4 bytes. With the whole line as the key the
//                              line lies at 0 and is its own image.
//
// The KeyTable is built once during set-up (the classic and extended
// builders fill every word but the routines; kzr1setf then chooses the
// routines) and is read-only afterwards.
//
// How a descriptor holds either encoder call form: there are two typed
// routine words, `encode_fixed` and `encode_text`. kzr1setf fills exactly
// one of them for every descriptor of a request: `encode_text` when the
// record form is text ('r'), `encode_fixed` for fixed and variable records;
// the other stays null. The put routines are chosen per record form, so
// each calls only the word of its form; no per-record test is needed.
// `restore` has one form only, which is the fixed encoder form: a plain
// byte encoder that is its own inverse serves as its own restorer.
//
// Declarations only: no routine lives here.
#pragma once

#include <cstddef>
#include <cstdint>

struct SortContext;
struct DVKANJI;

// The type-specific extra word of a key or selection operand.
union KeyExtra {
  const void* none;                // no extra (null)
  const uint8_t* mask;             // "bit": the mask byte
  const uint8_t* collating_table;  // "col": the engine's 256-byte copy of the collating table
  DVKANJI* kanji;                  // kanji keys: the engine's copy of the DVKANJI block
};
static_assert(sizeof(KeyExtra) == 8, "KeyExtra is one pointer");

// Encoder, fixed and variable records (also the selection interpreter of
// such records): writes the image of `length` field bytes at `image`.
// Result: the image length, or -1 when the key cannot be encoded (reported
// where there is something to report). Sequence encoders return `length`
// (0 in their descriptors).
typedef int32_t (*EncodeFixedFn)(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t length,
                                 uint8_t order, KeyExtra extra);

// Encoder, text records (also the text selectors): `key_length` is the
// key length K, `available` the field bytes present (K at fixed positions;
// the smaller of K and the field's actual length for split fields);
// `attributes` the key options. Result as for EncodeFixedFn.
typedef int32_t (*EncodeTextFn)(SortContext* ctx, uint8_t* image, const uint8_t* field, uint32_t key_length,
                                uint32_t available, uint8_t order, uint8_t attributes, KeyExtra extra);

// Restorer: restore(ctx, field_out, image_in, length, order, extra) writes
// the field bytes back from the image. It has the encoder's parameter
// types with the roles of the two byte pointers exchanged (the destination
// comes first in both), so a self-inverse encoder is its own restorer.
// Result: a count, or -1 after a reported failure (no restorer fails today).
typedef EncodeFixedFn RestoreFn;

// One key of the KeyTable.
struct KeyDescriptor {
  uint32_t field_offset;  // first byte of the field in the record (variable: counted from the
                          // length word, so data position p is p + 4); split text: field number
  uint32_t image_offset;  // where this key's image (or copy) starts in the SortRecord, bytes
  uint32_t length;        // field length in bytes (key length of text fields; 1 for "bit")
  uint8_t type;           // FieldTypeCode
  uint8_t attributes;     // KeyAttributeBit: text key options, 0x20 kanji key
  uint8_t order;          // KeyOrder: 0x10 ascending, 0x20 descending, 0 sequence and copy entries
  uint8_t form;           // CharacterForm: 0 plain, 1 locale collation, 2 character-wise
  KeyExtra extra;         // mask, collating table or kanji definition (DVKANJI copy); null otherwise
  EncodeFixedFn encode_fixed;  // encoder of fixed and variable records (kzr1setf); null for text records
  EncodeTextFn encode_text;    // encoder of text records (kzr1setf); null for fixed and variable records
  RestoreFn restore;           // restorer (kzr1setf); null means "no restore": the text line carries
                               // the field; restore_none means a copy entry carries it
};
static_assert(sizeof(KeyDescriptor) == 48, "KeyDescriptor 64-bit layout");
static_assert(offsetof(KeyDescriptor, extra) == 16, "KeyDescriptor: extra after the 16-byte head");

// The request's key list (SortContext.key_table): the input-order key
// (type 238) if equal keys keep input order, the first/last key (type 240)
// if the first or last of equal records is kept, the user keys from the
// last to the first (or the whole-record key), then the copy entries
// (type 236). Allocated in pool kind 3 with room for every entry the
// builder can make; `count` is the number built.
struct KeyTable {
  uint32_t count;  // descriptors in use
  uint32_t _pad0;
  KeyDescriptor entries[];  // `count` descriptors
};
static_assert(sizeof(KeyTable) == 8, "KeyTable head is 8 bytes");
