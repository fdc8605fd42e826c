// Control ids and window texts of the key dialogs: the key field dialog
// DMKEYFLD, the whole-record key option dialog DMDEFKEY and the per-field
// option dialogs DMHIFLD / DMHIFLDB. Ids beside a control are the specified
// numbers; ids from 9400 on name texts without a control of their own
// (captions, group boxes, notes).
#pragma once

#include <cstddef>

#include "gui/text/labels.h"

enum KeyFieldControlId : int {
  kIdKeyFieldOk = 1,
  kIdKeyFieldCancel = 2,
  kIdKeyContents = 4400,     // multi-line edit "&Contents:" (record contents view)
  kIdKeyPosition = 4402,     // edit "&Position:"
  kIdKeyLength = 4403,       // edit "&Length:"
  kIdKeyType = 4411,         // drop-down list "&Type:"
  kIdKeyAscend = 4412,       // radio "&Ascend"
  kIdKeyReverse = 4413,      // radio "&Reverse"
  kIdKeyExpand = 4415,       // "E&xpand...": key option dialog
  kIdKeyApply = 4416,        // "Appl&y": adds the item to the list
  kIdKeyList = 4427,         // list box "&Field List:"
  kIdKeyFieldHelp = 4428,    // "&Help"
  kIdKeyDelete = 4429,       // "&Delete"
  kIdKeyFieldCaption = 9400, // "Key Field"
  kIdKeyOrderGroup = 9401,   // group of the two order radios
};

enum DefaultKeyControlId : int {
  kIdDefKeyOk = 1,
  kIdDefKeyCancel = 2,
  kIdEqualNone = 3300,       // "Not &Guarantee the record order"
  kIdEqualFifo = 3301,       // "&FIFO"
  kIdEqualSuppress = 3302,   // "&Suppress"
  kIdDefAscend = 3303,       // "&Ascend"
  kIdDefReverse = 3304,      // "&Reverse"
  kIdDefLowerAsUpper = 3305,
  kIdDefDictionary = 3306,
  kIdDefIgnoreBlanks = 3307,
  kIdDefIgnoreCtrl = 3308,
  kIdDefCollNone = 3309,     // "N&ot Guarantee"
  kIdDefWide = 3310,         // "Mixture of multi byte character (&W)"
  kIdDefArith = 3311,        // "Compare, as Arithmetic Value, ..."
  kIdDefKeyHelp = 3312,
  kIdDefKeyCaption = 9410,   // "Key Item for All"
  kIdDefEqualGroup = 9411,   // "About the Equal Key"
  kIdDefOrderGroup = 9412,   // "Order"
  kIdDefOptionGroup = 9413,  // "Whole-record Key Options"
  kIdDefCollGroup = 9414,    // "Collating Sequence"
  kIdDefNote = 9415,         // the note on the groups used without key fields
};

enum FieldOptionControlId : int {
  kIdFieldOptOk = 1,
  kIdFieldOptCancel = 2,
  kIdFieldUpper = 5400,      // j
  kIdFieldDictionary = 5401, // d
  kIdFieldBlanks = 5402,     // b
  kIdFieldCtrl = 5403,       // i
  kIdFieldCollNone = 5404,   // neither n nor w
  kIdFieldWide = 5405,       // w
  kIdFieldArith = 5406,      // n
  kIdFieldOptHelp = 5407,
  kIdFieldOptCaption = 9420, // "Key Option for Order"
  kIdFieldCollGroup = 9421,  // "Collating Sequence"
  kIdFieldOptionGroup = 9422,// "Options"
};

// Help contexts.
constexpr int kHelpKeyField = 1006;
constexpr int kHelpFieldOptions = 1007;
constexpr int kHelpDefaultKey = 1015;

extern const LabelEntry kKeyFieldLabels[];
extern const size_t kKeyFieldLabelCount;
extern const LabelEntry kDefaultKeyLabels[];
extern const size_t kDefaultKeyLabelCount;
extern const LabelEntry kFieldOptionLabels[];
extern const size_t kFieldOptionLabelCount;
