// Storage preparation of a sort: how the request's memory is divided.
//
// Routines:
//   kzr7spre          - runs once per sort request, before the first input
//                       block is read. It sizes the input and output buffers,
//                       decides whether the whole input fits into the sort
//                       area (fixed records with a known record count only),
//                       otherwise sizes the work blocks and the area for the
//                       work-file records, allocates the buffers and reports
//                       the sizes (messages 1067). It answers the first input
//                       buffer; the sort run set-up kzr1sprg (sort_setup.cpp)
//                       follows it.
//   set_block_sizes   - turns one buffer size (descriptor included) into the
//                       data sizes of input and output buffers; 0 when such a
//                       buffer cannot hold one record.
//   alloc_mf_work_area - the work area that the Micro Focus plug-ins share for
//                       their file and record headers, when an output is a
//                       Micro Focus file.
//   lay_out_block     - a fresh, empty buffer descriptor over a data area.
//   sort_slot_stride  - bytes from one slot of the sort area to the next.
//   buffer_size_for_records - the smallest buffer that holds one record on
//                       each side, at least the default one with `floor`
//                       (also the starting size of the copy's and the
//                       merge's buffers).
//
// Byte figures on 64 bits. A buffer is a RunBlockDescriptor (D =
// sizeof(RunBlockDescriptor) = 160 bytes) in front of its data area; the
// default buffer holds one mebibyte of data (1,048,576 + D bytes). A sort
// slot costs its stride (8-byte link word + SortRecord, rounded up to 8) in
// the sort area and one 16-byte SortKeyEntry in the pointer array. The
// partition stack of the in-memory sort is 32 frames of 16 bytes. The index
// and merge estimates count the in-memory forms: RunIndexNode (24 bytes +
// the entry), IndexBlockPlace (24) and RecordNode (24).
//
// Worked example (fixed records, R = O = 100, S = 104, stride 112, 10-byte
// key, no options): with 1,000 expected records, free memory F = 8 MiB:
// V = 512 + 2 x 12 + 100 + 0 = 636; N = (112 + 16) x 1,000 + 636 = 128,636
// < F, so the buffer is min(1,048,736, (F - N) / 1) & ~3 = 1,048,736 bytes,
// whose 1,048,576 data bytes hold 10,485 records: block_records =
// block_size = 1,048,500, and the whole input is sorted in memory.
#include "engine/core/storage/storage_prep.h"

#include <cstddef>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/request_codes.h"
#include "engine/context/run_index.h"
#include "engine/context/sort_context.h"
#include "engine/context/work_file.h"
#include "platform/workfile.h"

namespace {

constexpr uint64_t kDescriptor = sizeof(RunBlockDescriptor);  // 160
constexpr uint64_t kDefaultData = 1048576;                     // one mebibyte of data per buffer
constexpr uint64_t kPartitionStack = 32 * sizeof(QuicksortFrame);
constexpr uint64_t kSlotEntry = sizeof(SortKeyEntry);          // one entry of the pointer array
constexpr uint64_t kDefaultWorkFiles = 20;                     // DRAVO_TMPOPENMAX when not set
constexpr uint64_t kPathSlack = 265;                           // bytes per generated path beyond the folder name
constexpr uint64_t kSystemPathRoom = 264;                      // path room per file in the system folder
constexpr uint64_t kWholeInputLimit = 0x7FFFFFFF;              // record counts and sizes of the whole-input attempt
constexpr uint64_t kShrinkFloor = 8192;                        // buffers are not shrunk below this much room

inline uint64_t pad4(uint64_t n) { return (n + 3) & ~uint64_t{3}; }
inline uint64_t max64(uint64_t a, uint64_t b) { return a > b ? a : b; }

// In-memory size of one run index entry (the node the index sort and the
// merge keep), for the estimates.
uint64_t index_node_bytes(const SortContext* ctx) {
  if (ctx->index_node_size != 0) return ctx->index_node_size;
  return run_index_node_bytes(ctx->index_entry_size);
}

// Bytes the sort area needs besides its slots when the whole input is to
// fit (the V of the whole-input attempt).
uint64_t whole_input_overhead(const SortContext* ctx) {
  const uint64_t operand = ctx->selection_buffer_length;
  const uint64_t kil = ctx->key_image_length;
  uint64_t v = kPartitionStack + 2 * max64(kil, operand) + pad4(max64(ctx->record_length, ctx->output_record_length));
  if (ctx->attributes.record_form == RECORD_FORM_VARIABLE) v += 4;
  if (ctx->summation_mode == SUMMODE_SUM) v += ctx->sum_work_length + 2 * uint64_t{ctx->sum_ucs2_max_length};
  const bool hold = ctx->summation_mode == SUMMODE_SUM || ctx->summation_mode == SUMMODE_SUPPRESS ||
                    ctx->check_level_bit1 == 1;
  uint64_t held = hold ? ctx->sort_record_length : 0;
  if (ctx->select_on == 1) held = max64(held, 4 * operand);
  v += held;
  if (ctx->output_select_on == 1 && (ctx->select_on != 1 || hold)) v += 4 * operand;
  if (ctx->attributes.record_form == RECORD_FORM_TEXT && ctx->text_field_mode == FIELDMODE_SPLIT) {
    if (ctx->reconstruct_on == 1) v += sizeof(FieldSpan) * uint64_t{ctx->reconstruction_field_count};
    v += sizeof(FieldSpan) + sizeof(FieldSpan) * uint64_t{ctx->key_field_max};
  }
  return v;
}

// Work-file area: room for the WorkFileEntry records and the paths the
// engine makes, for DRAVO_TMPOPENMAX work files.
uint64_t work_file_area_size(const SortContext* ctx) {
  const uint64_t k = ctx->work_open_max != 0 ? ctx->work_open_max : kDefaultWorkFiles;
  const uint64_t entry = sizeof(WorkFileEntry);
  switch (ctx->work_file_source) {
    case WORKSRC_NAMES:
      return entry * k;
    case WORKSRC_DIRECTORIES: {
      uint64_t longest = 0;
      for (uint32_t i = 0; i < ctx->work_directory_count; i++) {
        const char* d = ctx->work_directories != nullptr ? ctx->work_directories[i] : nullptr;
        if (d != nullptr) longest = max64(longest, std::strlen(d));
      }
      return entry * k + k * ((longest + kPathSlack) & ~uint64_t{3});
    }
    default: {
      // The system folder ($TMPDIR or /tmp) may be longer than the classic
      // 260-byte path.
      uint64_t folder = workfile_default_folder().size();
      uint64_t path = max64(kSystemPathRoom, (folder + kPathSlack) & ~uint64_t{3});
      return (entry + path) * k;
    }
  }
}

// The whole-input attempt (only with an expected record count): when the
// sort area, its pointer array and the buffers all fit into `free_bytes`,
// the block sizes are set, and for fixed records the answer is the buffer
// size (descriptor included). 0: the input goes through runs.
uint64_t try_whole_input(SortContext* ctx, int64_t free_bytes) {
  const uint64_t c = ctx->input_size_total;
  if (c == 0 || c > kWholeInputLimit) return 0;
  const uint64_t per_record = sort_slot_stride(ctx) + kSlotEntry;
  const uint64_t need = per_record * c + whole_input_overhead(ctx);
  if (need == 0 || free_bytes <= 0 || need >= static_cast<uint64_t>(free_bytes)) return 0;
  uint64_t size = buffer_size_for_records(ctx, true);
  uint64_t cap = ((static_cast<uint64_t>(free_bytes) - need) / ctx->io_buffer_count) & ~uint64_t{3};
  if (size > cap) size = cap;
  if (set_block_sizes(ctx, size) == 0) return 0;
  return ctx->attributes.record_form == RECORD_FORM_FIXED ? size : 0;
}

// Sizes buffers and work blocks when runs may be written. Answers the
// buffer size, or 0 after message 23.
uint64_t size_for_runs(SortContext* ctx) {
  const int64_t free_now = static_cast<int64_t>(ctx->work_memory_size) -
                           static_cast<int64_t>(pool_used(ctx));
  const uint64_t s = ctx->sort_record_length;
  const uint64_t x = ctx->index_entry_size;
  const uint64_t xm = index_node_bytes(ctx);
  const uint64_t r = ctx->record_length;
  const uint64_t c = ctx->input_size_total;
  const uint64_t buffers = ctx->io_buffer_count;

  int64_t bs = static_cast<int64_t>(buffer_size_for_records(ctx, true));
  const int64_t cap = free_now / static_cast<int64_t>(buffers + 19);
  if (bs > cap) bs = cap;
  ctx->work_block_count = 3;
  int64_t t = s != 0 && bs > static_cast<int64_t>(kDescriptor)
                  ? ((bs - static_cast<int64_t>(kDescriptor)) / static_cast<int64_t>(s)) * static_cast<int64_t>(s)
                  : 0;

  // Shrink the buffers while that lets the planned runs be merged in one
  // pass: more slots give longer runs, fewer runs need fewer merge buffers.
  if (t > 0 && x != 0 && static_cast<uint64_t>(t) >= 2 * x && c != 0) {
    for (;;) {
      const int64_t m = free_now - static_cast<int64_t>(buffers) * bs -
                        3 * (t + static_cast<int64_t>(kDescriptor));
      int64_t slots = (m - static_cast<int64_t>(kPartitionStack) - 2 * static_cast<int64_t>(ctx->key_image_length) -
                       static_cast<int64_t>(r)) /
                      static_cast<int64_t>(sort_slot_stride(ctx) + kSlotEntry);
      if (slots < 0) slots = 0;
      const uint64_t g = static_cast<uint64_t>(slots) * 18 / 10;  // a run holds about 1.8 times the slots
      if (g == 0) break;
      const uint64_t runs = c / g + 1;
      if (runs < 0x80000000ull) {
        const uint64_t per_block = static_cast<uint64_t>(t) / s;
        const uint64_t entries_per_block = static_cast<uint64_t>(t) / x;
        if (entries_per_block == 0) break;
        const uint64_t blocks = c / per_block + runs;
        const int64_t places = static_cast<int64_t>(sizeof(IndexBlockPlace) * (blocks / entries_per_block + 2));
        const int64_t entries = (m - places) / static_cast<int64_t>(xm);
        if (entries < static_cast<int64_t>(blocks + 3)) break;
        const int64_t merge_room = free_now - static_cast<int64_t>(buffers) * bs -
                                   static_cast<int64_t>((entries_per_block + 6) * xm);
        const int64_t per_buffer = t + static_cast<int64_t>(kDescriptor + sizeof(void*)) +
                                   static_cast<int64_t>(sizeof(RecordNode) * per_block);
        const int64_t order = merge_room / per_buffer;
        if (order >= static_cast<int64_t>(runs + 2)) break;
      }
      if (bs - static_cast<int64_t>(kDescriptor + r) < static_cast<int64_t>(kShrinkFloor) ||
          t - static_cast<int64_t>(s) < static_cast<int64_t>(kShrinkFloor))
        break;
      bs -= static_cast<int64_t>(r);
      t -= static_cast<int64_t>(s);
    }
  }

  uint64_t size = bs > 0 ? static_cast<uint64_t>(bs) : 0;
  size = max64(size, ctx->max_output_record_length) & ~uint64_t{3};
  if (set_block_sizes(ctx, size) == 0) {
    const uint64_t minimum = buffer_size_for_records(ctx, false);
    if (set_block_sizes(ctx, minimum) == 0) {
      msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
      return 0;
    }
    // One record needs a larger buffer than planned: let the sort have it.
    uint64_t grown = ctx->work_memory_size + (minimum > size ? minimum - size : 0);
    const int64_t remaining = pool_remaining(ctx);
    if (remaining >= 0 && grown > static_cast<uint64_t>(remaining)) grown = static_cast<uint64_t>(remaining);
    ctx->work_memory_size = grown;
    size = minimum;
  }

  uint64_t block = t > 0 ? pad4(static_cast<uint64_t>(t)) : 0;
  if (block == 0) block = s;
  if (block < 2 * x) block = 2 * x;
  ctx->work_block_size = static_cast<uint32_t>(block);
  return size;
}

void report_buffer_size(SortContext* ctx, const char* which, uint64_t bytes) {
  msg_put(ctx, 0, msg_statistics(MSG_BUFFER_BYTES), MSGLEVEL_DEBUG, which, static_cast<int>(bytes));
}

}  // namespace

uint64_t sort_slot_stride(const SortContext* ctx) {
  return (sizeof(SortSlot) + uint64_t{ctx->sort_record_length} + 7) & ~uint64_t{7};
}

uint64_t buffer_size_for_records(const SortContext* ctx, bool floor) {
  const uint64_t r = ctx->record_length;
  const uint64_t o = ctx->output_record_length;
  uint64_t size = floor ? kDefaultData + kDescriptor : 0;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_VARIABLE:
      size = max64(size, pad4(kDescriptor + 4 + r));
      size = max64(size, pad4(kDescriptor + 4 + o));
      break;
    case RECORD_FORM_TEXT:
      size = max64(size, pad4(kDescriptor + 2 * r));
      size = max64(size, pad4(kDescriptor + o));
      break;
    default:
      size = max64(size, pad4(kDescriptor + r));
      size = max64(size, pad4(kDescriptor + o));
      break;
  }
  return size;
}

uint64_t set_block_sizes(SortContext* ctx, uint64_t size) {
  if (size < kDescriptor) return 0;
  const uint64_t s = size - kDescriptor;
  const uint64_t r = ctx->record_length;
  const uint64_t o = ctx->output_record_length;
  switch (ctx->attributes.record_form) {
    case RECORD_FORM_VARIABLE:
      if (r + 4 > s || o + 4 > s) return 0;
      ctx->block_records = static_cast<uint32_t>(s);
      ctx->block_size = static_cast<uint32_t>(s);
      break;
    case RECORD_FORM_TEXT:
      if (2 * r > s || o > s) return 0;
      ctx->block_records = static_cast<uint32_t>(s);
      ctx->block_size = static_cast<uint32_t>(s);
      ctx->text_block_limit = static_cast<uint32_t>(s - r);
      break;
    default: {
      if (r == 0 || o == 0) return 0;
      const uint64_t in = (s / r) * r;
      const uint64_t out = (s / o) * o;
      if (in < 1 || out < 1) return 0;
      ctx->block_records = static_cast<uint32_t>(in);
      ctx->block_size = static_cast<uint32_t>(out);
      break;
    }
  }
  return size;
}

void lay_out_block(RunBlockDescriptor* d, uint8_t* data, uint64_t capacity) {
  std::memset(d, 0, sizeof(*d));
  d->data_start = data;
  d->buffer_end = data + capacity;
  d->current = data;
  d->data_end = data;
  d->byte_count = static_cast<uint32_t>(capacity);
  d->state = BLOCK_FREE;
}

int alloc_mf_work_area(SortContext* ctx) {
  if (ctx->mf_sequential_output != 1 && ctx->mf_relative_output != 1 && ctx->mf_indexed_output != 1) return 0;
  const uint64_t longest = max64(ctx->given_record_length, ctx->output_record_length);
  const uint64_t size = ((longest + 13) & ~uint64_t{3}) + 128;
  auto* area = static_cast<uint8_t*>(pool_alloc(ctx, POOL_REQUEST, size));
  if (area == nullptr) return -1;
  std::memset(area, 0, size);
  for (FileGroup* g = ctx->input_groups; g != nullptr; g = g->next) {
    if (g->status != nullptr) g->status->mf_work_area = area;
  }
  for (FileGroup* g = ctx->output_group; g != nullptr; g = g->next) {
    if (g->status != nullptr) g->status->mf_work_area = area;
  }
  return 0;
}

RunBlockDescriptor* kzr7spre(SortContext* ctx) {
  if (alloc_mf_work_area(ctx) != 0) return nullptr;

  int64_t free_bytes;
  if (pool_limit_given(ctx)) {
    free_bytes = pool_usable(ctx);
    if (free_bytes < 0) return nullptr;
  } else {
    free_bytes = static_cast<int64_t>(ctx->work_memory_size) - static_cast<int64_t>(pool_used(ctx));
  }

  ctx->io_buffer_count = 1;
  if (ctx->multiple_outputs == 1) ctx->io_buffer_count += ctx->extra_output_count;
  ctx->whole_input_in_memory = 0;

  uint64_t buffer = try_whole_input(ctx, free_bytes);
  if (buffer != 0) {
    ctx->whole_input_in_memory = 1;
  } else {
    buffer = size_for_runs(ctx);
    if (buffer == 0) return nullptr;
    const uint64_t area = work_file_area_size(ctx);
    ctx->work_file_area = static_cast<uint8_t*>(pool_alloc(ctx, POOL_REQUEST, area));
    if (ctx->work_file_area == nullptr) return nullptr;
    ctx->work_file_area_left = area;
  }

  if (ctx->multiple_outputs == 1) ctx->io_buffer_count -= ctx->extra_output_count;

  // Descriptors first (cleared), then the data areas, all on the free list
  // in order.
  const uint64_t count = ctx->io_buffer_count;
  const uint64_t data = buffer - kDescriptor;
  auto* piece = static_cast<uint8_t*>(pool_alloc(ctx, POOL_REQUEST, count * buffer));
  if (piece == nullptr) return nullptr;
  auto* descriptors = reinterpret_cast<RunBlockDescriptor*>(piece);
  uint8_t* areas = piece + count * kDescriptor;
  RunBlockDescriptor** tail = &ctx->free_blocks;
  while (*tail != nullptr) tail = &(*tail)->next;
  for (uint64_t i = 0; i < count; i++) {
    RunBlockDescriptor* d = &descriptors[i];
    lay_out_block(d, areas + i * data, ctx->block_records);
    *tail = d;
    tail = &d->next;
  }

  report_buffer_size(ctx, "Input", ctx->block_records);
  report_buffer_size(ctx, "Output", ctx->block_size);
  if (ctx->whole_input_in_memory != 1) report_buffer_size(ctx, "Temp", ctx->work_block_size);

  RunBlockDescriptor* first = ctx->free_blocks;
  if (first == nullptr) return nullptr;
  ctx->free_blocks = first->next;
  first->next = nullptr;
  first->state = BLOCK_READ;
  return first;
}
