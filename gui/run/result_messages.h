// Engine outcomes to message boxes, and the counts of the result box.
//
//   result_message(result, result_code, sub_error)
//       the one message an engine call's outcome shows, or id 0 for none:
//       an impossible result gives 1059; a success reports its summation
//       outcome ('s' 1037, 't' 1038, 'w' 1060, else nothing); 1 gives
//       1001; -1 and -2 select by the result code (the table of
//       result_messages.cpp; 251 to 372 give code + 949; 243 gives 1064
//       with the sub-error as "0x%lx", or 1063 without one; 242 gives 1062
//       with the sub-error in decimal; any other code 1058). 1062 and 1064
//       are information boxes; the rest are warnings after a failure and
//       information boxes after a success.
//   error_to_message(messages, result, result_code, sub_error, file)
//       shows that message; after a failure, a file named (not empty)
//       follows in a second line (message 9402 with the message's text,
//       for a message without parameters of its own).
//   outcome_to_message(messages, result, rec, inputs)
//       error_to_message for a run's outcome, naming what the inputs show
//       where the result code alone names nothing: a read failure (200) or
//       a record-length failure (111) of text records that an input record
//       longer than the record length explains gives 9404 (the message,
//       the file, the record's number and the length); another read
//       failure with one input and the reason its file system gave gives
//       9405 (the message, the file, the reason); a summation stopped at
//       invalid data (completion code 'w') names its field (9406): the
//       only one, or the first field at byte positions whose numeric text
//       an input record breaks; else every field (9407). One stopped at
//       a record without its field ('t') names the first input record, at
//       byte positions in text records, that ends before the field that
//       ends last (9409: the message, the file, the record, the item).
//       Everything else as error_to_message with failed_file.
//   failed_file(context, input_count)
//       the file the engine's checks found at fault: the path of the first
//       input, else of the first output, whose last call to its plug-in
//       failed (its system error is set; an output's "not found" is no
//       fault, a new output does not exist yet); "" when there is none or
//       no context.
//   format_count(count)
//       the count in decimal with a comma before every group of three
//       digits from the right; the true 64-bit value, never capped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dravonix/drvo.h"
#include "dravonix/dvxplugin.h"
#include "gui/services/messages.h"

constexpr int kSevInformation = 0;  // an information box with OK

struct ResultMessage {
  int id = 0;                 // 0: nothing to show
  MessageParams params;
  bool has_params = false;
  int severity = kSevWarning;
};

ResultMessage result_message(int result, int32_t result_code, int32_t sub_error);
void error_to_message(Messages& messages, int result, int32_t result_code, int32_t sub_error,
                      const std::string& file = {});
// What a run read, for the messages that name a file, record or field.
struct RunInputs {
  std::vector<std::string> names;          // the inputs, in order
  uint32_t record_length = 0;
  bool text_records = false;               // lines ending with `separator`
  std::string separator;
  bool byte_positions = true;              // fields at byte positions (not field numbers)
  std::vector<std::string> sum_items;      // the summation items as typed
  std::vector<SummationField> sum_fields;  // the same, as the engine has them
};

void outcome_to_message(Messages& messages, int result, const DRVOREC& rec, const RunInputs& inputs);
std::string failed_file(const SortContextPublished* context, size_t input_count);
std::string format_count(uint64_t count);
