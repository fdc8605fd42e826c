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
//   error_to_message(messages, result, result_code, sub_error)
//       shows that message.
//   format_count(count)
//       the count in decimal with a comma before every group of three
//       digits from the right; the true 64-bit value, never capped.
#pragma once

#include <cstdint>
#include <string>

#include "gui/services/messages.h"

constexpr int kSevInformation = 0;  // an information box with OK

struct ResultMessage {
  int id = 0;                 // 0: nothing to show
  MessageParams params;
  bool has_params = false;
  int severity = kSevWarning;
};

ResultMessage result_message(int result, int32_t result_code, int32_t sub_error);
void error_to_message(Messages& messages, int result, int32_t result_code, int32_t sub_error);
std::string format_count(uint64_t count);
