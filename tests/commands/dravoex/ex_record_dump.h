// The extended parameter records dravoex hands to drvoopen, as
// "name=value" pairs: one form for the in-process tests and for the
// stand-in engine, which writes them to a file. Numbers are decimal, bit
// fields hex, bytes of literals and separators hex; lists are joined with
// ',', the names of a name list within [] with '|'; a null pointer is
// "null". Input group i and output i are prefixed "in<i>." and "out<i>.".
#pragma once

#include <cstdint>
#include <string>

#include "dravonix/drvo.h"
#include "support/record_dump.h"

namespace dravoextest {

using recdump::dump_parse;
using recdump::dump_separator;
using recdump::dump_text;
using recdump::hex2;
using recdump::hex_bytes;
using recdump::joined;
using recdump::RecordDump;

// Turns the extended parameter records into a map of printable values, so that tests can compare
// them by name. dump_records walks the primary, file and option records and hands each nested
// block to a helper, which in turn formats its entries. The helpers only read the records, and
// those that take a block by pointer return "null" for a missing one, which keeps it distinct from
// a block without entries, such as "[]" for names.
inline std::string dump_names(const NameList* list) {
  if (list == nullptr) return "null";
  std::string out = "[";
  for (uint32_t i = 0; i < list->count; ++i) {
    // A null name inside a list is printed as "null", since building a std::string from a null
    // pointer is undefined.
    out += (i ? "|" : "") + (list->names[i] == nullptr ? std::string("null") : std::string(list->names[i]));
  }
  return out + "]";
}

// 240: position.length; 244: position.END; 241: lit:type:bytes.
inline std::string dump_reconstruction(const ExReconstructionBlock* table) {
  if (table == nullptr) return "null";
  return joined(table->count, [table](uint32_t i) {
    const ExReconstructionItem& it = table->items[i];
    // The kind decides which member of source holds the value, so it is tested before source is
    // read. The length is used as a byte count here, so zero bytes inside a constant are printed
    // too.
    if (it.kind == 241) return "lit:" + std::to_string(it.type) + ":" + hex_bytes(it.source.constant, it.length);
    // The length is left out for this kind, so a value left in that field would not show in the
    // dump.
    if (it.kind == 244) return std::to_string(it.source.position) + ".END";
    if (it.kind == 240) return std::to_string(it.source.position) + "." + std::to_string(it.length);
    // An unknown kind still yields text, so a comparison fails with the number visible.
    return "kind" + std::to_string(it.kind);
  });
}

inline std::string dump_summation(const SummationBlock* table) {
  if (table == nullptr) return "null";
  return joined(table->count, [table](uint32_t i) { return recdump::dump_summation_field(table->fields[i]); });
}

// One action: 230, 231, 233, or 232>target.
inline std::string dump_action(uint8_t action, uint32_t target) {
  // Only 232 uses a target. A target stored with another action does not appear in the dump.
  return action == 232 ? "232>" + std::to_string(target) : std::to_string(action);
}

// "operand-1 operator operand-2 true false", e.g. "1.2.161 209 x4142 230 231":
// operand 1 position.length.type with /o<options hex> and /f<form> when set
// (empty for a record number: "#"); operand 2 a field position.length.kind,
// x<bytes> for a constant, #<number> for a record number; "+col" when a
// collating table is attached.
inline std::string dump_condition(const ExSelectionCondition& c) {
  std::string s;
  // A record number condition has no field as operand 1, so its position, length and type are not
  // printed.
  if (c.operand2_kind == 242) {
    s = "#";
  } else {
    s = std::to_string(c.operand1_position) + "." + std::to_string(c.operand1_length) + "." +
        std::to_string(c.operand1_type);
    // Options and form appear only when set, which keeps the usual condition short. substr(2) cuts
    // the two-character prefix of hex2, so options of 1 read "/o01".
    if (c.attributes != 0) s += "/o" + hex2(c.attributes).substr(2);
    if (c.char_form != 0) s += "/f" + std::to_string(c.char_form);
  }
  s += " " + std::to_string(c.op) + " ";
  if (c.operand2_kind == 241) {
    // operand2_length counts bytes, so a two-byte constant 41 42 is printed as x4142.
    s += "x" + hex_bytes(c.operand2.constant, c.operand2_length);
  } else if (c.operand2_kind == 242) {
    s += "#" + std::to_string(c.operand2.record_number);
  } else {
    // For a field, operand2_kind is also its data type. That is why the kinds 241 and 242 have to
    // be ruled out first.
    s += std::to_string(c.operand2.position) + "." + std::to_string(c.operand2_length) + "." +
         std::to_string(c.operand2_kind);
  }
  s += " " + dump_action(c.action_true, c.target_true) + " " + dump_action(c.action_false, c.target_false);
  // Only the presence of the table is noted here; dump_key is the helper that writes out a table's
  // contents.
  if (c.collating_table != nullptr) s += " +col";
  return s;
}

// The entries joined by ','; "empty" for a table without entries.
inline std::string dump_selection(const ExSelectionBlock* table) {
  if (table == nullptr) return "null";
  if (table->count == 0) return "empty";
  return joined(table->count, [table](uint32_t i) { return dump_condition(table->conditions[i]); });
}

inline std::string dump_index(const DVFILE_IDX* index) {
  if (index == nullptr) return "null";
  // The flag comes first, then position.length.type.order.method.further for each key.
  return hex2(index->idx_flag) + ":" + joined(index->count, [index](uint32_t i) {
           const DVFILE_IDX_KEY& k = index->keys[i];
           return std::to_string(k.position) + "." + std::to_string(k.length) + "." + std::to_string(k.type) + "." +
                  hex2(k.order) + "." + hex2(k.method) + "." + hex2(k.further);
         });
}

inline std::string dump_key(const KeyEntry& k) {
  std::string s = recdump::dump_key_head(k);
  // What extra points to depends on the key: a collating table for type 202, a kanji definition
  // when option bit 0x20 is set. These tests must come before the pointer is followed. A key whose
  // pointer is null shows its head only.
  if (k.type == 202 && k.extra.collating_table != nullptr) {
    s += "+col(" + recdump::dump_collating(k.extra.collating_table, " ") + ")";
  } else if ((k.options & 0x20) != 0 && k.extra.kanji != nullptr) {
    const DVKANJI& d = *k.extra.kanji;
    // Form 2 with codes 01 02 00 00 and a reading field of type 179 at 10, length 20, gives
    // "+vok(2:01020000:179:10.20)".
    s += "+vok(" + std::to_string(d.Kkey_form) + ":" + hex_bytes(d.attribute_codes, 4) + ":" +
         std::to_string(d.reading_type) + ":" + std::to_string(d.reading_position) + "." +
         std::to_string(d.reading_length) + ")";
  }
  return s;
}

// The key block and the two file tables may be null, but each table entry must have its attr
// block, because it is read without a test.
inline RecordDump dump_records(const DRVOPRIM_EX& prim, const DRVOKEY* key, const DRVOFILE_EX& file,
                               const DRVOOPT_EX& opt) {
  RecordDump d;
  // Widening to unsigned long long prints small integer fields as numbers and lets one helper
  // serve all the unsigned sizes.
  auto num = [](unsigned long long v) { return std::to_string(v); };
  // These fields hold a character code. Zero is written as "0", because as a character it would
  // put an invisible NUL into the text.
  d["function"] = prim.function == 0 ? "0" : std::string(1, static_cast<char>(prim.function));
  d["recform"] = prim.recform == 0 ? "0" : std::string(1, static_cast<char>(prim.recform));
  d["optionfunc"] = hex2(prim.optionfunc);
  d["msglevel"] = num(prim.msglevel);
  d["cdmode"] = num(prim.cdmode);
  d["chklevel"] = num(prim.chklevel);
  d["debuginfo"] = num(prim.debuginfo);
  d["fieldmode"] = num(prim.fieldmode);
  d["keyoption"] = hex2(prim.keyoption);
  d["keyoption2"] = hex2(prim.keyoption2);
  d["altmode"] = num(prim.altmode);
  d["memsize"] = num(prim.memsize);
  d["input_string"] = num(prim.input_string);
  d["reclen"] = num(prim.reclen);
  d["fldsep"] = dump_separator(prim);
  d["keys"] = key == nullptr ? "null" : joined(key->count, [key](uint32_t i) { return dump_key(key->keys[i]); });

  d["inputs"] = file.input_table == nullptr ? "null" : num(file.input_table->entry_no);
  // The null test is part of the loop condition, so a missing table adds no "in<i>." names at all
  // and only "inputs" tells of it.
  for (uint32_t i = 0; file.input_table != nullptr && i < file.input_table->entry_no; ++i) {
    const DVINFILE_ENTRY& e = file.input_table->entries[i];
    const std::string p = "in" + std::to_string(i) + ".";
    d[p + "names"] = dump_names(e.names);
    d[p + "reclen"] = num(e.attr->record_length);
    d[p + "fs"] = num(e.attr->fs_code);
    d[p + "oprat"] = hex2(e.attr->file_oprat);
    // A missing owner block and an owner block without a name list both read "null".
    d[p + "owners"] = e.attr->owner_block == nullptr ? "null" : dump_names(e.attr->owner_block->owner_names);
    d[p + "reconst"] = dump_reconstruction(e.attr->reconstruction);
    d[p + "select"] = dump_selection(e.attr->selection);
  }
  d["outputs"] = file.output_table == nullptr ? "null" : num(file.output_table->entry_no);
  for (uint32_t i = 0; file.output_table != nullptr && i < file.output_table->entry_no; ++i) {
    const DVOUTFILE_ENTRY& e = file.output_table->entries[i];
    const std::string p = "out" + std::to_string(i) + ".";
    d[p + "names"] = dump_names(e.names);
    d[p + "maxrec"] = num(e.attr->max_records);
    d[p + "maxsize"] = num(e.attr->max_size);
    d[p + "fs"] = num(e.attr->fs_code);
    d[p + "oprat"] = hex2(e.attr->file_oprat);
    d[p + "linedlmt"] = num(e.attr->linedlmt);
    d[p + "index"] = dump_index(e.attr->index);
    d[p + "reconst"] = dump_reconstruction(e.attr->reconstruction);
    // This selection belongs to one output, so every output can show a different one.
    d[p + "select"] = dump_selection(e.attr->selection);
  }
  d["tmpdirs"] = dump_names(file.temporary_files);
  // The pointer is tested first because assigning a null char pointer to a std::string is
  // undefined.
  d["msgfile"] = file.message_file == nullptr ? "null" : file.message_file;
  d["supfile"] = file.startup_file == nullptr ? "null" : file.startup_file;
  d["summation"] = dump_summation(opt.summation);
  // Without a prefix this is the block from the option record, separate from the "in<i>.reconst"
  // and "out<i>.reconst" values of the file entries.
  d["reconst"] = dump_reconstruction(opt.reconstruction);
  d["optfunc"] = hex2(opt.optfunc);
  d["outrecpos"] = hex2(opt.outrecpos);
  return d;
}

}  // namespace dravoextest
