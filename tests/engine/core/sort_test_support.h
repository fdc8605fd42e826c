// Stand-ins for the sort-phase tests: a request context whose messages go
// to a file, and a test record form whose SortRecord is easy to read back.
//
// Test records ("key records") are fixed records of `record_length` bytes
// whose first key_bytes bytes are the key, compared from its first byte.
// test_put_record makes the SortRecord the way an ascending character key
// does: the key reversed at image offset 0, zero bytes up to the image
// length, then the whole record as a copy. So the record can be read back
// from SortRecord + key_image_length.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/context/run_index.h"
#include "engine/context/sort_context.h"
#include "engine/core/request_test_support.h"

namespace sort_test {

using Request = reqtest::PoolRequest;

// Key bytes of the test record form (set by use_key_records).
inline uint32_t& key_bytes() {
  static uint32_t bytes = 0;
  return bytes;
}

inline int64_t test_put_record(SortContext* ctx, const uint8_t* record, uint8_t* destination) {
  const uint32_t k = key_bytes();
  ctx->record_sequence++;
  for (uint32_t i = 0; i < k; i++) destination[i] = record[k - 1 - i];
  std::memset(destination + k, 0, ctx->key_image_length - k);
  std::memcpy(destination + ctx->key_image_length, record, ctx->record_length);
  return ctx->record_length;
}

// Fixed records of `length` bytes with a key of `key` bytes at the front.
inline void use_key_records(SortContext* ctx, uint32_t length, uint32_t key) {
  key_bytes() = key;
  ctx->attributes.record_form = 'f';
  ctx->record_length = length;
  ctx->given_record_length = length;
  ctx->output_record_length = length;
  ctx->key_image_length = (key + 3) & ~3u;
  if (ctx->key_image_length == 0) ctx->key_image_length = 4;
  ctx->sort_record_length = (ctx->key_image_length + length + 3) & ~3u;
  ctx->index_entry_size = run_index_entry_size(ctx->key_image_length);
  ctx->put_record = test_put_record;
}

// The record a SortRecord carries (test form).
inline std::string record_of(const SortContext* ctx, const uint8_t* sort_record) {
  return std::string(reinterpret_cast<const char*>(sort_record + ctx->key_image_length), ctx->record_length);
}

}  // namespace sort_test
