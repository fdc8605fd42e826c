// Who a file is, for tests that check what a run or a save kept of it:
// its inode (the same file, or a new one under its name), owner, group,
// permission bits and number of links.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

namespace fileid {

struct Identity {
  ino_t inode;
  uid_t owner;
  gid_t group;
  mode_t mode;    // permission bits (07777)
  nlink_t links;
};

inline Identity identity(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return Identity{st.st_ino, st.st_uid, st.st_gid, st.st_mode & 07777, st.st_nlink};
}

}  // namespace fileid
