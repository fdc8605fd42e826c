// The classic parameter records dravo hands to drvoopen, as "name=value"
// pairs: one form for the in-process tests and for the stand-in engine,
// which writes them to a file. Numbers are decimal, bit fields hex; lists
// are joined with ','; a null pointer is "null".
#pragma once

#include <cstdint>
#include <string>

#include "dravonix/drvo.h"
#include "support/record_dump.h"

namespace dravotest {

using recdump::dump_parse;
using recdump::dump_separator;
using recdump::dump_text;
using recdump::hex2;
using recdump::hex_bytes;
using recdump::RecordDump;

// The weights of a collating table that differ from the identity, as
// "XX>YY" items joined by ','.
inline std::string dump_collating(const uint8_t* table) { return recdump::dump_collating(table, ","); }

// A kanji definition: its four attribute bytes, the form, the reading
// field's type and position.length, and its passed-on bytes when they are
// not zero.
inline std::string dump_kanji(const DVKANJI& k) {
  std::string s = hex_bytes(k.attribute_codes, 4) + " " + std::to_string(k.Kkey_form) + " " +
                  hex2(k.reading_type) + " " + std::to_string(k.reading_position) + "." +
                  std::to_string(k.reading_length);
  if (k.passed_on[0] != 0 || k.passed_on[1] != 0) s += " passed " + hex_bytes(k.passed_on, 2);
  return s;
}

// A selection condition: operator, first type, second kind, options, first
// field, second field (position.length) or constant (x and its bytes),
// true action/target, false action>target, character form; then the
// reserved byte when it is not zero and "+col" with a collating table.
inline std::string dump_condition(const SelectionCondition& c) {
  std::string s = hex2(c.op) + " " + hex2(c.operand1_type) + " " + hex2(c.operand2_kind) + " " +
                  hex2(c.attributes) + " " + std::to_string(c.operand1_position) + "." +
                  std::to_string(c.operand1_length) + " ";
  if (c.operand2_kind == 241) {
    s += "x" + hex_bytes(c.operand2.constant, c.operand2_length);
  } else {
    s += std::to_string(c.operand2.position) + "." + std::to_string(c.operand2_length);
  }
  s += " " + hex2(c.action_true) + "/" + std::to_string(c.target_true) + " " + hex2(c.action_false) + ">" +
       std::to_string(c.target_false) + " " + hex2(c.char_form);
  if (c.reserved22 != 0) s += " r" + hex2(c.reserved22);
  if (c.collating_table != nullptr) s += " +col(" + dump_collating(c.collating_table) + ")";
  return s;
}

// A reconstruction item: kind, then position.length of a field, or x and
// the bytes of a constant; its reserved bytes when they are not zero.
inline std::string dump_reconstruction(const ReconstructionItem& r) {
  std::string s = hex2(r.kind) + " ";
  if (r.kind == 241) {
    s += "x" + hex_bytes(r.source.constant, r.length);
  } else {
    s += std::to_string(r.source.position) + "." + std::to_string(r.length);
  }
  if (r.reserved13[0] != 0 || r.reserved13[1] != 0 || r.reserved13[2] != 0) s += " r" + hex_bytes(r.reserved13, 3);
  return s;
}

template <typename List, typename F>
std::string dump_list(const List* list, F item) {
  return list == nullptr ? "null" : recdump::joined(list->count, item);
}

inline RecordDump dump_records(const DRVOPRIM& prim, const DRVOKEY* key, const DRVOFILE& file, const DRVOOPT& opt) {
  RecordDump d;
  auto num = [](unsigned v) { return std::to_string(v); };
  d["function"] = prim.function == 0 ? "0" : std::string(1, static_cast<char>(prim.function));
  d["recform"] = prim.recform == 0 ? "0" : std::string(1, static_cast<char>(prim.recform));
  d["optionfunc"] = hex2(prim.optionfunc);
  d["fileoprat"] = hex2(prim.fileoprat);
  d["msglevel"] = num(prim.msglevel);
  d["cdmode"] = num(prim.cdmode);
  d["chklevel"] = num(prim.chklevel);
  d["reclen"] = num(prim.reclen);
  d["input_string"] = num(prim.input_string);
  d["memsize"] = num(prim.memsize);
  d["fldsep"] = dump_separator(prim);
  d["debuginfo"] = num(prim.debuginfo);
  d["fieldmode"] = num(prim.fieldmode);
  d["keyoption"] = hex2(prim.keyoption);
  d["keyoption2"] = hex2(prim.keyoption2);
  d["linedlmt"] = num(prim.linedlmt);
  d["altmode"] = num(prim.altmode);

  // position.length.type.order.options.options2, then "+col(...)" for a key
  // that carries a collating table.
  d["keys"] = dump_list(key, [key](uint32_t i) {
    const KeyEntry& k = key->keys[i];
    std::string s = recdump::dump_key_head(k);
    if (k.type == 202 && k.extra.collating_table != nullptr) {
      s += "+col(" + dump_collating(k.extra.collating_table) + ")";
    } else if ((k.options & 0x20) != 0 && k.extra.kanji != nullptr) {
      s += "+kanji(" + dump_kanji(*k.extra.kanji) + ")";
    }
    return s;
  });

  d["inputs"] = dump_list(file.input_list, [&file](uint32_t i) {
    const char* name = file.input_list->names[i];
    return std::string(name != nullptr ? name : "null");
  });
  d["output_name"] = file.output_name != nullptr ? file.output_name : "null";
  d["message_file"] = file.message_file != nullptr ? file.message_file : "null";
  d["input_fs"] = dump_list(file.input_fs_codes, [&file](uint32_t i) { return std::to_string(file.input_fs_codes->codes[i]); });
  d["output_fs"] = num(file.output_fs_code);
  d["output_option"] = num(file.output_option);

  // In a request with a Btrieve input, output slot 0 is the owner block.
  bool btrieve = false;
  for (uint32_t i = 0; file.input_fs_codes != nullptr && i < file.input_fs_codes->count; ++i) {
    btrieve = btrieve || file.input_fs_codes->codes[i] == 20;
  }
  d["outputs"] = dump_list(file.output_list, [&file, btrieve](uint32_t i) {
    const OutputListEntry* entry = file.output_list->entries[i];
    if (btrieve && i == 0) return std::string("(owner block)");
    return std::string(entry->file.path);
  });
  if (btrieve && file.output_list != nullptr && file.output_list->entries[0] != nullptr) {
    const NameList* owners = file.output_list->entries[0]->btrieve.owner_names;
    d["owners"] = dump_list(owners, [owners](uint32_t i) {
      return std::string(owners->names[i] != nullptr ? owners->names[i] : "null");
    });
  }

  const IndexDescription* index = file.index_description;
  d["index"] = index == nullptr ? "null" : hex2(index->idx_flag) + ":" + dump_list(index, [index](uint32_t i) {
    const IndexKeyItem& it = index->items[i];
    return std::to_string(it.position) + "." + std::to_string(it.length) + "." + std::to_string(it.type) + "." +
           hex2(it.order) + "." + hex2(it.flags) + "." + hex2(it.flags2);
  });

  d["summation"] = dump_list(opt.summation,
                            [&opt](uint32_t i) { return recdump::dump_summation_field(opt.summation->fields[i]); });
  // Conditions and items separated by " | " (a constant's bytes are hex).
  d["selection"] = opt.selection == nullptr ? "null" : "";
  for (uint32_t i = 0; opt.selection != nullptr && i < opt.selection->count; ++i) {
    d["selection"] += (i ? " | " : "") + dump_condition(opt.selection->conditions[i]);
  }
  d["reconstruction"] = opt.reconstruction == nullptr ? "null" : "";
  for (uint32_t i = 0; opt.reconstruction != nullptr && i < opt.reconstruction->count; ++i) {
    d["reconstruction"] += (i ? " | " : "") + dump_reconstruction(opt.reconstruction->items[i]);
  }
  d["skip"] = dump_list(opt.skip_list, [&opt](uint32_t i) { return std::to_string(opt.skip_list->skip[i]); });
  return d;
}

}  // namespace dravotest
