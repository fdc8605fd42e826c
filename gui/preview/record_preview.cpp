// The record preview (record_preview.h): reading the first records of the
// input with the reader of its format, and building the display lines
// whose cells map back to display columns and raw bytes. Text lines are
// shown as characters (double-byte characters whole, a tab as one column),
// other formats as two hexadecimal digits a byte, so the field picker can
// count in bytes whatever the layout.
#include "gui/preview/record_preview.h"

#include <iconv.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "gui/cobolpreview/cobol_preview.h"
#include "gui/workarea/name_tables.h"
#include "platform/fileio.h"
#include "platform/regular_file.h"

namespace {

constexpr size_t kMinimumBuffer = 8191;
constexpr size_t kTextLineShown = 1024;   // bytes of a text line shown
constexpr size_t kRecordShown = 512;      // bytes of a record shown in hexadecimal
// The mark of a control byte or an undefined code: one column, visible,
// and never a line break (U+25AF WHITE VERTICAL RECTANGLE).
constexpr char32_t kBoxMark = 0x25AF;

void append_utf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Decodes one double-byte character of Shift-JIS (Windows code page 932)
// to a code point; 0 when the pair is no character of the code page.
class DoubleByteDecoder {
 public:
  DoubleByteDecoder() : cd_(iconv_open("UTF-32LE", "CP932")) {}
  ~DoubleByteDecoder() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  DoubleByteDecoder(const DoubleByteDecoder&) = delete;
  DoubleByteDecoder& operator=(const DoubleByteDecoder&) = delete;

  char32_t decode(const char* pair) {
    if (cd_ == reinterpret_cast<iconv_t>(-1)) return 0;
    char in[2] = {pair[0], pair[1]};
    unsigned char out[8] = {};
    char* ip = in;
    char* op = reinterpret_cast<char*>(out);
    size_t il = 2;
    size_t ol = sizeof out;
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1) || il != 0 || ol != 4) return 0;
    const char32_t c = out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<char32_t>(out[3]) << 24);
    return c;
  }

 private:
  iconv_t cd_;
};

std::string glyph_of(const char* bytes, size_t n, DoubleByteDecoder& decoder) {
  std::string out;
  char32_t c = kBoxMark;
  const uint8_t b = static_cast<uint8_t>(bytes[0]);
  if (n == 2) {
    const char32_t d = decoder.decode(bytes);
    // One character of the Basic Multilingual Plane, and no control.
    if (d >= 0x20 && d < 0x10000 && (d < 0xD800 || d > 0xDFFF) && d != 0x7F) c = d;
  } else if (b >= 0x20 && b <= 0x7E) {
    c = b;
  } else if (b >= 0xA1 && b <= 0xDF) {
    c = 0xFF61 + (b - 0xA1);   // half-width katakana
  }
  append_utf8(out, c);
  return out;
}

bool fixed_format(uint8_t code) {
  return code == kFmtBinaryFix || code == kFmtCobolSeqFix || code == kFmtCobolIdxFix || code == kFmtCobolRelFix;
}

bool variable_format(uint8_t code) {
  return code == kFmtCobolSeqVar || code == kFmtCobolIdxVar || code == kFmtCobolRelVar;
}

// Text lines, split at the record separator.
void build_text_lines(RecordPreview& p, const std::string& separator, DoubleByteDecoder& decoder) {
  const char* data = reinterpret_cast<const char*>(p.raw.data());
  const size_t size = p.raw.size();
  size_t at = 0;
  while (at < size) {
    size_t end = at;
    bool has_separator = false;
    while (end < size) {
      if (!separator.empty() && size - end >= separator.size() &&
          std::memcmp(data + end, separator.data(), separator.size()) == 0) {
        has_separator = true;
        break;
      }
      ++end;
    }
    PreviewLine line;
    size_t i = at;
    while (i < end && i - at < kTextLineShown) {
      const size_t width = is_lead_byte(static_cast<uint8_t>(data[i])) && i + 1 < end ? 2 : 1;
      if (i - at + width > kTextLineShown) break;   // a double-byte character is never cut
      line.cell_column.push_back(static_cast<uint32_t>(i - at));
      line.cell_offset.push_back(static_cast<uint32_t>(i));
      for (size_t k = 0; k < width; ++k) {
        const char c = data[i + k];
        line.source += c;
        line.text += c == '\t' ? '\x0b' : c;
      }
      line.glyphs += glyph_of(line.text.data() + (i - at), width, decoder);
      i += width;
    }
    p.display_length += line.text.size() + (has_separator ? 2 : 0);
    p.lines.push_back(std::move(line));
    at = has_separator ? end + separator.size() : end;
  }
}

PreviewLine hex_line(const uint8_t* record, size_t bytes, size_t raw_offset) {
  static const char kDigits[] = "0123456789ABCDEF";
  PreviewLine line;
  const size_t shown = std::min(bytes, kRecordShown);
  line.text.reserve(shown * 2);
  for (size_t i = 0; i < shown; ++i) {
    for (int half = 0; half < 2; ++half) {
      const char digit = kDigits[half == 0 ? record[i] >> 4 : record[i] & 0x0F];
      line.cell_column.push_back(static_cast<uint32_t>(line.text.size()));
      line.cell_offset.push_back(static_cast<uint32_t>(raw_offset + i));
      line.text += digit;
      line.glyphs += digit;
    }
  }
  line.source = line.text;
  return line;
}

}  // namespace

size_t PreviewLine::cell_of_column(uint32_t column) const {
  if (column >= text.size()) return cells();
  auto it = std::upper_bound(cell_column.begin(), cell_column.end(), column);
  return static_cast<size_t>(it - cell_column.begin()) - 1;
}

uint32_t PreviewLine::column_of_cell(size_t cell) const {
  return cell < cells() ? cell_column[cell] : static_cast<uint32_t>(text.size());
}

bool preview_prepared(const PreviewInput& input) {
  return !input.input_name.empty() && input.input_format_code != 0 && input.record_length != 0;
}

size_t preview_buffer_size(uint32_t record_length) {
  return std::max<size_t>(static_cast<size_t>(record_length) * 10, kMinimumBuffer);
}

std::string record_separator_bytes(int index) {
  switch (index) {
    case 1: return "\r";
    case 2: return "\n";
    default: return "\r\n";
  }
}

std::string cell_glyph(const char* bytes, size_t n) {
  DoubleByteDecoder decoder;
  return glyph_of(bytes, n, decoder);
}

bool read_native_preview(const PreviewInput& input, std::vector<uint8_t>* raw) {
  const size_t room = preview_buffer_size(input.record_length);
  raw->clear();
  std::string start;
  if (file_read_regular(input.input_name.c_str(), room, FILE_START, &start) != 0 || start.empty()) return false;
  const size_t n = start.size();
  raw->assign(room, 0);
  std::memcpy(raw->data(), start.data(), n);
  if (!input.is_text) {
    raw->resize(n - n % input.record_length);
    return true;
  }
  const std::string sep = record_separator_bytes(input.record_separator_index);
  if (n < room - 2) {
    std::memcpy(raw->data() + n, sep.data(), sep.size());
    raw->resize(n + sep.size());
    return true;
  }
  // The buffer is full: end the data before its last separator, so no
  // shown line is a cut one.
  for (size_t k = n - sep.size(); k >= 1; --k) {
    if (std::memcmp(raw->data() + k, sep.data(), sep.size()) == 0) {
      raw->resize(k);
      return true;
    }
  }
  std::memcpy(raw->data() + n - sep.size(), sep.data(), sep.size());
  raw->resize(n);
  return true;
}

bool build_display_lines(RecordPreview& p, uint32_t record_length, const std::string& separator) {
  p.lines.clear();
  p.display_length = 0;
  DoubleByteDecoder decoder;
  if (p.is_text) {
    build_text_lines(p, separator, decoder);
    return true;
  }
  const size_t display_size = 2 * preview_buffer_size(record_length);
  size_t written = 0;
  const uint8_t* data = p.raw.data();
  const size_t size = p.raw.size();
  if (fixed_format(p.input_format_code)) {
    for (size_t at = 0; record_length != 0 && size - at >= record_length; at += record_length) {
      const size_t shown = std::min<size_t>(record_length, kRecordShown);
      if (written + 2 * shown + 4 > display_size) break;
      p.lines.push_back(hex_line(data + at, record_length, at));
      written += 2 * shown + 2;
    }
  } else if (variable_format(p.input_format_code)) {
    for (size_t at = 0; size - at >= 4;) {
      const uint32_t count = data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (uint32_t{data[at + 3]} << 24);
      if (count > record_length) return false;
      if (count > size - at - 4) break;
      if (written + 2 * size_t{count} + 4 > display_size) break;
      p.lines.push_back(hex_line(data + at + 4, count, at + 4));
      written += 2 * std::min<size_t>(count, kRecordShown) + 2;
      at += 4 + size_t{count};
    }
  }
  return true;
}

bool load_preview(const PreviewInput& input, RecordPreview* preview) {
  RecordPreview p;
  p.is_text = input.is_text;
  p.input_format_code = input.input_format_code;
  if (!preview_prepared(input)) return false;
  // Only a regular file is looked at: an input that is a FIFO or a device
  // shows nothing, rather than holding the dialog up in an open or a read
  // (here or inside the COBOL run-time).
  const int fd = file_open_regular(input.input_name.c_str(), UINT64_MAX);
  if (fd < 0) return false;
  file_close(fd);
  const uint8_t code = input.input_format_code;
  if (code == kFmtBinaryFix || code == kFmtText) {
    if (!read_native_preview(input, &p.raw)) return false;
  } else if (code == kFmtCobolSeqFix || code == kFmtCobolSeqVar || code == kFmtCobolRelFix || code == kFmtCobolRelVar ||
             code == kFmtCobolIdxFix || code == kFmtCobolIdxVar) {
    p.raw.assign(preview_buffer_size(input.record_length), 0);
    CobolPreviewTarget target;
    target.input_name = input.input_name;
    target.input_format_code = code;
    target.record_length = input.record_length;
    target.raw_data = p.raw.data();
    target.raw_size = static_cast<uint32_t>(p.raw.size());
    const bool indexed = code == kFmtCobolIdxFix || code == kFmtCobolIdxVar;
    const int ok = indexed ? load_cobol_indexed_preview(target) : load_cobol_preview(target);
    if (ok != 1 || target.preview_failed) return false;
    p.raw.resize(std::min<size_t>(target.data_length, p.raw.size()));
  } else {
    return false;
  }
  if (!build_display_lines(p, input.record_length, record_separator_bytes(input.record_separator_index))) return false;
  *preview = std::move(p);
  return true;
}
