// The names dravoex reads in its keyword values, with the codes they
// stand for: field types, option letters, file systems, code sets,
// operators. These are dravoex's own tables; dravo has others.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dravonix/dvxfield.h"
#include "dravonix/dvxplugin.h"

struct NameCode {
  const char* name;   // the name as typed (case-sensitive)
  uint8_t code;       // what it stands for
};

struct NameTable {
  const NameCode* rows;   // the names in the order they are tried
  size_t count;           // number of rows
};

// Field types of key= and field= (30 names); uc2 gives 213 here, the
// callers turn it into 214 under the BIG_ENDIAN byte order.
extern const NameTable kExFieldTypes;
// Types of an index key item of idxkey=: asc 161, uc2 213, ut8 161.
extern const NameTable kExIndexTypes;
// Dictionaries of vok=: std 1, dic 2, tel 4.
extern const NameTable kExVokDictionaries;
// Reading-field types of vok=: asc 161, euc 203, ebc 177, sji 179, vok 218.
extern const NameTable kExVokFieldTypes;
// Attribute letters of vok=: B 01h, S 02h, O 04h, K 08h, C 10h.
extern const NameTable kExVokAttributes;
// Option letters of a key item: b d i j n m N (options byte).
extern const NameTable kExKeyOptionLetters;
// Whole-record key letters of key=ALL: b d i j n N (keyoption).
extern const NameTable kExWholeKeyLetters;
// Field types of a condition (27 names, tried in this order).
extern const NameTable kExConditionTypes;
// Comparison operators of a condition: .eq. 209 to .le. 214.
extern const NameTable kExOperators;
// File systems of filesys= in -input and -output groups.
extern const NameTable kExOutputFileSystems;
// The two further names of -input groups: mfcidx 22, btrv 20.
extern const NameTable kExInputOnlyFileSystems;
// Code sets of icode= (u2 gives 240; the caller applies the byte order).
extern const NameTable kExCodeSets;

// The row whose name is exactly the bytes [begin, end); -1 when none.
int name_code_exact(const NameTable& table, const char* begin, const char* end);
// The row whose name the text begins with (names of one width per table);
// -1 when none. *width is the name's length.
int name_code_prefix(const NameTable& table, const char* text, size_t* width);
