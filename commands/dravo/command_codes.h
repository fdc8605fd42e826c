// Values dravo writes into the classic parameter records, by name.
#pragma once

#include <cstdint>

#include "dravonix/dvxfield.h"
#include "dravonix/dvxplugin.h"

// DRVOPRIM.optionfunc and fileoprat take the DRVO_OPT_* and DRVO_FILE_*
// bits of dravonix/drvo.h: -f KEEP_INPUT_ORDER, -u SUPPRESS, -g SUMMATION,
// -p SELECTION, -e RECONSTRUCTION, -r REVERSE, always MESSAGES_TO_STDERR;
// -v OUTPUT_MAY_BE_INPUT, -w STDOUT, no input file name STDIN. A kanji key
// (key letter m) has KEYATTR_KANJI of dravonix/dvxfield.h; -M gives it its
// definition.

// DRVOPRIM.fieldmode, the FIELDMODE_* of dravonix/dvxfield.h.
constexpr uint8_t kFieldModeSplit = FIELDMODE_SPLIT;  // -T flt: fields split at the separator
constexpr uint8_t kFieldModeFixed = FIELDMODE_FIXED;  // -T fix: fields at byte positions

// DRVOPRIM.cdmode (code sets) and the file system codes are the CODESET_*
// and FS_TYPE_* constants of the plug-in interface; an unset code is the
// native file system.
constexpr uint8_t kFsUnset = 0;                  // no code given: the native file system
