// SHA-256 and PBKDF2-HMAC-SHA256, for the Btrieve interface library's
// owner names: a file keeps a salted, stretched hash of its owner name and
// never the name itself.
//
//   Sha256            incremental hash: update with bytes, then finish.
//   sha256            one-shot hash of a byte range.
//   pbkdf2_sha256     derives `out_length` bytes from a secret and a salt
//                     with `rounds` iterations of HMAC-SHA256.
#pragma once

#include <cstddef>
#include <cstdint>

namespace btrv {

constexpr size_t kSha256Size = 32;   // bytes of a digest
constexpr size_t kSha256Block = 64;  // bytes of one compression block

class Sha256 {
 public:
  Sha256();
  void update(const void* data, size_t length);
  void finish(uint8_t digest[kSha256Size]);

 private:
  void compress(const uint8_t block[kSha256Block]);
  uint32_t state_[8];
  uint64_t total_;              // bytes hashed so far
  uint8_t buffer_[kSha256Block];
  size_t buffered_;             // bytes waiting in buffer_
};

void sha256(const void* data, size_t length, uint8_t digest[kSha256Size]);

void pbkdf2_sha256(const void* secret, size_t secret_length, const void* salt, size_t salt_length,
                   uint32_t rounds, uint8_t* out, size_t out_length);

}  // namespace btrv
