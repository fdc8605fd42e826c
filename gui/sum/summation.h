// Record summation: the summation item text ("10.4pdl"), the checks of
// one field as the summation dialog applies it, the engine's summation
// block, and loading the key Sum of a storage file.
//
//   types                  the rows of record_op_type: asc (text records
//                          only) 1..256, pdl 1..16, zdl 1..18, fbi 1..8,
//                          ufb 1..8 (their most_value_length)
//   read_sum_number        a Position or Length edit: leading zeros and
//                          blanks dropped unless the text is only those
//                          (then a position keeps its zeros as typed),
//                          then blanks, one digit run, blanks
//   check_summation_entry  the field's checks in the dialog's order: 443
//                          position (bad, 32000 or more), 444 length (bad,
//                          0, above the type's limit), 424 position +
//                          length above 32000 or R (focus on Length when R
//                          is 0 or the position is below R, else Position)
//   build_summation_block  the items into an EngineBlock of SummationField
//                          entries in item order; kSummationMalformed for an
//                          item that is not position "." length type
//   summation_block_image  the block as the engine reads it
//   load_summation_from_storage
//                          a BlockLoader: more than 5461 items: 445; an
//                          empty item, one without "." or without a known
//                          type: 537; either way the definition loads
//                          without its summation
//
// Texts are sized from their items; nothing is written into a fixed buffer.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "gui/sum/sum_ids.h"
#include "gui/text/show_message.h"
#include "gui/workarea/name_tables.h"
#include "gui/workarea/work_area.h"

class Messages;

// The types are the rows of the record operation type list
// (gui/workarea/name_tables.h): asc first, then the list order.
constexpr size_t kSummationTypeCount = kRecordOpTypeCount;

// Most items a stored Sum may hold.
constexpr size_t kMostSummationItems = 5461;
constexpr int kSummationMalformed = -1;

bool read_sum_number(const std::string& edit, bool keep_zeros, std::string* digits);

struct SummationCheck {
  int message = 0;
  MessageParams params;
  int control = 0;
  std::string text;
};

// type: row of record_op_type.
SummationCheck check_summation_entry(const std::string& position, const std::string& length, int type,
                                     uint64_t record_length);

int build_summation_block(const std::vector<std::string>& items, EngineBlock* block);
std::vector<uint64_t> summation_block_image(const EngineBlock& block);

bool load_summation_from_storage(GuiWorkArea& area, Messages& messages);
