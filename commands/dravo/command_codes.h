// Values dravo writes into the classic parameter records, by name.
#pragma once

#include <cstdint>

#include "dravonix/dvxfield.h"
#include "dravonix/dvxplugin.h"

// DRVOPRIM.optionfunc bits.
constexpr uint8_t kOptKeepInputOrder = 0x01;   // -f: equal keys keep their input order
constexpr uint8_t kOptSuppress = 0x02;         // -u: records with equal keys suppressed
constexpr uint8_t kOptSummation = 0x04;        // -g: summation fields
constexpr uint8_t kOptSelection = 0x08;        // -p: selection conditions
constexpr uint8_t kOptReconstruction = 0x10;   // -e: reconstruction items
constexpr uint8_t kOptReverse = 0x40;          // -r: reverse order
constexpr uint8_t kOptMessagesToStderr = 0x80; // engine messages to the standard error stream

// KeyEntry.options bit of a kanji key (key letter m); -M gives it its
// definition.
constexpr uint8_t kKeyOptionKanji = 0x20;

// DRVOPRIM.fileoprat bits.
constexpr uint8_t kFileOutputMayBeInput = 0x13;  // -v
constexpr uint8_t kFileStandardOutput = 0x20;    // -w
constexpr uint8_t kFileStandardInput = 0x40;     // no input file name

// DRVOPRIM.fieldmode, the FIELDMODE_* of dravonix/dvxfield.h.
constexpr uint8_t kFieldModeSplit = FIELDMODE_SPLIT;  // -T flt: fields split at the separator
constexpr uint8_t kFieldModeFixed = FIELDMODE_FIXED;  // -T fix: fields at byte positions

// DRVOPRIM.cdmode (code sets) and the file system codes are the CODESET_*
// and FS_TYPE_* constants of the plug-in interface; an unset code is the
// native file system.
constexpr uint8_t kFsUnset = 0;                  // no code given: the native file system
