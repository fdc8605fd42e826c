// Stand-ins for the key tests: a request context from the pools whose
// messages go to a file of its own, byte strings written as hex, and a
// small key-table builder that lays keys out the way the builders do.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "dravonix/dvxfield.h"
#include "engine/context/sort_context.h"
#include "engine/core/request_test_support.h"

namespace keytest {

using Bytes = std::vector<uint8_t>;

// "42 41 0x00" style: hex bytes separated by blanks.
inline Bytes hex(const char* text) {
  Bytes out;
  const char* p = text;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    unsigned v = 0;
    int used = 0;
    std::sscanf(p, "%2x%n", &v, &used);
    out.push_back(static_cast<uint8_t>(v));
    p += used;
  }
  return out;
}

inline Bytes str(const std::string& s) { return Bytes(s.begin(), s.end()); }

inline std::string show(const uint8_t* p, size_t n) {
  std::string s;
  char buf[4];
  for (size_t i = 0; i < n; ++i) {
    std::snprintf(buf, sizeof buf, "%02X", p[i]);
    if (i) s += ' ';
    s += buf;
  }
  return s;
}
inline std::string show(const Bytes& b) { return show(b.data(), b.size()); }

// One request context with English messages in a temporary file, set up
// for the encoders.
class Request : public reqtest::PoolRequest {
 public:
  Request() {
    ctx->year_pivot = 60;
    // the encoders' scratch (the run set-ups provide one of this size)
    ctx->key_work_size = 4096;
    ctx->key_work_buffer = alloc<uint8_t>(2 * ctx->key_work_size);
  }
  int result() const { return ctx->header.result_code; }

  // Request-pool memory, zeroed.
  template <class T>
  T* alloc(size_t bytes) {
    void* p = PoolRequest::alloc<void>(bytes);
    std::memset(p, 0, bytes);
    return static_cast<T*>(p);
  }

  // Text records with the given separator bytes.
  void text(const Bytes& separator) {
    ctx->attributes.record_form = RECORD_FORM_TEXT;
    uint8_t* area = alloc<uint8_t>(8);
    std::memcpy(area, separator.data(), separator.size());
    ctx->attributes.separator = area;
    ctx->attributes.separator_length = static_cast<uint32_t>(separator.size());
  }

  void field_separator(const Bytes& sep) {
    uint8_t* area = alloc<uint8_t>(sep.size() + 8);
    std::memcpy(area, sep.data(), sep.size());
    ctx->field_separator = area;
    ctx->field_separator_length = static_cast<uint32_t>(sep.size());
    ctx->field_separator_given = 1;
  }
};

// One key as a test writes it; image_length is the part it takes.
struct KeySpec {
  uint32_t field_offset;
  uint32_t length;
  uint8_t type;
  uint8_t order;
  uint32_t image_length;
  uint8_t attributes = 0;
  uint8_t form = 0;
  KeyExtra extra = {nullptr};
};

// Builds ctx->key_table from keys given most significant first: they are
// stored from the last to the first, image offsets growing from `first`
// (after any sequence keys); copy entries follow at `copy_at` and later.
class TableBuilder {
 public:
  explicit TableBuilder(Request& r) : r_(r) {}

  TableBuilder& sequence(uint8_t type) {
    KeySpec s{0, 0, type, 0, 8};
    seq_.push_back(s);
    return *this;
  }
  TableBuilder& key(KeySpec k) {
    keys_.push_back(k);
    return *this;
  }
  TableBuilder& copy(uint32_t field_offset, uint32_t length) {
    copies_.push_back(KeySpec{field_offset, length, FT_COPY, 0, length});
    return *this;
  }
  // Lays the table out; copy entries start at `copy_start` (0: right behind
  // the KeyImage). Returns the image length.
  uint32_t build(uint32_t copy_start = 0) {
    const size_t n = seq_.size() + keys_.size() + copies_.size();
    KeyTable* t = r_.alloc<KeyTable>(sizeof(KeyTable) + n * sizeof(KeyDescriptor));
    uint32_t p = 0;
    uint32_t i = 0;
    auto put = [&](const KeySpec& k) {
      KeyDescriptor& d = t->entries[i++];
      d.field_offset = k.field_offset;
      d.image_offset = p;
      d.length = k.length;
      d.type = k.type;
      d.order = k.order;
      d.attributes = k.attributes;
      d.form = k.form;
      d.extra = k.extra;
      p += k.image_length;
    };
    for (const KeySpec& k : seq_) put(k);
    for (size_t k = keys_.size(); k-- > 0;) put(keys_[k]);
    uint32_t image = (p + 3) & ~3u;
    if (image < 4) image = 4;
    p = copy_start != 0 ? copy_start : image;
    for (const KeySpec& k : copies_) put(k);
    t->count = i;
    r_.ctx->key_table = t;
    r_.ctx->key_image_length = image;
    copy_end_ = p;
    return image;
  }
  uint32_t copy_end() const { return copy_end_; }

 private:
  Request& r_;
  std::vector<KeySpec> seq_;
  std::vector<KeySpec> keys_;
  std::vector<KeySpec> copies_;
  uint32_t copy_end_ = 0;
};

}  // namespace keytest
