// Sorting the run index at the end of input.
//
// The raw index lists every data block of every run in the order the blocks
// were finished. The merge needs them by the key of their first record, so
// the index is sorted into a chain of sorted index blocks: entries ascend
// within a block, the block written first holds the highest keys, and
// every later block ends with a link to the block written before it,
// carrying that block's lowest key. The block written last (the top) holds
// the lowest keys.
//
// The chain order. The entries are taken raw block by raw block, newest
// first, and within a block in order. Among entries with equal keys the
// entry taken later comes first in the (descending) chain, and the sorted
// index is the chain read backwards, so equal keys keep the order in which
// they were taken. Each node gets an insertion number (index_stamps) and
// the chain order is (key descending, number descending); the chain is kept
// as a binary heap of node addresses (index_heap), which gives the same
// order as a sorted linked chain without stepping along links.
//
// Overflow. The entry pool is sized for every data entry when memory
// allows; otherwise, when one free entry is left, the c lowest entries of
// the chain are written as a second-level block (descending, c =
// run_geometry.index_entries_per_block) into the place of the raw block just read, and
// the highest of them stays in the chain as a link to it. kzr2idx2 then
// writes the sorted index taking the chain's head one entry at a time,
// reading a second-level block back into the chain when its link reaches
// the head (with the same overflow rule when the pool runs short again).
//
// Example, c = 4 entries per block: raw blocks B1 = [link, 5, 1, 3] and
// B2 = [link(B1), 2, 6, 4]. B2 is read first: chain 6 4 2; then B1: chain
// 6 5 4 3 2 1. Written highest first, each block filled from its end: S1 =
// [3 4 5 6], S2 = [1 2 link(S1, key 3)]. S2 is the top.
//
// Routines:
//   runs_prepare_index_pool  size and carve the entry pool (kzr2eodc step).
//   kzr2idx1   read the raw index newest first into the chain; write the
//              sorted index unless the pool overflowed.
//   kzr2idx2   write the sorted index from a chain with second-level blocks.
#include "engine/core/workfiles/run_index_sort.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "common/msg.h"
#include "common/msgnum.h"
#include "common/pool.h"
#include "engine/context/sort_context.h"
#include "engine/core/workfiles/run_index_raw.h"
#include "engine/core/workfiles/runs_internal.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"
#include "engine/keys/key_compare.h"

namespace {

constexpr uint64_t kPlaceBytes = sizeof(IndexBlockPlace);

uint64_t round_up8(uint64_t n) { return (n + 7) & ~uint64_t{7}; }

inline RunIndexNode* node_at(const SortContext* ctx, uint64_t i) {
  return reinterpret_cast<RunIndexNode*>(ctx->index_pool + i * ctx->index_node_size);
}

inline uint64_t& stamp_of(const SortContext* ctx, const RunIndexNode* node) {
  uint64_t i = static_cast<uint64_t>(reinterpret_cast<const uint8_t*>(node) - ctx->index_pool) / ctx->index_node_size;
  return ctx->index_stamps[i];
}

// a comes before b in the chain: higher key, or equal key and taken later.
inline bool chain_before(const SortContext* ctx, const RunIndexNode* a, const RunIndexNode* b) {
  int c = compare_key_images(a->entry.key, b->entry.key, ctx->key_image_length);
  if (c != 0) return c > 0;
  return stamp_of(ctx, a) > stamp_of(ctx, b);
}

// kzr2idx1 keeps the chain's tail on top of the heap, kzr2idx2 its head.
struct TailOnTop {
  const SortContext* ctx;
  bool operator()(const RunIndexNode* a, const RunIndexNode* b) const { return chain_before(ctx, a, b); }
};
struct HeadOnTop {
  const SortContext* ctx;
  bool operator()(const RunIndexNode* a, const RunIndexNode* b) const { return chain_before(ctx, b, a); }
};

RunIndexNode* take_free_node(SortContext* ctx) {
  RunIndexNode* node = ctx->free_index_entries;
  ctx->free_index_entries = node->next;
  --ctx->free_index_count;
  node->next = nullptr;
  return node;
}

void give_free_node(SortContext* ctx, RunIndexNode* node) {
  node->next = ctx->free_index_entries;
  ctx->free_index_entries = node;
  ++ctx->free_index_count;
}

// Copies an entry read from a block into a node and numbers it.
void fill_node(SortContext* ctx, RunIndexNode* node, const RunIndexEntry* entry, WorkFileEntry* file) {
  runs_copy_entry(ctx, &node->entry, entry);
  node->file = file;
  node->block = nullptr;
  stamp_of(ctx, node) = ctx->index_stamp++;
}

template <typename Order>
void heap_push(SortContext* ctx, RunIndexNode* node, Order order) {
  ctx->index_heap[ctx->index_heap_count++] = node;
  std::push_heap(ctx->index_heap, ctx->index_heap + ctx->index_heap_count, order);
  ctx->index_chain_count = ctx->index_heap_count + 1;
}

template <typename Order>
RunIndexNode* heap_pop(SortContext* ctx, Order order) {
  std::pop_heap(ctx->index_heap, ctx->index_heap + ctx->index_heap_count, order);
  RunIndexNode* node = ctx->index_heap[--ctx->index_heap_count];
  ctx->index_chain_count = ctx->index_heap_count + 1;
  return node;
}

// Records the place of a raw or second-level block that has been read, so
// that a sorted block can be written there.
void remember_place(SortContext* ctx, const RunBlockDescriptor* block) {
  IndexBlockPlace* place = ctx->free_index_places;
  if (place == nullptr) return;  // the sorted blocks then go to new places
  ctx->free_index_places = place->next;
  place->file = block->work_file;
  place->position = block->position;
  place->next = ctx->index_places;
  ctx->index_places = place;
}

// Writes a finished index block: into a remembered place (queued), or at
// a new place when none is left (written at once, the block then free).
int write_index_block(SortContext* ctx, RunBlockDescriptor* block) {
  block->byte_count = ctx->run_geometry.block_bytes;
  IndexBlockPlace* place = ctx->index_places;
  if (place == nullptr) {
    if (assign_block_position(ctx, block) != 0) return -1;
    release_work_block(ctx, block);
    return 0;
  }
  ctx->index_places = place->next;
  place->next = ctx->free_index_places;
  ctx->free_index_places = place;
  block->work_file = place->file;
  block->position = place->position;
  block->state = BLOCK_WRITE;
  return write_block_queued(ctx, block);
}

// Overflow: one free entry is left while `raw`'s entries from `at` on are
// still to be inserted. The c lowest chain entries become a second-level
// block in raw's own place; the rest of raw goes into the freed entries.
template <typename Order>
int overflow(SortContext* ctx, RunBlockDescriptor* raw, uint32_t at, bool tail_on_top, Order order,
             const char* where) {
  const uint32_t c = ctx->run_geometry.index_entries_per_block;
  const uint32_t count = raw->record_count;
  if (ctx->index_heap_count < c || ctx->free_index_count < 1) return runs_logic_error(ctx, where, 51);
  ctx->index_overflowed = 1;

  // The c lowest entries in chain order, lowest first, into tail[0..c-1].
  RunIndexNode** heap = ctx->index_heap;
  uint64_t n = ctx->index_heap_count;
  RunIndexNode** tail = heap + n - c;
  if (tail_on_top) {
    for (uint32_t i = 0; i < c; ++i) {
      std::pop_heap(heap, heap + n - i, TailOnTop{ctx});
    }
    // popped tail first: heap[n-1] lowest, heap[n-c] highest of them
    std::reverse(tail, heap + n);
  } else {
    // chain order puts the c lowest last; then sort them lowest first
    std::nth_element(heap, tail, heap + n, TailOnTop{ctx});
    std::sort(tail, heap + n, HeadOnTop{ctx});
    std::make_heap(heap, tail, order);
  }
  // Now tail[0] is the lowest and tail[c-1] the highest of the c.
  ctx->index_heap_count = n - c;

  // The second-level block, highest first.
  for (uint32_t j = 0; j < c; ++j) {
    RunIndexEntry* to = runs_entry_at(ctx, ctx->index_scratch, j);
    runs_copy_entry(ctx, to, &tail[c - 1 - j]->entry);
    to->where = INDEX_ON_DISK;
  }
  // The raw entries still to insert: `at` is parked in the last free
  // entry, the others go into the freed ones.
  uint32_t pending = count - at;
  if (pending > c) return runs_logic_error(ctx, where, 51);
  RunIndexNode* parked = take_free_node(ctx);
  for (uint32_t j = 0; j + 1 < c; ++j) give_free_node(ctx, tail[j]);

  RunIndexNode* highest = tail[c - 1];
  highest->entry.kind = INDEX_LINK;
  highest->entry.where = INDEX_ON_DISK;
  highest->entry.count = c;
  highest->entry.work_file = raw->work_file->number;
  highest->entry.position = raw->position;
  highest->entry.disk_bytes = ctx->run_geometry.block_bytes;
  highest->file = raw->work_file;
  highest->block = nullptr;
  heap_push(ctx, highest, order);

  // Take the rest of raw out before raw receives the second-level block.
  RunIndexNode* first_pending = parked;
  WorkFileEntry* file = nullptr;
  const RunIndexEntry* entry = runs_entry_at(ctx, raw->data_start, at);
  if (!runs_check_disk_entry(ctx, entry, entry->kind, &file)) return runs_logic_error(ctx, where, 41);
  fill_node(ctx, first_pending, entry, file);
  heap_push(ctx, first_pending, order);
  for (uint32_t i = at + 1; i < count; ++i) {
    entry = runs_entry_at(ctx, raw->data_start, i);
    if (!runs_check_disk_entry(ctx, entry, entry->kind, &file)) return runs_logic_error(ctx, where, 41);
    RunIndexNode* node = take_free_node(ctx);
    fill_node(ctx, node, entry, file);
    heap_push(ctx, node, order);
  }
  std::memcpy(raw->data_start, ctx->index_scratch, static_cast<uint64_t>(c) * ctx->index_entry_size);
  raw->record_count = c;
  raw->byte_count = ctx->run_geometry.block_bytes;
  raw->state = BLOCK_WRITE;
  return write_block_queued(ctx, raw);
}

// Fills the sorted index blocks: entries arrive highest first and fill a
// block from its last place backward; a full block is written and the next
// begins with a link to it carrying its lowest key.
struct SortedWriter {
  SortContext* ctx;
  RunBlockDescriptor* block = nullptr;  // the block being filled
  uint32_t free_places = 0;             // places left in it (filled from the end)
  bool has_link = false;                // its last place holds a link to the previous block

  int put(const RunIndexEntry* entry) {
    const uint32_t c = ctx->run_geometry.index_entries_per_block;
    if (block == nullptr) {
      block = kzr0gbuf(ctx);
      if (block == nullptr) return -1;
      free_places = c;
      has_link = false;
    } else if (free_places == 0) {
      RunBlockDescriptor* full = block;
      full->record_count = c;
      if (write_index_block(ctx, full) != 0) return -1;
      block = kzr0gbuf(ctx);
      if (block == nullptr) return -1;
      RunIndexEntry* link = runs_entry_at(ctx, block->data_start, c - 1);
      runs_copy_entry(ctx, link, runs_entry_at(ctx, full->data_start, 0));  // its lowest key
      runs_set_link(ctx, link, full, c);
      free_places = c - 1;
      has_link = true;
    }
    --free_places;
    RunIndexEntry* to = runs_entry_at(ctx, block->data_start, free_places);
    runs_copy_entry(ctx, to, entry);
    to->where = INDEX_ON_DISK;
    to->reserved0 = 0;
    to->reserved1 = 0;
    to->reserved2 = 0;
    return 0;
  }

  // The last block: dropped when it holds only its link (the block that
  // link names is then the top); otherwise moved to its start and written.
  int finish() {
    const uint32_t c = ctx->run_geometry.index_entries_per_block;
    if (block == nullptr) return runs_logic_error(ctx, "kzr2idx1", 43);
    uint32_t held = c - free_places;
    if (held == 1 && has_link) {
      const RunIndexEntry* link = runs_entry_at(ctx, block->data_start, c - 1);
      ctx->top_index_file = runs_work_file_by_number(ctx, link->work_file);
      ctx->top_index_position = link->position;
      ctx->top_index_count = link->count;
      release_work_block(ctx, block);
      block = nullptr;
      return 0;
    }
    if (free_places > 0) {
      std::memmove(block->data_start, runs_entry_at(ctx, block->data_start, free_places),
                   static_cast<uint64_t>(held) * ctx->index_entry_size);
    }
    block->record_count = held;
    RunBlockDescriptor* last = block;
    block = nullptr;
    if (write_index_block(ctx, last) != 0) return -1;
    ctx->top_index_file = last->work_file;
    ctx->top_index_position = last->position;
    ctx->top_index_count = held;
    return 0;
  }
};

}  // namespace

int runs_prepare_index_pool(SortContext* ctx) {
  const uint64_t e = ctx->index_entry_size;
  const uint64_t c = ctx->run_geometry.index_entries_per_block;
  if (c < 2 || e < sizeof(RunIndexEntry)) return runs_logic_error(ctx, "kzr2eodc", 111);
  const uint64_t d = c - 1;
  const uint64_t n = ctx->index_entry_count;
  ctx->index_node_size = static_cast<uint32_t>(run_index_node_bytes(e));
  // Each entry costs its node, its insertion number and its heap slot.
  const uint64_t per_entry = ctx->index_node_size + 2 * sizeof(uint64_t);
  const uint64_t scratch = round_up8(c * e);
  uint64_t entries;
  uint64_t places;
  if (n > d) {
    entries = n + 3;
    places = n / d + 3;
  } else {
    entries = c + 3;
    places = 3;
  }
  uint64_t bytes = entries * per_entry + places * kPlaceBytes + scratch;
  int64_t usable = pool_usable(ctx);
  uint64_t most = usable > 0 ? static_cast<uint64_t>(usable) : 0;
  if (bytes > most) {
    const uint64_t fixed = 3 * per_entry + 3 * kPlaceBytes + scratch;
    if (most < fixed) {
      msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
      return -1;
    }
    uint64_t q = (most - fixed) / (d * per_entry + kPlaceBytes);
    entries = q * d + 3;
    places = q + 3;
    bytes = entries * per_entry + places * kPlaceBytes + scratch;
    if (entries < c + 3) {
      msg_put(ctx, RC_NO_WORK_AREA, MSG_NO_WORK_AREA, MSGLEVEL_ERROR);
      return -1;
    }
  }
  auto* area = static_cast<uint8_t*>(pool_alloc(ctx, POOL_SORT_WORK, bytes));
  if (area == nullptr) return runs_logic_error(ctx, "kzr2eodc", 111);
  ctx->index_pool = area;
  ctx->index_pool_size = entries;
  ctx->index_stamps = reinterpret_cast<uint64_t*>(area + entries * ctx->index_node_size);
  ctx->index_heap = reinterpret_cast<RunIndexNode**>(ctx->index_stamps + entries);
  ctx->index_scratch = reinterpret_cast<uint8_t*>(ctx->index_heap + entries);
  auto* place_area = reinterpret_cast<IndexBlockPlace*>(ctx->index_scratch + scratch);
  std::memset(area, 0, entries * ctx->index_node_size);
  std::memset(ctx->index_stamps, 0, entries * sizeof(uint64_t));

  RunIndexNode* end = node_at(ctx, 0);
  end->next = end;
  end->entry.kind = INDEX_END;
  ctx->index_end = end;
  ctx->index_chain = end;
  ctx->index_chain_count = 1;
  ctx->index_heap_count = 0;
  ctx->index_stamp = 1;
  ctx->free_index_entries = nullptr;
  ctx->free_index_count = 0;
  for (uint64_t i = entries; i-- > 1;) give_free_node(ctx, node_at(ctx, i));
  ctx->index_places = nullptr;
  ctx->free_index_places = nullptr;
  for (uint64_t i = places; i-- > 0;) {
    place_area[i].next = ctx->free_index_places;
    place_area[i].file = nullptr;
    place_area[i].position = 0;
    ctx->free_index_places = &place_area[i];
  }
  ctx->index_overflowed = 0;
  return 0;
}

int kzr2idx1(SortContext* ctx) {
  if (start_index_read(ctx) != 0) return -1;
  TailOnTop order{ctx};
  uint64_t total = 0;
  for (;;) {
    RunBlockDescriptor* raw = nullptr;
    int got = kzr0p2ar(ctx, &raw);
    if (got < 0) return -1;
    if (got == 0) break;
    uint32_t count = raw->record_count;
    total += count - 1;
    bool reused = false;
    for (uint32_t i = 1; i < count; ++i) {
      if (ctx->free_index_count < 2) {
        ++ctx->index_overflow_writes;
        if (overflow(ctx, raw, i, true, order, "kzr2idx1") != 0) return -1;
        reused = true;
        break;
      }
      const RunIndexEntry* entry = runs_entry_at(ctx, raw->data_start, i);
      WorkFileEntry* file = nullptr;
      if (!runs_check_disk_entry(ctx, entry, INDEX_DATA, &file)) return runs_logic_error(ctx, "kzr2idx1", 41);
      RunIndexNode* node = take_free_node(ctx);
      fill_node(ctx, node, entry, file);
      heap_push(ctx, node, order);
    }
    if (!reused) {
      remember_place(ctx, raw);
      release_work_block(ctx, raw);
    }
  }
  if (total != ctx->index_entry_count) return runs_logic_error(ctx, "kzr2idx1", 43);
  if (ctx->index_overflowed) return 0;

  // Highest first: the chain order.
  std::sort(ctx->index_heap, ctx->index_heap + ctx->index_heap_count,
            [ctx](const RunIndexNode* a, const RunIndexNode* b) { return chain_before(ctx, a, b); });
  SortedWriter writer{ctx};
  for (uint64_t i = 0; i < ctx->index_heap_count; ++i) {
    if (writer.put(&ctx->index_heap[i]->entry) != 0) return -1;
  }
  for (uint64_t i = 0; i < ctx->index_heap_count; ++i) give_free_node(ctx, ctx->index_heap[i]);
  ctx->index_heap_count = 0;
  ctx->index_chain_count = 1;
  if (writer.finish() != 0) return -1;
  return kzr0tep2(ctx);
}

int kzr2idx2(SortContext* ctx) {
  HeadOnTop order{ctx};
  std::make_heap(ctx->index_heap, ctx->index_heap + ctx->index_heap_count, order);
  SortedWriter writer{ctx};
  uint64_t total = 0;
  while (ctx->index_heap_count > 0) {
    RunIndexNode* head = heap_pop(ctx, order);
    if (head->entry.kind == INDEX_DATA) {
      if (writer.put(&head->entry) != 0) return -1;
      ++total;
      give_free_node(ctx, head);
      continue;
    }
    if (head->entry.kind != INDEX_LINK) return runs_logic_error(ctx, "kzr2idx2", 40);
    // A second-level block reached the head: its entries join the chain.
    RunBlockDescriptor* level2 = kzr0gbuf(ctx);
    if (level2 == nullptr) return -1;
    level2->work_file = head->file;
    level2->position = head->entry.position;
    level2->record_count = head->entry.count;
    level2->byte_count = ctx->run_geometry.block_bytes;
    if (read_block_now(ctx, level2) == nullptr) return -1;
    uint32_t count = level2->record_count;
    const RunIndexEntry* first = runs_entry_at(ctx, level2->data_start, 0);
    WorkFileEntry* file = nullptr;
    if (!runs_check_disk_entry(ctx, first, first->kind, &file)) return runs_logic_error(ctx, "kzr2idx2", 41);
    // the first (highest) entry takes the link's node and its place in the chain
    runs_copy_entry(ctx, &head->entry, first);
    head->file = file;
    heap_push(ctx, head, order);
    bool reused = false;
    for (uint32_t i = 1; i < count; ++i) {
      if (ctx->free_index_count < 2) {
        ++ctx->index_overflow_rewrites;
        if (overflow(ctx, level2, i, false, order, "kzr2idx2") != 0) return -1;
        reused = true;
        break;
      }
      const RunIndexEntry* entry = runs_entry_at(ctx, level2->data_start, i);
      if (!runs_check_disk_entry(ctx, entry, entry->kind, &file)) return runs_logic_error(ctx, "kzr2idx2", 41);
      RunIndexNode* node = take_free_node(ctx);
      fill_node(ctx, node, entry, file);
      heap_push(ctx, node, order);
    }
    if (!reused) {
      remember_place(ctx, level2);
      release_work_block(ctx, level2);
    }
  }
  if (writer.finish() != 0) return -1;
  if (total != ctx->index_entry_count) return runs_logic_error(ctx, "kzr2idx2", 43);
  return kzr0tep2(ctx);
}
