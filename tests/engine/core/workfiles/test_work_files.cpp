// Work files and work blocks: where work files are made, how blocks are
// spread over them, what a full disk does, the limit on work files, the
// positioned transfers, and the removal (or keeping) at the end.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "engine/api/run/request_end.h"
#include "engine/context/run_index.h"
#include "engine/context/sort_context.h"
#include "engine/core/index_phase.h"
#include "engine/core/runs_test_support.h"
#include "engine/core/workfiles/run_index_raw.h"
#include "engine/core/workfiles/work_blocks.h"
#include "engine/core/workfiles/work_files.h"
#include "platform/fileio.h"
#include "platform/msgpump.h"
#include "support/work_file_name.h"

namespace test_work_files {
namespace {

using runs_test::Request;
using runs_test::Shape;

// A file table that makes chosen work files full: every write to a
// descriptor in `full` fails with ENOSPC after `room` more bytes; making a
// work file (with or without a name) fails with ENOSPC in folders named in
// `no_create`; a work file made in the folder `no_stat` cannot be found
// once made (stat of a path there, fstat of such a file's descriptor).
struct Faults {
  static inline std::set<int> full;
  static inline bool every_file_full = false;
  static inline std::set<std::string> no_create;
  static inline std::set<int> too_big;
  static inline std::string no_stat;  // stat fails for paths under this folder, fstat for files made there
  static inline std::set<int> unstattable;  // descriptors of files made in no_stat

  static ssize_t pwrite(int fd, const void* buf, size_t n, off_t at) {
    if (too_big.count(fd) != 0) {
      errno = EFBIG;
      return -1;
    }
    if (every_file_full || full.count(fd) != 0) {
      if (n > 8) return file_ops_system()->pwrite(fd, buf, 8, at);  // a part fits, then the disk is full
      errno = ENOSPC;
      return -1;
    }
    return file_ops_system()->pwrite(fd, buf, n, at);
  }
  static int stat(const char* path, struct stat* st) {
    if (!no_stat.empty() && std::string(path).rfind(no_stat + "/", 0) == 0) {
      errno = EIO;
      return -1;
    }
    return file_ops_system()->stat(path, st);
  }
  static int fstat(int fd, struct stat* st) {
    if (unstattable.count(fd) != 0) {
      errno = EIO;
      return -1;
    }
    return file_ops_system()->fstat(fd, st);
  }
  static int open_anonymous(const char* folder, const char* for_path, mode_t mode) {
    for (const std::string& f : no_create) {
      if (std::string(folder).rfind(f, 0) == 0) {
        errno = ENOSPC;
        return -1;
      }
    }
    const int fd = file_ops_system()->open_anonymous(folder, for_path, mode);
    if (fd >= 0 && !no_stat.empty() && std::string(folder).rfind(no_stat, 0) == 0) unstattable.insert(fd);
    return fd;
  }
  static int close(int fd) {
    unstattable.erase(fd);
    return file_ops_system()->close(fd);
  }
  static int mkstemps(char* templ, int suffix) {
    for (const std::string& folder : no_create) {
      if (std::string(templ).rfind(folder, 0) == 0) {
        errno = ENOSPC;
        return -1;
      }
    }
    return file_ops_system()->mkstemps(templ, suffix);
  }
};

class WorkFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    Faults::full.clear();
    Faults::every_file_full = false;
    Faults::no_create.clear();
    Faults::too_big.clear();
    Faults::no_stat.clear();
    Faults::unstattable.clear();
    ops_ = *file_ops_system();
    ops_.pwrite = Faults::pwrite;
    ops_.mkstemps = Faults::mkstemps;
    ops_.open_anonymous = Faults::open_anonymous;
    ops_.stat = Faults::stat;
    ops_.fstat = Faults::fstat;
    ops_.close = Faults::close;
    previous_ = file_ops_install(&ops_);
  }
  void TearDown() override { file_ops_install(previous_); }

  // The work files of the ring, oldest first.
  static std::vector<WorkFileEntry*> ring(SortContext* ctx) {
    std::vector<WorkFileEntry*> out;
    WorkFileEntry* e = ctx->work_file_ring;
    if (e == nullptr) return out;
    do {
      out.insert(out.begin(), e);
      e = e->next;
    } while (e != ctx->work_file_ring);
    return out;
  }

  // A run block full of records with keys from `first`, written as run
  // generation writes it; answers the block.
  static RunBlockDescriptor* write_block(SortContext* ctx, uint64_t first) {
    RunBlockDescriptor* block = kzr0gbf1(ctx);
    EXPECT_NE(block, nullptr);
    if (block == nullptr) return nullptr;
    for (uint32_t i = 0; i < ctx->run_geometry.records_per_block; ++i) {
      auto rec = runs_test::record(ctx->sort_record_length, first + i, first + i);
      std::memcpy(block->data_start + i * ctx->sort_record_length, rec.data(), rec.size());
    }
    block->record_count = ctx->run_geometry.records_per_block;
    EXPECT_EQ(write_run_block(ctx, block), 0);
    return block;
  }

  // One index entry as read back: the 32-byte head and its key.
  struct Entry {
    struct {
      uint32_t work_file;
      uint64_t position;
      uint8_t kind;
      uint32_t count;
      uint32_t disk_bytes;
    } head;
    uint64_t key;
  };

  // The data entries of the top block of the raw index, read from its file.
  static std::vector<Entry> top_entries(SortContext* ctx) {
    std::vector<Entry> out;
    std::string bytes = testenv::read_file(work_file_name(ctx->top_index_file));
    for (uint32_t i = 1; i < ctx->top_index_count; ++i) {
      alignas(8) uint8_t raw[64];
      std::memcpy(raw, bytes.data() + ctx->top_index_position + i * ctx->index_entry_size, ctx->index_entry_size);
      const auto* entry = reinterpret_cast<const RunIndexEntry*>(raw);
      Entry e;
      e.head.work_file = entry->work_file;
      e.head.position = entry->position;
      e.head.kind = entry->kind;
      e.head.count = entry->count;
      e.head.disk_bytes = entry->disk_bytes;
      std::memcpy(&e.key, entry->key, 8);
      out.push_back(e);
    }
    return out;
  }

  FileOps ops_{};
  const FileOps* previous_ = nullptr;
};

TEST_F(WorkFiles, OneFilePerFolderAndBlocksTakeTurns) {
  Shape shape;
  shape.folders = 3;
  shape.records_per_block = 32;  // 512-byte blocks: 12 index entries each
  Request request(shape);
  SortContext* ctx = request.ctx;
  ctx->compress_off = 1;
  ASSERT_EQ(prepare_work(ctx), 0);
  auto files = ring(ctx);
  ASSERT_EQ(files.size(), 3u);
  for (uint32_t i = 0; i < 3; ++i) {
    auto names = request.files_in(i);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(std::filesystem::status(names[0]).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  }
  // made as DMxxxxxx.tmp, and their names gone at once: nothing is left
  // behind whatever ends the process
  for (WorkFileEntry* f : files) {
    EXPECT_EQ(std::filesystem::path(f->path).filename().string().rfind("DM", 0), 0u) << f->path;
    EXPECT_FALSE(std::filesystem::exists(f->path)) << f->path;
  }
  EXPECT_EQ(ctx->work_phase, 1u);
  EXPECT_EQ(ctx->work_files_created, 3u);
  ASSERT_NE(ctx->index_block, nullptr);
  EXPECT_EQ(ctx->index_block->record_count, 1u);  // the link to no earlier block

  // Six blocks: each file receives two, in turn, at growing positions.
  for (uint64_t b = 0; b < 6; ++b) write_block(ctx, b * 100);
  ASSERT_EQ(kzr0tep1(ctx), 0);
  auto entries = top_entries(ctx);
  ASSERT_EQ(entries.size(), 6u);
  const uint64_t block_bytes = uint64_t{16} * 32;
  for (int b = 0; b < 3; ++b) {
    EXPECT_EQ(entries[b].head.work_file, entries[b + 3].head.work_file);
    EXPECT_EQ(entries[b].head.position, 0u);
    EXPECT_EQ(entries[b + 3].head.position, block_bytes);
    EXPECT_NE(entries[b].head.work_file, entries[(b + 1) % 3].head.work_file);
  }
  for (int b = 0; b < 6; ++b) {
    EXPECT_EQ(entries[b].head.kind, 'd');
    EXPECT_EQ(entries[b].head.count, 32u);
    EXPECT_EQ(entries[b].head.disk_bytes, block_bytes);
    EXPECT_EQ(entries[b].key, b * 100u);
  }
  // the top index block went to the next file in turn, behind its blocks
  EXPECT_EQ(ctx->top_index_file->number, entries[0].head.work_file);
  EXPECT_EQ(ctx->top_index_position, 2 * block_bytes);
  for (WorkFileEntry* f : files) EXPECT_EQ(std::filesystem::file_size(work_file_name(f)), f->allocated);
  EXPECT_EQ(ctx->index_entry_count, 6u);
}

TEST_F(WorkFiles, FullDiskContinuesInAnotherFile) {
  Shape shape;
  shape.folders = 2;
  shape.records_per_block = 32;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ctx->compress_off = 1;
  ASSERT_EQ(prepare_work(ctx), 0);
  auto files = ring(ctx);
  ASSERT_EQ(files.size(), 2u);
  WorkFileEntry* in_folder0 = files[0]->location_index == 0 ? files[0] : files[1];
  WorkFileEntry* in_folder1 = in_folder0 == files[0] ? files[1] : files[0];
  Faults::full.insert(in_folder0->fd);

  for (uint64_t b = 0; b < 4; ++b) write_block(ctx, b * 100);
  ASSERT_EQ(kzr0tep1(ctx), 0);
  // every block ended up in folder 1; folder 0 is flagged and its file full
  auto entries = top_entries(ctx);
  ASSERT_EQ(entries.size(), 4u);
  for (const Entry& e : entries) EXPECT_EQ(e.head.work_file, in_folder1->number);
  EXPECT_EQ(ctx->top_index_file, in_folder1);
  EXPECT_EQ(ctx->work_location_full[0], 1u);
  EXPECT_EQ(in_folder0->state, WFSTATE_FULL);
  EXPECT_EQ(ctx->header.result_code, 0);

  // Folder 1's file cannot grow further (EFBIG): a new file is made in
  // folder 1, never in the full folder 0.
  Faults::too_big.insert(in_folder1->fd);
  Faults::no_create.insert(request.folder(0));
  RunBlockDescriptor* block = kzr0gbuf(ctx);
  ASSERT_NE(block, nullptr);
  block->byte_count = 512;
  ASSERT_EQ(assign_block_position(ctx, block), 0);
  EXPECT_EQ(ctx->work_files_created, 3u);
  EXPECT_EQ(request.files_in(0).size(), 1u);
  EXPECT_EQ(request.files_in(1).size(), 2u);
  EXPECT_EQ(block->work_file->location_index, 1u);
  EXPECT_EQ(block->status, 0);
}

TEST_F(WorkFiles, EveryDiskFullEndsWithMessage25) {
  Shape shape;
  shape.folders = 1;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ASSERT_EQ(prepare_work(ctx), 0);
  Faults::every_file_full = true;
  RunBlockDescriptor* block = kzr0gbuf(ctx);
  ASSERT_NE(block, nullptr);
  block->byte_count = 128;
  EXPECT_EQ(assign_block_position(ctx, block), -1);
  EXPECT_TRUE(request.reported("Not enough temporary file space."));
  EXPECT_EQ(ctx->header.result_code, 212);
}

TEST_F(WorkFiles, SizeLimitSendsBlocksToTheNextFile) {
  Shape shape;
  shape.folders = 1;
  shape.records_per_block = 32;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ctx->compress_off = 1;
  ASSERT_EQ(prepare_work(ctx), 0);
  WorkFileEntry* first = ctx->work_file_ring;
  first->size_limit = 3 * 512 - 1;  // room for two blocks only
  for (uint64_t b = 0; b < 4; ++b) write_block(ctx, b * 100);
  ASSERT_EQ(kzr0tep1(ctx), 0);
  EXPECT_EQ(first->allocated, 2 * 512u);
  EXPECT_EQ(first->state, WFSTATE_FULL);
  EXPECT_EQ(ctx->work_files_created, 2u);
  // the new file took blocks 3 and 4 and the top index block
  EXPECT_EQ(ctx->work_file_ring->allocated, 3 * 512u);
  auto entries = top_entries(ctx);
  ASSERT_EQ(entries.size(), 4u);
  EXPECT_EQ(entries[1].head.work_file, first->number);
  EXPECT_EQ(entries[2].head.work_file, ctx->work_file_ring->number);
}

TEST_F(WorkFiles, OpenFileLimit) {
  Shape shape;
  shape.folders = 3;
  shape.open_max = 2;
  Request request(shape);
  SortContext* ctx = request.ctx;
  // The first creation stops quietly when the area is used up ...
  ASSERT_EQ(prepare_work(ctx), 0);
  EXPECT_EQ(ctx->work_files_created, 2u);
  EXPECT_FALSE(request.reported("too many files"));
  // ... a further file is refused.
  EXPECT_EQ(make_work_file(ctx), MAKE_WORK_FILE_FAILED);
  EXPECT_TRUE(request.reported("There are too many files open in the system or in the process."));
  EXPECT_EQ(ctx->header.result_code, 209);
}

// DRAVO_TMPOPENMAX counts files: an area with room for many short paths
// still gets only as many files as the option says.
TEST_F(WorkFiles, OpenFileLimitCountsFiles) {
  Shape shape;
  shape.folders = 3;
  shape.open_max = 20;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ctx->work_open_max = 1;
  ASSERT_EQ(prepare_work(ctx), 0);
  EXPECT_EQ(ctx->work_files_created, 1u);
  EXPECT_EQ(make_work_file(ctx), MAKE_WORK_FILE_FAILED);
  EXPECT_TRUE(request.reported("There are too many files open in the system or in the process."));
  EXPECT_EQ(ctx->header.result_code, 209);
}

TEST_F(WorkFiles, UnusableFolderIsDropped) {
  Shape shape;
  shape.folders = 2;
  Request request(shape);
  SortContext* ctx = request.ctx;
  std::string plain = request.file("not-a-folder");
  testenv::write_file(plain, "x");
  ctx->work_directories[0] = request.copy(plain);
  ASSERT_EQ(prepare_work(ctx), 0);
  EXPECT_TRUE(request.reported("Invalid format of file (" + plain + ")."));
  EXPECT_EQ(ctx->work_directories[0], nullptr);
  // one file per folder named: both in the folder left
  EXPECT_EQ(ctx->work_files_created, 2u);
  EXPECT_EQ(request.files_in(1).size(), 2u);
}

TEST_F(WorkFiles, NoFolderAtAllFails) {
  Shape shape;
  shape.folders = 1;
  Request request(shape);
  SortContext* ctx = request.ctx;
  Faults::no_create.insert(request.folder(0));
  EXPECT_EQ(prepare_work(ctx), -1);
  // The folder is named (ENOSPC is 112).
  EXPECT_TRUE(request.reported("Error occurred during system call or library function (mkstemps)(112) (path name:" +
                               request.folder(0) + ")."));
  EXPECT_TRUE(request.reported("The temporary file cannot be created."));
  EXPECT_EQ(ctx->header.result_code, 214);
  EXPECT_EQ(ctx->work_files_created, 0u);
}

TEST_F(WorkFiles, CallerNamesKeepExistingFilesAndRefuseInputs) {
  Shape shape;
  shape.folders = 0;
  Request request(shape);
  SortContext* ctx = request.ctx;
  std::string input = request.file("input.dat");
  std::string existing = request.file("mine.tmp");
  std::string fresh = request.file("new.tmp");
  testenv::write_file(input, "records");
  testenv::write_file(existing, "old contents");
  // one input file
  auto* group = request.alloc<FileGroup>(sizeof(FileGroup));
  std::memset(group, 0, sizeof(FileGroup));
  auto* file = request.alloc<FileControlBlock>(sizeof(FileControlBlock));
  std::memset(file, 0, sizeof(FileControlBlock));
  file->path = request.copy(input);
  group->file = file;
  ctx->input_groups = group;

  ctx->work_file_count = 3;
  ctx->work_file_names = request.alloc<char*>(3 * sizeof(char*));
  ctx->work_file_names[0] = request.copy(input);
  ctx->work_file_names[1] = request.copy(existing);
  ctx->work_file_names[2] = request.copy(fresh);
  ctx->work_file_source = 'p';
  ASSERT_EQ(prepare_work(ctx), 0);
  EXPECT_TRUE(request.reported("Same file(" + input + ") is specified."));
  EXPECT_EQ(ctx->work_files_created, 2u);
  EXPECT_EQ(testenv::read_file(input), "records");

  ASSERT_EQ(remove_work_files(ctx), 0);
  EXPECT_TRUE(std::filesystem::exists(existing));  // it was the caller's
  EXPECT_FALSE(std::filesystem::exists(fresh));    // the engine made it
}

TEST_F(WorkFiles, RemovalReportsAndDeletes) {
  Shape shape;
  shape.folders = 2;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ctx->compress_off = 1;
  ASSERT_EQ(prepare_work(ctx), 0);
  for (uint64_t b = 0; b < 2; ++b) write_block(ctx, b * 100);
  ASSERT_EQ(kzr0tep1(ctx), 0);  // the index block is the third write
  // the file with two writes first
  std::vector<std::string> paths;
  for (WorkFileEntry* f : ring(ctx)) {
    if (f->writes == 2) paths.insert(paths.begin(), f->path);
    else paths.push_back(f->path);
  }
  ASSERT_EQ(request.work_files_on_disk(), 2u);
  ASSERT_EQ(remove_work_files(ctx), 0);
  EXPECT_EQ(request.work_files_on_disk(), 0u);
  EXPECT_TRUE(request.reported("Number of used temporary files is 2."));
  // blocks 1 and the index block (128 bytes each) in one file, block 2 in the other
  EXPECT_TRUE(request.reported("Number of writing into temporary file for " + paths[0] + " is 2."));
  EXPECT_TRUE(request.reported("Number of writing into temporary file for " + paths[1] + " is 1."));
  EXPECT_TRUE(request.reported("Number of reading from temporary file for " + paths[0] + " is 0."));
  EXPECT_TRUE(request.reported("Size of temporary file for " + paths[0] + " is 256 bytes."));
  EXPECT_TRUE(request.reported("Size of temporary file for " + paths[1] + " is 128 bytes."));
  // A second removal (an abnormal end after the merge) does nothing harmful.
  EXPECT_EQ(remove_work_files(ctx), 0);
}

// A sort that fails while its work files are being made still loses them
// at the end of the request (kzr7iend), the half-made one included.
TEST_F(WorkFiles, AbnormalEndRemovesEveryFileMade) {
  Shape shape;
  shape.folders = 2;
  Request request(shape);
  SortContext* ctx = request.ctx;
  Faults::no_stat = request.folder(1);  // the second file "cannot be found" once made
  EXPECT_EQ(prepare_work(ctx), -1);
  EXPECT_TRUE(request.reported("The temporary file cannot be created."));
  EXPECT_EQ(request.work_files_on_disk(), 2u);
  EXPECT_EQ(kzr7iend(ctx, 1), 0);
  EXPECT_EQ(request.work_files_on_disk(), 0u);
}

TEST_F(WorkFiles, KeptFilesStay) {
  Shape shape;
  shape.folders = 1;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ctx->keep_work_files = 1;
  ASSERT_EQ(prepare_work(ctx), 0);
  ASSERT_EQ(remove_work_files(ctx), 0);
  EXPECT_EQ(request.work_files_on_disk(), 1u);
  EXPECT_TRUE(request.reported("Number of used temporary files is 1."));
}

TEST_F(WorkFiles, TransfersAndTheCompletionList) {
  Shape shape;
  shape.folders = 1;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ASSERT_EQ(prepare_work(ctx), 0);
  RunBlockDescriptor* a = kzr0gbuf(ctx);
  RunBlockDescriptor* b = kzr0gbuf(ctx);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  for (uint32_t i = 0; i < 128; ++i) a->data_start[i] = static_cast<uint8_t>(i);
  a->byte_count = 128;
  ASSERT_EQ(assign_block_position(ctx, a), 0);
  // read it back into b, queued, then collected by name
  b->work_file = a->work_file;
  b->position = a->position;
  b->byte_count = 128;
  b->state = 'r';
  ASSERT_EQ(read_block_queued(ctx, b), 0);
  EXPECT_EQ(ctx->completed_blocks, b);
  EXPECT_EQ(take_completed_block(ctx, TAKE_COMPLETED_GIVEN, b), b);
  EXPECT_EQ(ctx->completed_blocks, nullptr);
  EXPECT_EQ(std::memcmp(a->data_start, b->data_start, 128), 0);
  EXPECT_EQ(a->work_file->reads, 1u);

  // Reading past the end of the file fails with message 35.
  b->position = 4096;
  EXPECT_EQ(read_block_now(ctx, b), nullptr);
  EXPECT_TRUE(request.reported("Error occurred during the file (" + std::string(a->work_file->path) + ") reading.(38)"));
  EXPECT_EQ(ctx->header.result_code, 225);
}

int pump_one(void*) { return 1; }

TEST_F(WorkFiles, CancelDuringATransferFailsIt) {
  Shape shape;
  shape.folders = 1;
  Request request(shape);
  SortContext* ctx = request.ctx;
  ASSERT_EQ(prepare_work(ctx), 0);
  RunBlockDescriptor* block = kzr0gbuf(ctx);
  ASSERT_NE(block, nullptr);
  block->byte_count = 64;
  msgpump_set(pump_one, nullptr);
  ctx->cancel_requested = 1;
  EXPECT_EQ(assign_block_position(ctx, block), -1);
  msgpump_set(nullptr, nullptr);
  EXPECT_EQ(block->status, -1);
  EXPECT_EQ(ctx->work_file_ring->writes, 0u);  // a cancelled transfer is not counted
  EXPECT_EQ(std::filesystem::file_size(work_file_name(ctx->work_file_ring)), 64u);  // but it was done
}

}  // namespace
}  // namespace test_work_files
