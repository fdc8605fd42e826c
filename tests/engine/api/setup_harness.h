// Shared pieces of the engine set-up tests: a private environment (registry
// store pointing the product folder at the build's plug-ins, no option
// variables, English messages, work folders in a temporary directory), a
// classic request whose records the test fills in, and the English text of
// a catalogue message for comparison with what the engine printed.
#pragma once

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "common/capture_fd.h"
#include "common/msgcat.h"
#include "dravonix/drvo.h"
#include "engine/context/sort_context.h"
#include "support/record_blocks.h"
#include "support/testenv.h"

namespace setup_test {

using record_blocks::Block;
using record_blocks::key_entry;
using record_blocks::sum_field;
using testenv::ScopedEnv;
using testenv::TempDir;

// The English text of message n with its fields filled in.
inline std::string message(int n, ...) {
  const char* text = msg_catalogue_text(msg_catalogue_english, n > 1000 ? n - 1000 : n);
  if (text == nullptr) return std::string();
  char out[1024];
  va_list args;
  va_start(args, n);
  std::vsnprintf(out, sizeof out, text, args);
  va_end(args);
  return out;
}

// Every environment variable the engine or the common library reads, so
// that a test sees only what it sets itself.
inline const char* const kEngineVariables[] = {
    "TMPKEEP", "TMPOPENMAX", "TOPYY", "COMPRESS", "CMPMARK", "CHKLEVEL", "TMPDIR", "USERATTR",
    "COBFSYS_MODE", "SUMOVERCONT", "UNICODEBOM", "MINUSZERO", "VQL_EMPTY", "ZPFSERVER", "ERRCODE",
    "MSGLEVEL", "MSGFILE", "MSGOUT", "MEMSIZE", "EVENTLOG"};

// A private environment for one test. The registry's product folder is
// `product_folder` (the build's lib folder by default).
class Environment {
 public:
  explicit Environment(const std::string& product_folder = DVX_TEST_LIB_DIR) {
    const std::string store = dir_.file("hklm.ini");
    testenv::write_file(store, "[SOFTWARE\\Talvera\\Dravomat]\nProduct_Directory=sz:" + product_folder +
                                   "\nVer=sz:TESTVER\n");
    set("DRAVONIX_HKLM", store.c_str());
    set("DRAVONIX_HKCU", dir_.file("hkcu.ini").c_str());
    set("LC_ALL", "C");
    set("LC_MESSAGES", nullptr);
    set("LANG", "C");
    for (const char* name : kEngineVariables) {
      set((std::string("DRAVO_") + name).c_str(), nullptr);
      set((std::string("DVDBG_") + name).c_str(), nullptr);
    }
    work_ = dir_.file("work");
    std::filesystem::create_directory(work_);
    set("TEMP", work_.c_str());
    set("TMP", nullptr);
  }
  // Sets (nullptr: unsets) a variable for the rest of the test.
  void set(const char* name, const char* value) { guards_.push_back(std::make_unique<ScopedEnv>(name, value)); }
  const TempDir& dir() const { return dir_; }
  std::string file(const std::string& name) const { return dir_.file(name); }

 private:
  TempDir dir_;
  std::string work_;
  std::vector<std::unique_ptr<ScopedEnv>> guards_;
};

// A classic request: the four records and everything they point to. Defaults:
// interface word 0x11600000, a sort of fixed 10-byte records, no files.
class Request {
 public:
  Request() {
    prim.function = 's';
    prim.recform = 'f';
    prim.reclen = 10;
  }
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  void inputs(const std::vector<std::string>& paths) { file.input_list = names(paths, &input_names_); }
  void input_codes(const std::vector<uint8_t>& codes) {
    file.input_fs_codes = blocks_.counted<FileSystemCodeList>(codes, [](FileSystemCodeList* l) { return l->codes; });
  }
  void output(const std::string& path) {
    output_name_ = path;
    file.output_name = output_name_.c_str();
  }
  // Output list entries (paths; an empty path is an entry without a path).
  void output_list(const std::vector<std::string>& paths) {
    list_paths_ = paths;
    auto* list = blocks_.make<OutputList>(sizeof(OutputList) + paths.size() * sizeof(OutputListEntry*));
    list->count = static_cast<uint32_t>(paths.size());
    list_entries_.assign(paths.size(), OutputListEntry{});
    for (size_t i = 0; i < paths.size(); ++i) {
      list_entries_[i].file.path = list_paths_[i].empty() ? nullptr : list_paths_[i].c_str();
      list->entries[i] = &list_entries_[i];
    }
    file.output_list = list;
  }
  // An output list whose first entry is a Btrieve description (owner names
  // of the inputs, create data), followed by entries naming `paths`.
  void btrieve_output_list(const std::vector<std::string>& owners, const void* create_data,
                           const std::vector<std::string>& paths) {
    owner_names_ = names(owners, &owner_paths_);
    list_paths_ = paths;
    auto* list = blocks_.make<OutputList>(sizeof(OutputList) + (paths.size() + 1) * sizeof(OutputListEntry*));
    list->count = static_cast<uint32_t>(paths.size() + 1);
    list_entries_.assign(paths.size() + 1, OutputListEntry{});
    list_entries_[0].btrieve.owner_names = owner_names_;
    list_entries_[0].btrieve.create_data = create_data;
    list->entries[0] = &list_entries_[0];
    for (size_t i = 0; i < paths.size(); ++i) {
      list_entries_[i + 1].file.path = list_paths_[i].c_str();
      list->entries[i + 1] = &list_entries_[i + 1];
    }
    file.output_list = list;
  }
  void message_file(const std::string& path) {
    message_file_ = path;
    file.message_file = message_file_.c_str();
  }
  void keys(const std::vector<KeyEntry>& list) {
    key_ = blocks_.counted<DRVOKEY>(list, [](DRVOKEY* k) { return k->keys; });
  }
  void summation(const std::vector<SummationField>& fields) {
    opt.summation = blocks_.counted<SummationBlock>(fields, [](SummationBlock* b) { return b->fields; });
  }
  void selection(const std::vector<SelectionCondition>& conditions) {
    opt.selection = blocks_.counted<SelectionBlock>(conditions, [](SelectionBlock* b) { return b->conditions; });
  }
  void reconstruction(const std::vector<ReconstructionItem>& items) {
    opt.reconstruction = blocks_.counted<ReconstructionBlock>(items, [](ReconstructionBlock* b) { return b->items; });
  }
  void index(uint8_t flag, const std::vector<IndexKeyItem>& items) {
    auto* description = blocks_.counted<IndexDescription>(items, [](IndexDescription* d) { return d->items; });
    description->idx_flag = flag;
    file.index_description = description;
  }
  // A copy of a text kept for the life of the request (constants, names).
  const char* keep(const std::string& text) {
    texts_.push_back(std::make_unique<std::string>(text));
    return texts_.back()->c_str();
  }

  // kzr5init with these records; what it printed on standard error is in
  // printed(). no_file / no_key / no_opt pass 0 for that record.
  int32_t init(uint32_t word = DRVO_WORD_1160, bool no_file = false, bool no_opt = false) {
    testenv::CaptureFd capture(2);
    int32_t r = kzr5init(word, &func, &prim, &rec, key_, no_file ? nullptr : &file, no_opt ? nullptr : &opt);
    printed_ += capture.text();
    return r;
  }
  // kzr5term, when there is a request to end.
  int32_t term() {
    testenv::CaptureFd capture(2);
    int32_t r = kzr5term(&prim, &rec);
    printed_ += capture.text();
    rec.request_handle = nullptr;
    return r;
  }
  SortContext* context() { return static_cast<SortContext*>(rec.request_handle); }
  const std::string& printed() const { return printed_; }
  ~Request() {
    if (rec.request_handle != nullptr) term();
  }

  DRVOPRIM prim{};
  DRVOFILE file{};
  DRVOOPT opt{};
  DRVOFUNC func{};
  DRVOREC rec{};

 private:
  const NameList* names(const std::vector<std::string>& paths, std::vector<std::string>* keep_paths) {
    *keep_paths = paths;
    auto* list = blocks_.make<NameList>(sizeof(NameList) + paths.size() * sizeof(char*));
    list->count = static_cast<uint32_t>(paths.size());
    for (size_t i = 0; i < paths.size(); ++i)
      list->names[i] = (*keep_paths)[i].empty() ? nullptr : (*keep_paths)[i].c_str();
    return list;
  }

  DRVOKEY* key_ = nullptr;
  std::vector<std::string> input_names_;
  std::vector<std::string> list_paths_;
  std::vector<std::string> owner_paths_;
  const NameList* owner_names_ = nullptr;
  std::vector<OutputListEntry> list_entries_;
  std::string output_name_;
  std::string message_file_;
  record_blocks::Blocks blocks_;
  std::vector<std::unique_ptr<std::string>> texts_;
  std::string printed_;
};

// A selection condition comparing a field with a constant, keep when true,
// drop when false.
inline SelectionCondition select_constant(uint32_t position, uint32_t length, uint8_t type, const char* constant,
                                          uint32_t constant_length) {
  return record_blocks::constant_condition<SelectionCondition>(position, length, type, constant, constant_length, 209);
}

inline ReconstructionItem recon(uint8_t kind, uint32_t position, uint32_t length, const char* constant = nullptr) {
  ReconstructionItem item{};
  item.kind = kind;
  item.length = length;
  if (constant != nullptr) item.source.constant = reinterpret_cast<const uint8_t*>(constant);
  else item.source.position = position;
  return item;
}

}  // namespace setup_test
