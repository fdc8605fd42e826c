// Fuzz target: binary values read from a registry store of any content
// (platform/registry_types.h), as the viewer reads its saved tree state
// from the user's store.
//
// Every value named by a line of the store is read under every key the
// store names (a few levels and names each): as binary data with buffers
// of several sizes (none, too small, exact, larger), and as a value of any
// type. The properties: a read that succeeds writes only its length's
// bytes, and only into the buffer (guard bytes around it keep their
// value); a read refused as too long leaves the buffer as it was and names
// a length larger than the buffer, the same length every size names; the
// status does not depend on the buffer's size otherwise; the binary read
// and the read of any type agree on a binary value's bytes; bytes read
// back from the store are the bytes a writer writes for them (written into
// a second store and read again); and the viewer's reader of its tree
// state takes the first bytes of whatever value tree_mask holds.
//
// Input: the user store's bytes.
//
// Links: dvx_platform dvx_viewer_model
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "platform/registry.h"
#include "platform/registry_types.h"
#include "viewer/saved_state.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::private_environment();
  return 0;
}

namespace {

constexpr size_t kMaxKeys = 10;
constexpr size_t kMaxNames = 8;
constexpr size_t kGuard = 16;
constexpr uint8_t kFill = 0xA5;

bool plain(const std::string& s) { return s.find('\0') == std::string::npos; }

void walk(const std::string& key, int depth, std::vector<std::string>* keys) {
  if (keys->size() >= kMaxKeys) return;
  keys->push_back(key);
  if (depth == 3) return;
  std::vector<std::string> below;
  if (reg_enum_subkeys(REG_USER, key.c_str(), &below) != REG_OK) return;
  for (const std::string& name : below) {
    if (plain(name)) walk(key.empty() ? name : key + "\\" + name, depth + 1, keys);
  }
}

// Value names: the text before '=' on each line, blanks around it dropped;
// and the names the viewer reads.
std::vector<std::string> value_names(const uint8_t* data, size_t size) {
  std::vector<std::string> names = {"tree_mask", ""};
  std::string text(reinterpret_cast<const char*>(data), size);
  size_t pos = 0;
  while (pos < text.size() && names.size() < kMaxNames) {
    size_t nl = text.find('\n', pos);
    std::string line = text.substr(pos, nl == std::string::npos ? std::string::npos : nl - pos);
    size_t eq = line.find('=');
    if (eq != std::string::npos) {
      std::string name = line.substr(0, eq);
      while (!name.empty() && (name.front() == ' ' || name.front() == '\t')) name.erase(0, 1);
      while (!name.empty() && (name.back() == ' ' || name.back() == '\t' || name.back() == '\r')) name.pop_back();
      if (plain(name) && name != "@") names.push_back(name);
    }
    if (nl == std::string::npos) break;
    pos = nl + 1;
  }
  return names;
}

// One binary read into a buffer of `size` bytes between guard bytes.
struct BinaryRead {
  int status;
  size_t length;
  std::vector<uint8_t> bytes;   // the buffer's bytes, on REG_OK the value
};

BinaryRead read_binary(const std::string& key, const std::string& name, size_t size, bool with_buffer) {
  std::vector<uint8_t> buffer(kGuard + size + kGuard, kFill);
  size_t length = 0xDEADBEEF;
  uint8_t* at = with_buffer ? buffer.data() + kGuard : nullptr;
  const int status = reg_read_binary(REG_USER, key.c_str(), name.c_str(), at, size, &length);
  for (size_t i = 0; i < kGuard; ++i) {
    FUZZ_CHECK(buffer[i] == kFill);
    FUZZ_CHECK(buffer[kGuard + size + i] == kFill);
  }
  BinaryRead r{status, length, {}};
  if (status == REG_OK) {
    FUZZ_CHECK(length <= size);
    for (size_t i = length; i < size; ++i) FUZZ_CHECK(buffer[kGuard + i] == kFill);
    r.bytes.assign(buffer.begin() + kGuard, buffer.begin() + static_cast<std::ptrdiff_t>(kGuard + length));
  } else if (status == REG_TOO_LONG) {
    FUZZ_CHECK(length > size || (!with_buffer && length > 0));
    for (size_t i = 0; i < size; ++i) FUZZ_CHECK(buffer[kGuard + i] == kFill);
  }
  return r;
}

void check_value(const std::string& key, const std::string& name) {
  const BinaryRead large = read_binary(key, name, 4096, true);
  for (size_t size : {size_t{0}, size_t{1}, size_t{7}, size_t{8}, size_t{260}}) {
    for (bool with_buffer : {true, false}) {
      if (!with_buffer && size != 0) continue;
      const BinaryRead r = read_binary(key, name, size, with_buffer);
      if (large.status == REG_OK) {
        FUZZ_CHECK(r.length == large.length);
        if (r.status == REG_OK) {
          FUZZ_CHECK(r.bytes == large.bytes);
        } else {
          FUZZ_CHECK(r.status == REG_TOO_LONG);
        }
      } else if (large.status != REG_TOO_LONG) {
        FUZZ_CHECK(r.status == large.status);
      }
    }
  }
  if (large.status != REG_OK) return;

  // The read of any type sees the same bytes.
  std::vector<uint8_t> any(large.length + 1, kFill);
  uint32_t type = 0;
  size_t length = 0;
  FUZZ_CHECK(reg_read_value(REG_USER, key.c_str(), name.c_str(), &type, any.data(), any.size(), &length) == REG_OK);
  FUZZ_CHECK(type == REG_TYPE_BINARY && length == large.length);
  FUZZ_CHECK(length == 0 || std::memcmp(any.data(), large.bytes.data(), length) == 0);

  // What was read is what a writer writes for those bytes.
  const std::string target = key.empty() ? std::string("Fuzz") : key;
  if (reg_write_binary(REG_MACHINE, target.c_str(), "copy", large.bytes.data(), large.bytes.size()) == REG_OK) {
    std::vector<uint8_t> back(large.length + 1, kFill);
    size_t back_length = 0;
    FUZZ_CHECK(reg_read_binary(REG_MACHINE, target.c_str(), "copy", back.data(), back.size(), &back_length) == REG_OK);
    FUZZ_CHECK(back_length == large.length &&
               (back_length == 0 || std::memcmp(back.data(), large.bytes.data(), back_length) == 0));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 8192) return 0;
  fuzz::write_file(fuzz::file("hkcu.ini"), data, size);
  fuzz::write_file(fuzz::file("hklm.ini"), std::string("[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V05.0L10\n"));

  std::vector<std::string> keys;
  walk("", 0, &keys);
  const std::vector<std::string> names = value_names(data, size);
  for (const std::string& key : keys) {
    for (const std::string& name : names) check_value(key, name);

    // The viewer's reader: the first eight bytes of tree_mask, whatever
    // its type, when it fits the viewer's 260-byte area.
    const TreeState state = read_tree_state(key);
    std::vector<uint8_t> value(260, 0);
    uint32_t type = 0;
    size_t length = 0;
    TreeMask expected{};
    if (reg_read_value(REG_USER, key.c_str(), "tree_mask", &type, value.data(), value.size(), &length) == REG_OK &&
        reg_open_key(REG_USER, key.c_str()) == REG_OK) {
      std::memcpy(expected.data(), value.data(), length < 8 ? length : 8);
    }
    FUZZ_CHECK(state.tree_mask == expected);
  }
  return 0;
}
