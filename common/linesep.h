// Line-separator detection for text records.
//
// A request either names its record separator or leaves it to be found in
// the data. The detectors look at the first data of a text input (byte text
// or UTF-16) and store the separator in the request's PluginAttributes: the
// separator bytes followed by a zero byte in the area attr->separator points
// to (at least 3 bytes for byte text, 5 for UTF-16) and its length in
// attr->separator_length. The native plug-in's text readers call them on
// their first data and then shift_field_positions; the engine calls the
// byte-text detector for the first record a caller puts.
//
// Separators produced (bytes in file order):
//   found        byte text    UTF-16 LE (240)   UTF-16 BE (other code sets)
//   LF           0A           0A 00             00 0A
//   CR alone     0D           0D 00             00 0D
//   CR LF        0D 0A        0D 00 0A 00       00 0D 00 0A
//   none found   0D 0A        0D 00 0A 00       00 0D 00 0A  (when there is room)
#pragma once

#include <cstddef>
#include <cstdint>

#include "dravonix/dvxplugin.h"

// Finds the separator of byte text in data[0 .. length-1]: the first LF
// gives LF; the first CR gives CR LF when the next byte is LF, otherwise CR
// alone (also when the CR is the last byte). With neither, CR LF is chosen
// when *capacity (the group's largest record length, normally
// &info->record_length) is at least length + 2, so that a separator can be
// appended to the data. Returns 0 with the separator stored, or -1 (nothing
// stored) when none was found and there is no room, when capacity is
// nullptr and none was found, or when attr has no separator area.
int judge_line_separator(PluginAttributes* attr, const uint32_t* capacity, const uint8_t* data,
                         size_t length);

// The same for UTF-16 text: length in bytes, characters of 2 bytes at even
// offsets (a trailing odd byte is not a character), read little endian for
// code set 240 and big endian for every other code set. A CR gives CR LF
// only when the next whole character is LF. With no separator character,
// CR LF when *capacity is at least length + 4; otherwise -1.
int judge_line_separator_ucs2(PluginAttributes* attr, const uint32_t* capacity,
                              const uint8_t* data, size_t length);

// Called by a text reader right after it detected the separator. When
// records are rebuilt by reconstruction (attr->reconstruct_on), the output
// record length (through attr->output_record_length) grows by the
// separator length, since the rebuilt line carries the separator; otherwise
// nothing changes. Returns 1 when it changed the length, else 0.
int shift_field_positions(PluginAttributes* attr);

// The check of the request's field definitions against the separator
// (check_text_field_specs) works on the engine's own tables and lives with
// them: engine/core/input/text_field_check.h.
