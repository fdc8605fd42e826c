// Helpers the two key-table builders (classic and extended) share: adding
// an entry to a KeyTable, and the copy entries (type 236) that carry every
// record byte no key image gives back.
//
//   key_table_append    the next entry of a table whose room was reserved,
//                       zeroed.
//   restores_bytes      whether an entry's image gives its field's bytes
//                       back: not kanji, plain form, and the code set among
//                       its type's restoring ones (common/field_types.h):
//                       never for a type whose image loses bytes (masks,
//                       collating tables, years, kanji fields) or holds no
//                       field (input order, first/last); "asc" only outside
//                       EBCDIC, "ebc" only under it.
//   add_copy_entries    walks the restoring entries by field offset and
//                       appends a copy entry for each stretch before the
//                       next one and before the record end. A zoned or
//                       packed field keeps its sign-carrying first or last
//                       byte in a copy entry. Entries at one offset are
//                       taken in the order the caller lists them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "common/field_types.h"
#include "dravonix/dvxfield.h"
#include "dravonix/dvxplugin.h"
#include "engine/context/key_table.h"

inline KeyDescriptor* key_table_append(KeyTable* table) {
  KeyDescriptor* d = &table->entries[table->count++];
  std::memset(d, 0, sizeof *d);
  return d;
}

inline bool restores_bytes(const KeyDescriptor& d, uint8_t cs) {
  if ((d.attributes & KEYATTR_KANJI) != 0 || d.form != 0) return false;
  const FieldType* t = field_type_row(d.type);
  return t == nullptr || field_code_set_in(t->code_sets.restore, cs);
}

// nodes: the restoring entries of table, in the order that settles ties;
// record_end: the field offset just past the record; *p: the running image
// offset, advanced by every copy entry. The table's room must hold one
// entry more per node.
inline void add_copy_entries(KeyTable* table, uint64_t* p, std::vector<const KeyDescriptor*> nodes,
                             uint32_t record_end) {
  std::stable_sort(nodes.begin(), nodes.end(),
                   [](const KeyDescriptor* x, const KeyDescriptor* y) { return x->field_offset < y->field_offset; });
  KeyDescriptor closing{};
  closing.field_offset = record_end;
  nodes.push_back(&closing);

  // Appending never moves the table (its room was reserved), so the node
  // pointers stay valid while copy entries are added behind them.
  uint64_t cursor = 0;
  for (const KeyDescriptor* node : nodes) {
    const FieldType* t = field_type_row(node->type);
    const bool first_byte_signed = field_has(t, FTF_COPY_FIRST_BYTE);
    const bool last_byte_signed = field_has(t, FTF_COPY_LAST_BYTE);
    const uint64_t start = node->field_offset + (first_byte_signed ? 1u : 0u);
    const uint64_t end = static_cast<uint64_t>(node->field_offset) + node->length - (last_byte_signed ? 1u : 0u);
    if (cursor < start) {
      KeyDescriptor* d = key_table_append(table);
      d->type = FT_COPY;
      d->field_offset = static_cast<uint32_t>(cursor);
      d->image_offset = static_cast<uint32_t>(*p);
      d->length = static_cast<uint32_t>(start - cursor);
      d->order = ORDER_ASCENDING;
      *p += start - cursor;
    }
    // A one-byte field signed at both ends has start = end + 1: its byte has
    // just been copied, so the cursor moves past it, never back.
    cursor = std::max({cursor, start, end});
  }
}
