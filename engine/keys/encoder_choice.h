// Encoder and restorer choice: kzr1setf.
//
// Once per request, after a key-table builder has filled every other word
// of the KeyDescriptors and fixed the SortRecord layout, and before any
// record is put, kzr1setf stores in each descriptor the encoder that
// writes its image and the restorer that gives the field back. The choice
// depends on the key and the request only (type, record form, code set,
// EBCDIC variant, form, order, length, kanji bit, whole-line key), so no
// encoder tests any of these per record.
//
// Which routine word is filled: text records ('r') get encode_text,
// fixed and variable records encode_fixed (key_table.h). Text records get
// a restorer only for the whole-line key and for the sequence and copy
// entries; their other keys travel inside the line.
#pragma once

#include <cstdint>

struct SortContext;

// Fills the encode and restore words of every KeyDescriptor of
// ctx->key_table. 0, or -1 after a message:
//   43 ("kzr1setf", 130), result 250: a type outside the table;
//   43 ("kzr1setf", 120), result 250: a zoned, leading-sign or year key
//     (162, 165, 166, 209, 210) while the code set is outside 236..242.
// Kanji keys get their encoders here; their libraries are opened
// afterwards by kzr0kopn (kanji_keys.h).
// On -1 the later descriptors stay unset.
int kzr1setf(SortContext* ctx);
