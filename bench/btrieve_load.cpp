// Prepares the Btrieve benchmark's input: N fixed records of 80 bytes as a
// native file, and the same records in the same order as a Btrieve file
// written through the engine's API (a copy request with a Btrieve output).
//
//   dvx_bench_btrieve N native_file btrieve_file [owner]
//
// Bytes 0..7 of a record hold a unique key of eight digits (a scrambled
// permutation of 0..N-1, N at most 100,000,000), bytes 8..78 a payload
// derived from it, byte 79 a line feed. The Btrieve file's definition:
// record length 80, page size 4096, one unique key on bytes 1..8, and the
// owner name when one is given. The engine is found through the machine
// registry store (DRAVONIX_HKLM).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dravonix/drvo.h"

namespace {

constexpr uint32_t kWidth = 80;

void put16(std::string* out, uint16_t v) {
  out->push_back(static_cast<char>(v & 0xFF));
  out->push_back(static_cast<char>(v >> 8));
}

// The create data (see the interface library's layout): header, one key
// segment, the owner area.
std::string create_data(const std::string& owner) {
  std::string out;
  put16(&out, kWidth);
  put16(&out, 4096);
  put16(&out, 1);
  put16(&out, 0);
  out.append(8, '\0');
  put16(&out, 1);  // position
  put16(&out, 8);  // length
  put16(&out, 0);  // unique
  out.append(10, '\0');
  out.push_back(static_cast<char>(owner.size()));
  out += owner;
  return out;
}

bool write_native(const char* path, uint64_t n) {
  FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return false;
  std::vector<char> record(kWidth);
  for (uint64_t i = 0; i < n; ++i) {
    const uint64_t v = (i * 2654435761ull + 7) % 100000000ull;
    char key[16];
    std::snprintf(key, sizeof key, "%08llu", static_cast<unsigned long long>(v));
    std::memcpy(record.data(), key, 8);
    for (uint32_t j = 8; j < kWidth - 1; ++j) record[j] = static_cast<char>('a' + (v + j) % 26);
    record[kWidth - 1] = '\n';
    if (std::fwrite(record.data(), 1, kWidth, f) != kWidth) {
      std::fclose(f);
      return false;
    }
  }
  return std::fclose(f) == 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s N native_file btrieve_file [owner]\n", argv[0]);
    return 2;
  }
  const uint64_t n = std::strtoull(argv[1], nullptr, 10);
  if (n == 0 || n > 100000000ull) {
    std::fprintf(stderr, "N must be 1 to 100000000\n");
    return 2;
  }
  if (!write_native(argv[2], n)) {
    std::perror(argv[2]);
    return 1;
  }
  const std::string create = create_data(argc > 4 ? argv[4] : "");

  std::vector<uint64_t> names(2, 0);
  auto* list = reinterpret_cast<NameList*>(names.data());
  list->count = 1;
  list->names[0] = argv[2];
  OutputListEntry entry{};
  entry.btrieve.create_data_length = static_cast<uint16_t>(create.size());
  entry.btrieve.create_data = create.data();
  std::vector<uint64_t> outputs(2, 0);
  auto* output_list = reinterpret_cast<OutputList*>(outputs.data());
  output_list->count = 1;
  output_list->entries[0] = &entry;

  DRVOFUNC func{};
  DRVOPRIM prim{};
  DRVOREC rec{};
  DRVOFILE file{};
  DRVOOPT opt{};
  prim.function = 'c';
  prim.recform = 'f';
  prim.reclen = kWidth;
  file.input_list = list;
  file.output_name = argv[3];
  file.output_fs_code = 20;
  file.output_list = output_list;
  const int32_t opened = drvoopen(DRVO_WORD_1160, &func, &prim, &rec, nullptr, &file, &opt);
  drvoclse(DRVO_WORD_1160, &func, &prim, &rec);
  if (opened != 0) {
    std::fprintf(stderr, "writing %s failed: result %d, code %d, sub-error %d\n", argv[3], opened,
                 static_cast<int>(rec.result_code), static_cast<int>(rec.sub_error_code));
    return 1;
  }
  return 0;
}
