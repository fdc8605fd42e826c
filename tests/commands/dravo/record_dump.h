// The classic parameter records dravo hands to drvoopen, as "name=value"
// pairs: one form for the in-process tests and for the stand-in engine,
// which writes them to a file. Numbers are decimal, bit fields hex; lists
// are joined with ','; a null pointer is "null".
#pragma once

#include <cstdio>
#include <map>
#include <string>

#include "dravonix/drvo.h"

namespace dravotest {

using RecordDump = std::map<std::string, std::string>;

inline std::string dump_hex(unsigned value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%02x", value);
  return text;
}

// The field separator's bytes in hex up to its terminator: a 16-bit zero at
// an even offset for the UCS-2 code sets, else a zero byte.
inline std::string dump_separator(const DRVOPRIM& prim) {
  if (prim.fldsep == nullptr) return "null";
  const auto* bytes = reinterpret_cast<const uint8_t*>(prim.fldsep);
  const bool wide = prim.cdmode == 240 || prim.cdmode == 242;
  std::string out;
  for (size_t i = 0;; i += wide ? 2 : 1) {
    if (bytes[i] == 0 && (!wide || bytes[i + 1] == 0)) break;
    for (size_t k = 0; k < (wide ? 2u : 1u); ++k) {
      char b[4];
      std::snprintf(b, sizeof b, "%02x", bytes[i + k]);
      out += b;
    }
  }
  return out;
}

// The weights of a collating table that differ from the identity, as
// "XX>YY" items.
inline std::string dump_collating(const uint8_t* table) {
  std::string out;
  for (int i = 0; i < 256; ++i) {
    if (table[i] == i) continue;
    char item[8];
    std::snprintf(item, sizeof item, "%02x>%02x", i, table[i]);
    out += (out.empty() ? "" : ",") + std::string(item);
  }
  return out.empty() ? "identity" : out;
}

inline std::string dump_bytes(const uint8_t* bytes, size_t n) {
  std::string out;
  for (size_t i = 0; i < n; ++i) {
    char b[4];
    std::snprintf(b, sizeof b, "%02x", bytes[i]);
    out += b;
  }
  return out;
}

// A kanji definition: its four attribute bytes, the form, the reading
// field's type and position.length, and its passed-on bytes when they are
// not zero.
inline std::string dump_kanji(const DVKANJI& k) {
  std::string s = dump_bytes(k.attribute_codes, 4) + " " + std::to_string(k.Kkey_form) + " " +
                  dump_hex(k.reading_type) + " " + std::to_string(k.reading_position) + "." +
                  std::to_string(k.reading_length);
  if (k.passed_on[0] != 0 || k.passed_on[1] != 0) s += " passed " + dump_bytes(k.passed_on, 2);
  return s;
}

// A selection condition: operator, first type, second kind, options, first
// field, second field (position.length) or constant (x and its bytes),
// true action/target, false action>target, character form; then the
// reserved byte when it is not zero and "+col" with a collating table.
inline std::string dump_condition(const SelectionCondition& c) {
  std::string s = dump_hex(c.op) + " " + dump_hex(c.operand1_type) + " " + dump_hex(c.operand2_kind) + " " +
                  dump_hex(c.attributes) + " " + std::to_string(c.operand1_position) + "." +
                  std::to_string(c.operand1_length) + " ";
  if (c.operand2_kind == 241) {
    s += "x" + dump_bytes(c.operand2.constant, c.operand2_length);
  } else {
    s += std::to_string(c.operand2.position) + "." + std::to_string(c.operand2_length);
  }
  s += " " + dump_hex(c.action_true) + "/" + std::to_string(c.target_true) + " " + dump_hex(c.action_false) + ">" +
       std::to_string(c.target_false) + " " + dump_hex(c.char_form);
  if (c.reserved22 != 0) s += " r" + dump_hex(c.reserved22);
  if (c.collating_table != nullptr) s += " +col(" + dump_collating(c.collating_table) + ")";
  return s;
}

// A reconstruction item: kind, then position.length of a field, or x and
// the bytes of a constant; its reserved bytes when they are not zero.
inline std::string dump_reconstruction(const ReconstructionItem& r) {
  std::string s = dump_hex(r.kind) + " ";
  if (r.kind == 241) {
    s += "x" + dump_bytes(r.source.constant, r.length);
  } else {
    s += std::to_string(r.source.position) + "." + std::to_string(r.length);
  }
  if (r.reserved13[0] != 0 || r.reserved13[1] != 0 || r.reserved13[2] != 0) s += " r" + dump_bytes(r.reserved13, 3);
  return s;
}

template <typename List, typename F>
std::string dump_list(const List* list, F item) {
  if (list == nullptr) return "null";
  std::string out;
  for (uint32_t i = 0; i < list->count; ++i) out += (i ? "," : "") + item(i);
  return out;
}

inline RecordDump dump_records(const DRVOPRIM& prim, const DRVOKEY* key, const DRVOFILE& file, const DRVOOPT& opt) {
  RecordDump d;
  auto num = [](unsigned v) { return std::to_string(v); };
  d["function"] = prim.function == 0 ? "0" : std::string(1, static_cast<char>(prim.function));
  d["recform"] = prim.recform == 0 ? "0" : std::string(1, static_cast<char>(prim.recform));
  d["optionfunc"] = dump_hex(prim.optionfunc);
  d["fileoprat"] = dump_hex(prim.fileoprat);
  d["msglevel"] = num(prim.msglevel);
  d["cdmode"] = num(prim.cdmode);
  d["chklevel"] = num(prim.chklevel);
  d["reclen"] = num(prim.reclen);
  d["input_string"] = num(prim.input_string);
  d["memsize"] = num(prim.memsize);
  d["fldsep"] = dump_separator(prim);
  d["debuginfo"] = num(prim.debuginfo);
  d["fieldmode"] = num(prim.fieldmode);
  d["keyoption"] = dump_hex(prim.keyoption);
  d["keyoption2"] = dump_hex(prim.keyoption2);
  d["linedlmt"] = num(prim.linedlmt);
  d["altmode"] = num(prim.altmode);

  // position.length.type.order.options.options2, then "+col(...)" for a key
  // that carries a collating table.
  d["keys"] = dump_list(key, [key](uint32_t i) {
    const KeyEntry& k = key->keys[i];
    std::string s = std::to_string(k.position) + "." + std::to_string(k.length) + "." + std::to_string(k.type) +
                    "." + dump_hex(k.order) + "." + dump_hex(k.options) + "." + dump_hex(k.options2);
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
  d["index"] = index == nullptr ? "null" : dump_hex(index->idx_flag) + ":" + dump_list(index, [index](uint32_t i) {
    const IndexKeyItem& it = index->items[i];
    return std::to_string(it.position) + "." + std::to_string(it.length) + "." + std::to_string(it.type) + "." +
           dump_hex(it.order) + "." + dump_hex(it.flags) + "." + dump_hex(it.flags2);
  });

  d["summation"] = dump_list(opt.summation, [&opt](uint32_t i) {
    const SummationField& f = opt.summation->fields[i];
    return std::to_string(f.position) + "." + std::to_string(f.length) + "." + std::to_string(f.type) + "." +
           std::to_string(f.format1) + "." + std::to_string(f.format2);
  });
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

// The pairs as lines, in name order.
inline std::string dump_text(const RecordDump& d) {
  std::string out;
  for (const auto& [name, value] : d) out += name + "=" + value + "\n";
  return out;
}

// Lines "name=value" back into pairs (other lines are left out).
inline RecordDump dump_parse(const std::string& text) {
  RecordDump d;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    const size_t eq = line.find('=');
    if (eq != std::string::npos) d[line.substr(0, eq)] = line.substr(eq + 1);
    start = end + 1;
  }
  return d;
}

}  // namespace dravotest
