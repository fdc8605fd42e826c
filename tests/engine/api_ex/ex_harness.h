// An extended request for tests: the records of one request with
// everything they point to, filled in by the test and then linked together
// by finish(). Defaults: a sort of fixed 10-byte records, no keys, no
// files. The records are handed to kzr5ex_init directly (engine tests) or to
// drvoopen (tests through the load stub); either caller ends the request.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "dravonix/drvo.h"
#include "support/record_blocks.h"

namespace ex_test {

using record_blocks::key_entry;
using record_blocks::sum_field;

class ExRequest {
 public:
  ExRequest() {
    prim.function = 's';
    prim.recform = 'f';
    prim.reclen = 10;
  }
  ExRequest(const ExRequest&) = delete;
  ExRequest& operator=(const ExRequest&) = delete;

  // An input group of these files (none: standard input); its attributes
  // can be changed through the answer until finish().
  DVINFILE_ATTR& input(const std::vector<std::string>& names, uint32_t record_length = 0) {
    inputs_.push_back(Entry<DVINFILE_ATTR>{names, {}});
    inputs_.back().attr.record_length = record_length;
    return inputs_.back().attr;
  }
  // An output of these files (none: standard output).
  DVOUTFILE_ATTR& output(const std::vector<std::string>& names) {
    outputs_.push_back(Entry<DVOUTFILE_ATTR>{names, {}});
    return outputs_.back().attr;
  }
  // An input entry whose attribute pointer stays null.
  void input_without_attributes(const std::vector<std::string>& names) {
    input(names);
    inputs_.back().no_attr = true;
  }
  void message_file(const std::string& path) {
    message_file_ = path;
    file.message_file = message_file_.c_str();
  }
  void work_files(const std::vector<std::string>& names) { file.temporary_files = name_list(names); }

  void keys(const std::vector<KeyEntry>& list) {
    key = blocks_.counted<DRVOKEY>(list, [](DRVOKEY* k) { return k->keys; });
  }
  const ExSelectionBlock* selection(const std::vector<ExSelectionCondition>& conditions) {
    return blocks_.counted<ExSelectionBlock>(conditions, [](ExSelectionBlock* b) { return b->conditions; });
  }
  const ExReconstructionBlock* reconstruction(const std::vector<ExReconstructionItem>& items) {
    return blocks_.counted<ExReconstructionBlock>(items, [](ExReconstructionBlock* b) { return b->items; });
  }
  const SummationBlock* summation(const std::vector<SummationField>& fields) {
    return blocks_.counted<SummationBlock>(fields, [](SummationBlock* b) { return b->fields; });
  }
  const DVFILE_IDX* index(uint8_t flag, const std::vector<DVFILE_IDX_KEY>& items) {
    auto* block = blocks_.counted<DVFILE_IDX>(items, [](DVFILE_IDX* b) { return b->keys; });
    block->idx_flag = flag;
    return block;
  }
  // A text kept for the life of the request (constants, separators).
  const char* keep(const std::string& text) {
    texts_.push_back(std::make_unique<std::string>(text));
    return texts_.back()->c_str();
  }

  // Links the tables into DRVOFILE_EX (tables only for what was given).
  void finish() {
    if (!inputs_.empty()) {
      auto* table = blocks_.make<DVINFILE_TBL>(sizeof(DVINFILE_TBL) + inputs_.size() * sizeof(DVINFILE_ENTRY));
      table->entry_no = static_cast<uint32_t>(inputs_.size());
      for (size_t i = 0; i < inputs_.size(); ++i) {
        table->entries[i].names = inputs_[i].names.empty() ? nullptr : name_list(inputs_[i].names);
        table->entries[i].attr = inputs_[i].no_attr ? nullptr : &inputs_[i].attr;
      }
      file.input_table = table;
    }
    if (!outputs_.empty()) {
      auto* table = blocks_.make<DVOUTFILE_TBL>(sizeof(DVOUTFILE_TBL) + outputs_.size() * sizeof(DVOUTFILE_ENTRY));
      table->entry_no = static_cast<uint32_t>(outputs_.size());
      for (size_t i = 0; i < outputs_.size(); ++i) {
        table->entries[i].names = outputs_[i].names.empty() ? nullptr : name_list(outputs_[i].names);
        table->entries[i].attr = &outputs_[i].attr;
      }
      file.output_table = table;
    }
  }

  DRVOPRIM_EX prim{};
  DRVOFILE_EX file{};
  DRVOOPT_EX opt{};
  DRVOFUNC func{};
  DRVOREC rec{};
  DRVOKEY* key = nullptr;

 private:
  template <typename Attr>
  struct Entry {
    std::vector<std::string> names;
    Attr attr;
    bool no_attr = false;
  };

  const NameList* name_list(const std::vector<std::string>& names) {
    auto* list = blocks_.make<NameList>(sizeof(NameList) + names.size() * sizeof(char*));
    list->count = static_cast<uint32_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i) list->names[i] = keep(names[i]);
    return list;
  }

  std::deque<Entry<DVINFILE_ATTR>> inputs_;
  std::deque<Entry<DVOUTFILE_ATTR>> outputs_;
  std::string message_file_;
  record_blocks::Blocks blocks_;
  std::vector<std::unique_ptr<std::string>> texts_;
};

// A condition comparing a field with a constant: keep when it holds, drop
// otherwise.
inline ExSelectionCondition select_constant(uint32_t position, uint32_t length, uint8_t type, const char* constant,
                                            uint32_t constant_length, uint8_t op = 209) {
  return record_blocks::constant_condition<ExSelectionCondition>(position, length, type, constant, constant_length, op);
}

inline ExReconstructionItem recon_field(uint32_t position, uint32_t length) {
  ExReconstructionItem item{};
  item.kind = 240;
  item.source.position = position;
  item.length = length;
  return item;
}

inline ExReconstructionItem recon_constant(const char* text, uint32_t length, uint8_t type = 161) {
  ExReconstructionItem item{};
  item.kind = 241;
  item.type = type;
  item.source.constant = reinterpret_cast<const uint8_t*>(text);
  item.length = length;
  return item;
}

inline ExReconstructionItem recon_to_end(uint32_t position) {
  ExReconstructionItem item{};
  item.kind = 244;
  item.source.position = position;
  return item;
}

inline DVFILE_IDX_KEY index_key(uint32_t position, uint32_t length, uint8_t type, uint8_t order = 0x10,
                                uint8_t method = 0x10 | 0x40) {
  DVFILE_IDX_KEY k{};
  k.position = position;
  k.length = length;
  k.type = type;
  k.order = order;
  k.method = method;
  return k;
}

}  // namespace ex_test
