// The run's progress figure (progress.h): the share of the inputs read
// (and for a sort, of the output written) from the block counters the
// engine publishes in its SortContext, and the inputs' total size it is
// measured against. Products are taken in 128 bits, so large files never
// wrap the figure.
#include "gui/run/progress.h"

#include "platform/fileio.h"

int progress_percent(const ProgressInput& in) {
  if (!in.have_context || in.total == 0) return 0;
  using Wide = unsigned __int128;
  Wide done = static_cast<Wide>(in.block_records) * in.blocks_read;
  Wide whole = in.total;
  int limit = 100;
  if (in.process_kind == 1) {
    done += static_cast<Wide>(in.block_size) * in.blocks_written;
    whole *= 2;
    if (in.work_phase == 1) limit = 50;
  }
  Wide p = done * 100 / whole;
  return p > static_cast<Wide>(limit) ? limit : static_cast<int>(p);
}

ProgressInput read_progress(const SortContextPublished* ctx, size_t input_count, int process_kind, uint64_t total) {
  ProgressInput in;
  in.process_kind = process_kind;
  in.total = total;
  if (!ctx || !ctx->input_groups) return in;
  in.have_context = true;
  in.block_records = ctx->block_records;
  in.block_size = ctx->block_size;
  in.work_phase = ctx->work_phase;
  for (size_t i = 0; i < input_count; ++i) {
    const FileControlBlock* file = ctx->input_groups[i].file;
    if (file) in.blocks_read += file->blocks;
  }
  if (process_kind == 1 && ctx->output_group && ctx->output_group->file) {
    in.blocks_written = ctx->output_group->file->blocks;
  }
  return in;
}

uint64_t total_input_size(const std::vector<std::string>& names) {
  uint64_t total = 0;
  for (const std::string& name : names) {
    struct stat st;
    if (file_stat(name.c_str(), &st) != 0) break;
    total += static_cast<uint64_t>(st.st_size);
  }
  return total;
}
