// A small stand-in for the engine's side of the native plug-in: a request
// context from the pools, the request's attributes, one status block, one
// file group and file blocks with their I/O blocks, all built by hand and
// driven through the kzrf entry points. Bytes are std::string throughout.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/pool.h"
#include "dravonix/dvxplugin.h"
#include "support/testenv.h"

namespace ntfs_test {

using Bytes = std::string;

// Bytes from a list of byte values, for UTF-16 and marks.
inline Bytes raw(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

// UTF-16 of ASCII text in the given order (240 little, 242 big endian).
inline Bytes utf16(const std::string& text, uint8_t code_set) {
  Bytes out;
  for (char c : text) {
    if (code_set == CODESET_UCS2_LE) out += c, out.push_back('\0');
    else out.push_back('\0'), out += c;
  }
  return out;
}

// An I/O block: the descriptor and its data area.
struct Block {
  std::vector<uint8_t> area;
  RunBlockDescriptor desc{};
  explicit Block(size_t capacity) : area(capacity ? capacity : 1) {
    desc.data_start = area.data();
    desc.buffer_end = area.data() + capacity;
    desc.data_end = desc.data_start;
    desc.current = desc.data_start;
  }
  // Puts output data in place: data start .. end of data, with its count.
  void load(const Bytes& bytes, uint32_t records) {
    EXPECT_LE(bytes.size(), area.size());
    desc.data_start = area.data();
    std::memcpy(area.data(), bytes.data(), bytes.size());
    desc.data_end = area.data() + bytes.size();
    desc.record_count = records;
  }
  Bytes data() const {
    return Bytes(reinterpret_cast<const char*>(desc.data_start),
                 reinterpret_cast<const char*>(desc.data_end));
  }
};

// One request of the engine as the plug-in sees it.
class Request {
 public:
  explicit Request(uint8_t form, uint8_t code_set = CODESET_ASCII) {
    int status_word = 0;
    context_ = pool_create(nullptr, 0, 256, 0, &status_word);
    EXPECT_NE(context_, nullptr) << status_word;
    attr.record_form = form;
    attr.code_set = code_set;
    status.context = static_cast<SortContext*>(context_);
  }
  ~Request() {
    if (context_ != nullptr) pool_free(context_, POOL_DESTROY);
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // A request that names its separator.
  void given_separator(const Bytes& separator) {
    separator_ = std::make_unique<uint8_t[]>(8);
    std::memset(separator_.get(), 0, 8);
    std::memcpy(separator_.get(), separator.data(), separator.size());
    attr.separator = separator_.get();
    attr.separator_length = static_cast<uint32_t>(separator.size());
  }
  Bytes separator() const {
    if (attr.separator == nullptr) return Bytes();
    return Bytes(reinterpret_cast<const char*>(attr.separator), attr.separator_length);
  }

  // A file of the group, bound through kzrfload, with an I/O block of
  // `capacity` bytes (or none).
  FileControlBlock* add_file(const std::string& path, uint32_t mode, size_t capacity = 0) {
    auto file = std::make_unique<FileControlBlock>();
    paths_.push_back(std::make_unique<std::string>(path));
    file->path = paths_.back()->data();
    file->open_mode = mode;
    if (capacity != 0) {
      blocks_.push_back(std::make_unique<Block>(capacity));
      file->io_block = &blocks_.back()->desc;
    }
    EXPECT_EQ(kzrfload(&attr, &group, group.info.record_length, file.get(), &status), 0);
    files_.push_back(std::move(file));
    return files_.back().get();
  }

  Block& block_of(const FileControlBlock* file) {
    for (auto& b : blocks_)
      if (&b->desc == file->io_block) return *b;
    ADD_FAILURE() << "file without block";
    return *blocks_.front();
  }

  // A block that several files share (a divided output).
  Block& shared_block(size_t capacity) {
    blocks_.push_back(std::make_unique<Block>(capacity));
    return *blocks_.back();
  }

  std::string error() const { return std::string(status.error_text); }
  void stale_error() { std::strcpy(status.error_text, "stale text"); }
  RecordInfo& info() { return group.info; }

  PluginAttributes attr{};
  PluginStatusBlock status{};
  FileGroup group{};

 private:
  void* context_ = nullptr;
  std::unique_ptr<uint8_t[]> separator_;
  std::vector<std::unique_ptr<std::string>> paths_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<std::unique_ptr<FileControlBlock>> files_;
};

// What reading a file to its end gave: each call's bytes, and the result
// that ended the reading (0 at the end, or -1).
struct ReadOutcome {
  std::vector<Bytes> chunks;
  int last = 0;
  Bytes joined() const {
    Bytes all;
    for (const Bytes& c : chunks) all += c;
    return all;
  }
};

// Calls the reader until it answers 0 or -1 (at most 1000 calls). Each
// positive answer must equal the bytes between data start and end of data.
inline ReadOutcome read_to_end(Request& req, FileControlBlock* file, KzrfReadProc read) {
  ReadOutcome out;
  for (int i = 0; i < 1000; ++i) {
    const int result = read(&req.attr, &req.group.info, file, &req.status);
    if (result <= 0) {
      out.last = result;
      return out;
    }
    const Block& block = req.block_of(file);
    EXPECT_EQ(static_cast<size_t>(result), block.data().size());
    out.chunks.push_back(block.data());
  }
  ADD_FAILURE() << "reader never ended";
  return out;
}

}  // namespace ntfs_test
