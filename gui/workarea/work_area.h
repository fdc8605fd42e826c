// The GuiWorkArea: one record per main window that every window and dialog
// of the front end shares. It holds the definition being edited (options,
// record operations, index keys), the name tables, the tool-bar band and
// the engine records of a run.
//
// Memory: the blocks the record owns are plain members. A block that may be
// absent is a std::optional (absent = no handle); freeing one is reset().
// Members that have per-process copies (Sort, Merge, Copy) are grouped in a
// Definition: `current` is the one being edited, `process_set[kind - 1]` the
// copies kept while the parameter window is closed.
//
// Each later window adds the members it owns here, beside the others of its
// concern, with one comment saying who writes and reads it.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dravonix/drvo.h"
#include "gui/workarea/name_tables.h"

// Process kinds: 0 none, 1 Sort, 2 Merge, 3 Copy.
enum ProcessKind : int { kProcNone = 0, kProcSort = 1, kProcMerge = 2, kProcCopy = 3 };

// Field forms of a RecordDefinition.
constexpr int kFieldFormFixed = 3210;     // fixed field positions ("Byte")
constexpr int kFieldFormFloating = 3211;  // floating fields ("Field")

struct EnvironmentBlock {
  int32_t memory_kb = 0;            // memory size in KB, 0 = the engine's default
  std::string temp_directory;       // empty = none
};

constexpr size_t kSeparatorLiteralCapacity = 35;  // characters of separator_literal

struct RecordDefinition {
  int field_form = 0;               // kFieldFormFixed, kFieldFormFloating, 0 before anything was loaded
  std::string separator_literal;    // the field-separator literal as typed (quotes and escapes kept)
  int record_separator_index = 0;   // 0 CR LF, 1 CR, 2 LF
};

struct KeyOptionBlock {
  int equal_key = 0;                // 0 None, 1 FIFO, 2 Suppress
  int order = 0;                    // 0 Ascend, 1 Reverse
  int lower_as_upper = 0;
  int dictionary_order = 0;
  int ignore_first_blank = 0;
  int ignore_ctrl_code = 0;
  int compare_as_arith = 0;         // never 1 together with avail_wide_char
  int avail_wide_char = 0;

  // True when any whole-record key option is on (status pane 3).
  bool any_key_option() const {
    return lower_as_upper || dictionary_order || ignore_first_blank || ignore_ctrl_code || compare_as_arith ||
           avail_wide_char;
  }
};

// A specification text of a storage file: the items of one key, split as
// the storage loader splits them (blanks outside quoted runs).
struct SpecText {
  std::vector<std::string> items;   // item texts, in order
  size_t size = 0;                  // length of the stored value
};

// An engine block built from a specification text by the Part of the front
// end that owns its syntax: a count of entries, their bytes, and the bytes
// of the values the entries refer to (self-defined values, constants).
// Until a builder exists for a text, the storage loader keeps the text and
// marks its block present with the item count, so the text is saved back.
struct EngineBlock {
  uint32_t count = 0;                          // entries
  std::vector<unsigned char> entries;          // entry bytes as the builder lays them out
  std::vector<std::vector<unsigned char>> values;  // value bytes the entries refer to
};

// The run text of a definition, built by OK of the parameter window from
// its controls: what the engine records of the run are made from, and what
// the controls are filled from again when the definition is brought back.
struct RunSpecText {
  uint8_t input_format_code = 0;       // FileFormatCode of the input format
  uint8_t output_format_code = 0;      // FileFormatCode of the output format
  uint8_t input_fs_code = 0;           // FileSystemTypeCode of the input format (every input)
  uint32_t record_length = 0;          // 1 to 32000
  std::vector<std::string> input_names;  // without quotes, in order
  std::string output_name;             // without quotes
  size_t typed_input_length = 0;       // lengths of the combo texts as typed
  size_t typed_output_length = 0;
  size_t typed_key_length = 0;
  bool has_keys = false;               // Sort and Merge with at least one key item
  std::vector<KeyEntry> keys;          // the engine key list (has_keys)
  std::string key_text;                // the key combo text (has_keys)
};

// The members that are kept per process while the parameter window is
// closed (the ProcessSet copies).
struct Definition {
  std::optional<RunSpecText> run_spec_text;    // the run text of the definition
  std::optional<SpecText> recon_text;          // reconstruction items
  std::optional<EngineBlock> recon_block;      // ReconstructionBlock
  std::optional<SpecText> selection_text;      // selection conditions
  std::optional<EngineBlock> selection_block;  // SelectionBlock
  std::optional<std::string> select_cond_text; // "OR", "AND" or a logical expression
  std::optional<SpecText> sum_text;            // summation items (Sort and Merge only)
  std::optional<EngineBlock> sum_block;        // SummationBlock
  std::optional<SpecText> index_text;          // QuellanIdx items
  std::optional<EngineBlock> index_block;      // IndexDescription
  std::optional<EngineBlock> index_aux1;       // further blocks of the index dialog
  std::optional<EngineBlock> index_aux2;
  uint32_t index_aux_count = 0;
  std::array<uint8_t, 32> index_options{};     // index-dialog options
  uint8_t index_compress_flags = 0;            // 0x01 QuellanCompress, 0x08 QuellanRecordCompress
};

constexpr uint8_t kIndexCompressKeys = 0x01;
constexpr uint8_t kIndexCompressRecords = 0x08;

struct GuiWorkArea {
  // Definition being edited and the per-process copies (index kind - 1).
  Definition current;
  std::array<Definition, 3> process_set;

  // Options of the history file or a storage file.
  std::optional<EnvironmentBlock> environment_block;
  std::optional<RecordDefinition> record_definition;
  std::optional<KeyOptionBlock> key_option_block;

  // Name tables, filled once by build_type_tables.
  std::array<KeyTypeEntry, kKeyTypeCount> key_type_table{};
  std::array<FileFormatEntry, kInputFormatCount> input_format_table{};
  std::array<FileFormatEntry, kOutputFormatCount> output_format_table{};

  // Tool-bar band of the main window.
  bool toolbar_painted = false;     // the band has been painted once
  int toolbar_height = 0;           // band height in pixels
  int toolbar_band[4] = {0, 0, 0, 0};  // left, top, right, bottom

  // Hand-over bytes of the key and selection dialogs.
  uint8_t run_input_format_code = 0;   // format of the input, set before the selection dialog opens
  uint8_t input_format_code = 0;       // format of the input, set when a record dialog is prepared
  uint8_t field_option_bits = 0;       // b 0x01, d 0x02, i 0x04, j 0x08, n 0x40
  uint8_t field_wide_bits = 0;         // 0x02 wide characters
  uint32_t pick_target = 0;            // 20 compared field, 21 comparing field
  uint32_t pick_state[2] = {0, 0};     // the two ends of the last picked selection
  int key_dialog_record_length = 0;    // record length when the key field dialog opened

  // The engine records of a run and what they point to.
  DRVOFUNC drvo_func{};
  DRVOPRIM drvo_prim{};
  DRVOREC drvo_rec{};
  DRVOFILE drvo_file{};
  DRVOOPT drvo_opt{};
  char separator_bytes[17] = {};       // decoded field separator of a run
  uint8_t collating_tables[2][256] = {};  // collating tables of the key items (Sort, Merge)
  // Set when a run starts, cleared by every failure; the end of the
  // definition keeps it as the process's copy only when set.
  bool run_success = false;

  // The Definition copy of a process kind (1 to 3).
  Definition& copy_of(int kind) { return process_set[static_cast<size_t>(kind - 1)]; }
};
