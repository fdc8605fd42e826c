// What a failed or stopped run does not say itself, found again in its
// inputs: the engine of the front end reports only a result code, while
// the user needs the file, the record and the field at fault. These
// routines read the inputs once more after the run, as text records, and
// name the first record that shows the fault.
//
//   find_long_record(inputs, record_length, separator, &found)
//       the first record, in input order, longer than record_length
//       bytes: records end with `separator` (the last one may end with
//       the file); found->file and found->record (1 for the first record
//       of that file). Only regular files are read (a FIFO or a device
//       gives its data once, to the run); false when none is found.
//   find_short_record(inputs, end, separator, &found)
//       the first record, in input order, shorter than `end` bytes (one
//       that does not hold the byte before `end`); as find_long_record.
//   find_invalid_sum_field(inputs, fields, separator, &found)
//       the first record, in input order, in which one of the summation
//       fields at byte positions holds no number as the summation reads
//       numeric text (blanks and tabs around at most one sign, then a run
//       of digits, then blanks and tabs only): found->field is the index
//       of that field in `fields`. A record that does not reach past a
//       field's end is not looked at for that field (the summation stops
//       there for another reason). Fields of other types than single-byte
//       numeric text ("asc", "ut8") are never named. false when none.
//   numeric_text(bytes, length)
//       true when the bytes hold such a number.
//   record_separator(line_delimiter)
//       the bytes that end a text record for DRVOPRIM's line delimiter
//       (3 CR LF, 2 CR, 1 LF).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dravonix/drvo.h"

struct InputFault {
  std::string file;
  uint64_t record = 0;  // 1 for a file's first record
  size_t field = 0;     // find_invalid_sum_field: the index of the field
};

bool find_long_record(const std::vector<std::string>& inputs, uint32_t record_length, const std::string& separator,
                      InputFault* found);
bool find_short_record(const std::vector<std::string>& inputs, uint64_t end, const std::string& separator,
                       InputFault* found);
bool find_invalid_sum_field(const std::vector<std::string>& inputs, const std::vector<SummationField>& fields,
                            const std::string& separator, InputFault* found);
bool numeric_text(const uint8_t* bytes, size_t length);
std::string record_separator(uint8_t line_delimiter);
