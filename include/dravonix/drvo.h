/* The engine interface: the records a program hands to the sort engine,
 * the two entry points it calls, and the request-context fields it may
 * read. The field type codes (FT_ASC, ...) and the key order bytes a
 * request names come with this header (dravonix/dvxfield.h).
 *
 * The header has two parts:
 *
 *   1. The interface a program uses, all of it the load stub library's
 *      (libdravonix.so, -ldravonix), which exports drvoopen and drvoclse
 *      only. A program describes one request in its own records and calls
 *      drvoopen (interface version word, DRVOFUNC, DRVOPRIM, DRVOREC,
 *      DRVOKEY, DRVOFILE, DRVOOPT): the stub loads the engine library the
 *      machine store names, fills DRVOFUNC and runs the initialiser.
 *      Records are then passed through the put, get and merge slots of
 *      DRVOFUNC when the program itself supplies or takes them; drvoclse
 *      ends the request and unloads the engine. A new program uses the
 *      word DRVO_WORD_1160 with the classic records (DRVOPRIM, DRVOFILE,
 *      DRVOOPT), as dravo and the windowed front end do; DRVO_WORD_2020
 *      with the extended records is the word of dravoex. The other words
 *      select older layouts, which the engine still accepts.
 *   2. The engine's own entry points and layout levels: what the load stub
 *      resolves in the engine library and puts into DRVOFUNC, the record
 *      entries those slots hold, the probes and the window-message pump
 *      hook. A program never calls them by name (the stub library does not
 *      export them); they are declared here for the engine and its front
 *      ends, which are built from the same header.
 *
 * Two families of records exist, chosen by the interface version word:
 *   - classic (words 0x0110.. to 0x1160..): DRVOPRIM, DRVOFILE, DRVOOPT with
 *     the caller blocks they point to;
 *   - extended (0x2010.., 0x2020..): DRVOPRIM_EX, DRVOFILE_EX, DRVOOPT_EX,
 *     the input and output file tables and their attribute records.
 * DRVOFUNC, DRVOKEY and DVKANJI are common to both. DRVOREC is one record
 * for both: its last two words (put_side_operations, get_side_operations)
 * belong to the extended interface; classic callers leave them 0 and the
 * engine reads them only under an extended word. DRVOREC_CLASSIC_SIZE marks
 * where the classic part ends. Because the layout of the parameter, file and
 * option records depends on the word, drvoopen, drvoclse and the init and
 * term slots take those three records untyped.
 *
 * These are 64-bit layouts: every address is a real pointer, alignment is
 * natural and every hole is an explicit _padN member. A list is a 32-bit
 * count followed by its entries (after padding where the entries hold
 * pointers). Code uses the fields by name; the static assertions pin the
 * layouts shared by the front ends and the engine, which are built apart.
 *
 * Threads: a request belongs to the thread that opened it (every call of
 * its slots and its drvoclse come from that thread); separate requests may
 * run on separate threads at once, except requests with COBOL files (their
 * run-time library serves one request at a time). The message pump hook of
 * part 2 is one for the whole process. docs/library.md says more. */
#ifndef DRAVONIX_DRVO_H
#define DRAVONIX_DRVO_H

#include <stddef.h>
#include <stdint.h>

#include "dravonix/dvxcommon.h"
#include "dravonix/dvxfield.h"
#include "dravonix/dvxplugin.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ==========================================================================
 * Part 1: the interface a program uses
 * ========================================================================== */

/* ---- Interface version word ------------------------------------------
 * The first argument of drvoopen and drvoclse; only its high 16 bits
 * count. DRVO_WORD_1160 is the word of a new program. Each word maps to a
 * layout level (part 2) against which the parameter checks gate fields and
 * values. */
enum {
  DRVO_WORD_0110 = 0x01100000,  /* classic, level 0 */
  DRVO_WORD_1010 = 0x10100000,  /* classic, level 1 */
  DRVO_WORD_1110 = 0x11100000,  /* classic, level 8 */
  DRVO_WORD_1120 = 0x11200000,  /* classic, level 3 */
  DRVO_WORD_1130 = 0x11300000,  /* classic, level 4 */
  DRVO_WORD_1140 = 0x11400000,  /* classic, level 5 */
  DRVO_WORD_1150 = 0x11500000,  /* classic, level 6 */
  DRVO_WORD_1151 = 0x11510000,  /* classic, level 8 */
  DRVO_WORD_1160 = 0x11600000,  /* classic, level 9: the windowed front end and dravo */
  DRVO_WORD_2010 = 0x20100000,  /* extended, level 100 */
  DRVO_WORD_2020 = 0x20200000   /* extended, level 102: dravoex */
};

/* Result codes the load stub and the record entries store in
 * DRVOREC.result_code themselves. */
enum {
  DRVO_RC_WORD_REFUSED = 1,     /* the interface word is refused */
  DRVO_RC_NO_ENGINE = 2,        /* the engine library cannot be found, loaded or resolved */
  DRVO_RC_UNLOAD_FAILED = 3,    /* unloading the engine library failed */
  DRVO_RC_PUT_NO_REQUEST = 101, /* put without a request handle */
  DRVO_RC_GET_NO_REQUEST = 102, /* get without a request handle */
  DRVO_RC_MERGE_NO_REQUEST = 103, /* merge without a request handle */
  DRVO_RC_NOTHING_TO_CLOSE = 104 /* drvoclse with neither a request nor a loaded engine */
};

/* DRVOREC.request_status and DRVOREC.merge_status */
enum {
  DRVO_REQUEST_RECORD = 16,     /* one record (or one block) */
  DRVO_REQUEST_END = 17,        /* end of data */
  DRVO_MERGE_WANTS_RECORD = 0x20, /* ' ': the merge wants the next record of merge_input */
  DRVO_MERGE_WANTS_NOTHING = 0x21 /* '!': the merge wants no record now */
};

/* IndexKeyItem (and the engine's IndexKeyDescriptionItem) bytes. */
enum {
  INDEX_FLAG_INDEX_COMPRESSION = 0x01,  /* idx_flag: index compression */
  INDEX_FLAG_DUPLICATES = 0x02,         /* idx_flag: duplicate keys (not with UNIQUE) */
  INDEX_FLAG_UNIQUE = 0x04,             /* idx_flag: unique keys */
  INDEX_FLAG_RECORD_COMPRESSION = 0x08, /* idx_flag: record compression */
  INDEX_ORDER_ASCENDING = 0x10,         /* order byte */
  INDEX_ORDER_DESCENDING = 0x20,        /* order byte */
  INDEX_KEY_DUPLICATES = 0x02,          /* flags: duplicate key values allowed */
  INDEX_KEY_UNIQUE = 0x04,              /* flags: unique key */
  INDEX_KEY_PRIMARY = 0x10,             /* flags: segment of the primary key */
  INDEX_KEY_ALTERNATE = 0x20,           /* flags: segment of an alternate key */
  INDEX_KEY_LAST_SEGMENT = 0x40         /* flags: last segment of its key */
};

/* Equal-key bytes of an extended request: DRVOOPT_EX.optfunc (keep input
 * order or suppress), DVOUTFILE_ATTR.optfunc (suppress only) and the
 * outrecpos of both (which record of an equal-key group is kept). */
enum {
  DRVO_EX_KEEP_INPUT_ORDER = 0xB1,  /* optfunc: equal keys keep their input order */
  DRVO_EX_SUPPRESS = 0xB2,          /* optfunc: one record of each equal-key group */
  DRVO_EX_KEEP_FIRST = 0xA1,        /* outrecpos: keep the first record of the group */
  DRVO_EX_KEEP_LAST = 0xA2          /* outrecpos: keep the last */
};

/* Option bits of DRVOPRIM.optionfunc. Level 0 of the classic interface
 * takes KEEP_INPUT_ORDER, SUPPRESS, SUMMATION and MESSAGES_TO_STDERR; the
 * extended DRVOPRIM_EX.optionfunc takes REVERSE and MESSAGES_TO_STDERR
 * only. */
enum {
  DRVO_OPT_KEEP_INPUT_ORDER = 0x01,   /* equal keys keep their input order */
  DRVO_OPT_SUPPRESS = 0x02,           /* of records with equal keys one is kept */
  DRVO_OPT_SUMMATION = 0x04,          /* DRVOOPT.summation is read: equal keys are summed */
  DRVO_OPT_SELECTION = 0x08,          /* DRVOOPT.selection is read */
  DRVO_OPT_RECONSTRUCTION = 0x10,     /* DRVOOPT.reconstruction is read */
  DRVO_OPT_REVERSE = 0x40,            /* reverse order: the whole-record key descends */
  DRVO_OPT_MESSAGES_TO_STDERR = 0x80  /* the request's console messages go to the standard error stream */
};

/* Record-passing bits: DRVOPRIM.recoprat and DRVOPRIM_EX.recoprat. With
 * none set the engine reads and writes the files named in DRVOFILE. */
enum {
  DRVO_PASS_PUT_RECORDS = 0x01,  /* the caller puts the input one record per call */
  DRVO_PASS_GET_RECORDS = 0x02,  /* the caller gets the output one record per call */
  DRVO_PASS_PUT_BLOCKS = 0x04,   /* the caller puts the input in blocks of records */
  DRVO_PASS_GET_BLOCKS = 0x08    /* the caller gets whole output buffers */
};

/* File-operation bits: DRVOPRIM.fileoprat, and the file_oprat bytes of the
 * extended DVINFILE_ATTR and DVOUTFILE_ATTR. */
enum {
  DRVO_FILE_OUTPUT_MAY_BE_INPUT = 0x13, /* fileoprat, all three bits: an output may be one of the inputs */
  DRVO_FILE_OVERWRITE_LEVEL0 = 0x01,    /* fileoprat at level 0, alone: the same for a sort or a copy */
  DRVO_FILE_STDOUT = 0x20,              /* fileoprat: the standard output when no output is named */
  DRVO_FILE_STDIN = 0x40,               /* fileoprat: the standard input when no input is named */
  DRVO_INFILE_OVERWRITE = 0x01,         /* DVINFILE_ATTR.file_oprat: an output may be one of these files */
  DRVO_INFILE_EOF_EFFECT = 0x08,        /* DVINFILE_ATTR.file_oprat: an end-of-file mark (1Ah) ends the input */
  DRVO_INFILE_EOF_IGNORE = 0x10,        /* DVINFILE_ATTR.file_oprat: an end-of-file mark is data */
  DRVO_OUTFILE_PASSED = 0x02,           /* DVOUTFILE_ATTR.file_oprat: passed to the plug-in, no meaning of its own */
  DRVO_OUTFILE_REMOVEEOF = OUTPUT_FLAG_NO_EOF_MARK /* DVOUTFILE_ATTR.file_oprat: no end-of-file mark (the plug-in's bit) */
};

typedef struct DRVOFUNC DRVOFUNC;
typedef struct DRVOREC DRVOREC;
typedef struct DRVOPRIM DRVOPRIM;
typedef struct DRVOKEY DRVOKEY;
typedef struct DRVOFILE DRVOFILE;
typedef struct DRVOOPT DRVOOPT;
typedef struct DRVOPRIM_EX DRVOPRIM_EX;
typedef struct DRVOFILE_EX DRVOFILE_EX;
typedef struct DRVOOPT_EX DRVOOPT_EX;
typedef struct DVKANJI DVKANJI;
typedef struct SortContextPublished SortContextPublished;
typedef struct ExSelectionBlock ExSelectionBlock;
typedef struct ExReconstructionBlock ExReconstructionBlock;
typedef struct SummationBlock SummationBlock;

/* ---- Function table and result record ---------------------------------- */

/* put, get and merge slots: the caller's DRVOREC is the only argument. */
typedef int32_t (*DrvoRecordProc)(DRVOREC *rec);
/* init slot: the seven arguments of drvoopen. prim, file and opt are the
 * classic or extended records as the interface word says. */
typedef int32_t (*DrvoInitProc)(uint32_t word, DRVOFUNC *func, void *prim, DRVOREC *rec,
                                DRVOKEY *key, void *file, void *opt);
/* term slot: (DRVOPRIM or DRVOPRIM_EX, DRVOREC); the first is not used. */
typedef int32_t (*DrvoTermProc)(void *prim, DRVOREC *rec);

/* The caller's function table of one request, handed over zero-filled. */
struct DRVOFUNC {
  DrvoRecordProc put;           /* kzr5chkp after loading; drvoput once set up; kzr5chkp again when input ends */
  DrvoRecordProc get;           /* kzr5chkg after loading; drvoget once set up; kzr5chkg again at end of data */
  DrvoRecordProc merge;         /* kzr5chkm after loading; drvomrge once set up */
  DrvoInitProc init;            /* kzr5init or kzr5ex_init */
  DrvoTermProc term;            /* kzr5term */
  void *spare1;                 /* never written except by clearing */
  void *spare2;                 /* never written except by clearing */
  void *module;                 /* module handle of the loaded engine library */
};
DVX_PIN_SIZE(DRVOFUNC, 64);
DVX_PIN_AT(DRVOFUNC, put, 0);
DVX_PIN_AT(DRVOFUNC, get, 8);
DVX_PIN_AT(DRVOFUNC, merge, 16);
DVX_PIN_AT(DRVOFUNC, init, 24);
DVX_PIN_AT(DRVOFUNC, term, 32);
DVX_PIN_AT(DRVOFUNC, spare1, 40);
DVX_PIN_AT(DRVOFUNC, spare2, 48);
DVX_PIN_AT(DRVOFUNC, module, 56);

/* Extended interface: what to apply to records the caller puts. */
typedef struct PutSideOperations {
  const ExSelectionBlock *selection; /* selection of the put records, or 0 */
  const ExReconstructionBlock *reconstruction; /* reconstruction of the put records, or 0 */
} PutSideOperations;
DVX_PIN_SIZE(PutSideOperations, 16);
DVX_PIN_AT(PutSideOperations, reconstruction, 8);

/* Extended interface: what to apply to records the caller gets. */
typedef struct GetSideOperations {
  const ExSelectionBlock *selection; /* selection of the got records, or 0 */
  const ExReconstructionBlock *reconstruction; /* reconstruction of the got records, or 0 */
  const SummationBlock *summation; /* summation of the got records, or 0 */
} GetSideOperations;
DVX_PIN_SIZE(GetSideOperations, 24);
DVX_PIN_AT(GetSideOperations, reconstruction, 8);
DVX_PIN_AT(GetSideOperations, summation, 16);

/* The request's result and record-exchange record, owned by the caller. */
struct DRVOREC {
  SortContextPublished *request_handle; /* the request's context; set by the initialiser, cleared by drvoclse */
  int32_t result_code;          /* 0, the first nonzero result code, a stub code (DRVO_RC_*), or 115/116/119 when summation stopped */
  uint32_t put_count;           /* records accepted by drvoput or given to the merge; after a copy its input count */
  uint32_t get_count;           /* records handed out by drvoget or the merge; after a copy its output count */
  uint32_t _pad20;              /* alignment */
  void *record;                 /* record (or block) address of put and get, and records given to the merge */
  uint32_t record_length;       /* bytes at record */
  uint8_t request_status;       /* DRVO_REQUEST_RECORD or DRVO_REQUEST_END */
  uint8_t merge_status;         /* DRVO_MERGE_WANTS_RECORD or DRVO_MERGE_WANTS_NOTHING */
  uint16_t merge_input;         /* merge input number wanted, from 0 */
  void *merged_record;          /* merged record address (merge whose output the caller takes) */
  uint32_t merged_length;       /* bytes at merged_record */
  uint32_t unused_by_engine;    /* not used by the engine */
  int32_t sub_error_code;       /* detail code of the failing plug-in */
  uint32_t _pad60;              /* alignment */
  const PutSideOperations *put_side_operations; /* extended only: operations on put records, or 0 */
  const GetSideOperations *get_side_operations; /* extended only: operations on got records, or 0 */
};
#define DRVOREC_CLASSIC_SIZE 64   /* bytes of the classic part (up to put_side_operations) */
#define DRVOREC_EXTENDED_SIZE 80  /* bytes of the whole record */
DVX_PIN_SIZE(DRVOREC, DRVOREC_EXTENDED_SIZE);
DVX_PIN_AT(DRVOREC, request_handle, 0);
DVX_PIN_AT(DRVOREC, result_code, 8);
DVX_PIN_AT(DRVOREC, put_count, 12);
DVX_PIN_AT(DRVOREC, get_count, 16);
DVX_PIN_AT(DRVOREC, record, 24);
DVX_PIN_AT(DRVOREC, record_length, 32);
DVX_PIN_AT(DRVOREC, request_status, 36);
DVX_PIN_AT(DRVOREC, merge_status, 37);
DVX_PIN_AT(DRVOREC, merge_input, 38);
DVX_PIN_AT(DRVOREC, merged_record, 40);
DVX_PIN_AT(DRVOREC, merged_length, 48);
DVX_PIN_AT(DRVOREC, unused_by_engine, 52);
DVX_PIN_AT(DRVOREC, sub_error_code, 56);
DVX_PIN_AT(DRVOREC, put_side_operations, DRVOREC_CLASSIC_SIZE);
DVX_PIN_AT(DRVOREC, get_side_operations, 72);

/* ---- Lists shared by both interfaces ------------------------------------ */

/* A count followed by that many NUL-terminated names. */
typedef struct NameList {
  uint32_t count;               /* number of names */
  uint32_t _pad4;               /* alignment */
  const char *names[];          /* count names (an entry may be 0 where a list allows it) */
} NameList;
DVX_PIN_SIZE(NameList, 8);
DVX_PIN_AT(NameList, names, 8);

/* Kanji key definition, pointed to by a kanji key. The caller fills the
 * first 16 bytes; the engine fills the two conversion words. */
struct KanjiConversion;         /* the engine's conversion entry of one type */
struct DVKANJI {
  uint8_t attribute_codes[4];   /* up to four of 1, 2, 4, 8, 16, 32; a 0 ends the list */
  uint8_t Kkey_form;            /* 1 attribute key, 2 reading then attribute key, 4 (refused) */
  uint8_t passed_on[2];         /* 0; passed on unread */
  uint8_t reading_type;         /* FieldTypeCode of the reading field (form 2): 161, 177, 179, 203, 218; 0 none */
  uint32_t reading_position;    /* reading field: byte offset in the record, or field number for split text */
  uint32_t reading_length;      /* reading field: bytes (form 2: above 0) */
  struct KanjiConversion *key_conversion; /* set by the engine: conversion of the key field's type */
  struct KanjiConversion *reading_conversion; /* set by the engine: conversion of the reading field's type */
};
DVX_PIN_SIZE(DVKANJI, 32);
DVX_PIN_AT(DVKANJI, Kkey_form, 4);
DVX_PIN_AT(DVKANJI, reading_type, 7);
DVX_PIN_AT(DVKANJI, reading_position, 8);
DVX_PIN_AT(DVKANJI, reading_length, 12);
DVX_PIN_AT(DVKANJI, key_conversion, 16);
DVX_PIN_AT(DVKANJI, reading_conversion, 24);

/* One key, the most significant first. The same layout serves both
 * interfaces; only the meaning of one option bit differs (text part then
 * number part: 0x40 classic, 0x80 extended). */
typedef struct KeyEntry {
  uint32_t position;            /* byte offset in the record data, or field number for split text */
  uint32_t length;              /* bytes; type 193: the bit mask (below 256) */
  uint8_t type;                 /* FieldTypeCode */
  uint8_t order;                /* 0x10 ascending, 0x20 descending */
  uint8_t options;              /* text keys 0x01 skip leading blanks, 0x02 dictionary order, 0x04 ignore controls, 0x08 fold case, 0x10 arithmetic; 0x20 kanji key; 0x40/0x80 text then number */
  uint8_t options2;             /* 0, or 2 character-wise (wide characters) */
  uint32_t _pad12;              /* alignment */
  union {
    const uint8_t *collating_table; /* type 202: the 256-byte collating table */
    DVKANJI *kanji;             /* kanji keys: the kanji definition */
    const uint8_t *mask;        /* the engine's own copies of type-193 keys: the mask byte */
  } extra;                      /* 0 for every other key */
} KeyEntry;
DVX_PIN_SIZE(KeyEntry, 24);
DVX_PIN_AT(KeyEntry, length, 4);
DVX_PIN_AT(KeyEntry, type, 8);
DVX_PIN_AT(KeyEntry, order, 9);
DVX_PIN_AT(KeyEntry, options, 10);
DVX_PIN_AT(KeyEntry, options2, 11);
DVX_PIN_AT(KeyEntry, extra, 16);

/* The key list; a count of 0 (or no DRVOKEY) makes the whole record the key. */
struct DRVOKEY {
  uint32_t count;               /* number of keys */
  uint32_t _pad4;               /* alignment */
  KeyEntry keys[];              /* count keys */
};
DVX_PIN_SIZE(DRVOKEY, 8);
DVX_PIN_AT(DRVOKEY, keys, 8);

/* One summation field (the classic block and the extended summation
 * blocks share it). */
typedef struct SummationField {
  uint32_t position;            /* byte offset, or field number for split text */
  uint32_t length;              /* bytes */
  uint8_t type;                 /* FieldTypeCode */
  uint8_t format1;              /* text records: sign form 0, 161 always, 162 only when negative */
  uint8_t format2;              /* text records: fill 0, 177 zeros, 178 blanks, 179 blanks then removed */
  uint8_t reserved11;           /* 0 */
} SummationField;
DVX_PIN_SIZE(SummationField, 12);
DVX_PIN_AT(SummationField, type, 8);
DVX_PIN_AT(SummationField, format1, 9);
DVX_PIN_AT(SummationField, format2, 10);

struct SummationBlock {
  uint32_t count;               /* number of fields */
  SummationField fields[];      /* count fields */
};
DVX_PIN_SIZE(SummationBlock, 4);
DVX_PIN_AT(SummationBlock, fields, 4);

/* ---- Classic parameter records ------------------------------------------ */

/* What to do and how the records look. */
struct DRVOPRIM {
  uint32_t reserved0;           /* not read */
  uint8_t function;             /* 's' sort, 'm' merge, 'c' copy */
  uint8_t recform;              /* 0 not given, 'f' fixed, 'v' variable */
  uint8_t optionfunc;           /* DRVO_OPT_* bits: input order, suppress, sum, select, reconstruct, reverse, stderr */
  uint8_t fileoprat;            /* DRVO_FILE_* bits: an output may be an input, stdout, stdin */
  uint8_t recoprat;             /* 0x01 put records, 0x04 put blocks, 0x02 get records, 0x08 get blocks */
  uint8_t msglevel;             /* message level 1..6; 0 unset */
  uint8_t cdmode;               /* code set: 0 or 236..242 */
  uint8_t chklevel;             /* check level; 0 unset */
  uint32_t reclen;              /* record length in bytes; 0 take it from the files */
  uint32_t input_string;        /* number of merge inputs */
  uint32_t memsize;             /* memory size in bytes; without memarea the engine writes the pool limit back */
  void *memarea;                /* caller memory area; without one the engine writes the context address back */
  uint32_t reserved28;          /* not read */
  uint32_t _pad36;              /* alignment */
  const char *fldsep;           /* field separator: NUL-terminated bytes, UTF-16 ended by a zero unit for 240/242; 0 one blank */
  uint8_t debuginfo;            /* 1 keep the work files */
  uint8_t fieldmode;            /* 0 none, 243 split fields, 244 fixed positions (nonzero: text records) */
  uint8_t keyoption;            /* whole-record key options of text records: 0x01 0x02 0x04 0x08 0x10 0x40 (0x80 read as 0x40) */
  uint8_t keyoption2;           /* 0 or 2 (wide characters) */
  uint8_t linedlmt;             /* record separator: 0/3 CR LF, 1 LF, 2 CR */
  uint8_t reserved41;           /* not read */
  uint8_t altmode;              /* EBCDIC table variant 0, 1, 2 */
  uint8_t reserved43;           /* not read */
};
DVX_PIN_SIZE(DRVOPRIM, 56);
DVX_PIN_AT(DRVOPRIM, function, 4);
DVX_PIN_AT(DRVOPRIM, recform, 5);
DVX_PIN_AT(DRVOPRIM, optionfunc, 6);
DVX_PIN_AT(DRVOPRIM, fileoprat, 7);
DVX_PIN_AT(DRVOPRIM, recoprat, 8);
DVX_PIN_AT(DRVOPRIM, msglevel, 9);
DVX_PIN_AT(DRVOPRIM, cdmode, 10);
DVX_PIN_AT(DRVOPRIM, chklevel, 11);
DVX_PIN_AT(DRVOPRIM, reclen, 12);
DVX_PIN_AT(DRVOPRIM, input_string, 16);
DVX_PIN_AT(DRVOPRIM, memsize, 20);
DVX_PIN_AT(DRVOPRIM, memarea, 24);
DVX_PIN_AT(DRVOPRIM, reserved28, 32);
DVX_PIN_AT(DRVOPRIM, fldsep, 40);
DVX_PIN_AT(DRVOPRIM, debuginfo, 48);
DVX_PIN_AT(DRVOPRIM, linedlmt, 52);
DVX_PIN_AT(DRVOPRIM, altmode, 54);

/* FileSystemTypeCode per input, one byte each, in input order. */
typedef struct FileSystemCodeList {
  uint32_t count;               /* number of codes */
  uint8_t codes[];              /* count codes, no padding */
} FileSystemCodeList;
DVX_PIN_SIZE(FileSystemCodeList, 4);
DVX_PIN_AT(FileSystemCodeList, codes, 4);

/* One named output of a divided output (classic). */
typedef struct OutputFileEntry {
  const char *path;             /* the output's path name */
  uint8_t fs_code;              /* the output's FileSystemTypeCode (read by the message set-up only) */
  uint8_t reserved9[3];         /* 0 */
  uint32_t reserved12;          /* 0 */
  uint32_t reserved16;          /* 0 */
  uint32_t _pad20;              /* alignment */
} OutputFileEntry;
DVX_PIN_SIZE(OutputFileEntry, 24);
DVX_PIN_AT(OutputFileEntry, fs_code, 8);

/* An output-list entry; in a Btrieve request the first entry holds the
 * Btrieve description instead of an output. */
typedef union OutputListEntry {
  OutputFileEntry file;         /* an output file */
  BtrieveFileSpec btrieve;      /* first entry of a Btrieve request */
} OutputListEntry;
DVX_PIN_SIZE(OutputListEntry, 24);

typedef struct OutputList {
  uint32_t count;               /* number of entries */
  uint32_t _pad4;               /* alignment */
  OutputListEntry *entries[];   /* count entry addresses */
} OutputList;
DVX_PIN_SIZE(OutputList, 8);
DVX_PIN_AT(OutputList, entries, 8);

/* One segment of an index key of an indexed output. */
typedef struct IndexKeyItem {
  uint32_t position;            /* byte offset of the segment */
  uint32_t length;              /* bytes */
  uint8_t type;                 /* FieldTypeCode */
  uint8_t order;                /* INDEX_ORDER_ASCENDING or _DESCENDING */
  uint8_t flags;                /* INDEX_KEY_PRIMARY/_ALTERNATE, _DUPLICATES/_UNIQUE, _LAST_SEGMENT */
  uint8_t flags2;               /* further bits 0x01 s, 0x02 l, 0x04 t; passed on unchanged */
} IndexKeyItem;
DVX_PIN_SIZE(IndexKeyItem, 12);
DVX_PIN_AT(IndexKeyItem, type, 8);
DVX_PIN_AT(IndexKeyItem, flags2, 11);

/* Index description of an indexed output: the primary key's segments first,
 * then each alternate key's. */
typedef struct IndexDescription {
  uint8_t idx_flag;             /* INDEX_FLAG_* */
  uint8_t reserved1[3];         /* 0 */
  uint32_t count;               /* number of items */
  IndexKeyItem items[];         /* count items */
} IndexDescription;
DVX_PIN_SIZE(IndexDescription, 8);
DVX_PIN_AT(IndexDescription, count, 4);
DVX_PIN_AT(IndexDescription, items, 8);

/* The files of a classic request. */
struct DRVOFILE {
  const NameList *input_list;   /* input path names; 0 or count 0: no input files */
  const char *output_name;      /* output path name; 0 none */
  const NameList *work_file_list; /* work-file names (sort only; an entry may be 0) */
  const char *message_file;     /* message file name; 0 none */
  const FileSystemCodeList *input_fs_codes; /* FileSystemTypeCode per input; inputs beyond it take the one before */
  uint8_t output_fs_code;       /* output FileSystemTypeCode */
  uint8_t output_option;        /* output-division flag; 1 also lets a folder be the output */
  uint8_t reserved22[2];        /* 0 */
  uint32_t _pad44;              /* alignment */
  const IndexDescription *index_description; /* indexed output; 0 none */
  const OutputList *output_list; /* outputs of a divided output; 0 or count 0 none */
  uint32_t reserved32;          /* 0 */
  uint32_t _pad68;              /* alignment */
};
DVX_PIN_SIZE(DRVOFILE, 72);
DVX_PIN_AT(DRVOFILE, input_list, 0);
DVX_PIN_AT(DRVOFILE, output_name, 8);
DVX_PIN_AT(DRVOFILE, work_file_list, 16);
DVX_PIN_AT(DRVOFILE, message_file, 24);
DVX_PIN_AT(DRVOFILE, input_fs_codes, 32);
DVX_PIN_AT(DRVOFILE, output_fs_code, 40);
DVX_PIN_AT(DRVOFILE, output_option, 41);
DVX_PIN_AT(DRVOFILE, index_description, 48);
DVX_PIN_AT(DRVOFILE, output_list, 56);
DVX_PIN_AT(DRVOFILE, reserved32, 64);

/* One classic selection condition. */
typedef struct SelectionCondition {
  uint8_t op;                   /* 209 eq, 210 ne, 211 gt, 212 ge, 213 lt, 214 le */
  uint8_t operand1_type;        /* FieldTypeCode of operand 1 */
  uint8_t operand2_kind;        /* 241 constant, else the FieldTypeCode of an operand-2 field */
  uint8_t attributes;           /* text records: text option bits 0x01..0x10 */
  uint32_t operand1_position;   /* byte offset, or field number for split text */
  uint32_t operand1_length;     /* bytes; type 193: the bit mask */
  uint32_t _pad12;              /* alignment */
  union {
    uint32_t position;          /* operand-2 field: byte offset or field number */
    const uint8_t *constant;    /* constant: its bytes */
  } operand2;
  uint32_t operand2_length;     /* bytes of the operand-2 field or constant */
  uint8_t action_true;          /* 230 keep and stop, 231 drop and stop, 232 jump, 233 next entry */
  uint8_t action_false;         /* as action_true */
  uint8_t reserved22;           /* 0 */
  uint8_t char_form;            /* 0, or 2 character-wise */
  uint32_t target_true;         /* entry index of a true jump */
  uint32_t target_false;        /* entry index of a false jump */
  const uint8_t *collating_table; /* type 202: the 256-byte collating table */
} SelectionCondition;
DVX_PIN_SIZE(SelectionCondition, 48);
DVX_PIN_AT(SelectionCondition, operand1_type, 1);
DVX_PIN_AT(SelectionCondition, operand2_kind, 2);
DVX_PIN_AT(SelectionCondition, attributes, 3);
DVX_PIN_AT(SelectionCondition, operand1_position, 4);
DVX_PIN_AT(SelectionCondition, operand1_length, 8);
DVX_PIN_AT(SelectionCondition, operand2, 16);
DVX_PIN_AT(SelectionCondition, operand2_length, 24);
DVX_PIN_AT(SelectionCondition, action_true, 28);
DVX_PIN_AT(SelectionCondition, action_false, 29);
DVX_PIN_AT(SelectionCondition, char_form, 31);
DVX_PIN_AT(SelectionCondition, target_true, 32);
DVX_PIN_AT(SelectionCondition, target_false, 36);
DVX_PIN_AT(SelectionCondition, collating_table, 40);

typedef struct SelectionBlock {
  uint32_t count;               /* number of conditions */
  uint32_t _pad4;               /* alignment */
  SelectionCondition conditions[]; /* count conditions, evaluated from the first */
} SelectionBlock;
DVX_PIN_SIZE(SelectionBlock, 8);
DVX_PIN_AT(SelectionBlock, conditions, 8);

/* One classic reconstruction item. */
typedef struct ReconstructionItem {
  union {
    uint32_t position;          /* kinds 240, 244: byte offset or field number */
    const uint8_t *constant;    /* kind 241: the constant's bytes */
  } source;
  uint32_t length;              /* bytes; 0 for kind 244 */
  uint8_t kind;                 /* 240 field, 241 constant, 244 from position to the end of the record */
  uint8_t reserved13[3];        /* 0 */
} ReconstructionItem;
DVX_PIN_SIZE(ReconstructionItem, 16);
DVX_PIN_AT(ReconstructionItem, length, 8);
DVX_PIN_AT(ReconstructionItem, kind, 12);

typedef struct ReconstructionBlock {
  uint32_t count;               /* number of items */
  uint32_t _pad4;               /* alignment */
  ReconstructionItem items[];   /* count items, applied in order */
} ReconstructionBlock;
DVX_PIN_SIZE(ReconstructionBlock, 8);
DVX_PIN_AT(ReconstructionBlock, items, 8);

/* Leading records to skip, per input in input order. */
typedef struct InputSkipList {
  uint32_t count;               /* number of inputs listed */
  uint32_t skip[];              /* count skip counts (records) */
} InputSkipList;
DVX_PIN_SIZE(InputSkipList, 4);
DVX_PIN_AT(InputSkipList, skip, 4);

/* The caller blocks of a classic request; each is read only when its
 * DRVOPRIM.optionfunc bit is set. */
struct DRVOOPT {
  const SummationBlock *summation; /* summation fields */
  const SelectionBlock *selection; /* selection conditions */
  const ReconstructionBlock *reconstruction; /* reconstruction items */
  const InputSkipList *skip_list; /* leading records to skip per input; 0 none */
};
DVX_PIN_SIZE(DRVOOPT, 32);
DVX_PIN_AT(DRVOOPT, selection, 8);
DVX_PIN_AT(DRVOOPT, reconstruction, 16);
DVX_PIN_AT(DRVOOPT, skip_list, 24);

/* ---- Extended parameter records ----------------------------------------- */

/* What to do and how the records look (extended). */
struct DRVOPRIM_EX {
  uint32_t memsize;             /* pool limit in bytes; rewritten during set-up without memarea */
  uint32_t _pad4;               /* alignment */
  void *memarea;                /* caller memory area, 0 private heap; rewritten during set-up */
  uint32_t input_string;        /* merge inputs the caller passes; 0 unless function is 'm' */
  uint32_t _pad20;              /* alignment */
  const char *fldsep;           /* field separator (UTF-16 ended by a zero unit for 240/242); 0 one blank */
  uint32_t reclen;              /* record length; the largest for variable and text records */
  uint8_t unread20[8];          /* not read */
  uint8_t function;             /* 's' sort, 'm' merge, 'c' copy */
  uint8_t recform;              /* 'f' fixed, 'v' variable, 0 text */
  uint8_t optionfunc;           /* DRVO_OPT_REVERSE, DRVO_OPT_MESSAGES_TO_STDERR */
  uint8_t recoprat;             /* 1 put records, 4 put blocks, 2 get records, 8 get blocks */
  uint8_t msglevel;             /* 1..6, 0 default */
  uint8_t cdmode;               /* code set 236..242, 0 = 237 */
  uint8_t chklevel;             /* check level */
  uint8_t debuginfo;            /* 1 keep the work files */
  uint8_t fieldmode;            /* 0, 243 split fields, 244 fixed positions (nonzero: text records) */
  uint8_t keyoption;            /* whole-record key options: 0x01 0x02 0x04 0x08 0x10 0x80 */
  uint8_t keyoption2;           /* 0, or with 0x02 (wide characters) */
  uint8_t altmode;              /* EBCDIC table variant 0, 1, 2 */
  uint8_t unread40[4];          /* not read */
  uint32_t _pad60;              /* alignment */
};
DVX_PIN_SIZE(DRVOPRIM_EX, 64);
DVX_PIN_AT(DRVOPRIM_EX, memsize, 0);
DVX_PIN_AT(DRVOPRIM_EX, memarea, 8);
DVX_PIN_AT(DRVOPRIM_EX, input_string, 16);
DVX_PIN_AT(DRVOPRIM_EX, fldsep, 24);
DVX_PIN_AT(DRVOPRIM_EX, reclen, 32);
DVX_PIN_AT(DRVOPRIM_EX, function, 44);
DVX_PIN_AT(DRVOPRIM_EX, recoprat, 47);
DVX_PIN_AT(DRVOPRIM_EX, altmode, 55);
DVX_PIN_AT(DRVOPRIM_EX, unread40, 56);

/* One extended selection condition (the caller's form of a table entry). */
typedef struct ExSelectionCondition {
  uint32_t operand1_position;   /* byte offset, or field number for split text */
  uint32_t operand1_length;     /* bytes; type 193: the bit mask in the low byte */
  union {
    uint32_t position;          /* operand-2 field: byte offset or field number */
    const uint8_t *constant;    /* constant (kind 241): its bytes */
    uint64_t record_number;     /* record-number condition (kind 242): the record number, from 1 */
  } operand2;
  uint32_t operand2_length;     /* bytes of the operand-2 field or constant */
  uint8_t op;                   /* 209 eq .. 214 le */
  uint8_t operand1_type;        /* FieldTypeCode of operand 1 (0 for a record-number condition) */
  uint8_t operand2_kind;        /* 241 constant, 242 record number, else the operand-2 FieldTypeCode */
  uint8_t attributes;           /* text option bits 0x01..0x10 */
  uint8_t action_true;          /* 230 keep and stop, 231 drop and stop, 232 jump, 233 next */
  uint8_t action_false;         /* as action_true */
  uint8_t bit_mask;             /* 0 (the engine fills it for type 193) */
  uint8_t char_form;            /* 0, or 2 character-wise */
  uint32_t target_true;         /* entry index of a true jump */
  uint32_t target_false;        /* entry index of a false jump */
  uint32_t reserved36[2];       /* 0 */
  uint32_t _pad44;              /* alignment */
  const uint8_t *collating_table; /* type 202: the 256-byte collating table */
} ExSelectionCondition;
DVX_PIN_SIZE(ExSelectionCondition, 56);
DVX_PIN_AT(ExSelectionCondition, operand1_length, 4);
DVX_PIN_AT(ExSelectionCondition, operand2, 8);
DVX_PIN_AT(ExSelectionCondition, operand2_length, 16);
DVX_PIN_AT(ExSelectionCondition, op, 20);
DVX_PIN_AT(ExSelectionCondition, operand2_kind, 22);
DVX_PIN_AT(ExSelectionCondition, action_true, 24);
DVX_PIN_AT(ExSelectionCondition, bit_mask, 26);
DVX_PIN_AT(ExSelectionCondition, char_form, 27);
DVX_PIN_AT(ExSelectionCondition, target_true, 28);
DVX_PIN_AT(ExSelectionCondition, target_false, 32);
DVX_PIN_AT(ExSelectionCondition, reserved36, 36);
DVX_PIN_AT(ExSelectionCondition, collating_table, 48);

struct ExSelectionBlock {
  uint32_t count;               /* number of conditions (0 accepted) */
  uint32_t _pad4;               /* alignment */
  ExSelectionCondition conditions[]; /* count conditions */
};
DVX_PIN_SIZE(ExSelectionBlock, 8);
DVX_PIN_AT(ExSelectionBlock, conditions, 8);

/* One extended reconstruction item. */
typedef struct ExReconstructionItem {
  union {
    uint32_t position;          /* kinds 240, 243, 244: byte offset or field number */
    const uint8_t *constant;    /* kind 241: the literal's bytes */
  } source;
  uint32_t length;              /* bytes; 0 for kind 244 */
  uint32_t converted_length;    /* kind 243: must be 0 */
  uint8_t kind;                 /* 240 field, 241 literal, 242, 243, 244 to the end of the record */
  uint8_t type;                 /* FieldTypeCode of kinds 241, 242, 243 */
  uint8_t type2;                /* second FieldTypeCode of kind 243 */
  uint8_t reserved15[13];       /* 0 */
} ExReconstructionItem;
DVX_PIN_SIZE(ExReconstructionItem, 32);
DVX_PIN_AT(ExReconstructionItem, length, 8);
DVX_PIN_AT(ExReconstructionItem, converted_length, 12);
DVX_PIN_AT(ExReconstructionItem, kind, 16);
DVX_PIN_AT(ExReconstructionItem, type, 17);
DVX_PIN_AT(ExReconstructionItem, type2, 18);

struct ExReconstructionBlock {
  uint32_t count;               /* number of items */
  uint32_t _pad4;               /* alignment */
  ExReconstructionItem items[]; /* count items */
};
DVX_PIN_SIZE(ExReconstructionBlock, 8);
DVX_PIN_AT(ExReconstructionBlock, items, 8);

/* Attributes of one input group. */
typedef struct DVINFILE_ATTR {
  uint32_t record_length;       /* record length of the group's files */
  uint32_t _pad4;               /* alignment */
  const ExSelectionBlock *selection; /* the group's selection, or 0 */
  const ExReconstructionBlock *reconstruction; /* the group's reconstruction, or 0 */
  uint8_t unread12[8];          /* not read */
  uint8_t fs_code;              /* FileSystemTypeCode; 0 native */
  uint8_t file_oprat;           /* DRVO_INFILE_*: overwrite, 1Ah ends the input, 1Ah is ignored */
  uint8_t unread22[6];          /* not read */
  const BtrieveFileSpec *owner_block; /* owner names per file (its owner_names list); 0 none */
} DVINFILE_ATTR;
DVX_PIN_SIZE(DVINFILE_ATTR, 48);
DVX_PIN_AT(DVINFILE_ATTR, selection, 8);
DVX_PIN_AT(DVINFILE_ATTR, reconstruction, 16);
DVX_PIN_AT(DVINFILE_ATTR, fs_code, 32);
DVX_PIN_AT(DVINFILE_ATTR, file_oprat, 33);
DVX_PIN_AT(DVINFILE_ATTR, owner_block, 40);

/* One index key segment of an extended indexed output. */
typedef struct DVFILE_IDX_KEY {
  uint32_t position;            /* byte offset of the segment */
  uint32_t length;              /* bytes (0 marks a free item) */
  uint8_t unread8[8];           /* not read */
  uint8_t type;                 /* FieldTypeCode */
  uint8_t order;                /* INDEX_ORDER_ASCENDING or _DESCENDING */
  uint8_t method;               /* creation method: INDEX_KEY_PRIMARY or _ALTERNATE, _LAST_SEGMENT, _DUPLICATES or _UNIQUE */
  uint8_t further;              /* further bits 0x01 s, 0x02 l, 0x04 t */
  uint8_t unread20[4];          /* not read */
} DVFILE_IDX_KEY;
DVX_PIN_SIZE(DVFILE_IDX_KEY, 24);
DVX_PIN_AT(DVFILE_IDX_KEY, type, 16);
DVX_PIN_AT(DVFILE_IDX_KEY, further, 19);

typedef struct DVFILE_IDX {
  uint8_t idx_flag;             /* INDEX_FLAG_* */
  uint8_t unread1[15];          /* not read */
  uint32_t count;               /* number of key items; 0 no index description */
  DVFILE_IDX_KEY keys[];        /* count items */
} DVFILE_IDX;
DVX_PIN_SIZE(DVFILE_IDX, 20);
DVX_PIN_AT(DVFILE_IDX, count, 16);
DVX_PIN_AT(DVFILE_IDX, keys, 20);

/* Attributes of one output. */
typedef struct DVOUTFILE_ATTR {
  uint64_t max_records;         /* records per output file; 0 none */
  uint64_t max_size;            /* bytes per output file; 0 none */
  const ExSelectionBlock *selection; /* this output's selection, or 0 */
  const ExReconstructionBlock *reconstruction; /* this output's reconstruction, or 0 */
  const SummationBlock *summation; /* given for this output; only its presence is tested */
  uint8_t unread28[8];          /* not read */
  uint8_t fs_code;              /* FileSystemTypeCode */
  uint8_t file_oprat;           /* DRVO_OUTFILE_*: passed, no end-of-file mark; kept for the plug-in */
  uint8_t optfunc;              /* 0, DRVO_EX_SUPPRESS */
  uint8_t outrecpos;            /* 0, DRVO_EX_KEEP_FIRST, DRVO_EX_KEEP_LAST */
  uint8_t linedlmt;             /* own line delimiter: 0 none, 1 LF, 2 CR, 3 CR LF */
  uint8_t unread41[3];          /* not read */
  const DVFILE_IDX *index;      /* indexed output; 0 none */
} DVOUTFILE_ATTR;
DVX_PIN_SIZE(DVOUTFILE_ATTR, 64);
DVX_PIN_AT(DVOUTFILE_ATTR, max_size, 8);
DVX_PIN_AT(DVOUTFILE_ATTR, selection, 16);
DVX_PIN_AT(DVOUTFILE_ATTR, reconstruction, 24);
DVX_PIN_AT(DVOUTFILE_ATTR, summation, 32);
DVX_PIN_AT(DVOUTFILE_ATTR, fs_code, 48);
DVX_PIN_AT(DVOUTFILE_ATTR, linedlmt, 52);
DVX_PIN_AT(DVOUTFILE_ATTR, index, 56);

/* One input group: its files (read one after the other) and attributes. */
typedef struct DVINFILE_ENTRY {
  const NameList *names;        /* file names; 0 or count 0: standard input */
  const DVINFILE_ATTR *attr;    /* the group's attributes */
  uint32_t unread8[2];          /* not read */
} DVINFILE_ENTRY;
DVX_PIN_SIZE(DVINFILE_ENTRY, 24);
DVX_PIN_AT(DVINFILE_ENTRY, attr, 8);

typedef struct DVINFILE_TBL {
  uint32_t entry_no;            /* number of input groups (at least 1) */
  uint32_t _pad4;               /* alignment */
  DVINFILE_ENTRY entries[];     /* entry_no groups */
} DVINFILE_TBL;
DVX_PIN_SIZE(DVINFILE_TBL, 8);
DVX_PIN_AT(DVINFILE_TBL, entries, 8);

/* One output: its files (the parts of a divided output) and attributes. */
typedef struct DVOUTFILE_ENTRY {
  const NameList *names;        /* file names; 0 or count 0: standard output */
  const DVOUTFILE_ATTR *attr;   /* the output's attributes */
  uint32_t unread8[2];          /* not read */
} DVOUTFILE_ENTRY;
DVX_PIN_SIZE(DVOUTFILE_ENTRY, 24);
DVX_PIN_AT(DVOUTFILE_ENTRY, attr, 8);

typedef struct DVOUTFILE_TBL {
  uint32_t entry_no;            /* number of outputs (at least 1) */
  uint32_t _pad4;               /* alignment */
  DVOUTFILE_ENTRY entries[];    /* entry_no outputs */
} DVOUTFILE_TBL;
DVX_PIN_SIZE(DVOUTFILE_TBL, 8);
DVX_PIN_AT(DVOUTFILE_TBL, entries, 8);

/* The files of an extended request. */
struct DRVOFILE_EX {
  const DVINFILE_TBL *input_table;   /* input groups; 0 the caller puts the input records */
  const DVOUTFILE_TBL *output_table; /* outputs; 0 the caller gets the output records */
  const NameList *temporary_files;   /* work-file names or work directories (sort only); 0 none */
  const char *message_file;          /* message file name; 0 none */
  const char *startup_file;          /* a start-up file name; not used by the engine */
  uint32_t unused20[2];              /* not used by the engine */
};
DVX_PIN_SIZE(DRVOFILE_EX, 48);
DVX_PIN_AT(DRVOFILE_EX, output_table, 8);
DVX_PIN_AT(DRVOFILE_EX, temporary_files, 16);
DVX_PIN_AT(DRVOFILE_EX, message_file, 24);
DVX_PIN_AT(DRVOFILE_EX, startup_file, 32);

/* Whole-request options of an extended request. */
struct DRVOOPT_EX {
  const SummationBlock *summation; /* summation fields, or 0 */
  const ExReconstructionBlock *reconstruction; /* reconstruction items, or 0 */
  uint32_t unread8[2];          /* not read */
  uint8_t optfunc;              /* 0, DRVO_EX_KEEP_INPUT_ORDER, DRVO_EX_SUPPRESS */
  uint8_t outrecpos;            /* 0, DRVO_EX_KEEP_FIRST, DRVO_EX_KEEP_LAST */
  uint8_t unread18[6];          /* not read */
};
DVX_PIN_SIZE(DRVOOPT_EX, 32);
DVX_PIN_AT(DRVOOPT_EX, reconstruction, 8);
DVX_PIN_AT(DRVOOPT_EX, optfunc, 24);
DVX_PIN_AT(DRVOOPT_EX, outrecpos, 25);

/* ---- Published request-context fields ----------------------------------
 * The engine's request context begins with this record, so a front end
 * reads these fields by name through DRVOREC.request_handle. Only
 * cancel_requested and gui_temp_directory are written from outside, by the
 * windowed front end while the engine pumps its messages. */
struct SortContextPublished {
  CommonContextHeader header;   /* pools, messages, result_code (first nonzero result code), sub_error_code */
  uint64_t final_output_count;  /* copy of output_count made when the initialiser succeeds; read by the commands */
  uint64_t input_count;         /* input records read or put */
  uint64_t output_count;        /* output records written or handed out */
  uint64_t record_sequence;     /* records taken into the sort or merge (each got the next sequence number) */
  uint32_t block_records;       /* bytes of record data one input buffer holds (whole records for fixed records) */
  uint32_t block_size;          /* bytes of record data one output buffer holds */
  uint32_t work_phase;          /* 0 no work files, 1 run generation, 2 run index sort, 3 merge */
  uint32_t _pad84;              /* alignment */
  FileGroup *input_groups;      /* first input group (classic: one array in input order) */
  FileGroup *output_group;      /* first output group */
  uint64_t suppressed_by_suppress; /* records removed by duplicate suppression */
  uint64_t suppressed_by_sum;   /* records removed by summation */
  uint64_t dropped_by_select;   /* records dropped by the input-side selection */
  volatile int32_t cancel_requested; /* 0; the caller sets 1 to cancel */
  uint32_t _pad132;             /* alignment */
  const char *volatile gui_temp_directory; /* 0, or the caller's NUL-terminated work directory; a first byte 3 means none */
};
DVX_PIN_SIZE(SortContextPublished, 144);
DVX_PIN_AT(SortContextPublished, header, 0);
DVX_PIN_AT(SortContextPublished, final_output_count, 40);
DVX_PIN_AT(SortContextPublished, input_count, 48);
DVX_PIN_AT(SortContextPublished, output_count, 56);
DVX_PIN_AT(SortContextPublished, record_sequence, 64);
DVX_PIN_AT(SortContextPublished, block_records, 72);
DVX_PIN_AT(SortContextPublished, block_size, 76);
DVX_PIN_AT(SortContextPublished, work_phase, 80);
DVX_PIN_AT(SortContextPublished, input_groups, 88);
DVX_PIN_AT(SortContextPublished, output_group, 96);
DVX_PIN_AT(SortContextPublished, suppressed_by_suppress, 104);
DVX_PIN_AT(SortContextPublished, suppressed_by_sum, 112);
DVX_PIN_AT(SortContextPublished, dropped_by_select, 120);
DVX_PIN_AT(SortContextPublished, cancel_requested, 128);
DVX_PIN_AT(SortContextPublished, gui_temp_directory, 136);

/* ---- Entry points of the load stub library ----------------------------
 * prim, file and opt are DRVOPRIM/DRVOFILE/DRVOOPT under a classic word and
 * DRVOPRIM_EX/DRVOFILE_EX/DRVOOPT_EX under an extended one. (The stub is
 * also linked into every front end and into the engine library, which
 * exports it too.) */

/* Loads the engine and runs the initialiser: 0 done or ready for record
 * passing, 1 cancelled, -1 failed (result code in rec), -2 not started. */
DVX_EXPORT int32_t drvoopen(uint32_t word, DRVOFUNC *func, void *prim, DRVOREC *rec,
                            DRVOKEY *key, void *file, void *opt);
/* Ends the request through the term slot, unloads the engine, clears func. */
DVX_EXPORT int32_t drvoclse(uint32_t word, DRVOFUNC *func, void *prim, DRVOREC *rec);

/* ==========================================================================
 * Part 2: the engine's own entry points and layout levels (not for
 * programs: the load stub resolves them and a program reaches them only
 * through the slots of DRVOFUNC)
 * ========================================================================== */

/* ---- Layout levels of the interface words ------------------------------
 * No word maps to levels 2 or 7, and 0x1110 maps to 8. */
enum {
  DRVO_LEVEL_0110 = 0,
  DRVO_LEVEL_1010 = 1,
  DRVO_LEVEL_1110 = 8,
  DRVO_LEVEL_1120 = 3,
  DRVO_LEVEL_1130 = 4,
  DRVO_LEVEL_1140 = 5,
  DRVO_LEVEL_1150 = 6,
  DRVO_LEVEL_1151 = 8,
  DRVO_LEVEL_1160 = 9,
  DRVO_LEVEL_2010 = 100,
  DRVO_LEVEL_2020 = 102,
  DRVO_LEVEL_REFUSED = -1       /* any other word */
};
#define DRVO_WORD_SIGNIFICANT 0xFFFF0000u   /* the bits of a word that count */
#define DRVO_WORD_FAMILY 0xF0000000u        /* word & this == DRVO_WORD_EXTENDED selects kzr5ex_init */
#define DRVO_WORD_EXTENDED 0x20000000u

/* ---- Engine entry points ----------------------------------------------- */

/* Record passing (unchecked): 0 done, 1 end of data, -1 failure. */
DVX_EXPORT int32_t drvoput(DRVOREC *rec);
DVX_EXPORT int32_t drvoget(DRVOREC *rec);
DVX_EXPORT int32_t drvomrge(DRVOREC *rec);
/* Record passing (checked against the request and its state first). */
DVX_EXPORT int32_t kzr5chkp(DRVOREC *rec);
DVX_EXPORT int32_t kzr5chkg(DRVOREC *rec);
DVX_EXPORT int32_t kzr5chkm(DRVOREC *rec);

/* Initialisers (init slot) and terminator (term slot). */
DVX_EXPORT int32_t kzr5init(uint32_t word, DRVOFUNC *func, void *prim, DRVOREC *rec,
                            DRVOKEY *key, void *file, void *opt);
DVX_EXPORT int32_t kzr5ex_init(uint32_t word, DRVOFUNC *func, void *prim, DRVOREC *rec,
                               DRVOKEY *key, void *file, void *opt);
DVX_EXPORT int32_t kzr5term(void *prim, DRVOREC *rec);

/* Capability probes; each returns 0 (drvothrsafe: the engine makes no
 * promise of its own about threads; see the top of this header). */
DVX_EXPORT int32_t drvounicode(void);
DVX_EXPORT int32_t drvomanagedmem(void);
DVX_EXPORT int32_t drvothrsafe(void);

/* The engine library's window-message pump hook, one for the whole process.
 * Its long loops hand one pending window message per pass to the function
 * a windowed caller registers here (nullptr removes it): it handles at most
 * one message and returns 1 when it handled one, 0 when none was waiting.
 * Every request calls it, on the thread that runs the request. A caller
 * finds this entry in the engine module named by DRVOFUNC.module. */
DVX_EXPORT void dvx_set_message_pump(int (*pump)(void *user), void *user);


#ifdef __cplusplus
}
#endif

#endif
