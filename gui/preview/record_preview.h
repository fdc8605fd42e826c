// The record preview: the first records of the current input file, shown
// in a read-only contents view of the key field, selection view,
// summation and reconstruction dialogs so that the user can point at the
// bytes or fields of a key (picking: field_picking.h).
//
//   load_preview(input, preview)
//       reads the input with the reader of its format and builds the
//       display lines; false after any failure (the dialog then disables
//       its contents view; no message is shown). Readers:
//         E1 Binary(Fix), E3 Text   read_native_preview (below)
//         E5 E6 EB EC               load_cobol_preview (gui/cobolpreview/)
//         E8 E9                     load_cobol_indexed_preview
//       any other format reads nothing and fails. Nothing is read without
//       an input name or a record length, nor from an input that is not a
//       regular file (a FIFO or a device shows nothing, never a wait).
//
//   read_native_preview(input, raw)
//       up to preview_buffer_size(record length) bytes from the file's
//       start (file_read_regular). An empty or unreadable file, or one that
//       is not regular, fails. Binary: whole records
//       only. Text: when the whole file fit (fewer than size - 2 bytes),
//       one record separator is appended; otherwise the data ends before
//       the last separator found backwards down to the second byte, and
//       when there is none the last byte (CR LF: the last two) becomes the
//       separator, so that every shown line is a whole line.
//
//   build_display_lines(preview, record_length, separator)
//       Text: one line per record separator, at most 1024 bytes shown (the
//       rest of a longer line is skipped; a double-byte character is never
//       cut in two), a last line without a separator shown as it stands.
//       A tab is shown as 0x0B, one column (`text`), and kept in `source`.
//       Other formats: one line per record, the first 512 bytes as two
//       upper-case hexadecimal digits each; building stops before a record
//       whose line could overflow the display buffer of twice the preview
//       buffer's size. A variable record (4-byte little-endian count and
//       its bytes) longer than the record length fails the load.
//
// Columns. The picking rules count display columns as the bytes of a
// display line (a double-byte character is two columns, as an edit
// control counts an ANSI text). A view shows "cells" instead: one cell
// per single-byte character, hexadecimal digit or double-byte character,
// each drawn as one character (`glyphs`, UTF-8, one code point of the
// Basic Multilingual Plane per cell). Each line maps its cells to display
// columns and to byte offsets in the raw data, so a view reports a cell
// and picking works on bytes whatever the view counts.
//
// Double-byte characters are Shift-JIS: a lead byte 0x81-0x9F or
// 0xE0-0xFC and the byte after it in the same line; other bytes stand as
// they are. Control bytes (the tab's 0x0B included) are drawn as one
// visible mark, never as a line break.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What the parameter window hands a dialog for its preview.
struct PreviewInput {
  std::string input_name;           // the first input name, without quotes
  uint8_t input_format_code = 0;    // FileFormatCode of the input format, 0 none
  bool is_text = false;             // the input format is Text (its first entry)
  uint32_t record_length = 0;       // the checked record length, 0 none
  int record_separator_index = 0;   // of the record definition: 0 CR LF, 1 CR, 2 LF
};

// One line of the contents view.
struct PreviewLine {
  std::string text;                   // as shown, the tab as 0x0B; no line end
  std::string source;                 // the same bytes with the tab kept
  std::vector<uint32_t> cell_column;  // display column where each cell begins
  std::vector<uint32_t> cell_offset;  // byte offset in raw of each cell
  std::string glyphs;                 // UTF-8, one code point per cell

  size_t cells() const { return cell_column.size(); }
  // The cell that holds a display column (cells() for the line end).
  size_t cell_of_column(uint32_t column) const;
  // The display column where a cell begins (the line's length for cells()).
  uint32_t column_of_cell(size_t cell) const;
};

struct RecordPreview {
  bool is_text = false;
  uint8_t input_format_code = 0;
  std::vector<uint8_t> raw;         // the records as read (data_length bytes)
  std::vector<PreviewLine> lines;
  size_t display_length = 0;        // characters of the shown text, line ends counted (Text)
};

// True when the input can be previewed at all: a name, a format and a
// record length. Without them the dialogs disable their contents views.
bool preview_prepared(const PreviewInput& input);

// max(10 x record length, 8191): the bytes read.
size_t preview_buffer_size(uint32_t record_length);

// The record separator of an index (0 CR LF, 1 CR, 2 LF; others CR LF).
std::string record_separator_bytes(int record_separator_index);

// Shift-JIS lead-byte test.
inline bool is_lead_byte(uint8_t c) { return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC); }

bool read_native_preview(const PreviewInput& input, std::vector<uint8_t>* raw);
bool build_display_lines(RecordPreview& preview, uint32_t record_length, const std::string& separator);
bool load_preview(const PreviewInput& input, RecordPreview* preview);

// The mark a cell is drawn with: bytes 0x20-0x7E as themselves, Shift-JIS
// half-width katakana and double-byte characters as their characters, any
// other byte (controls, the tab's 0x0B, undefined codes) as one box mark.
std::string cell_glyph(const char* bytes, size_t n);
