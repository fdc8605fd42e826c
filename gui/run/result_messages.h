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
std::string failed_file(const SortContextPublished* context, size_t input_count);
std::string format_count(uint64_t count);
