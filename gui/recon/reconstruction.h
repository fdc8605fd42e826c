// Record reconstruction: the entry texts of the list and of the key
// Reconstruct, the checks of the dialog's field and value entries, the
// engine's reconstruction block with its value images, and loading a
// storage file's Reconstruct.
//
// Entries: a field "position.length", or a value: "'chars'", "x" hex
// digits or "d" [+|-] digits, then "." length and the type name (asc pdl
// zdl fbi ufb). Value images come from the shared constant encoders under
// the front end's rules (kRulesGuiReconstruction): characters and asc
// hexadecimal padded with blanks or cut to the length; zdl, pdl, fbi, ufb
// numbers right-aligned; hexadecimal for pdl, fbi and ufb the digits'
// bytes right-aligned with 00 in front, for zdl the digits as a positive
// zoned number.
//
//   read_recon_number     a Position, Length or value Length edit
//   check_recon_field     443 position (bad, 32000 or more, R or more), 444
//                         length (bad, 0), 424 end above 32000 or R
//   check_recon_value     459 value (empty, bad characters, a lone quote,
//                         fbi/ufb digits or range), 450 length (bad,
//                         outside the type's range), 452 ufb negative, 453
//                         code and type, 560 odd asc hexadecimal
//   parse_recon_entry     one entry into a ReconstructionItem and its image
//   build_recon_block     the entries into an EngineBlock; more than 2794:
//                         445
//   recon_block_image     the block as the engine reads it, every value
//                         item pointing at its image (each followed by NUL)
//   load_recon_from_storage
//                         a BlockLoader: more than 2794 entries, an empty
//                         entry, a field without a point or length, a value
//                         without its type: 705 at severity 5; a value the
//                         builder refuses: its message; the definition then
//                         loads without reconstruction
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dravonix/drvo.h"
#include "gui/recon/recon_ids.h"
#include "gui/text/show_message.h"
#include "gui/workarea/name_tables.h"
#include "gui/workarea/work_area.h"

class Messages;

// The types of a value are the rows of the record operation type list
// (gui/workarea/name_tables.h): asc pdl zdl fbi ufb.
constexpr size_t kReconTypeCount = kRecordOpTypeCount;

constexpr size_t kMostReconEntries = 2794;
constexpr int kReconMalformed = -1;

// The codes of a value, in the order of the Code list.
enum ReconCode : int { kReconCharacter = 0, kReconHex = 1, kReconDecimal = 2 };

struct ReconCheck {
  int message = 0;
  MessageParams params;
  int control = 0;
  std::string text;
};

bool read_recon_number(const std::string& edit, std::string* digits);

ReconCheck check_recon_field(const std::string& position, const std::string& length, uint64_t record_length);
// type: row of the type list (record_op_type); code: ReconCode.
ReconCheck check_recon_value(const std::string& value, int code, const std::string& length, int type);

int parse_recon_entry(const std::string& text, ReconstructionItem* item, std::vector<uint8_t>* image);
int build_recon_block(const std::vector<std::string>& entries, EngineBlock* block);
std::vector<uint64_t> recon_block_image(const EngineBlock& block);

bool load_recon_from_storage(GuiWorkArea& area, Messages& messages);
