// SHA-256 (the FIPS 180-4 secure hash) and PBKDF2 with HMAC-SHA256 (RFC
// 8018), written out plainly: the Btrieve interface library needs them for
// nothing but owner names, a few times per open, so clarity beats speed.
//
//   Sha256::update / finish  the hash over a stream of bytes: whole 64-byte
//                            blocks are compressed as they fill, finish pads
//                            with 0x80, zeros and the bit length.
//   sha256                   the hash of one byte range.
//   pbkdf2_sha256            each 32-byte output block i is U1 ^ U2 ^ ...
//                            with U1 = HMAC(secret, salt || i) and
//                            Un = HMAC(secret, Un-1).
#include "plugins/btrieve/standin/sha256.h"

#include <cstring>

namespace btrv {

namespace {

// Indexed by round number in compress, which adds one entry per round. The values are fixed by the
// standard, so a single altered digit changes the digests and stored hashes stop matching.
constexpr uint32_t kRoundConstants[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2,
};

constexpr uint32_t kInitialState[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n has to lie between 1 and 31, because 0 would shift left by 32, which is undefined for a 32-bit
// value; the calls here use 2 to 25. For example, rotr(1, 2) gives 0x40000000.
inline uint32_t rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

// HMAC-SHA256 of one message under a key of at most one block (a longer key
// is hashed first, as HMAC asks).
void hmac_sha256(const void* key, size_t key_length, const void* message, size_t message_length,
                 uint8_t out[kSha256Size]) {
  // Starts as zeros so that a short key is padded to 64 bytes; a hashed key fills the first 32
  // bytes and the rest stay zero. An empty key skips both branches, so key is not read then.
  uint8_t block[kSha256Block] = {};
  if (key_length > kSha256Block) {
    sha256(key, key_length, block);
  } else if (key_length > 0) {
    std::memcpy(block, key, key_length);
  }
  uint8_t inner_pad[kSha256Block];
  uint8_t outer_pad[kSha256Block];
  for (size_t i = 0; i < kSha256Block; ++i) {
    inner_pad[i] = static_cast<uint8_t>(block[i] ^ 0x36);
    outer_pad[i] = static_cast<uint8_t>(block[i] ^ 0x5c);
  }
  uint8_t inner[kSha256Size];
  Sha256 h;
  h.update(inner_pad, sizeof inner_pad);
  h.update(message, message_length);
  // The message is fully consumed before out is written in the last step, which is what lets
  // pbkdf2_sha256 pass one buffer as both message and out.
  h.finish(inner);
  Sha256 o;
  o.update(outer_pad, sizeof outer_pad);
  o.update(inner, sizeof inner);
  o.finish(out);
}

}  // namespace

Sha256::Sha256() : total_(0), buffered_(0) { std::memcpy(state_, kInitialState, sizeof state_); }

// Folds one block into state_: sixteen words are stretched to 64, then each round mixes one of
// them into eight working variables. The sums rely on uint32_t wrapping modulo 2^32.
void Sha256::compress(const uint8_t block[kSha256Block]) {
  uint32_t w[64];
  for (int i = 0; i < 16; ++i) {
    // Joins bytes high byte first whatever the host's order: 00 00 01 02 becomes 258.
    w[i] = (static_cast<uint32_t>(block[4 * i]) << 24) | (static_cast<uint32_t>(block[4 * i + 1]) << 16) |
           (static_cast<uint32_t>(block[4 * i + 2]) << 8) | static_cast<uint32_t>(block[4 * i + 3]);
  }
  for (int i = 16; i < 64; ++i) {
    const uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
  uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
  for (int i = 0; i < 64; ++i) {
    const uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
    const uint32_t choose = (e & f) ^ (~e & g);
    const uint32_t t1 = h + s1 + choose + kRoundConstants[i] + w[i];
    const uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
    const uint32_t majority = (a & b) ^ (a & c) ^ (b & c);
    const uint32_t t2 = s0 + majority;
    // Moves from h down to a so that each variable takes its neighbour's old value; t1 and t2 were
    // worked out before anything moved.
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding to the old state, not replacing it, chains this block to those before it.
  state_[0] += a, state_[1] += b, state_[2] += c, state_[3] += d;
  state_[4] += e, state_[5] += f, state_[6] += g, state_[7] += h;
}

void Sha256::update(const void* data, size_t length) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  total_ += length;
  while (length > 0) {
    // With 60 bytes waiting and 10 arriving, the first pass takes 4 and compresses, the second
    // leaves 6 in the buffer.
    const size_t take = length < kSha256Block - buffered_ ? length : kSha256Block - buffered_;
    std::memcpy(buffer_ + buffered_, bytes, take);
    buffered_ += take;
    bytes += take;
    length -= take;
    if (buffered_ == kSha256Block) {
      compress(buffer_);
      // Keeps buffered_ below 64 between calls, so the next pass has room and the loop advances.
      buffered_ = 0;
    }
  }
}

void Sha256::finish(uint8_t digest[kSha256Size]) {
  // Taken before padding, because update counts the padding bytes in total_ too.
  const uint64_t bits = total_ * 8;
  const uint8_t one = 0x80;
  const uint8_t zero = 0;
  // After 55 bytes the 0x80 lands on 56 and no zeros follow; after 56 bytes the zeros run through
  // the end of this block and on to byte 56 of a second.
  update(&one, 1);
  while (buffered_ != kSha256Block - 8) update(&zero, 1);
  uint8_t length_bytes[8];
  for (int i = 0; i < 8; ++i) length_bytes[i] = static_cast<uint8_t>(bits >> (56 - 8 * i));
  // Fills the block to 64 bytes and so triggers the last compress; state_ holds the digest only
  // after this. Nothing is reset, so a new message needs a new object.
  update(length_bytes, sizeof length_bytes);
  for (int i = 0; i < 8; ++i) {
    digest[4 * i] = static_cast<uint8_t>(state_[i] >> 24);
    digest[4 * i + 1] = static_cast<uint8_t>(state_[i] >> 16);
    digest[4 * i + 2] = static_cast<uint8_t>(state_[i] >> 8);
    digest[4 * i + 3] = static_cast<uint8_t>(state_[i]);
  }
}

void sha256(const void* data, size_t length, uint8_t digest[kSha256Size]) {
  Sha256 h;
  h.update(data, length);
  h.finish(digest);
}

void pbkdf2_sha256(const void* secret, size_t secret_length, const void* salt, size_t salt_length,
                   uint32_t rounds, uint8_t* out, size_t out_length) {
  uint8_t message[256 + 4];
  if (salt_length > 256) salt_length = 256;  // the library's salts are 16 bytes
  std::memcpy(message, salt, salt_length);
  // Blocks count from 1. For 40 bytes of output, block 1 gives 32 and block 2 the first 8 of its
  // bytes; an out_length of 0 writes nothing.
  for (uint32_t block_index = 1; out_length > 0; ++block_index) {
    message[salt_length] = static_cast<uint8_t>(block_index >> 24);
    message[salt_length + 1] = static_cast<uint8_t>(block_index >> 16);
    message[salt_length + 2] = static_cast<uint8_t>(block_index >> 8);
    message[salt_length + 3] = static_cast<uint8_t>(block_index);
    uint8_t u[kSha256Size];
    uint8_t t[kSha256Size];
    hmac_sha256(secret, secret_length, message, salt_length + 4, u);
    std::memcpy(t, u, sizeof t);
    // Starts at 1 because t already holds the first HMAC; rounds of 0 and 1 therefore give the
    // same output.
    for (uint32_t r = 1; r < rounds; ++r) {
      hmac_sha256(secret, secret_length, u, sizeof u, u);
      for (size_t i = 0; i < kSha256Size; ++i) t[i] ^= u[i];
    }
    const size_t take = out_length < kSha256Size ? out_length : kSha256Size;
    std::memcpy(out, t, take);
    out += take;
    out_length -= take;
  }
}

}  // namespace btrv
