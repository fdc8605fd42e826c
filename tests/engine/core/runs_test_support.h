// Stand-ins for the tests of the work files, the run index and the merge
// of runs: a request context whose messages go to a file of its own, set
// up with a small sort record geometry and work folders of its own, and
// sort records whose KeyImage is an 8-byte unsigned number.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/context/run_index.h"
#include "engine/context/sort_context.h"
#include "engine/core/request_test_support.h"

namespace runs_test {

// Geometry of the sort records and work blocks of a test request.
struct Shape {
  uint32_t record_length = 16;     // SortRecord bytes (8-byte key image + payload)
  uint32_t records_per_block = 8;  // records of a work block
  uint32_t folders = 1;            // work folders to make
  uint32_t open_max = 20;          // work files the area holds
  uint64_t pool_limit = 0;         // byte limit of the pools; 0: the default
};

class Request : public reqtest::PoolRequest {
 public:
  explicit Request(const Shape& shape = Shape()) : PoolRequest(shape.pool_limit) {
    ctx->attributes.record_form = 'f';
    ctx->key_image_length = 8;
    ctx->sort_record_length = shape.record_length;
    ctx->records_per_work_block = shape.records_per_block;
    ctx->work_block_size = shape.record_length * shape.records_per_block;
    ctx->work_block_count = 3;
    ctx->index_entry_size = run_index_entry_size(ctx->key_image_length);
    ctx->index_entries_per_block = ctx->work_block_size / ctx->index_entry_size;
    ctx->run_geometry = RunGeometry{ctx->work_block_size, ctx->records_per_work_block, ctx->index_entries_per_block};
    ctx->compress_mark = 0xEEEE;
    // an empty key table: the plain movers' rebuild has nothing to restore
    ctx->key_table = alloc<KeyTable>(sizeof(KeyTable));
    std::memset(ctx->key_table, 0, sizeof(KeyTable));

    for (uint32_t i = 0; i < shape.folders; ++i) {
      folders_.push_back(file("work" + std::to_string(i)));
      std::filesystem::create_directory(folders_.back());
    }
    if (shape.folders > 0) {
      ctx->work_directory_count = shape.folders;
      ctx->work_directories = alloc<char*>(sizeof(char*) * shape.folders);
      for (uint32_t i = 0; i < shape.folders; ++i) ctx->work_directories[i] = copy(folders_[i]);
      ctx->work_file_source = 'd';
    }
    set_open_max(shape.open_max);
  }
  // A work-file area for `files` entries with folder paths.
  void set_open_max(uint32_t files) {
    uint64_t bytes = static_cast<uint64_t>(files) * (sizeof(WorkFileEntry) + dir().size() + 64);
    ctx->work_file_area = alloc<uint8_t>(bytes);
    ctx->work_file_area_left = bytes;
  }

  char* copy(const std::string& text) {
    char* out = alloc<char>(text.size() + 1);
    std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
  }

  // Files now in a work folder: those with a name there, and those this
  // process holds open whose name there is gone (the engine's work files
  // lose their names as soon as they are made), the latter as
  // "/proc/self/fd/N".
  std::vector<std::string> files_in(uint32_t folder) const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(folders_.at(folder))) out.push_back(e.path().string());
    const std::string prefix = std::filesystem::weakly_canonical(folders_.at(folder)).string() + "/";
    const std::string gone = " (deleted)";
    for (const auto& e : std::filesystem::directory_iterator("/proc/self/fd")) {
      std::error_code ec;
      const std::string target = std::filesystem::read_symlink(e.path(), ec).string();
      if (ec || target.compare(0, prefix.size(), prefix) != 0 || target.size() < gone.size() ||
          target.compare(target.size() - gone.size(), gone.size(), gone) != 0)
        continue;
      out.push_back(e.path().string());
    }
    return out;
  }
  size_t work_files_on_disk() const {
    size_t n = 0;
    for (uint32_t i = 0; i < folders_.size(); ++i) n += files_in(i).size();
    return n;
  }
  const std::string& folder(uint32_t i) const { return folders_.at(i); }

 private:
  std::vector<std::string> folders_;
};

// A sort record of `length` bytes: the key as an 8-byte little-endian
// number (the KeyImage order is the numeric order), then `tag` in the
// payload so that records with equal keys can be told apart.
inline std::vector<uint8_t> record(uint32_t length, uint64_t key, uint64_t tag) {
  std::vector<uint8_t> out(length, 0);
  std::memcpy(out.data(), &key, 8);
  if (length >= 16) std::memcpy(out.data() + 8, &tag, 8);
  for (uint32_t i = 16; i < length; ++i) out[i] = static_cast<uint8_t>(tag * 7 + i);
  return out;
}

inline uint64_t key_of(const uint8_t* record) {
  uint64_t key;
  std::memcpy(&key, record, 8);
  return key;
}

inline uint64_t tag_of(const uint8_t* record) {
  uint64_t tag;
  std::memcpy(&tag, record + 8, 8);
  return tag;
}

}  // namespace runs_test
