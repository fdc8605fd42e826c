// Generates the soak test's input: text lines of printable bytes, each
// ending with a line feed, until at least the given number of bytes. No
// line holds a blank, so none has trailing blanks, whose order a
// whole-line key might weigh otherwise than GNU sort's byte order does.
//
//   gen_lines BYTES SEED [MAX_LINE]
//
// Line lengths (without the line feed) run from 1 to MAX_LINE (default
// 200), most of them short. About one line in eight repeats an earlier
// line exactly and about one in four shares a long prefix with one, so the
// sort meets equal keys and long common prefixes as well as random text.
// The same arguments give the same bytes.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct Random {
  uint64_t s;
  uint64_t next() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return s;
  }
  uint64_t below(uint64_t n) { return next() % n; }
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: gen_lines BYTES SEED [MAX_LINE]\n");
    return 2;
  }
  const uint64_t total = std::strtoull(argv[1], nullptr, 10);
  Random rng{std::strtoull(argv[2], nullptr, 10) * 2654435761u + 0x9E3779B97F4A7C15ull};
  const uint64_t max_line = argc > 3 ? std::strtoull(argv[3], nullptr, 10) : 200;
  std::vector<std::string> recent(4096);
  std::string out;
  out.reserve(1 << 22);
  uint64_t written = 0;
  std::string line;
  while (written < total) {
    const uint64_t kind = rng.below(8);
    std::string& memory = recent[rng.below(recent.size())];
    if (kind == 0 && !memory.empty()) {
      line = memory;  // an exact repeat
    } else {
      line.clear();
      if (kind <= 2 && !memory.empty()) line = memory.substr(0, rng.below(memory.size()) + 1);  // a shared prefix
      // Mostly short lines, now and then a long one.
      uint64_t length = rng.below(8) == 0 ? rng.below(max_line) + 1 : rng.below(max_line / 4 + 1) + 1;
      while (line.size() < length) line += static_cast<char>('!' + rng.below(94));
      if (line.size() > max_line) line.resize(max_line);
      memory = line;
    }
    out += line;
    out += '\n';
    written += line.size() + 1;
    if (out.size() >= (1u << 22)) {
      if (std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return 1;
      out.clear();
    }
  }
  if (!out.empty() && std::fwrite(out.data(), 1, out.size(), stdout) != out.size()) return 1;
  return std::fflush(stdout) == 0 ? 0 : 1;
}
