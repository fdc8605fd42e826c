// A store saved through the suite's one output path, as dravoopt and the
// windowed programs save the machine and the user store:
//   - a store replaced by root keeps its owner, group, mode, access control
//     list and user attribute;
//   - another user's symbolic link in a sticky folder everybody may write
//     is not followed (the save fails, the file it leads to is untouched);
//     the user's own link is, and stays a link;
//   - always replaced whole: a second hard link keeps the old store, and a
//     store in a folder its user may not add to fails with the store's
//     save error, untouched;
//   - synced before it replaces a store, never when it makes a new one;
//   - a save killed halfway leaves the old store and nothing beside it.
// The tests that need another user run as root (files and links of
// nobody's, or a child process as nobody) and are skipped otherwise.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "platform/file_ops.h"
#include "platform/fileio.h"
#include "platform/output_test_support.h"
#include "platform/registry.h"
#include "support/acl_bytes.h"
#include "support/as_user.h"
#include "support/file_identity.h"
#include "support/testenv.h"

namespace test_registry_save {
namespace {

using testenv::names_in;
using testenv::read_file;
using testenv::ScopedEnv;
using testenv::TempDir;
using testenv::write_file;
using usertest::as_nobody;
using usertest::kNobody;
constexpr char kKey[] = "SOFTWARE\\Talvera\\Dravomat";
constexpr char kOld[] = "[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V05.0L10\n";
constexpr char kNew[] = "[SOFTWARE\\Talvera\\Dravomat]\nVer=sz:V06\n";

int save_version(const std::string& store) {
  ScopedEnv hklm("DRAVONIX_HKLM", store.c_str());
  return reg_write_string(REG_MACHINE, kKey, "Ver", "V06");
}

using fileid::Identity;
using fileid::identity;

TEST(RegistrySave, AReplacedStoreKeepsItsOwnerModeAndAccessControlList) {
  TempDir dir;
  const std::string store = dir.file("registry.ini");
  write_file(store, kOld);
  const bool root = ::geteuid() == 0;
  if (root) {
    ASSERT_EQ(::chown(store.c_str(), kNobody, kNobody), 0);
  }
  if (::setxattr(store.c_str(), "user.tag", "kept", 4, 0) != 0)
    GTEST_SKIP() << "the file system takes no user attributes: " << std::strerror(errno);
  const std::string acl = acltest::acl_0640();
  if (::setxattr(store.c_str(), "system.posix_acl_access", acl.data(), acl.size(), 0) != 0)
    GTEST_SKIP() << "the file system takes no access control lists: " << std::strerror(errno);
  const Identity before = identity(store);
  ASSERT_EQ(before.mode, 0640u);
  ASSERT_EQ(save_version(store), REG_OK);
  EXPECT_EQ(read_file(store), kNew);
  const Identity after = identity(store);
  EXPECT_EQ(after.owner, before.owner);
  EXPECT_EQ(after.group, before.group);
  EXPECT_EQ(after.mode, 0640u);
  EXPECT_EQ(acltest::attribute(store, "user.tag"), "kept");
  EXPECT_EQ(acltest::attribute(store, "system.posix_acl_access"), acl);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"registry.ini"});
}

TEST(RegistrySave, AnotherUsersLinkInAStickyFolderIsNotFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "a link owned by another user can only be made by root";
  TempDir dir;
  const std::string victim = dir.file("victim.ini");
  write_file(victim, kOld);
  ASSERT_EQ(::mkdir(dir.file("shared").c_str(), 01777), 0);
  ASSERT_EQ(::chmod(dir.file("shared").c_str(), 01777), 0);
  const std::string link = dir.file("shared/registry.ini");
  ASSERT_EQ(::symlink(victim.c_str(), link.c_str()), 0);
  for (const bool own : {false, true}) {
    SCOPED_TRACE(own ? "the user's own link" : "another user's link");
    const uid_t owner = own ? 0 : kNobody;
    ASSERT_EQ(::lchown(link.c_str(), owner, owner), 0);
    const int status = save_version(link);
    struct stat st {};
    ASSERT_EQ(::lstat(link.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link stays";
    EXPECT_EQ(names_in(dir.file("shared")), std::vector<std::string>{"registry.ini"});
    if (own) {
      EXPECT_EQ(status, REG_OK);
      EXPECT_EQ(read_file(victim), kNew);
    } else {
      EXPECT_EQ(status, REG_WRITE_FAILED);
      EXPECT_EQ(read_file(victim), kOld);
    }
  }
}

TEST(RegistrySave, AStoreIsAlwaysReplacedWhole) {
  TempDir dir;
  const std::string store = dir.file("registry.ini");
  write_file(store, kOld);
  ASSERT_EQ(::link(store.c_str(), dir.file("second.ini").c_str()), 0);
  ASSERT_EQ(save_version(store), REG_OK);
  EXPECT_EQ(read_file(store), kNew);
  EXPECT_EQ(read_file(dir.file("second.ini")), kOld) << "the second link keeps the old store";
  EXPECT_EQ(identity(store).links, 1u);

  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to save as a user who may not add to the folder";
  // The store is the user's to write, its folder is not: no save in place.
  ASSERT_EQ(::mkdir(dir.file("etc").c_str(), 0755), 0);
  const std::string theirs = dir.file("etc/registry.ini");
  write_file(theirs, kOld);
  ASSERT_EQ(::chown(theirs.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
  EXPECT_EQ(as_nobody([&] { return save_version(theirs) == REG_WRITE_FAILED ? 0 : 1; }), 0);
  EXPECT_EQ(read_file(theirs), kOld);
  EXPECT_EQ(names_in(dir.file("etc")), std::vector<std::string>{"registry.ini"});
}

// The lines of the fault table's trace of the calls on files below the
// folder while `body` runs.
template <typename Body>
std::string trace_of(const TempDir& dir, Body body) {
  const std::string log = dir.file("calls.log");
  {
    ScopedEnv rules("DVX_FAULT_INJECT", ("trace:" + dir.file("s/") + ":" + log).c_str());
    body();
  }
  const int fd = file_open("/dev/null", O_RDONLY);  // the plain system calls again
  if (fd >= 0) file_close(fd);
  return read_file(log);
}

TEST(RegistrySave, SyncedOnlyWhereItReplacesAStore) {
  TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("s").c_str(), 0755), 0);
  const std::string store = dir.file("s/registry.ini");
  const std::string made = trace_of(dir, [&] { EXPECT_EQ(save_version(store), REG_OK); });
  EXPECT_EQ(made.find("sync "), std::string::npos) << made;
  const std::string replaced = trace_of(dir, [&] { EXPECT_EQ(save_version(store), REG_OK); });
  const size_t sync = replaced.find("sync " + store + "\n");
  const size_t rename = replaced.find("rename ");
  ASSERT_NE(sync, std::string::npos) << replaced;
  ASSERT_NE(rename, std::string::npos) << replaced;
  EXPECT_LT(sync, rename);
}

// A write that kills its own process, halfway through the new store.
ssize_t killing_write(int fd, const void* data, size_t n) {
  (void)!::write(fd, data, n / 2);
  ::kill(::getpid(), SIGKILL);
  return -1;
}

TEST(RegistrySave, AKilledSaveLeavesTheOldStoreAndNothingBeside) {
  TempDir dir;
  if (!output_test::anonymous_files_in(dir.path())) GTEST_SKIP() << "the file system has no files without a name";
  const std::string store = dir.file("registry.ini");
  write_file(store, kOld);
  const pid_t child = ::fork();
  if (child == 0) {
    FileOps ops = *file_ops_system();
    ops.write = killing_write;
    file_ops_install(&ops);
    save_version(store);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
  EXPECT_EQ(read_file(store), kOld);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"registry.ini"});
}

}  // namespace
}  // namespace test_registry_save
