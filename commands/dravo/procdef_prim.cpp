// Pass 1 of the procedure-definition reader (read_procdef_prim): DRVOPRIM
// from the keys of [Dravomat] and of the process section, in this order.
// Values are compared whole and without regard to case; a value that is
// none of the listed ones is refused (the invalid-value notice).
//
//   [Dravomat] Proc             Sort / Merge / Copy: the function, and the
//                               section of every [process] key below
//   [process]  InputFileFormat  Text: text records; Binary, QuellanSeqFix,
//                               QuellanIdxFix, QuellanRelFix: fixed
//                               records; else variable
//   [Dravomat] EqualKey         FIFO / Suppress / None (not for Copy)
//   [process]  Sum              given: summation (not with FIFO or Suppress)
//   [Dravomat] Order            Reverse / Ascend (not for Copy)
//   [process]  Select, Reconstruct   given: selection, reconstruction
//   [Dravomat] Cdmode           ASCII / EBCDIC; may be absent (ASCII)
//   [process]  RecordLength     decimal, may be empty
//   [process]  InputFiles       Merge only: the number of inputs
//   [Dravomat] MemorySize       kilobytes, may be empty
//   [Dravomat] FieldPosition    text input only: Field / Byte
//   [Dravomat] FieldSeparator   split fields only: c'...' or x hex pairs
//                               (digits in either case, as the front end
//                               writes them)
//   [Dravomat] IgnoreFirstBlank, DictionaryOrder, IgnoreCtrlCode,
//              LowerAsUpper, CompareAsArith   Yes / No: key options
//   [Dravomat] AvailWideChar    Yes / No, may be absent: wide characters
//   [Dravomat] RecordSeparator  CRLF / LF / CR
//
// A missing required key ends the pass at once with the missing-key notice.
// The message level of the run is set to 2 (errors only) after Reconstruct.
//
// Memory is computed in 64 bits and capped like -y: 2097152 KB and more
// give 0x7FFFFC00 bytes. The number of merge inputs is counted the way
// pass 4 splits the names (blanks only), so it always matches the list.
#include <cstring>

#include "commands/dravo/command_codes.h"
#include "commands/dravo/procdef_state.h"
#include "common/msgnum.h"

namespace {

// Errors are printed, the statistics and the banner (level 3 and up) are
// not: a stored run that fails says why. DVDBG_MSGLEVEL still decides over
// this level (common/msg.cpp).
constexpr uint8_t kMessageLevel = MSGLEVEL_ERROR;
constexpr uint8_t kCheckLevel = 1;
constexpr uint8_t kWideCharacters = 0x02;   // keyoption2
constexpr uint8_t kArithmetic = 0x10;       // keyoption of CompareAsArith
constexpr uint32_t kLargestMemorySize = 0x7FFFFC00;   // bytes, as -y caps it
constexpr uint64_t kBytesPerKilobyte = 1024;

struct ProcessName {
  const char* name;           // value of Proc and name of the section
  uint8_t function;           // DRVOPRIM.function
  ProcdefProcess process;
};
constexpr ProcessName kProcesses[] = {
    {"Sort", 's', PROCESS_SORT},
    {"Merge", 'm', PROCESS_MERGE},
    {"Copy", 'c', PROCESS_COPY},
};

struct YesNoOption {
  const char* key;            // key of [Dravomat]
  uint8_t bit;                // keyoption bit of "Yes"
};
constexpr YesNoOption kKeyOptions[] = {
    {"IgnoreFirstBlank", 0x01}, {"DictionaryOrder", 0x02}, {"IgnoreCtrlCode", 0x04},
    {"LowerAsUpper", 0x08},     {"CompareAsArith", kArithmetic},
};

bool is(const ProcdefReader* r, const char* word) { return same_text_any_case(r->value, word); }

int read_process(ProcdefReader* r) {
  if (!procdef_require(r, kSectionDravomat, "Proc")) return kPassFailed;
  for (const ProcessName& p : kProcesses) {
    if (!is(r, p.name)) continue;
    r->ctx->prim->function = p.function;
    r->process = p.process;
    r->process_section = p.name;
    r->ctx->sort_given = p.process == PROCESS_SORT;
    r->ctx->merge_given = p.process == PROCESS_MERGE;
    r->ctx->copy_given = p.process == PROCESS_COPY;
    return kPassOk;
  }
  return procdef_invalid(r);
}

int read_input_format(ProcdefReader* r) {
  if (!procdef_require(r, r->process_section, "InputFileFormat")) return kPassFailed;
  DRVOPRIM* prim = r->ctx->prim;
  prim->recform = 'v';
  // A relative file of fixed records is fixed like the other Fix formats:
  // the front end runs it so, and its name says so.
  if (is(r, "Binary") || is(r, "QuellanSeqFix") || is(r, "QuellanIdxFix") || is(r, "QuellanRelFix")) {
    prim->recform = 'f';
  } else if (is(r, "Text")) {
    prim->recform = 0;
    r->text_input = true;
  }
  return kPassOk;
}

// EqualKey, Sum and Order: not read for Copy.
int read_equal_keys_and_order(ProcdefReader* r) {
  DRVOPRIM* prim = r->ctx->prim;
  if (!procdef_require(r, kSectionDravomat, "EqualKey")) return kPassFailed;
  if (is(r, "FIFO") || is(r, "Suppress")) {
    // The value replaces the whole byte, messages-to-standard-error bit included.
    prim->optionfunc = is(r, "FIFO") ? DRVO_OPT_KEEP_INPUT_ORDER : DRVO_OPT_SUPPRESS;
    r->equal_key = true;
  } else if (!is(r, "None")) {
    return procdef_invalid(r);
  }

  if (!procdef_require(r, r->process_section, "Sum")) return kPassFailed;
  if (r->value[0] != '\0') {
    if (r->equal_key) return kPassFailed;   // summation keeps one record per key already
    prim->optionfunc |= DRVO_OPT_SUMMATION;
  }

  if (!procdef_require(r, kSectionDravomat, "Order")) return kPassFailed;
  if (is(r, "Reverse")) {
    prim->optionfunc |= DRVO_OPT_REVERSE;
  } else if (!is(r, "Ascend")) {
    return procdef_invalid(r);
  }
  return kPassOk;
}

int read_code_set_and_length(ProcdefReader* r) {
  DRVOPRIM* prim = r->ctx->prim;
  prim->cdmode = CODESET_ASCII;
  if (procdef_optional(r, kSectionDravomat, "Cdmode")) {
    if (is(r, "EBCDIC") && !r->text_input) {
      prim->cdmode = CODESET_EBCDIC;
    } else if (!is(r, "ASCII")) {
      return procdef_invalid(r);
    }
  }
  prim->chklevel = kCheckLevel;

  if (!procdef_require(r, r->process_section, "RecordLength")) return kPassFailed;
  if (r->value[0] != '\0') {
    const int64_t length = procdef_decimal(r->value);
    if (length < 0) return procdef_invalid(r);
    prim->reclen = static_cast<uint32_t>(length);
    r->ctx->reclen_given = 1;
  }

  if (r->process == PROCESS_MERGE) {
    if (!procdef_require(r, r->process_section, "InputFiles")) return kPassFailed;
    prim->input_string = count_file_names(r->value);
  }

  if (!procdef_require(r, kSectionDravomat, "MemorySize")) return kPassFailed;
  if (r->value[0] != '\0') {
    const int64_t kilobytes = procdef_decimal(r->value);
    if (kilobytes < 0) return procdef_invalid(r);
    const uint64_t bytes = static_cast<uint64_t>(kilobytes) * kBytesPerKilobyte;
    prim->memsize = bytes > kLargestMemorySize ? kLargestMemorySize : static_cast<uint32_t>(bytes);
    r->ctx->configured_memsize = prim->memsize;
  }
  return kPassOk;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The FieldSeparator value, non-empty, into a NUL-ended string of the work
// area: c and characters (quotes dropped, \\ and \' escaped) or x and pairs
// of hexadecimal digits in either case.
int decode_field_separator(ProcdefReader* r) {
  const char* v = r->value;
  const size_t n = std::strlen(v);
  auto* out = static_cast<char*>(procdef_alloc(r, n));
  if (out == nullptr) return kPassFailed;
  size_t k = 0;
  if (v[0] == 'c' || v[0] == 'C') {
    for (const char* p = v + 1; *p != '\0'; ++p) {
      if (*p == '\'') continue;
      if (*p == '\\') {
        ++p;
        if (*p != '\\' && *p != '\'') return procdef_invalid(r);
      }
      out[k++] = *p;
    }
  } else if (v[0] == 'x' || v[0] == 'X') {
    if ((n - 1) % 2 != 0) return kPassFailed;
    for (const char* p = v + 1; *p != '\0'; p += 2) {
      const int high = hex_value(p[0]);
      const int low = hex_value(p[1]);
      if (high < 0 || low < 0) return procdef_invalid(r);
      out[k++] = static_cast<char>(high * 16 + low);
    }
  } else {
    return procdef_invalid(r);
  }
  r->ctx->prim->fldsep = out;   // the block is zero-filled: the NUL follows
  return kPassOk;
}

int read_text_fields(ProcdefReader* r) {
  DRVOPRIM* prim = r->ctx->prim;
  if (!r->text_input) return kPassOk;
  if (!procdef_require(r, kSectionDravomat, "FieldPosition")) return kPassFailed;
  if (is(r, "Field")) {
    prim->fieldmode = kFieldModeSplit;
  } else if (is(r, "Byte")) {
    prim->fieldmode = kFieldModeFixed;
  } else {
    return procdef_invalid(r);
  }
  if (prim->fieldmode != kFieldModeSplit) return kPassOk;
  if (!procdef_require(r, kSectionDravomat, "FieldSeparator")) return kPassFailed;
  return r->value[0] == '\0' ? kPassOk : decode_field_separator(r);
}

int read_key_options(ProcdefReader* r) {
  DRVOPRIM* prim = r->ctx->prim;
  for (const YesNoOption& option : kKeyOptions) {
    if (!procdef_require(r, kSectionDravomat, option.key)) return kPassFailed;
    if (is(r, "Yes")) {
      prim->keyoption |= option.bit;
    } else if (!is(r, "No")) {
      return procdef_invalid(r);
    }
  }
  if (procdef_optional(r, kSectionDravomat, "AvailWideChar")) {
    if (is(r, "Yes")) {
      if (prim->keyoption & kArithmetic) return kPassFailed;   // not together with CompareAsArith
      prim->keyoption2 |= kWideCharacters;
    } else if (!is(r, "No")) {
      return procdef_invalid(r);
    }
  }

  if (!procdef_require(r, kSectionDravomat, "RecordSeparator")) return kPassFailed;
  if (is(r, "CRLF")) {
    prim->linedlmt = 3;
  } else if (is(r, "LF")) {
    prim->linedlmt = 1;
  } else if (is(r, "CR")) {
    prim->linedlmt = 2;
  } else {
    return procdef_invalid(r);
  }
  return kPassOk;
}

}  // namespace

int read_procdef_prim(ProcdefReader* r) {
  DRVOPRIM* prim = r->ctx->prim;
  if (read_process(r) != kPassOk || read_input_format(r) != kPassOk) return kPassFailed;
  if (r->process != PROCESS_COPY && read_equal_keys_and_order(r) != kPassOk) return kPassFailed;

  if (!procdef_require(r, r->process_section, "Select")) return kPassFailed;
  if (r->value[0] != '\0') prim->optionfunc |= DRVO_OPT_SELECTION;
  if (!procdef_require(r, r->process_section, "Reconstruct")) return kPassFailed;
  if (r->value[0] != '\0') prim->optionfunc |= DRVO_OPT_RECONSTRUCTION;
  prim->msglevel = kMessageLevel;

  if (read_code_set_and_length(r) != kPassOk) return kPassFailed;
  if (read_text_fields(r) != kPassOk) return kPassFailed;
  return read_key_options(r);
}
