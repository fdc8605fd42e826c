// Engine outcomes to messages (result_messages.h): the table of result
// codes that have a message of their own; the message of an outcome (the
// summation notes of a run that ended well, an interrupted run, the status
// of the COBOL file system or of Btrieve, an unknown code); and the count
// format of the result box. One table, so the run dialog and its tests
// name the same message for a code.
#include "gui/run/result_messages.h"

#include <cstdio>
#include <cstring>

#include "gui/run/input_faults.h"
#include "gui/text/message_ids.h"

namespace {

// Result codes with a message of their own.
struct CodeRow {
  int message;
  // Unlisted slots are zero-initialised, which supplies the end mark. The row for 1057 uses all
  // eleven slots and has no 0, so a reader must also stop at the array's end.
  int codes[11];  // ended by 0
};

// No code occurs twice, so the order of rows does not affect the result; keep it that way, since
// the first match wins. Codes 242 and 243 are absent because result_message handles them before
// the lookup.
const CodeRow kCodeRows[] = {
    {1001, {104}},
    {1002, {2}},
    {1003, {3}},
    {1004, {50, 52}},
    {1005, {59}},
    {1006, {60}},
    {1007, {61}},
    {1008, {64}},
    {1009, {63}},
    {1010, {226}},
    {1011, {111}},
    {1013, {212}},
    {1014, {214}},
    {1015, {224}},
    {1016, {225}},
    {1017, {215}},
    {1019, {204}},
    {1020, {202}},
    {1022, {207}},
    {1023, {206}},
    {1024, {208, 234}},
    {1025, {209}},
    {1026, {210}},
    {1027, {200}},
    {1028, {201}},
    {1030, {216}},
    {1031, {229}},
    {1033, {217}},
    {1035, {114}},
    {1036, {211}},
    {1038, {116}},
    {1039, {66}},
    {1040, {67}},
    {1041, {230}},
    {1042, {231}},
    {1043, {238}},
    {1047, {117}},
    {1048, {118}},
    {1053, {240}},
    {1057, {1, 53, 55, 56, 57, 62, 65, 205, 222, 223, 228}},
    {1061, {227}},
};

// Codes in this inclusive range map by a fixed offset instead of table rows: with the header's
// 949, 251 gives 1200 and 372 gives 1321.
constexpr int kFirstFileCode = 251;
constexpr int kLastFileCode = 372;
constexpr int kBtrieveCode = 242;
constexpr int kQuellanCode = 243;
constexpr int32_t kReadFailedCode = 200;
constexpr int32_t kRecordLengthCode = 111;
// Completion letters arrive in the same field as numeric codes: in ASCII 'w' is 119 and 't' is
// 116. They therefore mean a summation outcome only together with result 0; a failure with 116
// goes through the table.
constexpr int32_t kSumInvalidCode = 'w';
constexpr int32_t kSumShortRecordCode = 't';

int message_of_code(int32_t code) {
  if (code >= kFirstFileCode && code <= kLastFileCode) return code + kFileErrorMessageOffset;
  for (const CodeRow& row : kCodeRows) {
    for (int c : row.codes) {
      if (c == 0) break;
      if (c == code) return row.message;
    }
  }
  return kMsgUnknownResult;
}

}  // namespace

// Classifies by result first and looks at the code only for 0, -1 and -2. Severity starts as a
// warning, and the branches that want an information box lower it themselves.
ResultMessage result_message(int result, int32_t result_code, int32_t sub_error) {
  ResultMessage r;
  if (result < -2 || result > 1) {
    r.id = kMsgIllegalReturn;
  } else if (result == 0) {
    switch (result_code) {
      case 's': r.id = kMsgSumOverflow; break;
      case 't': r.id = kMsgSumShortRecord; break;
      case 'w': r.id = kMsgSumInvalidData; break;
      // Returns with id 0, which both callers below take as nothing to show.
      default: return r;
    }
    r.severity = kSevInformation;
    return r;
  } else if (result == 1) {
    r.id = kMsgInterrupted;
  } else if (result_code == kQuellanCode) {
    if (sub_error != 0) {
      char text[32];
      // The cast to 32 bits comes first so that a negative value is not sign-extended where long
      // has 64 bits: -1 prints as 0xffffffff.
      std::snprintf(text, sizeof text, "0x%lx", static_cast<unsigned long>(static_cast<uint32_t>(sub_error)));
      r.id = kMsgQuellanStatus;
      r.params = {MessageParam::of(text)};
      r.has_params = true;
      r.severity = kSevInformation;
    } else {
      r.id = kMsgIndexFieldError;
    }
  } else if (result_code == kBtrieveCode) {
    r.id = kMsgBtrieveStatus;
    // Printed as unsigned, so -1 would appear as 4294967295.
    r.params = {MessageParam::of(std::to_string(static_cast<uint32_t>(sub_error)))};
    r.has_params = true;
    r.severity = kSevInformation;
  } else {
    r.id = message_of_code(result_code);
  }
  return r;
}

void error_to_message(Messages& messages, int result, int32_t result_code, int32_t sub_error,
                      const std::string& file) {
  ResultMessage r = result_message(result, result_code, sub_error);
  if (r.id == 0) return;
  // The file is wrapped around the message only after a failure. A message with its own parameters
  // is shown without the file, because the wrapper passes on just the message id.
  if (result < 0 && !file.empty() && !r.has_params) {
    messages.show(kMsgWithFile, {MessageParam::str(r.id), MessageParam::of(file)}, r.severity);
  } else if (r.has_params) {
    messages.show(r.id, r.params, r.severity);
  } else {
    messages.show(r.id, r.severity);
  }
}

namespace {

// The inputs the engine opened (all of them when it left no context):
// those it never reached cannot be what stopped it.
std::vector<std::string> opened_inputs(const SortContextPublished* context, const std::vector<std::string>& names) {
  if (!context || !context->input_groups) return names;
  std::vector<std::string> opened;
  for (size_t i = 0; i < names.size(); ++i) {
    const FileControlBlock* file = context->input_groups[i].file;
    // An input without a control block is kept, as nothing shows that it was unopened; only a
    // block whose state is 0 is left out. The context must hold a group for each name.
    if (!file || file->state != 0) opened.push_back(names[i]);
  }
  return opened;
}

// The reason the input's file system gave for its last failure, "" for none.
std::string input_reason(const SortContextPublished* context) {
  // Looks at the first input group alone, so the text can be tied to a file name only when the run
  // had one input.
  if (!context || !context->input_groups || !context->input_groups[0].status) return {};
  const char* text = context->input_groups[0].status->error_text;
  // The length is bounded by the array's size, so a text that fills it without a terminator is not
  // read past its end.
  return std::string(text, strnlen(text, sizeof context->input_groups[0].status->error_text));
}

std::string joined(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
  return out;
}

}  // namespace

// Tries the most specific explanation first and returns once a message is shown. When the inputs
// do not confirm one, control falls through to the general message at the end, so one outcome
// never produces two boxes.
void outcome_to_message(Messages& messages, int result, const DRVOREC& rec, const RunInputs& in) {
  const SortContextPublished* context = rec.request_handle;
  const ResultMessage r = result_message(result, rec.result_code, rec.sub_error_code);
  if (r.id == 0) return;
  const MessageParam own = MessageParam::str(r.id);
  if ((result == -1 || result == -2) && (rec.result_code == kReadFailedCode || rec.result_code == kRecordLengthCode)) {
    InputFault fault;
    // Reads the input files again, which is why the cheap tests on the result and code come before
    // it.
    if (in.text_records &&
        find_long_record(opened_inputs(context, in.names), in.record_length, in.separator, &fault)) {
      messages.show(kMsgRecordTooLong,
                    {own, MessageParam::of(fault.file), MessageParam::of(std::to_string(fault.record)),
                     MessageParam::of(std::to_string(in.record_length))},
                    r.severity);
      return;
    }
    const std::string reason = rec.result_code == kReadFailedCode ? input_reason(context) : std::string();
    if (!reason.empty() && in.names.size() == 1) {
      messages.show(kMsgWithFileReason, {own, MessageParam::of(in.names.front()), MessageParam::of(reason)},
                    r.severity);
      return;
    }
  }
  // The equal sizes matter because an index found in sum_fields is then used in sum_items.
  if (result == 0 && rec.result_code == kSumShortRecordCode && in.text_records && in.byte_positions &&
      !in.sum_fields.empty() && in.sum_fields.size() == in.sum_items.size()) {
    // The field that ends last is the one such a record lacks.
    size_t last = 0;
    uint64_t end = 0;
    for (size_t i = 0; i < in.sum_fields.size(); ++i) {
      // Fields at position 0 with length 4 and position 10 with length 5 end at 4 and 15, so end
      // becomes 15 and last becomes 1. A 12-byte record is then reported with the second item. On
      // a tie the earlier field stays.
      const uint64_t e = uint64_t{in.sum_fields[i].position} + in.sum_fields[i].length;
      if (e > end) {
        end = e;
        last = i;
      }
    }
    InputFault fault;
    if (find_short_record(in.names, end, in.separator, &fault)) {
      messages.show(kMsgSumFieldMissing,
                    {own, MessageParam::of(fault.file), MessageParam::of(std::to_string(fault.record)),
                     MessageParam::of(in.sum_items[last])},
                    r.severity);
      return;
    }
  }
  if (result == 0 && rec.result_code == kSumInvalidCode && !in.sum_items.empty()) {
    InputFault fault;
    // A single item must be the one at fault, so no file is read. With several, the search runs
    // only if byte positions apply and the two lists match; fault.field is valid only when it
    // succeeds, otherwise all items are listed.
    if (in.sum_items.size() == 1) {
      messages.show(kMsgWithSumField, {own, MessageParam::of(in.sum_items.front())}, r.severity);
    } else if (in.text_records && in.byte_positions && in.sum_fields.size() == in.sum_items.size() &&
               find_invalid_sum_field(in.names, in.sum_fields, in.separator, &fault)) {
      messages.show(kMsgWithSumField, {own, MessageParam::of(in.sum_items[fault.field])}, r.severity);
    } else {
      messages.show(kMsgWithSumFields, {own, MessageParam::of(joined(in.sum_items))}, r.severity);
    }
    return;
  }
  // The file name has an effect only for a negative result; error_to_message ignores it otherwise.
  error_to_message(messages, result, rec.result_code, rec.sub_error_code, failed_file(context, in.names.size()));
}

std::string failed_file(const SortContextPublished* context, size_t input_count) {
  if (!context) return {};
  // (The system's "file not found".)
  constexpr int32_t kFileNotFound = 2;
  // Inputs take precedence over outputs, and the first one with both an error and a path wins.
  // Without input groups the search goes straight to the outputs.
  for (size_t i = 0; context->input_groups && i < input_count; ++i) {
    const FileControlBlock* file = context->input_groups[i].file;
    if (file && file->os_error != 0 && file->path) return file->path;
  }
  if (const FileGroup* out = context->output_group) {
    // Follows the linked list when there is one, otherwise starts at the group's single file.
    for (const FileControlBlock* file = out->file_list ? out->file_list : out->file; file; file = file->next) {
      if (file->os_error != 0 && file->os_error != kFileNotFound && file->path) return file->path;
    }
  }
  return {};
}

std::string format_count(uint64_t count) {
  std::string digits = std::to_string(count);
  std::string out;
  for (size_t i = 0; i < digits.size(); ++i) {
    // A comma goes in wherever the digits still to come form whole groups of three. For 1234567
    // that is at i = 1 (six left) and i = 4 (three left), giving 1,234,567. The i > 0 test
    // prevents a leading comma for 123456.
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}
