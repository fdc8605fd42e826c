// A small stand-in for the engine's side of the Btrieve plug-in: a request
// context from the pools, the request's attributes, one status block, file
// groups and file blocks with their I/O blocks, all built by hand and
// driven through the kzrf entry points. The status block names the real
// interface library by its path in the build; a test may put a recording
// entry (Recorder) in place of BTRV after the first load to see every call
// and script the answers.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "common/pool.h"
#include "dravonix/dvxplugin.h"
#include "plugins/btrieve/btrv_interface.h"
#include "support/btrieve_create.h"
#include "support/testenv.h"

namespace btrieve_test {

using Bytes = std::string;

// An I/O block: the descriptor and its data area.
struct Block {
  std::vector<uint8_t> area;
  RunBlockDescriptor desc{};
  explicit Block(size_t capacity) : area(capacity ? capacity : 1, '~') {
    desc.data_start = area.data();
    desc.buffer_end = area.data() + capacity;
    desc.data_end = desc.data_start;
    desc.current = desc.data_start;
  }
  // Puts output records in place from the data start, with their count.
  void load(const Bytes& bytes, uint32_t records) {
    ASSERT_LE(bytes.size(), area.size());
    std::memcpy(area.data(), bytes.data(), bytes.size());
    desc.data_start = area.data();
    desc.data_end = area.data() + bytes.size();
    desc.record_count = records;
  }
  Bytes data() const {
    return Bytes(reinterpret_cast<const char*>(desc.data_start), reinterpret_cast<const char*>(desc.data_end));
  }
  size_t current_offset() const { return static_cast<size_t>(desc.current - desc.data_start); }
};

// One group of the request (an input file or an output).
struct Group {
  FileGroup group{};
  std::unique_ptr<FileControlBlock> file;
  std::unique_ptr<Block> block;
  std::string path;
  std::string owner;
  RecordInfo& info() { return group.info; }
};

// One request of the engine as the plug-in sees it. Every group shares
// the one status block, as the engine's Btrieve slot does.
class Request {
 public:
  explicit Request(uint8_t form = RECORD_FORM_FIXED) {
    int status_word = 0;
    context_ = pool_create(nullptr, 0, 256, 0, &status_word);
    EXPECT_NE(context_, nullptr) << status_word;
    attr.record_form = form;
    attr.code_set = CODESET_ASCII;
    status.context = static_cast<SortContext*>(context_);
    status.library_name = DVX_BTRV_MODULE;
  }
  ~Request() {
    // Files still open are closed through the real library only.
    for (auto& g : groups_) {
      if (g->file->state == 1 && !faked_) kzrfclose(&attr, g->file.get(), &status, &g->info());
    }
    while (status.use_count > 0) kzrfdelete(&attr, nullptr, &status);
    if (context_ != nullptr) pool_free(context_, POOL_DESTROY);
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // A group of one file with an I/O block of `capacity` bytes (or none),
  // not yet loaded.
  Group& add(const std::string& path, uint32_t mode, uint32_t record_length, size_t capacity = 0) {
    auto g = std::make_unique<Group>();
    g->path = path;
    g->file = std::make_unique<FileControlBlock>();
    g->file->path = g->path.data();
    g->file->open_mode = mode;
    g->file->record_form = attr.record_form;
    g->file->group = &g->group;
    g->group.file = g->file.get();
    g->group.file_list = g->file.get();
    g->group.status = &status;
    g->info().record_length = record_length;
    if (capacity != 0) {
      g->block = std::make_unique<Block>(capacity);
      g->file->io_block = &g->block->desc;
    }
    groups_.push_back(std::move(g));
    return *groups_.back();
  }
  void set_owner(Group& g, const std::string& owner) {
    g.owner = owner;
    g.file->owner_name = g.owner.c_str();
  }
  // An output's description, kept by value as the engine keeps it.
  void describe(Group& g, const std::string& create, int16_t key_buffer_size = 0) {
    creates_.push_back(std::make_unique<std::string>(create));
    BtrieveFileSpec& spec = g.info().btrieve_file_spec;
    spec.key_buffer_size = key_buffer_size;
    spec.create_data_length = static_cast<uint16_t>(create.size());
    spec.create_data = creates_.back()->data();
  }

  int32_t load(Group& g) { return kzrfload(&attr, &g.group, g.info().record_length, g.file.get(), &status); }
  int32_t open(Group& g) { return kzrfopen(&attr, &g.group, g.file.get(), &status); }
  int32_t close(Group& g) { return kzrfclose(&attr, g.file.get(), &status, &g.info()); }
  int32_t read(Group& g) {
    return attr.record_form == RECORD_FORM_VARIABLE ? kzrfreadv(&attr, &g.info(), g.file.get(), &status)
                                                     : kzrfreadf(&attr, &g.info(), g.file.get(), &status);
  }
  int32_t write(Group& g) {
    return attr.record_form == RECORD_FORM_VARIABLE ? kzrfwritev(&attr, &g.info(), g.file.get(), &status)
                                                     : kzrfwritef(&attr, &g.info(), g.file.get(), &status);
  }
  // load + open; both must succeed.
  void load_and_open(Group& g) {
    ASSERT_EQ(load(g), 0) << error();
    ASSERT_EQ(open(g), 0) << error();
  }

  // From now on the calls go to the recording entry (after a first load).
  void fake();

  std::string error() const { return std::string(status.error_text); }
  void stale_error() { std::strcpy(status.error_text, "stale text"); }
  void* context() const { return context_; }

  PluginAttributes attr{};
  PluginStatusBlock status{};

 private:
  void* context_ = nullptr;
  bool faked_ = false;
  std::vector<std::unique_ptr<Group>> groups_;
  std::vector<std::unique_ptr<std::string>> creates_;
};

// One call the plug-in made.
struct Call {
  int32_t operation;
  const uint8_t* position_block;   // the block passed
  Bytes block_head;                // its first 16 bytes at the call
  bool data_null;
  const void* data;                // the data buffer passed
  bool length_null;
  uint32_t length_in;              // the data length on entry
  Bytes data_in;                   // open, create, insert: length_in bytes of data
  bool key_null;
  const void* key_buffer;
  Bytes key_text;                  // open, create, close: the path
  int32_t key_number;
};

// A scripted answer: the status, and for a step the record to place
// (at most the room allowed is written) and the length to report (the
// record's length unless given).
struct Answer {
  int32_t status = 0;
  Bytes record;
  int64_t reported = -1;
};

// The recording entry: every call is kept; answers come from the script,
// else status 0 (9 for a step).
struct Recorder {
  std::vector<Call> calls;
  std::deque<Answer> script;
  static Recorder& get() {
    static Recorder r;
    return r;
  }
  void reset() {
    calls.clear();
    script.clear();
  }
  static int32_t entry(int32_t op, void* block, void* data, uint32_t* length, void* key, int32_t key_number) {
    Recorder& r = get();
    Call c{};
    c.operation = op;
    c.position_block = static_cast<const uint8_t*>(block);
    c.block_head.assign(static_cast<const char*>(block), 16);
    c.data_null = data == nullptr;
    c.data = data;
    c.length_null = length == nullptr;
    c.length_in = length != nullptr ? *length : 0;
    if (data != nullptr && length != nullptr && op != BTRV_STEP_NEXT)
      c.data_in.assign(static_cast<const char*>(data), *length);
    c.key_null = key == nullptr;
    c.key_buffer = key;
    if (key != nullptr && (op == BTRV_OPEN || op == BTRV_CREATE || op == BTRV_CLOSE))
      c.key_text = static_cast<const char*>(key);
    c.key_number = key_number;
    r.calls.push_back(c);
    Answer a;
    if (!r.script.empty()) {
      a = r.script.front();
      r.script.pop_front();
    } else if (op == BTRV_STEP_NEXT) {
      a.status = BTRV_END_OF_FILE;
    }
    if (op == BTRV_STEP_NEXT && a.status == BTRV_OK && length != nullptr) {
      const size_t n = a.record.size() < *length ? a.record.size() : *length;
      std::memcpy(data, a.record.data(), n);
      *length = a.reported >= 0 ? static_cast<uint32_t>(a.reported) : static_cast<uint32_t>(a.record.size());
    }
    return a.status;
  }
};

inline void Request::fake() {
  ASSERT_NE(status.private_area, nullptr) << "load first";
  *static_cast<BtrvProc*>(status.private_area) = &Recorder::entry;
  Recorder::get().reset();
  faked_ = true;
}

// Calls the reader until it answers 0 or -1 (at most 100000 calls). Each
// positive answer must equal the bytes between data start and end of data.
struct ReadOutcome {
  std::vector<Bytes> chunks;
  std::vector<uint32_t> counts;
  int last = 0;
  Bytes joined() const {
    Bytes all;
    for (const Bytes& c : chunks) all += c;
    return all;
  }
};

inline ReadOutcome read_to_end(Request& req, Group& g) {
  ReadOutcome out;
  for (int i = 0; i < 100000; ++i) {
    const int result = req.read(g);
    if (result <= 0) {
      out.last = result;
      return out;
    }
    EXPECT_EQ(static_cast<size_t>(result), g.block->data().size());
    out.chunks.push_back(g.block->data());
    out.counts.push_back(g.block->desc.record_count);
  }
  ADD_FAILURE() << "reader never ended";
  return out;
}

// Variable records as the writers take them: a 4-byte length, the bytes.
inline Bytes writer_form(const std::vector<Bytes>& records) {
  Bytes out;
  for (const Bytes& r : records) {
    const uint32_t n = static_cast<uint32_t>(r.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    out += r;
  }
  return out;
}

// Variable records as the readers place them: padded to 4 with zeros.
inline Bytes reader_form(const std::vector<Bytes>& records) {
  Bytes out;
  for (const Bytes& r : records) {
    const uint32_t n = static_cast<uint32_t>(r.size());
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((n >> (8 * i)) & 0xFF));
    out += r;
    out.append((4 - n % 4) % 4, '\0');
  }
  return out;
}

}  // namespace btrieve_test
