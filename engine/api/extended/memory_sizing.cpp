// Memory and work-file sizing of an extended request.
//
//   size_sort_memory  decides once per request how much memory the sort may
//                     use (SortContext.work_memory_size), how many input
//                     records to expect (SortContext.input_size_total) and,
//                     for very large native inputs without DRAVO_TMPOPENMAX,
//                     how many work files may be open at once
//                     (SortContext.work_open_max).
//
// With F the pool's free allowance (limit minus bytes used):
//   - sizing from the inputs is on when the engine reads named files whose
//     first has a status record and no group is on a zpf file system
//     (codes 35 to 37); the automatic open-file count also needs records
//     that are not text;
//   - open-file count: over native groups only (any other group switches it
//     off and clears the estimate), each file adds size / group record
//     length to the estimate and its size to a byte total (capped at
//     2^63 - 1, only while no open-file count is set); a total T whose
//     1.5 T exceeds 40 GiB gives 1.5 T / 2 GiB work files;
//   - memory: 1/50 of every input file's size (a sum past 2^31 - 1 becomes
//     F for the rest of that group), at least 2 MiB; unless the automatic
//     count is on, F with an explicit pool limit, else at least 8 MiB; plus
//     the bytes already used (past 2^31 - 1: F); at most F;
//   - without sizing from the inputs: F with an explicit limit, else 8 MiB;
//   - a sort record r times as long as the largest input record (r >= 1)
//     multiplies the memory by r, up to F (a product past 2^31 - 1 is F).
//
// Where the group record length is 0 the group's rebuilt length stands in;
// when that is 0 too the file adds nothing to the record estimate and the
// scaling is skipped, rather than dividing by zero. 1.5 T is computed as
// T + T / 2, which equals the truncated 3 T / 2 and cannot overflow, and the
// open-file count stops at the largest 32-bit value.
//
// Examples: one native fixed-record input of 100 MiB, no pool limit:
// memory 2 MiB plus the bytes used; inputs of 30 GiB: 45 GiB / 2 GiB = 22
// work files; 26 GiB leaves the count 0.
#include "engine/api/extended/memory_sizing.h"

#include <algorithm>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/api/setup/check_refusal.h"
#include "engine/context/file_system_table.h"
#include "engine/context/sort_context.h"

namespace {

constexpr uint64_t kByteTotalMax = 0x7FFFFFFFFFFFFFFFull;
constexpr uint64_t kOpenCountFrom = 0xA00000000ull;  // 40 GiB of work data
constexpr uint64_t kBytesPerWorkFile = 0x80000000ull;  // 2 GiB
constexpr uint64_t kMemoryMax = 0x7FFFFFFFull;
constexpr uint64_t kMemoryFloorAuto = 0x200000;        // 2 MiB
constexpr uint64_t kMemoryFloor = 0x800000;            // 8 MiB
constexpr uint64_t kBytesPerMemoryByte = 50;

bool zpf(uint8_t code) { return code == FS_CODE_ZPF_SEQ || code == FS_CODE_ZPF_REL || code == FS_CODE_ZPF_IDX; }

uint64_t free_allowance(SortContext* ctx) {
  const uint64_t limit = pool_limit(ctx);
  const uint64_t used = pool_used(ctx);
  return limit > used ? limit - used : 0;
}

uint64_t file_size(const FileControlBlock* file) {
  return file->stat_record != nullptr ? file->stat_record->file_size : 0;
}

// The length one record of the group takes in its files, for the estimate.
uint32_t group_length(const FileGroup* group) {
  return group->info.record_length != 0 ? group->info.record_length : group->info.given_record_length;
}

// Step 2: the record estimate and the automatic open-file count. false
// when the count was switched off by a group on another file system.
int estimate_records(SortContext* ctx, bool* count_on) {
  ctx->input_size_total = 0;
  uint64_t bytes = 0;
  for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
    if (group->status == nullptr || group->status->type_code != FS_TYPE_NATIVE) {
      ctx->input_size_total = 0;
      *count_on = false;
      return 0;
    }
    const uint32_t length = group_length(group);
    for (FileControlBlock* file = group->file; file != nullptr; file = file->next) {
      const uint64_t size = file_size(file);
      if (length != 0) {
        const uint64_t records = static_cast<uint64_t>(static_cast<int64_t>(size) / length);
        if (ctx->input_size_total > UINT64_MAX - records) {
          msg_put(ctx, RC_FILE_TOO_LARGE, MSG_FILE_TOO_LARGE, MSGLEVEL_ERROR, file->path != nullptr ? file->path : "");
          return -1;
        }
        ctx->input_size_total += records;
      }
      if (ctx->work_open_max == 0) bytes = size > kByteTotalMax - bytes ? kByteTotalMax : bytes + size;
    }
    const uint64_t work = bytes + bytes / 2;
    if (work > kOpenCountFrom) {
      const uint64_t files = work / kBytesPerWorkFile;
      ctx->work_open_max = files > UINT32_MAX ? UINT32_MAX : static_cast<uint32_t>(files);
    }
  }
  return 0;
}

// Step 3: the memory from the inputs' sizes; answers L, the largest group
// record length.
uint32_t memory_from_inputs(SortContext* ctx, bool count_on) {
  const uint64_t free = free_allowance(ctx);
  uint64_t m = 0;
  uint32_t largest = 0;
  for (FileGroup* group = ctx->input_groups; group != nullptr; group = group->next) {
    largest = std::max(largest, group_length(group));
    for (FileControlBlock* file = group->file; file != nullptr; file = file->next) {
      m += file_size(file) / kBytesPerMemoryByte;
      if (m > kMemoryMax) {
        m = free;
        break;  // the rest of this group's files add nothing
      }
    }
  }
  m = std::max(m, kMemoryFloorAuto);
  if (!count_on) m = pool_limit_given(ctx) ? free : std::max(m, kMemoryFloor);
  m += pool_used(ctx);
  if (m > kMemoryMax) m = free;
  ctx->work_memory_size = std::min(m, free);
  return largest;
}

}  // namespace

int size_sort_memory(SortContext* ctx) {
  const FileGroup* first = ctx->input_groups;
  bool sizing = !ctx->input_by_caller && !ctx->input_from_stdin && first != nullptr && first->file != nullptr &&
                first->file->stat_record != nullptr;
  for (const FileGroup* group = ctx->input_groups; sizing && group != nullptr; group = group->next) {
    if (group->status != nullptr && zpf(group->status->type_code)) sizing = false;
  }
  bool count_on = sizing && ctx->attributes.record_form != RECORD_FORM_TEXT;
  if (count_on && estimate_records(ctx, &count_on) != 0) return -1;

  uint32_t largest = 0;
  ctx->work_memory_size = 0;
  if (sizing) {
    largest = memory_from_inputs(ctx, count_on);
  } else {
    ctx->work_memory_size = pool_limit_given(ctx) ? free_allowance(ctx) : kMemoryFloor;
    largest = ctx->record_length;
  }

  if (largest != 0 && ctx->sort_record_length > largest) {
    const uint64_t free = free_allowance(ctx);
    const uint64_t product = static_cast<uint64_t>(ctx->sort_record_length / largest) * ctx->work_memory_size;
    ctx->work_memory_size = product <= kMemoryMax ? std::min(product, free) : free;
  }
  return 0;
}
