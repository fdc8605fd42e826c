// report_long_record (long_record.h): message 35 with the file and the
// number of an input record that was refused as longer than the record
// length.
#include "engine/core/input/long_record.h"

#include <cinttypes>
#include <cstdio>

#include "common/msg.h"
#include "common/msgnum.h"
#include "engine/context/sort_context.h"
#include "engine/core/plugin_io/plugin_calls.h"

void report_long_record(SortContext* ctx, const FileControlBlock* file, uint64_t uncounted) {
  // The caller's own records (drvoput) have no file to name.
  if (file == nullptr || ctx->input_by_caller == 1 || ctx->header.result_code != RC_BAD_RECORD_LENGTH) return;
  char detail[40];
  std::snprintf(detail, sizeof detail, "record %" PRIu64, file->record_counter + uncounted);
  msg_put(ctx, 0, MSG_FILE_READ, MSGLEVEL_ERROR, plugin_file_name(file, "stdin"), detail);
}
