// Generates benchmark input: N records of 100 bytes, each ending with a line
// feed, so one file serves both as fixed 100-byte records and as text lines.
//
//   dvx_bench_gen N out_file [keytype]
//
// Bytes 0..9 hold a unique key in printable characters (a scrambled
// permutation of 0..N-1 written in base 62), bytes 10..98 a payload derived
// from the key, byte 99 a line feed. keytype "packed" or "zoned" adds a
// second copy of the key's number at bytes 10..15 as packed decimal
// (6 bytes, 11 digits + sign) or at bytes 10..20 as zoned decimal
// (11 digits), for comparing numeric key types with an asc key of the same
// width. keytype "sum" writes summation data instead: bytes 0..9 hold v / 10
// as ten digits (so N records have N / 10 distinct keys) and bytes 10..19
// v mod 100000 as ten digits, an amount to be summed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A bijection on [0, 2^k) for the smallest k with 2^k >= n, walked until
// the value falls below n (cycle walking): every record gets a distinct key.
struct Scramble {
  uint64_t mask;
  uint64_t n;
  uint64_t apply(uint64_t x) const {
    do {
      x = (x * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) & mask;
      x ^= x >> 17;
      x = (x * 0xBF58476D1CE4E5B9ull) & mask;
      x ^= x >> 29;
    } while (x >= n);
    return x;
  }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: %s N out_file [packed|zoned|sum]\n", argv[0]);
    return 2;
  }
  uint64_t n = std::strtoull(argv[1], nullptr, 10);
  std::string kind = argc > 3 ? argv[3] : "";
  FILE* out = std::fopen(argv[2], "wb");
  if (out == nullptr) {
    std::perror(argv[2]);
    return 1;
  }
  uint64_t mask = 1;
  while (mask < n) mask <<= 1;
  Scramble s{mask - 1, n};
  // The odd multiplier with xor-shifts is a bijection on the masked range,
  // so cycle walking terminates and no two i give the same value.
  std::vector<char> buf(100 * 4096);
  size_t fill = 0;
  for (uint64_t i = 0; i < n; i++) {
    uint64_t v = s.apply(i);
    char* r = buf.data() + fill;
    uint64_t t = v;
    for (int d = 9; d >= 0; d--) {
      r[d] = kDigits[t % 62];
      t /= 62;
    }
    for (int j = 10; j < 99; j++) r[j] = static_cast<char>('a' + (v * 31 + static_cast<uint64_t>(j)) % 26);
    if (kind == "packed") {
      // 11 digits and a positive sign nibble in 6 bytes.
      uint64_t num = v;
      uint8_t nib[12];
      nib[11] = 0xC;
      for (int d = 10; d >= 0; d--) {
        nib[d] = static_cast<uint8_t>(num % 10);
        num /= 10;
      }
      for (int b = 0; b < 6; b++) r[10 + b] = static_cast<char>((nib[2 * b] << 4) | nib[2 * b + 1]);
    } else if (kind == "sum") {
      uint64_t key = v / 10, amount = v % 100000;
      for (int d = 9; d >= 0; d--) {
        r[d] = static_cast<char>('0' + key % 10);
        key /= 10;
        r[10 + d] = static_cast<char>('0' + amount % 10);
        amount /= 10;
      }
    } else if (kind == "zoned") {
      uint64_t num = v;
      for (int d = 10; d >= 0; d--) {
        r[10 + d] = static_cast<char>('0' + num % 10);
        num /= 10;
      }
    }
    r[99] = '\n';
    fill += 100;
    if (fill == buf.size()) {
      if (std::fwrite(buf.data(), 1, fill, out) != fill) return 1;
      fill = 0;
    }
  }
  if (fill != 0 && std::fwrite(buf.data(), 1, fill, out) != fill) return 1;
  return std::fclose(out) == 0 ? 0 : 1;
}
