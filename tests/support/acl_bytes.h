// The bytes of a POSIX access control list as the attribute
// system.posix_acl_access holds them, for tests that give a file an ACL
// without the acl tools, and a file's attribute read back as bytes.
#pragma once

#include <sys/xattr.h>

#include <cstdint>
#include <string>

namespace acltest {

// Owner rw, user 4242 r, group r, mask r, others none (mode 0640).
inline std::string acl_0640() {
  struct Entry {
    uint16_t tag;
    uint16_t perm;
    uint32_t id;
  };
  const uint32_t none = 0xFFFFFFFFu;
  const Entry entries[] = {{0x01, 6, none}, {0x02, 4, 4242}, {0x04, 4, none}, {0x10, 4, none}, {0x20, 0, none}};
  const uint32_t version = 2;
  std::string bytes(reinterpret_cast<const char*>(&version), sizeof version);
  for (const Entry& e : entries) bytes.append(reinterpret_cast<const char*>(&e), sizeof e);
  return bytes;
}

// The attribute `name` of the file at path, or "<none>".
inline std::string attribute(const std::string& path, const char* name) {
  char buf[256];
  const ssize_t n = ::getxattr(path.c_str(), name, buf, sizeof buf);
  return n < 0 ? "<none>" : std::string(buf, static_cast<size_t>(n));
}

}  // namespace acltest
