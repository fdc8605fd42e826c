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

namespace ex_test {

// 8-byte aligned storage for a record with a trailing array.
class Block {
 public:
  explicit Block(size_t bytes) : words_((bytes + 7) / 8 + 1, 0) {}
  template <typename T>
  T* as() {
    return reinterpret_cast<T*>(words_.data());
  }

 private:
  std::vector<uint64_t> words_;
};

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
    blocks_.emplace_back(std::make_unique<Block>(sizeof(DRVOKEY) + list.size() * sizeof(KeyEntry)));
    key = blocks_.back()->as<DRVOKEY>();
    key->count = static_cast<uint32_t>(list.size());
    for (size_t i = 0; i < list.size(); ++i) key->keys[i] = list[i];
  }
  const ExSelectionBlock* selection(const std::vector<ExSelectionCondition>& conditions) {
    blocks_.emplace_back(
        std::make_unique<Block>(sizeof(ExSelectionBlock) + conditions.size() * sizeof(ExSelectionCondition)));
    auto* block = blocks_.back()->as<ExSelectionBlock>();
    block->count = static_cast<uint32_t>(conditions.size());
    for (size_t i = 0; i < conditions.size(); ++i) block->conditions[i] = conditions[i];
    return block;
  }
  const ExReconstructionBlock* reconstruction(const std::vector<ExReconstructionItem>& items) {
    blocks_.emplace_back(
        std::make_unique<Block>(sizeof(ExReconstructionBlock) + items.size() * sizeof(ExReconstructionItem)));
    auto* block = blocks_.back()->as<ExReconstructionBlock>();
    block->count = static_cast<uint32_t>(items.size());
    for (size_t i = 0; i < items.size(); ++i) block->items[i] = items[i];
    return block;
  }
  const SummationBlock* summation(const std::vector<SummationField>& fields) {
    blocks_.emplace_back(std::make_unique<Block>(sizeof(SummationBlock) + fields.size() * sizeof(SummationField)));
    auto* block = blocks_.back()->as<SummationBlock>();
    block->count = static_cast<uint32_t>(fields.size());
    for (size_t i = 0; i < fields.size(); ++i) block->fields[i] = fields[i];
    return block;
  }
  const DVFILE_IDX* index(uint8_t flag, const std::vector<DVFILE_IDX_KEY>& items) {
    blocks_.emplace_back(std::make_unique<Block>(sizeof(DVFILE_IDX) + items.size() * sizeof(DVFILE_IDX_KEY)));
    auto* block = blocks_.back()->as<DVFILE_IDX>();
    block->idx_flag = flag;
    block->count = static_cast<uint32_t>(items.size());
    for (size_t i = 0; i < items.size(); ++i) block->keys[i] = items[i];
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
      blocks_.emplace_back(std::make_unique<Block>(sizeof(DVINFILE_TBL) + inputs_.size() * sizeof(DVINFILE_ENTRY)));
      auto* table = blocks_.back()->as<DVINFILE_TBL>();
      table->entry_no = static_cast<uint32_t>(inputs_.size());
      for (size_t i = 0; i < inputs_.size(); ++i) {
        table->entries[i].names = inputs_[i].names.empty() ? nullptr : name_list(inputs_[i].names);
        table->entries[i].attr = inputs_[i].no_attr ? nullptr : &inputs_[i].attr;
      }
      file.input_table = table;
    }
    if (!outputs_.empty()) {
      blocks_.emplace_back(std::make_unique<Block>(sizeof(DVOUTFILE_TBL) + outputs_.size() * sizeof(DVOUTFILE_ENTRY)));
      auto* table = blocks_.back()->as<DVOUTFILE_TBL>();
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
    blocks_.emplace_back(std::make_unique<Block>(sizeof(NameList) + names.size() * sizeof(char*)));
    auto* list = blocks_.back()->as<NameList>();
    list->count = static_cast<uint32_t>(names.size());
    for (size_t i = 0; i < names.size(); ++i) list->names[i] = keep(names[i]);
    return list;
  }

  std::deque<Entry<DVINFILE_ATTR>> inputs_;
  std::deque<Entry<DVOUTFILE_ATTR>> outputs_;
  std::string message_file_;
  std::vector<std::unique_ptr<Block>> blocks_;
  std::vector<std::unique_ptr<std::string>> texts_;
};

// A key entry.
inline KeyEntry key_entry(uint32_t position, uint32_t length, uint8_t type, uint8_t order = 0x10, uint8_t options = 0,
                          uint8_t options2 = 0) {
  KeyEntry k{};
  k.position = position;
  k.length = length;
  k.type = type;
  k.order = order;
  k.options = options;
  k.options2 = options2;
  return k;
}

// A condition comparing a field with a constant: keep when it holds, drop
// otherwise.
inline ExSelectionCondition select_constant(uint32_t position, uint32_t length, uint8_t type, const char* constant,
                                            uint32_t constant_length, uint8_t op = 209) {
  ExSelectionCondition c{};
  c.op = op;
  c.operand1_type = type;
  c.operand2_kind = 241;
  c.operand1_position = position;
  c.operand1_length = length;
  c.operand2.constant = reinterpret_cast<const uint8_t*>(constant);
  c.operand2_length = constant_length;
  c.action_true = 230;
  c.action_false = 231;
  return c;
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

inline SummationField sum_field(uint32_t position, uint32_t length, uint8_t type) {
  SummationField f{};
  f.position = position;
  f.length = length;
  f.type = type;
  return f;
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
