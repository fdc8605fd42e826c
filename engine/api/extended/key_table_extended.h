// The key table of an extended request (key_table_extended.cpp).
#pragma once

struct SortContext;

// Without keys from the caller: one key over the whole record (type by the
// code set, descending under reverse order, the whole-record key options).
// 0, or -1 after a memory failure.
int default_record_key(SortContext* ctx);

// Builds SortContext.key_table and the SortRecord layout from the engine's
// key list (SortContext.user_keys, already checked), with the sequence
// entries, the summation copies and the copy entries, then lets kzr1setf
// choose the encoders and restorers. 0, or -1 after a reported refusal.
int build_key_table(SortContext* ctx);

// Counts the kanji keys and their largest key and reading lengths. 0, or
// -1 after a reported refusal (kanji keys need the kanji key module).
int set_kanji_key_limits(SortContext* ctx);
