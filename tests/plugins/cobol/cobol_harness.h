// The engine's side of a COBOL plug-in, built by hand for the tests: a
// request context from the pools, the request's attributes, the shared
// status block (its library name the path of the run-time to load: the
// scripted fake or the real stand-in), a file group and file blocks with
// their I/O blocks. And the test's handle on the scripted fake run-time:
// queue its replies, read back the calls and requests it was given.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <dlfcn.h>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/pool.h"
#include "dravonix/drvo.h"
#include "dravonix/dvxplugin.h"

namespace cobol_test {

using Bytes = std::string;

// One item of a scripted reply.
struct FakeItem {
  uint32_t code;
  Bytes bytes;
  int32_t value;
};

inline FakeItem status_item(std::initializer_list<int> bytes, int32_t detail = 0) {
  Bytes b;
  for (int v : bytes) b.push_back(static_cast<char>(v));
  return {1, b, detail};
}
inline FakeItem handle_item(const Bytes& handle) { return {5, handle, 0}; }
inline FakeItem organisation_item(int organisation) { return {3, Bytes(1, static_cast<char>(organisation)), organisation}; }
inline FakeItem length_item(int32_t n) { return {30, Bytes(4, '\0'), n}; }

// Splits text into its lines.
inline std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The scripted fake run-time (fake_runtime.cpp), reached through the loader.
class FakeRuntime {
 public:
  explicit FakeRuntime(const char* path) : path_(path) {
    module_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module_, nullptr) << dlerror();
    reset();
  }
  ~FakeRuntime() {
    if (module_ != nullptr) dlclose(module_);
  }
  FakeRuntime(const FakeRuntime&) = delete;
  FakeRuntime& operator=(const FakeRuntime&) = delete;

  const char* path() const { return path_; }
  void reset() { call<void()>("fake_reset")(); }
  void set_session(uint32_t s) { call<void(uint32_t)>("fake_set_session")(s); }
  void set_term_result(int32_t r) { call<void(int32_t)>("fake_set_term_result")(r); }
  void fail_next_manager(int32_t r) { call<void(int32_t)>("fake_fail_next_manager")(r); }
  void fail_next_scan() { call<void()>("fake_fail_next_scan")(); }
  void fail_builder(int64_t item) { call<void(int64_t)>("fake_fail_builder")(item); }
  uint32_t queued() { return call<uint32_t()>("fake_queued")(); }

  // Queues the reply of the next FileManager call that is not yet answered.
  void queue(const std::vector<FakeItem>& items, const Bytes& record = Bytes()) {
    for (const FakeItem& item : items) {
      call<void(uint32_t, const uint8_t*, uint32_t, int32_t)>("fake_reply_item")(
          item.code, reinterpret_cast<const uint8_t*>(item.bytes.data()), static_cast<uint32_t>(item.bytes.size()),
          item.value);
    }
    if (!record.empty())
      call<void(const uint8_t*, uint32_t)>("fake_reply_record")(reinterpret_cast<const uint8_t*>(record.data()),
                                                                static_cast<uint32_t>(record.size()));
    call<void()>("fake_queue_reply")();
  }

  std::vector<std::string> calls() { return lines_of(call<const char*()>("fake_calls")()); }
  std::vector<std::string> requests() { return lines_of(call<const char*()>("fake_requests")()); }

 private:
  template <typename Fn>
  Fn* call(const char* name) {
    void* entry = module_ != nullptr ? dlsym(module_, name) : nullptr;
    if (entry == nullptr) {
      ADD_FAILURE() << "fake run-time lacks " << name;
      std::abort();
    }
    return reinterpret_cast<Fn*>(entry);
  }
  const char* path_;
  void* module_ = nullptr;
};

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
  // Output data: data start .. end of data, with its record count.
  void load(const Bytes& bytes, uint32_t records) {
    ASSERT_LE(bytes.size(), area.size());
    std::memcpy(area.data(), bytes.data(), bytes.size());
    desc.data_start = area.data();
    desc.data_end = area.data() + bytes.size();
    desc.current = desc.data_start;
    desc.record_count = records;
  }
  Bytes data() const {
    return Bytes(reinterpret_cast<const char*>(desc.data_start), reinterpret_cast<const char*>(desc.data_end));
  }
};

// One request of the engine as a COBOL plug-in sees it. The group's files
// are added without loading; load() binds them as the engine does.
class Request {
 public:
  Request(const char* runtime_path, uint8_t form) {
    int status_word = 0;
    context_ = pool_create(nullptr, 0, 256, 0, &status_word);
    EXPECT_NE(context_, nullptr) << status_word;
    attr.record_form = form;
    attr.code_set = CODESET_ASCII;
    status.library_name = runtime_path;
    status.context = static_cast<SortContext*>(context_);
    group.info.record_length = 80;
  }
  ~Request() {
    if (context_ != nullptr) pool_free(context_, POOL_DESTROY);
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // A file of the group with an I/O block of `capacity` bytes (or none).
  FileControlBlock* add_file(const std::string& path, uint32_t mode, size_t capacity = 0) {
    auto file = std::make_unique<FileControlBlock>();
    paths_.push_back(std::make_unique<std::string>(path));
    file->path = paths_.back()->data();
    file->open_mode = mode;
    file->record_form = attr.record_form;
    file->group = &group;
    file->index_file = -1;
    if (capacity != 0) {
      blocks_.push_back(std::make_unique<Block>(capacity));
      file->io_block = &blocks_.back()->desc;
    }
    if (!files_.empty()) files_.back()->next = file.get();
    else group.file = file.get();
    files_.push_back(std::move(file));
    return files_.back().get();
  }

  Block& block_of(const FileControlBlock* file) {
    for (auto& b : blocks_)
      if (&b->desc == file->io_block) return *b;
    ADD_FAILURE() << "file without block";
    return *blocks_.front();
  }

  // The request has recorded a failure (what the engine does before it
  // closes the files of a failed run).
  void record_failure() { static_cast<CommonContextHeader*>(context_)->result_code = 36; }
  // The caller has cancelled the request.
  void cancel() { static_cast<SortContextPublished*>(context_)->cancel_requested = 1; }

  std::string error() const { return std::string(status.error_text); }
  RecordInfo& info() { return group.info; }

  PluginAttributes attr{};
  PluginStatusBlock status{};
  FileGroup group{};

 private:
  void* context_ = nullptr;
  std::vector<std::unique_ptr<std::string>> paths_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<std::unique_ptr<FileControlBlock>> files_;
};

// A plug-in deliverable loaded as the engine loads it, with its entry
// points (the relative and sequential plug-ins are tested this way: their
// entry points carry the same names as the indexed plug-in's, which the
// tests link).
class PluginModule {
 public:
  explicit PluginModule(const char* path) {
    module_ = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module_, nullptr) << dlerror();
    resolve(load, "kzrfload");
    resolve(release, "kzrfdelete");
    resolve(stat, "kzrfstat");
    resolve(open, "kzrfopen");
    resolve(close, "kzrfclose");
    resolve(readf, "kzrfreadf");
    resolve(readv, "kzrfreadv");
    resolve(writef, "kzrfwritef");
    resolve(writev, "kzrfwritev");
  }
  ~PluginModule() {
    if (module_ != nullptr) dlclose(module_);
  }
  PluginModule(const PluginModule&) = delete;
  PluginModule& operator=(const PluginModule&) = delete;

  KzrfLoadProc load = nullptr;
  KzrfDeleteProc release = nullptr;
  KzrfStatProc stat = nullptr;
  KzrfOpenProc open = nullptr;
  KzrfCloseProc close = nullptr;
  KzrfReadProc readf = nullptr;
  KzrfReadProc readv = nullptr;
  KzrfWriteProc writef = nullptr;
  KzrfWriteProc writev = nullptr;

 private:
  template <typename Fn>
  void resolve(Fn& out, const char* name) {
    out = module_ != nullptr ? reinterpret_cast<Fn>(dlsym(module_, name)) : nullptr;
    EXPECT_NE(out, nullptr) << name;
  }
  void* module_ = nullptr;
};

// An IndexKeyDescription of the given items, kept alive by the returned
// buffer.
struct KeyItem {
  uint32_t position;
  uint32_t length;
  uint8_t type;
  uint8_t order;
  uint8_t flags;
};
inline std::vector<uint8_t> index_keys(std::initializer_list<KeyItem> items, uint8_t flags = 0) {
  std::vector<uint8_t> buffer(sizeof(IndexKeyDescription) + items.size() * sizeof(IndexKeyDescriptionItem), 0);
  auto* d = reinterpret_cast<IndexKeyDescription*>(buffer.data());
  d->flags = flags;
  d->count = static_cast<uint32_t>(items.size());
  uint32_t i = 0;
  for (const KeyItem& k : items) {
    IndexKeyDescriptionItem& it = d->items[i++];
    it.position = k.position;
    it.length = k.length;
    it.type = k.type;
    it.order = k.order;
    it.flags = k.flags;
  }
  return buffer;
}

}  // namespace cobol_test
