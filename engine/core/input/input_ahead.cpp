// The input read-ahead of a sort: the plug-in reads the next block of an
// input file on a helper while the sort takes the records of the block
// before it.
//
// The plain input loop (kzr5ictl, sort_control.cpp) alternates: read a
// block (plug-in call), pump one window message, look at the block (counts,
// skipping), hand it to the sort (kzr7itnm), read the next one into the
// same buffer. The sort is done with the buffer before it comes back, so
// the next read may go to a second buffer of the same size meanwhile:
//
//   request's thread   read 1 | look 1, sort 1 | look 2, sort 2 | ...
//   helper                    | read 2         | read 3         |
//
// Only the plug-in's read call moves. Its window message, the cancel seen
// there, a failed read's message and the end of the file stay on the
// request's thread, taken in order where the plain loop made the call
// (input_ahead_take); a read the plain loop would never have made (the sort
// failed, or a cancel) is waited for and dropped without a trace. The first
// read of a file is made in place: it may decide the record separator and
// the byte-order mark. Before a read goes to the other buffer its
// descriptor becomes a copy of the current one (addresses moved to its own
// data), so the plug-in finds the block as it would have; the next file and
// the end of input go on with the sort's own buffer, as before. The second
// buffer lies outside the request's memory. Used for the native plug-in
// (helpers/helper_use.h) when the request has a helper; a read no helper
// has begun when the loop asks for it is made by the request's thread.
#include "engine/core/input/input_ahead.h"

#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/context/sort_context.h"
#include "engine/core/helpers/executor.h"
#include "engine/core/helpers/helper_use.h"

struct InputAhead {
  HelperJob job;                // the read in flight, on the executor
  SortContext* ctx;             // the request
  void* memory;                 // the second buffer's allocation
  RunBlockDescriptor* engine;   // the sort's input buffer
  RunBlockDescriptor* second;   // the second buffer
  RunBlockDescriptor* reading;  // the buffer of the read in flight (null: none)
  RunBlockDescriptor* sorting;  // the buffer the sort had when that read was posted
  // the read in flight
  PluginAttributes* attr;
  FileGroup* group;
  FileControlBlock* file;
  PluginResult got;             // the plug-in's answer (set by the helper)
};

namespace {

// `to` takes over `from`'s descriptor, its data addresses moved to its own
// data area (the data bytes themselves are not copied).
void mirror(RunBlockDescriptor* to, const RunBlockDescriptor* from) {
  uint8_t* const data = to->data_start;
  const auto at = [&](const uint8_t* p) { return p != nullptr ? data + (p - from->data_start) : nullptr; };
  RunBlockDescriptor copy = *from;
  copy.buffer_end = at(from->buffer_end);
  copy.current = at(from->current);
  copy.data_end = at(from->data_end);
  copy.data_start = data;
  *to = copy;
}

void read_on_helper(void* arg) {
  auto* a = static_cast<InputAhead*>(arg);
  a->got = a->group->entries->kzrfread(a->attr, &a->group->info, a->file, a->group->status);
}

}  // namespace

InputAhead* input_ahead_open(SortContext* ctx, RunBlockDescriptor* engine_block) {
  if (engine_block == nullptr) return nullptr;
  bool native = false;
  for (FileGroup* g = ctx->input_groups; g != nullptr; g = g->next) native = native || plugin_calls_may_move(g);
  if (!native || exec_helpers(ctx) == 0) return nullptr;
  const uint64_t room = static_cast<uint64_t>(engine_block->buffer_end - engine_block->data_start);
  void* memory = std::malloc(sizeof(RunBlockDescriptor) + room + 8);
  if (memory == nullptr) return nullptr;
  auto* ahead = new (std::nothrow) InputAhead{};
  if (ahead == nullptr) {
    std::free(memory);
    return nullptr;
  }
  auto* second = static_cast<RunBlockDescriptor*>(memory);
  std::memset(second, 0, sizeof *second);
  second->data_start = reinterpret_cast<uint8_t*>(second + 1);
  ahead->job.work = read_on_helper;
  ahead->job.arg = ahead;
  ahead->ctx = ctx;
  ahead->memory = memory;
  ahead->engine = engine_block;
  ahead->second = second;
  return ahead;
}

void input_ahead_post(InputAhead* ahead, SortContext* ctx, FileGroup* group, FileControlBlock* file,
                      RunBlockDescriptor* current) {
  RunBlockDescriptor* other = current == ahead->engine ? ahead->second : ahead->engine;
  mirror(other, current);
  file->io_block = other;
  other->input_file = file;
  ahead->reading = other;
  ahead->sorting = current;
  ahead->attr = &ctx->attributes;
  ahead->group = group;
  ahead->file = file;
  exec_post(ctx, &ahead->job);
}

PluginResult input_ahead_take(InputAhead* ahead, RunBlockDescriptor** block) {
  exec_wait(ahead->ctx, &ahead->job);  // a cancel seen meanwhile stays in the request's flag
  *block = ahead->reading;
  ahead->reading = nullptr;
  return ahead->got;
}

int input_ahead_pending(const InputAhead* ahead) { return ahead != nullptr && ahead->reading != nullptr ? 1 : 0; }

RunBlockDescriptor* input_ahead_finish(InputAhead* ahead, FileControlBlock* file) {
  exec_wait(ahead->ctx, &ahead->job);
  if (ahead->reading != nullptr) file->io_block = ahead->sorting;  // the dropped read never was
  ahead->reading = nullptr;
  if (file->io_block == ahead->second) {
    mirror(ahead->engine, ahead->second);
    file->io_block = ahead->engine;
  }
  return ahead->engine;
}

void input_ahead_close(InputAhead* ahead) {
  if (ahead == nullptr) return;
  exec_wait(ahead->ctx, &ahead->job);
  std::free(ahead->memory);
  delete ahead;
}
