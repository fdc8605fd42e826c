// Cross-checks of an extended request (extended_cross_check.cpp; the field
// checks of keys, summation, selection and reconstruction in
// extended_field_check.cpp).
#pragma once

#include "dravonix/drvo.h"

struct SortContext;

// Weighs the records read by read_main_structures against each other, the
// bound plug-ins and the files' status: record lengths, text records and
// file systems, the function against its options, the merge input count,
// index descriptions, standard streams, files named twice, the equal-key
// mode, keys, the final record lengths, the byte-order-mark expectation of
// every input file, output size limits, the message file, summation,
// selection and reconstruction fields. Then it refuses (message 17, result
// 62) the record operations this engine would not apply as asked (see the
// file's top comment). 0, or -1 after the first fault's message.
int cross_check_parameters_ex(SortContext* ctx, const DRVOPRIM_EX* prim, const DRVOKEY* key, const DRVOOPT_EX* opt,
                              const DRVOFILE_EX* file, const DRVOREC* rec);

// The field checks (extended_field_check.cpp), each 0 or -1 after its
// message: key types against the code set and the text encodings (message
// 7, result 59); summation fields (message 8, result 60; overlaps message
// 16, result 61); selection entries of every input and output group
// (message 10, result 63); reconstruction items of the request, every input
// group and every output (message 9, result 64).
int check_key_types_ex(SortContext* ctx);
int check_summation_fields_ex(SortContext* ctx);
int check_selection_fields_ex(SortContext* ctx);
int check_reconstruction_fields_ex(SortContext* ctx);
