// The engine's side of the Micro Focus plug-ins, played by hand: a request
// context from the pools, the attributes, the status block the three
// plug-ins share (with the work area the engine makes for them), a file
// group and file blocks with their I/O blocks, driven through the routines
// behind the kzrf exports. Fixtures are read with support/mf_codec.h.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "common/pool.h"
#include "dravonix/dvxplugin.h"
#include "plugins/mfcobol/mf_internal.h"
#include "support/mf_codec.h"
#include "support/testenv.h"

namespace mf_test {

using Bytes = std::string;

inline Bytes raw(std::initializer_list<int> values) {
  Bytes out;
  for (int v : values) out.push_back(static_cast<char>(v));
  return out;
}

inline Bytes fixture(const std::string& name) {
  const std::string text = testenv::read_file(std::string(DVX_MF_FIXTURES) + "/" + name);
  EXPECT_FALSE(text.empty()) << "fixture " << name;
  return mfcodec::parse_hex(text);
}

// A variable record as the engine's output block holds it: length word, data.
inline Bytes length_word(const Bytes& data) {
  const uint32_t n = static_cast<uint32_t>(data.size());
  return raw({static_cast<int>(n & 0xFF), static_cast<int>((n >> 8) & 0xFF), static_cast<int>((n >> 16) & 0xFF),
              static_cast<int>(n >> 24)}) +
         data;
}

// The records of a variable input block (length word, data, zero padding
// to a multiple of 4), checking the padding.
inline std::vector<Bytes> split_variable_block(const Bytes& block) {
  std::vector<Bytes> out;
  size_t at = 0;
  while (at + 4 <= block.size()) {
    const uint32_t n = static_cast<uint8_t>(block[at]) | static_cast<uint8_t>(block[at + 1]) << 8 |
                       static_cast<uint8_t>(block[at + 2]) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(block[at + 3])) << 24;
    out.push_back(block.substr(at + 4, n));
    const size_t padded = (n + 3) & ~size_t{3};
    EXPECT_EQ(block.substr(at + 4 + n, padded - n), Bytes(padded - n, '\0')) << "padding of record " << out.size();
    at += 4 + padded;
  }
  EXPECT_EQ(at, block.size()) << "a partial record at the end";
  return out;
}

inline std::vector<Bytes> split_fixed(const Bytes& bytes, size_t length) {
  std::vector<Bytes> out;
  for (size_t at = 0; at + length <= bytes.size(); at += length) out.push_back(bytes.substr(at, length));
  EXPECT_EQ(bytes.size() % length, 0u);
  return out;
}

// An I/O block: the descriptor and its data area, with guard bytes behind.
struct Block {
  static constexpr size_t kGuard = 16;
  std::vector<uint8_t> area;
  RunBlockDescriptor desc{};
  explicit Block(size_t capacity) : area(capacity + kGuard, 0xA5) {
    desc.data_start = area.data();
    desc.buffer_end = area.data() + capacity;
    desc.data_end = desc.data_start;
    desc.current = desc.data_start;
  }
  void load(const Bytes& bytes, uint32_t records) {
    ASSERT_LE(bytes.size() + kGuard, area.size());
    desc.data_start = area.data();
    std::memcpy(area.data(), bytes.data(), bytes.size());
    desc.data_end = area.data() + bytes.size();
    desc.current = desc.data_start;
    desc.record_count = records;
  }
  Bytes data() const {
    return Bytes(reinterpret_cast<const char*>(desc.data_start), reinterpret_cast<const char*>(desc.data_end));
  }
  bool guard_intact() const {
    const size_t capacity = static_cast<size_t>(desc.buffer_end - area.data());
    for (size_t i = capacity; i < area.size(); ++i)
      if (area[i] != 0xA5) return false;
    return true;
  }
};

// The routines behind one plug-in's read and write exports.
struct Plugin {
  uint8_t type_code;
  PluginResult (*readf)(RecordInfo*, FileControlBlock*, PluginStatusBlock*);
  PluginResult (*readv)(RecordInfo*, FileControlBlock*, PluginStatusBlock*);
  PluginResult (*writef)(RecordInfo*, FileControlBlock*, PluginStatusBlock*);
  PluginResult (*writev)(RecordInfo*, FileControlBlock*, PluginStatusBlock*);
};

inline PluginResult idx_readv(RecordInfo* i, FileControlBlock* f, PluginStatusBlock* s) {
  return mf::read_header_and_records(i, f, s, false);
}
inline PluginResult rt_readv(RecordInfo* i, FileControlBlock* f, PluginStatusBlock* s) {
  return mf::read_header_and_records(i, f, s, true);
}
inline PluginResult idx_write(RecordInfo* i, FileControlBlock*, PluginStatusBlock* s) { return mf::refuse_write(i, s); }

inline const Plugin kIndexed{FS_TYPE_MF_INDEXED, mf::read_indexed_fixed, idx_readv, idx_write, idx_write};
inline const Plugin kSequential{FS_TYPE_MF_SEQUENTIAL, mf::read_sequential_fixed, rt_readv, mf::write_sequential_fixed,
                                mf::write_sequential_variable};
inline const Plugin kRelative{FS_TYPE_MF_RELATIVE, mf::read_relative_fixed, mf::read_relative_variable,
                              mf::write_relative_fixed, mf::write_relative_variable};

// One request as the plug-ins see it, for one group of one record length.
class Request {
 public:
  Request(const Plugin& plugin, uint8_t form, uint32_t record_length) : plugin_(plugin) {
    int status_word = 0;
    context_ = pool_create(nullptr, 0, 256, 0, &status_word);
    EXPECT_NE(context_, nullptr) << status_word;
    attr.record_form = form;
    attr.code_set = CODESET_ASCII;
    status.context = static_cast<SortContext*>(context_);
    group.info.record_length = record_length;
    // The engine's work area: (record length + 13) rounded down to 4, + 128.
    const uint64_t size = ((uint64_t{record_length} + 13) & ~uint64_t{3}) + 128;
    work_area_.assign(size, 0);
    status.mf_work_area = work_area_.data();
  }
  ~Request() {
    if (context_ != nullptr) pool_free(context_, POOL_DESTROY);
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // A file of the group, loaded, with an I/O block of `capacity` bytes.
  FileControlBlock* add_file(const std::string& path, uint32_t mode, size_t capacity) {
    auto file = std::make_unique<FileControlBlock>();
    paths_.push_back(std::make_unique<std::string>(path));
    file->path = paths_.back()->data();
    file->open_mode = mode;
    blocks_.push_back(std::make_unique<Block>(capacity));
    file->io_block = &blocks_.back()->desc;
    EXPECT_EQ(mf::load(plugin_.type_code, &group, group.info.record_length, file.get(), &status), 0);
    files_.push_back(std::move(file));
    return files_.back().get();
  }
  // An input file holding `bytes`, opened.
  FileControlBlock* input(const std::string& path, const Bytes& bytes, size_t capacity) {
    testenv::write_file(path, bytes);
    FileControlBlock* f = add_file(path, OPEN_MODE_READ, capacity);
    EXPECT_EQ(mf::open_file(f, &status), 0) << error();
    return f;
  }
  // An output file, opened.
  FileControlBlock* output(const std::string& path, size_t capacity) {
    FileControlBlock* f = add_file(path, OPEN_MODE_WRITE, capacity);
    EXPECT_EQ(mf::open_file(f, &status), 0) << error();
    return f;
  }

  Block& block_of(const FileControlBlock* file) {
    for (auto& b : blocks_)
      if (&b->desc == file->io_block) return *b;
    ADD_FAILURE() << "file without block";
    return *blocks_.front();
  }

  PluginResult read(FileControlBlock* f) {
    return (attr.record_form == RECORD_FORM_VARIABLE ? plugin_.readv : plugin_.readf)(&group.info, f, &status);
  }
  PluginResult write(FileControlBlock* f) {
    return (attr.record_form == RECORD_FORM_VARIABLE ? plugin_.writev : plugin_.writef)(&group.info, f, &status);
  }

  // The bytes an open output holds so far. An output takes its name only
  // when it is closed complete, so a test reaches it through its
  // descriptor.
  Bytes contents(const FileControlBlock* f) const {
    return testenv::read_file("/proc/self/fd/" + std::to_string(f->handle));
  }

  std::string error() const { return std::string(status.error_text); }
  RecordInfo& info() { return group.info; }

  PluginAttributes attr{};
  PluginStatusBlock status{};
  FileGroup group{};

 private:
  const Plugin& plugin_;
  void* context_ = nullptr;
  std::vector<uint8_t> work_area_;
  std::vector<std::unique_ptr<std::string>> paths_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<std::unique_ptr<FileControlBlock>> files_;
};

// What reading a file to its end gave: the records of every block, and the
// result that ended the reading (0 at the end, or -1).
struct ReadOutcome {
  std::vector<Bytes> records;
  std::vector<size_t> block_records;  // records per block
  int last = 0;
  std::string error;
};

inline ReadOutcome read_to_end(Request& req, FileControlBlock* file) {
  ReadOutcome out;
  for (int i = 0; i < 100000; ++i) {
    const int result = req.read(file);
    Block& block = req.block_of(file);
    EXPECT_TRUE(block.guard_intact()) << "the reader wrote past its block";
    if (result <= 0) {
      out.last = result;
      out.error = req.error();
      return out;
    }
    EXPECT_EQ(static_cast<size_t>(result), block.data().size());
    std::vector<Bytes> got = req.attr.record_form == RECORD_FORM_VARIABLE
                                 ? split_variable_block(block.data())
                                 : split_fixed(block.data(), req.info().record_length);
    EXPECT_EQ(got.size(), block.desc.record_count);
    out.block_records.push_back(got.size());
    out.records.insert(out.records.end(), got.begin(), got.end());
  }
  ADD_FAILURE() << "reader never ended";
  return out;
}

// Writes records through the plug-in's writer in blocks of `per_block`;
// the output block is variable (length words) or fixed by the form.
// Returns the last answer (the bytes of the last block, or < 0).
inline int write_records(Request& req, FileControlBlock* file, const std::vector<Bytes>& records, size_t per_block) {
  Block& block = req.block_of(file);
  int last = 0;
  for (size_t at = 0; at < records.size(); at += per_block) {
    Bytes bytes;
    uint32_t n = 0;
    for (size_t i = at; i < records.size() && i < at + per_block; ++i, ++n)
      bytes += req.attr.record_form == RECORD_FORM_VARIABLE ? length_word(records[i]) : records[i];
    block.load(bytes, n);
    last = req.write(file);
    if (last < 0) return last;
    EXPECT_EQ(static_cast<size_t>(last), bytes.size()) << req.error();
  }
  return last;
}

}  // namespace mf_test
