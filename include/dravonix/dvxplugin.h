/* The file access plug-in interface: the records that the engine hands to
 * a plug-in library and the entry points every plug-in exports.
 *
 * The engine never touches a record file itself. Each input and output file
 * is read and written by a plug-in (the native one, the COBOL, Btrieve and
 * Micro Focus ones) loaded by name at run time. A plug-in receives:
 *   - PluginAttributes: the part of the engine's request context that
 *     describes the records (form, code set, record separator);
 *   - FileGroup: one group of files read one after the other, or one output
 *     with the files of a divided output; its tail is the RecordInfo;
 *   - FileControlBlock: one file, with its I/O block (a RunBlockDescriptor)
 *     and room for the plug-in's own per-file state;
 *   - PluginStatusBlock: one per underlying library, shared by every group
 *     bound to it (use count, error text, detail code).
 * All of them are allocated by the engine from the request's pools; a
 * plug-in allocates its own areas from the same pools through the context
 * in PluginStatusBlock.context, so everything goes with the request.
 *
 * These are 64-bit layouts: every address is a real pointer, alignment is
 * natural and every hole is an explicit _padN member. Code uses the fields
 * by name, never by byte offset. The static assertions pin the layouts so
 * that the engine and the plug-ins, built separately, always agree.
 *
 * Every entry point returns a PluginResult: 0 (or, for read and write, the
 * number of bytes delivered or written), -1 failure with a text of at most
 * 31 characters in PluginStatusBlock.error_text, -2 no memory (load, stat)
 * or a byte-size limit the writer does not support, -3 a limit smaller than
 * one record (write) or attributes that cannot be obtained (stat). */
#ifndef DRAVONIX_DVXPLUGIN_H
#define DRAVONIX_DVXPLUGIN_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Entry points that a shared object exports; everything else stays hidden. */
#ifndef DVX_EXPORT
#define DVX_EXPORT __attribute__((visibility("default")))
#endif

/* Layout pins, usable from C and C++. */
#ifndef DVX_STATIC_ASSERT
#ifdef __cplusplus
#define DVX_STATIC_ASSERT(cond, text) static_assert(cond, text)
#else
#define DVX_STATIC_ASSERT(cond, text) _Static_assert(cond, text)
#endif
#define DVX_PIN_SIZE(type, size) DVX_STATIC_ASSERT(sizeof(type) == (size), #type " size")
#define DVX_PIN_AT(type, field, offset) \
  DVX_STATIC_ASSERT(offsetof(type, field) == (offset), #type "." #field " offset")
#endif

DVX_STATIC_ASSERT(sizeof(void *) == 8, "these layouts are the 64-bit forms");

/* Records that belong to the engine or to one plug-in and are only pointed
 * to here. */
struct SortContext;           /* the engine's request context */
struct KeyTable;              /* the engine's key table */
struct SelectionTable;        /* the engine's checked selection table */
struct ReconstructionTable;   /* the engine's checked reconstruction table */
struct SummationTable;        /* the engine's checked summation table */
struct FieldSpan;             /* one text field as (offset, length) */
struct WorkFileEntry;         /* one work file of a sort */
struct RecordNode;            /* one record place of a merge buffer */
struct CarryOverArea;         /* a text reader's partial line between reads */
struct CobolIndexDescription; /* the COBOL indexed plug-in's file description */
struct NameList;              /* count + names (declared in drvo.h) */

typedef struct PluginAttributes PluginAttributes;
typedef struct PluginEntryTable PluginEntryTable;
typedef struct PluginStatusBlock PluginStatusBlock;
typedef struct FileGroup FileGroup;
typedef struct RecordInfo RecordInfo;
typedef struct FileControlBlock FileControlBlock;
typedef struct FileStatRecord FileStatRecord;
typedef struct RunBlockDescriptor RunBlockDescriptor;
typedef struct IndexKeyDescription IndexKeyDescription;
typedef struct BtrieveFileSpec BtrieveFileSpec;

/* Result of every plug-in entry point. */
typedef int32_t PluginResult;
enum {
  PLUGIN_OK = 0,                /* success (read/write: also any positive byte count) */
  PLUGIN_ERROR = -1,            /* failure; text in PluginStatusBlock.error_text */
  PLUGIN_NO_MEMORY = -2,        /* load, stat: no memory; write: size limit not supported */
  PLUGIN_LIMIT_TOO_SMALL = -3   /* write: limit below one record; stat: no attributes */
};

/* Code sets of the records (PluginAttributes.code_set). */
enum {
  CODESET_EBCDIC = 236,         /* EBCDIC */
  CODESET_ASCII = 237,          /* ASCII, the default */
  CODESET_ASCII_ZONE37 = 238,   /* ASCII with zone 3 and 7 signs */
  CODESET_ASCII_OVERPUNCH = 239, /* ASCII with overpunch letters */
  CODESET_UCS2_LE = 240,        /* UTF-16 little endian */
  CODESET_UTF8 = 241,           /* UTF-8 */
  CODESET_UCS2_BE = 242         /* UTF-16 big endian */
};

/* Record forms (PluginAttributes.record_form, FileControlBlock.record_form). */
enum {
  RECORD_FORM_FIXED = 'f',      /* fixed-length records */
  RECORD_FORM_VARIABLE = 'v',   /* 4-byte length word + data */
  RECORD_FORM_TEXT = 'r'        /* lines ending with the record separator */
};

/* FileSystemTypeCode values a plug-in reports at its first load
 * (PluginStatusBlock.type_code). */
enum {
  FS_TYPE_NATIVE = 16,          /* dvxntfs */
  FS_TYPE_COBOL_INDEXED = 18,   /* dvxcblidx */
  FS_TYPE_COBOL_RELATIVE = 19,  /* dvxcblrl */
  FS_TYPE_BTRIEVE = 20,         /* dvxbtrieve */
  FS_TYPE_MF_SEQUENTIAL = 21,   /* dvxmfcblrt */
  FS_TYPE_MF_INDEXED = 22,      /* dvxmfcblidx */
  FS_TYPE_MF_RELATIVE = 23,     /* dvxmfcblrl */
  FS_TYPE_COBOL_SEQUENTIAL = 25 /* dvxcblrt, dvxcblrtl */
};

/* Open modes (FileControlBlock.open_mode) and standard streams
 * (FileControlBlock.std_stream). */
enum {
  OPEN_MODE_READ = 'r',         /* an input file */
  OPEN_MODE_WRITE = 'w',        /* an output file */
  STD_STREAM_NONE = 0,          /* a named file */
  STD_STREAM_INPUT = 1,         /* standard input */
  STD_STREAM_OUTPUT = 2         /* standard output */
};

/* Byte-order mark kinds (FileControlBlock.input_bom_kind, output_bom_kind). */
enum {
  BOM_NONE = 0,                 /* no mark */
  BOM_UCS2_LE = 1,              /* FF FE */
  BOM_UCS2_BE = 2,              /* FE FF */
  BOM_UTF8 = 4                  /* EF BB BF */
};

/* RecordInfo.output_flags */
enum { OUTPUT_FLAG_NO_EOF_MARK = 0x04 }; /* write no end-of-file mark (1Ah) */

/* The record description a plug-in sees: inside the engine this record is
 * the member `attributes` of the request context, so the engine's record
 * form, code set and separator are these fields. reconstruct_on, key_table
 * and output_record_length are the exception: they are copies that only the
 * extended set-up fills (the engine keeps its own fields of those names), so
 * that the separator detection lengthens the output record only where the
 * extended interface asks for it. */
struct PluginAttributes {
  uint8_t record_form;          /* 'f' fixed, 'v' variable, 'r' text; 0 not given */
  uint8_t reserved1;            /* not used by plug-ins */
  uint8_t eof_mark_met;         /* 1 once a text reader met the 1Ah end-of-file mark; writers then end text outputs with it */
  uint8_t code_set;             /* code set of the request (CODESET_*) */
  uint8_t reconstruct_on;       /* extended interface: 1 when output records are rebuilt by reconstruction */
  uint8_t reserved5;            /* not used by plug-ins */
  uint8_t vql_empty_mode;       /* record-manager plug-in: 0 an empty file is fine, 1 it is an error */
  uint8_t reserved7;            /* not used by plug-ins */
  uint32_t separator_length;    /* bytes of the record separator (text records); 0 while not yet known */
  uint32_t reserved12;          /* not used by plug-ins */
  uint8_t *separator;           /* the separator bytes followed by a zero byte; 0 until the native plug-in's load gives an 8-byte area to be detected into */
  struct KeyTable *key_table;   /* extended interface: the request's key table */
  uint32_t *output_record_length; /* extended interface: the request's output record length (bytes) */
};
DVX_PIN_SIZE(PluginAttributes, 40);
DVX_PIN_AT(PluginAttributes, record_form, 0);
DVX_PIN_AT(PluginAttributes, eof_mark_met, 2);
DVX_PIN_AT(PluginAttributes, code_set, 3);
DVX_PIN_AT(PluginAttributes, reconstruct_on, 4);
DVX_PIN_AT(PluginAttributes, vql_empty_mode, 6);
DVX_PIN_AT(PluginAttributes, separator_length, 8);
DVX_PIN_AT(PluginAttributes, reserved12, 12);
DVX_PIN_AT(PluginAttributes, separator, 16);
DVX_PIN_AT(PluginAttributes, key_table, 24);
DVX_PIN_AT(PluginAttributes, output_record_length, 32);

/* Entry point types. attr is the request's attributes, group the file
 * group, info the group's RecordInfo, file one FileControlBlock and status
 * the group's PluginStatusBlock. */
typedef PluginResult (*KzrfLoadProc)(PluginAttributes *attr, FileGroup *group,
                                     uint32_t max_record_length, FileControlBlock *file,
                                     PluginStatusBlock *status);
typedef PluginResult (*KzrfDeleteProc)(PluginAttributes *attr, FileControlBlock *first_file,
                                       PluginStatusBlock *status);
typedef PluginResult (*KzrfStatProc)(PluginAttributes *attr, FileControlBlock *file,
                                     PluginStatusBlock *status);
typedef PluginResult (*KzrfOpenProc)(PluginAttributes *attr, FileGroup *group,
                                     FileControlBlock *file, PluginStatusBlock *status);
typedef PluginResult (*KzrfCloseProc)(PluginAttributes *attr, FileControlBlock *file,
                                      PluginStatusBlock *status, RecordInfo *info);
typedef PluginResult (*KzrfReadProc)(PluginAttributes *attr, RecordInfo *info,
                                     FileControlBlock *file, PluginStatusBlock *status);
typedef PluginResult (*KzrfWriteProc)(PluginAttributes *attr, RecordInfo *info,
                                      FileControlBlock *file, PluginStatusBlock *status);

/* The block writer of an output group: writes the engine's output block
 * (bytes of data; 0 flushes what the group still holds) to the group's
 * files. -1 after a reported failure, else a non-negative number. */
typedef int32_t (*WriteBlockProc)(struct SortContext *ctx, PluginAttributes *attr,
                                  FileGroup *group, RunBlockDescriptor *block,
                                  uint32_t bytes);

/* One plug-in library of the request. The read, write and close slots are
 * bound per record form and code set once the plug-in has reported its
 * type code (e.g. kzrfreadv_ucs2 and kzrfclose_ucs2 for UTF-16 text). */
struct PluginEntryTable {
  const char *library_name;     /* the plug-in library's logical name (e.g. "dvxntfs.dll"); "" for an empty slot */
  int32_t use_count;            /* file groups bound to this table (negative only through a fault) */
  uint32_t spare;               /* spare, 0 */
  void *module;                 /* handle of the loaded library; 0 while not loaded */
  KzrfLoadProc kzrfload;        /* kzrfload */
  KzrfDeleteProc kzrfdelete;    /* kzrfdelete */
  KzrfOpenProc kzrfopen;        /* kzrfopen */
  KzrfCloseProc kzrfclose;      /* kzrfclose or kzrfclose_ucs2 */
  KzrfReadProc kzrfread;        /* kzrfreadf, kzrfreadv or kzrfreadv_ucs2 */
  KzrfWriteProc kzrfwrite;      /* kzrfwritef or kzrfwritev */
  KzrfStatProc kzrfstat;        /* kzrfstat */
};
DVX_PIN_SIZE(PluginEntryTable, 80);
DVX_PIN_AT(PluginEntryTable, library_name, 0);
DVX_PIN_AT(PluginEntryTable, use_count, 8);
DVX_PIN_AT(PluginEntryTable, module, 16);
DVX_PIN_AT(PluginEntryTable, kzrfload, 24);
DVX_PIN_AT(PluginEntryTable, kzrfdelete, 32);
DVX_PIN_AT(PluginEntryTable, kzrfopen, 40);
DVX_PIN_AT(PluginEntryTable, kzrfclose, 48);
DVX_PIN_AT(PluginEntryTable, kzrfread, 56);
DVX_PIN_AT(PluginEntryTable, kzrfwrite, 64);
DVX_PIN_AT(PluginEntryTable, kzrfstat, 72);

/* State shared by every group bound to one underlying library (all COBOL
 * kinds share one, all Micro Focus kinds another). */
struct PluginStatusBlock {
  const char *library_name;     /* underlying library ("COBOL File System", "dvxntfs.dll", "DVXBTRV.DLL"), or 0 */
  struct SortContext *context;  /* the request's context (pool owner); set before the first load and every stat */
  uint32_t plugin_word8;        /* the plug-in's own word */
  uint32_t plugin_word12;       /* the plug-in's own word */
  void *library_handle;         /* the plug-in's own: module handle of its underlying library */
  void *private_area;           /* the plug-in's own area (the COBOL plug-ins' run-time session, Btrieve's entry) */
  char error_text[32];          /* text of the last failure, zero-terminated (at most 31 characters) */
  int32_t use_count;            /* the plug-in's own count: files loaded minus releases */
  uint8_t type_code;            /* FileSystemTypeCode the plug-in reports at its first load (FS_TYPE_*); also called fs_type */
  uint8_t output_division;      /* caller's output-division flag (1, or 2 for an extended output list of several files); shared by every group on the library: writers use RecordInfo.output_division */
  uint8_t _pad78[2];            /* alignment */
  int32_t detail_code;          /* detail code of the last failure; the engine copies it into its sub-error code */
  uint32_t _pad84;              /* alignment */
  uint8_t *mf_work_area;        /* Micro Focus plug-ins: the shared work area for file and record headers */
  const char *server;           /* server string of the slots that carry one (DRAVO_ZPFSERVER) */
};
DVX_PIN_SIZE(PluginStatusBlock, 104);
DVX_PIN_AT(PluginStatusBlock, library_name, 0);
DVX_PIN_AT(PluginStatusBlock, context, 8);
DVX_PIN_AT(PluginStatusBlock, plugin_word8, 16);
DVX_PIN_AT(PluginStatusBlock, library_handle, 24);
DVX_PIN_AT(PluginStatusBlock, private_area, 32);
DVX_PIN_AT(PluginStatusBlock, error_text, 40);
DVX_PIN_AT(PluginStatusBlock, use_count, 72);
DVX_PIN_AT(PluginStatusBlock, type_code, 76);
DVX_PIN_AT(PluginStatusBlock, output_division, 77);
DVX_PIN_AT(PluginStatusBlock, detail_code, 80);
DVX_PIN_AT(PluginStatusBlock, mf_work_area, 88);
DVX_PIN_AT(PluginStatusBlock, server, 96);

/* The file's size as a plug-in's stat call records it. */
struct FileStatRecord {
  uint32_t reserved_head[3];    /* 0 */
  uint32_t _pad12;              /* alignment */
  uint64_t file_size;           /* size in bytes; all ones when the file does not exist */
  uint32_t reserved_tail[3];    /* 0 */
  uint32_t _pad36;              /* alignment */
};
DVX_PIN_SIZE(FileStatRecord, 40);
DVX_PIN_AT(FileStatRecord, file_size, 16);
DVX_PIN_AT(FileStatRecord, reserved_tail, 24);

/* The header in front of every I/O, work and merge block. Readers fill the
 * data area from data_start towards buffer_end and set data_end (and, for
 * fixed and variable records, record_count); writers write from data_start
 * to data_end. Variable records in input blocks are a 4-byte little-endian
 * length word and the data padded to a multiple of 4; in output blocks the
 * same without padding.
 *
 * This is the in-memory descriptor only, in its natural 64-bit form. A work
 * file receives the data area of a block, never this header; whatever the
 * engine writes to a work file about a block (run index entries and the
 * like) is serialised there in a fixed byte layout of its own. */
struct RunBlockDescriptor {
  RunBlockDescriptor *next;     /* next descriptor of the list holding it (free, completion, active buffers); 0 at the end */
  uint32_t leaf;                /* merge buffers: leaf number in the merge tree */
  uint32_t _pad12;              /* alignment */
  uint64_t position;            /* byte offset of the block in its work file */
  struct WorkFileEntry *work_file; /* the work file holding the block */
  int32_t status;               /* 0 done, 1 the write met a full disk, -1 failed; also the status of the block routines */
  uint32_t byte_count;          /* bytes of the next work-block transfer; capacity of an I/O block */
  uint32_t input_number;        /* merge of pre-sorted inputs: the input (from 0) whose records the block holds */
  uint32_t _pad44;              /* alignment */
  uint8_t *data_start;          /* first data byte */
  uint8_t *buffer_end;          /* just past the usable data area (capacity = buffer_end - data_start) */
  uint8_t *current;             /* the current record */
  uint8_t *data_end;            /* just past the last data byte */
  const uint8_t *limit_key;     /* merge buffers: key that limited the block when loaded (first key of the next block) */
  uint8_t state;                /* 'f' free, 'i' in use, 'w' write queued/done or ready to be taken, 'r' read queued/done or ready to fill, 'u' being merged */
  uint8_t io_state;             /* second state byte, set with state by the record-passing hand-over */
  uint8_t input_ended;          /* merge of pre-sorted inputs: 1 once the input's records have all been given */
  uint8_t reserved_bytes[5];    /* not used by the sort core; free for the input and output sides */
  RunBlockDescriptor *prev;     /* merge buffers: previous descriptor of the active buffer list */
  struct RecordNode *node_area; /* merge buffers: record-node area (just past the data area) */
  struct RecordNode *first_node; /* merge buffers: first record node (the current record) */
  struct RecordNode *free_node; /* merge buffers: first free record node */
  struct RecordNode *last_node; /* merge buffers: last record node */
  FileControlBlock *input_file; /* input blocks: the file the records came from (its counter numbers them for selection) */
  FileGroup *output_group;      /* output blocks: the output group being served */
  uint32_t record_count;        /* records in the block */
  uint32_t _pad156;             /* alignment (keeps the data area behind the header 8-aligned) */
};
DVX_PIN_SIZE(RunBlockDescriptor, 160);
DVX_PIN_AT(RunBlockDescriptor, next, 0);
DVX_PIN_AT(RunBlockDescriptor, leaf, 8);
DVX_PIN_AT(RunBlockDescriptor, position, 16);
DVX_PIN_AT(RunBlockDescriptor, work_file, 24);
DVX_PIN_AT(RunBlockDescriptor, status, 32);
DVX_PIN_AT(RunBlockDescriptor, byte_count, 36);
DVX_PIN_AT(RunBlockDescriptor, input_number, 40);
DVX_PIN_AT(RunBlockDescriptor, data_start, 48);
DVX_PIN_AT(RunBlockDescriptor, buffer_end, 56);
DVX_PIN_AT(RunBlockDescriptor, current, 64);
DVX_PIN_AT(RunBlockDescriptor, data_end, 72);
DVX_PIN_AT(RunBlockDescriptor, limit_key, 80);
DVX_PIN_AT(RunBlockDescriptor, state, 88);
DVX_PIN_AT(RunBlockDescriptor, io_state, 89);
DVX_PIN_AT(RunBlockDescriptor, input_ended, 90);
DVX_PIN_AT(RunBlockDescriptor, reserved_bytes, 91);
DVX_PIN_AT(RunBlockDescriptor, prev, 96);
DVX_PIN_AT(RunBlockDescriptor, node_area, 104);
DVX_PIN_AT(RunBlockDescriptor, first_node, 112);
DVX_PIN_AT(RunBlockDescriptor, free_node, 120);
DVX_PIN_AT(RunBlockDescriptor, last_node, 128);
DVX_PIN_AT(RunBlockDescriptor, input_file, 136);
DVX_PIN_AT(RunBlockDescriptor, output_group, 144);
DVX_PIN_AT(RunBlockDescriptor, record_count, 152);

/* The Btrieve description of a Btrieve request: the owner names of the
 * inputs, and for the output the key buffer size and the create data. The
 * caller hands it in (the first output-list entry, or an input group's
 * owner block); the engine keeps a copy by value in the output group's
 * RecordInfo, where the Btrieve plug-in reads it and may write back
 * key_buffer_size. */
struct BtrieveFileSpec {
  const struct NameList *owner_names; /* owner name per input file, in input order; 0 none */
  int16_t key_buffer_size;      /* output: bytes of the key buffer; below 1 means 4096 */
  uint16_t create_data_length;  /* output: bytes of the create data */
  uint32_t _pad12;              /* alignment */
  const void *create_data;      /* output: file and key definitions of the new file */
};
DVX_PIN_SIZE(BtrieveFileSpec, 24);
DVX_PIN_AT(BtrieveFileSpec, owner_names, 0);
DVX_PIN_AT(BtrieveFileSpec, key_buffer_size, 8);
DVX_PIN_AT(BtrieveFileSpec, create_data_length, 10);
DVX_PIN_AT(BtrieveFileSpec, create_data, 16);

/* The engine's index description of an indexed output (COBOL indexed
 * plug-in). The key items follow the head: the primary key's segments
 * first, then each alternate key's. */
typedef struct IndexKeyDescriptionItem {
  uint32_t position;            /* byte offset of the segment in the record */
  uint32_t length;              /* bytes of the segment */
  uint8_t reserved8[8];         /* 0 */
  uint8_t type;                 /* FieldTypeCode of the segment */
  uint8_t order;                /* 0x10 ascending, 0x20 descending */
  uint8_t flags;                /* 0x10 primary-key segment, 0x20 alternate-key segment, 0x02 duplicates allowed, 0x04 unique, 0x40 last segment of its key */
  uint8_t flags2;               /* further bits 0x01, 0x02, 0x04, passed on unchanged */
  uint8_t reserved20[4];        /* 0 */
} IndexKeyDescriptionItem;
DVX_PIN_SIZE(IndexKeyDescriptionItem, 24);
DVX_PIN_AT(IndexKeyDescriptionItem, type, 16);
DVX_PIN_AT(IndexKeyDescriptionItem, flags2, 19);

struct IndexKeyDescription {
  uint8_t flags;                /* index flags: 0x01 key compression, 0x08 data compression (0x02, 0x04 duplicate/unique) */
  uint8_t reserved1[15];        /* 0 */
  uint32_t count;               /* number of key items */
  IndexKeyDescriptionItem items[]; /* count items */
};
DVX_PIN_SIZE(IndexKeyDescription, 20);
DVX_PIN_AT(IndexKeyDescription, count, 16);
DVX_PIN_AT(IndexKeyDescription, items, 20);

/* What a read or write call needs to know about its group: the tail of the
 * FileGroup. Inputs use the input fields, outputs the output fields. */
struct RecordInfo {
  uint32_t record_length;       /* record length in bytes, the longest for variable and text records (input: the request's record length; output: the rebuilt length); also the loads' largest record length */
  uint32_t given_record_length; /* input: record length after the group's reconstruction (bytes) */
  uint64_t record_limit;        /* output: records per output file; 0 no limit */
  uint8_t eof_mark_option;      /* input: 1 a 1Ah byte ends the input */
  uint8_t _pad17[7];            /* alignment */
  uint64_t size_limit;          /* output: bytes per output file; 0 no limit */
  const IndexKeyDescription *index_keys; /* output: index description of an indexed output; 0 none */
  uint8_t output_flags;         /* output: the caller's file operation bits (OUTPUT_FLAG_NO_EOF_MARK) */
  uint8_t output_division;      /* output: this group's own output-division flag (1 continue in the next file of the list on a full device, 2 an extended list of several files); 0 off */
  uint8_t _pad42[2];            /* alignment */
  uint32_t delimiter_length;    /* output: bytes of this output's own line delimiter; 0 use the request's separator */
  const uint8_t *delimiter;     /* output: the delimiter bytes (at most 8) */
  void *btrieve_key_buffer;     /* output: the Btrieve plug-in's key buffer, set by its load */
  BtrieveFileSpec btrieve_file_spec; /* output: copy of the Btrieve description (Btrieve outputs) */
};
DVX_PIN_SIZE(RecordInfo, 88);
DVX_PIN_AT(RecordInfo, record_length, 0);
DVX_PIN_AT(RecordInfo, given_record_length, 4);
DVX_PIN_AT(RecordInfo, record_limit, 8);
DVX_PIN_AT(RecordInfo, eof_mark_option, 16);
DVX_PIN_AT(RecordInfo, size_limit, 24);
DVX_PIN_AT(RecordInfo, index_keys, 32);
DVX_PIN_AT(RecordInfo, output_flags, 40);
DVX_PIN_AT(RecordInfo, output_division, 41);
DVX_PIN_AT(RecordInfo, delimiter_length, 44);
DVX_PIN_AT(RecordInfo, delimiter, 48);
DVX_PIN_AT(RecordInfo, btrieve_key_buffer, 56);
DVX_PIN_AT(RecordInfo, btrieve_file_spec, 64);

/* One input group (files read one after the other) or one output (the
 * files of a divided output). Classic input groups lie in one array, in
 * input order; all groups are chained through next. */
struct FileGroup {
  FileGroup *next;              /* next group; 0 for the last */
  FileControlBlock *file;       /* the group's first file; for an output the file being written */
  FileControlBlock *file_list;  /* output: head of the output file list */
  PluginStatusBlock *status;    /* the status block in use */
  PluginEntryTable *entries;    /* the plug-in entry table in use */
  struct SelectionTable *selection_table; /* extended: this group's own selection, or 0 */
  struct ReconstructionTable *reconstruction_table; /* extended: this group's own reconstruction, or 0 */
  struct SummationTable *summation_table; /* extended output: this output's own summation, or 0 */
  WriteBlockProc write_block;   /* output: the block writer chosen at set-up */
  uint32_t selection_field_max; /* highest split-text field number this group's selection names */
  uint32_t span_count;          /* extended output: fields of its reconstruction (split text) */
  struct FieldSpan *spans;      /* extended output: span_count field spans */
  uint64_t output_record_number; /* output: records offered to this group's selection (the first is 1) */
  uint64_t dropped_by_select;   /* output: records this group's selection dropped */
  uint8_t overwrite;            /* extended input: 1 an output may be one of these files */
  uint8_t optfunc;              /* extended output: 0xB2 suppress records with equal keys, else 0 */
  uint8_t outrecpos;            /* extended output: 0xA1 keep the first, 0xA2 the last of equal keys, 0 none */
  uint8_t _pad107[5];           /* alignment */
  RecordInfo info;              /* the group's record information (passed to read, write and close) */
};
DVX_PIN_SIZE(FileGroup, 200);
DVX_PIN_AT(FileGroup, next, 0);
DVX_PIN_AT(FileGroup, file, 8);
DVX_PIN_AT(FileGroup, file_list, 16);
DVX_PIN_AT(FileGroup, status, 24);
DVX_PIN_AT(FileGroup, entries, 32);
DVX_PIN_AT(FileGroup, selection_table, 40);
DVX_PIN_AT(FileGroup, reconstruction_table, 48);
DVX_PIN_AT(FileGroup, summation_table, 56);
DVX_PIN_AT(FileGroup, write_block, 64);
DVX_PIN_AT(FileGroup, selection_field_max, 72);
DVX_PIN_AT(FileGroup, span_count, 76);
DVX_PIN_AT(FileGroup, spans, 80);
DVX_PIN_AT(FileGroup, output_record_number, 88);
DVX_PIN_AT(FileGroup, dropped_by_select, 96);
DVX_PIN_AT(FileGroup, overwrite, 104);
DVX_PIN_AT(FileGroup, optfunc, 105);
DVX_PIN_AT(FileGroup, outrecpos, 106);
DVX_PIN_AT(FileGroup, info, 112);

/* One file. The engine hands it over zeroed; the fields marked as a
 * plug-in's own are kept by that plug-in alone. */
struct FileControlBlock {
  FileControlBlock *next;       /* next file of the group; 0 for the last */
  char *path;                   /* copy of the path (output paths have 9 spare bytes for a folder suffix) */
  uint32_t open_mode;           /* OPEN_MODE_READ or OPEN_MODE_WRITE */
  uint32_t _pad20;              /* alignment */
  RunBlockDescriptor *io_block; /* the I/O block a read fills and a write empties */
  struct CarryOverArea *carry_over; /* text input: the plug-in's carry-over area; handed on to the next output file of a division */
  uint32_t file_record_length;  /* record length the file itself records (stat, load); 0 unknown */
  uint32_t _pad44;              /* alignment */
  FileStatRecord *stat_record;  /* allocated by the first stat call */
  int32_t os_error;             /* system error number (Windows numbering) of the last failing call */
  uint32_t not_found;           /* 1 the file does not exist, 0 it does (stat); also called absent */
  uint32_t cobol_handle_length; /* COBOL plug-ins' own: bytes in cobol_handle */
  uint8_t limit_reached;        /* output: a record-count or byte-size limit has been reached */
  uint8_t _pad69[3];            /* alignment */
  uint64_t records_written;     /* output: records written to this file (plug-in); also called records_done */
  uint64_t bytes_written;       /* output: bytes written to this file, byte-order mark included; also called bytes_done */
  uint64_t records_counted;     /* output: records counted for this file's statistics (engine) */
  uint64_t blocks;              /* input: blocks read; output: blocks written (engine) */
  uint32_t skip_records;        /* input: leading records to skip */
  uint32_t _pad108;             /* alignment */
  uint64_t record_counter;      /* input: records of this file so far (engine; numbers them for selection) */
  uint8_t cobol_handle[12];     /* COBOL plug-ins' own: the run-time library's file handle */
  uint8_t state;                /* 0 not opened, 1 open, 2 closed (or closing) */
  uint8_t record_form;          /* 'f', 'v', 'r'; 0 not yet known */
  uint8_t relative_end_seen;    /* COBOL relative plug-in's own: end of file met */
  uint8_t disk_full;            /* output: the device is full; what fitted has been written; also called output_full */
  uint8_t eof_mark_seen;        /* native plug-in's own: the 1Ah mark was found in this file */
  uint8_t discard_output;       /* output: set by the engine before it closes a file of a failed or cancelled run; the close then leaves the target as it was where the plug-in can */
  uint8_t group_end;            /* output: set by the engine on the last close of a group's list at the end of a run that succeeded; a plug-in that kept the list's closed files unnamed names them all now */
  uint8_t naming_failed;        /* output: set by a plug-in on the file of a divided output's list that could not take its name in the pass that named the list at the group's end (the close of another file of the list reports the failure); the engine names this file in the message */
  uint8_t _pad140[4];           /* alignment */
  union {
    int32_t handle;             /* system file descriptor (also standard streams, set by the engine) */
    uint8_t position_block[128]; /* Btrieve plug-in's own: the position block of the open file */
  };
  uint8_t std_stream;           /* STD_STREAM_NONE, _INPUT or _OUTPUT */
  uint8_t _pad273[7];           /* alignment */
  struct CobolIndexDescription *index_description; /* COBOL indexed plug-in's own: the file's description */
  uint8_t *index_header_buffer; /* COBOL indexed plug-in's own: 256-byte header buffer */
  uint8_t *key_description_buffer; /* COBOL indexed plug-in's own: 1024-byte key description (output) */
  int32_t index_file;           /* COBOL indexed plug-in's own: descriptor while header and key blocks are read */
  uint32_t _pad308;             /* alignment */
  uint8_t *block_buffer;        /* COBOL indexed plug-in's own: one block */
  uint8_t index_end_seen;       /* COBOL indexed plug-in's own: end-of-file status met */
  uint8_t stream_ended;         /* native and Micro Focus plug-ins' own: no further bytes to read (end_of_input) */
  uint8_t _pad322[2];           /* alignment */
  int32_t mf_header_size;       /* Micro Focus plug-ins' own: record header size, 2 or 4 */
  uint64_t mf_offset;           /* Micro Focus plug-ins' own: file position (bytes) of the next slot or record; 0 before the first call (64-bit: files of 4 GiB and more) */
  const char *owner_name;       /* input: Btrieve owner name; 0 none */
  uint8_t input_bom_kind;       /* input: byte-order mark expected (BOM_*) */
  uint8_t input_bom_found;      /* input: 1 the expected mark was there and has been skipped */
  uint8_t output_bom_kind;      /* output: byte-order mark still to be written (BOM_*); cleared once written */
  uint8_t _pad347[5];           /* alignment */
  FileGroup *group;             /* the group the file belongs to (set by the engine) */
  uint8_t plugin_reserved[24];  /* free for a plug-in's own per-file state */
};
DVX_PIN_SIZE(FileControlBlock, 384);
DVX_PIN_AT(FileControlBlock, next, 0);
DVX_PIN_AT(FileControlBlock, path, 8);
DVX_PIN_AT(FileControlBlock, open_mode, 16);
DVX_PIN_AT(FileControlBlock, io_block, 24);
DVX_PIN_AT(FileControlBlock, carry_over, 32);
DVX_PIN_AT(FileControlBlock, file_record_length, 40);
DVX_PIN_AT(FileControlBlock, stat_record, 48);
DVX_PIN_AT(FileControlBlock, os_error, 56);
DVX_PIN_AT(FileControlBlock, not_found, 60);
DVX_PIN_AT(FileControlBlock, cobol_handle_length, 64);
DVX_PIN_AT(FileControlBlock, limit_reached, 68);
DVX_PIN_AT(FileControlBlock, records_written, 72);
DVX_PIN_AT(FileControlBlock, bytes_written, 80);
DVX_PIN_AT(FileControlBlock, records_counted, 88);
DVX_PIN_AT(FileControlBlock, blocks, 96);
DVX_PIN_AT(FileControlBlock, skip_records, 104);
DVX_PIN_AT(FileControlBlock, record_counter, 112);
DVX_PIN_AT(FileControlBlock, cobol_handle, 120);
DVX_PIN_AT(FileControlBlock, state, 132);
DVX_PIN_AT(FileControlBlock, record_form, 133);
DVX_PIN_AT(FileControlBlock, relative_end_seen, 134);
DVX_PIN_AT(FileControlBlock, disk_full, 135);
DVX_PIN_AT(FileControlBlock, eof_mark_seen, 136);
DVX_PIN_AT(FileControlBlock, discard_output, 137);
DVX_PIN_AT(FileControlBlock, group_end, 138);
DVX_PIN_AT(FileControlBlock, naming_failed, 139);
DVX_PIN_AT(FileControlBlock, handle, 144);
DVX_PIN_AT(FileControlBlock, position_block, 144);
DVX_PIN_AT(FileControlBlock, std_stream, 272);
DVX_PIN_AT(FileControlBlock, index_description, 280);
DVX_PIN_AT(FileControlBlock, index_header_buffer, 288);
DVX_PIN_AT(FileControlBlock, key_description_buffer, 296);
DVX_PIN_AT(FileControlBlock, index_file, 304);
DVX_PIN_AT(FileControlBlock, block_buffer, 312);
DVX_PIN_AT(FileControlBlock, index_end_seen, 320);
DVX_PIN_AT(FileControlBlock, stream_ended, 321);
DVX_PIN_AT(FileControlBlock, mf_header_size, 324);
DVX_PIN_AT(FileControlBlock, mf_offset, 328);
DVX_STATIC_ASSERT(sizeof(((FileControlBlock *)0)->mf_offset) == 8, "FileControlBlock.mf_offset is 64-bit");
DVX_PIN_AT(FileControlBlock, owner_name, 336);
DVX_PIN_AT(FileControlBlock, input_bom_kind, 344);
DVX_PIN_AT(FileControlBlock, input_bom_found, 345);
DVX_PIN_AT(FileControlBlock, output_bom_kind, 346);
DVX_PIN_AT(FileControlBlock, group, 352);
DVX_PIN_AT(FileControlBlock, plugin_reserved, 360);

/* Entry points of a plug-in library, looked up by these names. A plug-in
 * may leave out the read and write entries of record forms it does not
 * serve; kzrfreadv_ucs2 and kzrfclose_ucs2 (UTF-16 text) exist only in the
 * native plug-in. */

/* Prepares the plug-in's areas for one file of a group being bound, counts
 * it in status->use_count and, at the first load, reports the type code. */
DVX_EXPORT PluginResult kzrfload(PluginAttributes *attr, FileGroup *group,
                                 uint32_t max_record_length, FileControlBlock *file,
                                 PluginStatusBlock *status);
/* Releases a group's binding (once per group, with its first file). */
DVX_EXPORT PluginResult kzrfdelete(PluginAttributes *attr, FileControlBlock *first_file,
                                   PluginStatusBlock *status);
/* Opens the file in its open mode and marks it open. */
DVX_EXPORT PluginResult kzrfopen(PluginAttributes *attr, FileGroup *group,
                                 FileControlBlock *file, PluginStatusBlock *status);
/* Writes a pending byte-order mark and end-of-file mark, closes the file
 * (never a standard stream). The _ucs2 form writes UTF-16 marks. */
DVX_EXPORT PluginResult kzrfclose(PluginAttributes *attr, FileControlBlock *file,
                                  PluginStatusBlock *status, RecordInfo *info);
DVX_EXPORT PluginResult kzrfclose_ucs2(PluginAttributes *attr, FileControlBlock *file,
                                       PluginStatusBlock *status, RecordInfo *info);
/* Fill the file's I/O block with whole records (fixed) or whole lines
 * (text; the _ucs2 form for UTF-16). Bytes delivered, 0 at end of file. */
DVX_EXPORT PluginResult kzrfreadf(PluginAttributes *attr, RecordInfo *info,
                                  FileControlBlock *file, PluginStatusBlock *status);
DVX_EXPORT PluginResult kzrfreadv(PluginAttributes *attr, RecordInfo *info,
                                  FileControlBlock *file, PluginStatusBlock *status);
DVX_EXPORT PluginResult kzrfreadv_ucs2(PluginAttributes *attr, RecordInfo *info,
                                       FileControlBlock *file, PluginStatusBlock *status);
/* Write the file's I/O block from data_start to data_end, honouring the
 * group's limits and output division. Bytes written. */
DVX_EXPORT PluginResult kzrfwritef(PluginAttributes *attr, RecordInfo *info,
                                   FileControlBlock *file, PluginStatusBlock *status);
DVX_EXPORT PluginResult kzrfwritev(PluginAttributes *attr, RecordInfo *info,
                                   FileControlBlock *file, PluginStatusBlock *status);
/* Fills the file's FileStatRecord and not_found flag; a missing output is
 * not an error. */
DVX_EXPORT PluginResult kzrfstat(PluginAttributes *attr, FileControlBlock *file,
                                 PluginStatusBlock *status);

#ifdef __cplusplus
}
#endif

#endif
