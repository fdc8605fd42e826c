// Outputs that carry their name only once complete: which outputs are made
// as new files and which are written in place, what the folder shows while
// an output is open, what the commit and the discard leave, what a
// replacing file takes over from the old one (mode, extended attributes),
// and the way taken where the file system has no files without a name.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>
#include <vector>

#include "platform/fileio.h"
#include "platform/output_file.h"
#include "platform/output_test_support.h"
#include "support/testenv.h"

namespace test_output_file {
namespace {

mode_t mode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

using output_test::anonymous_files_in;
using output_test::open_and_write;
using output_test::open_output;
using output_test::write_all;
using testenv::names_in;

#define SKIP_WITHOUT_ANONYMOUS_FILES(dir)                                                    \
  do {                                                                                       \
    if (!anonymous_files_in((dir).path())) GTEST_SKIP() << "the file system has no such files"; \
  } while (0)

TEST(OutputFile, AnExistingTargetIsReplacedOnlyWhenComplete) {
  testenv::TempDir dir;
  SKIP_WITHOUT_ANONYMOUS_FILES(dir);
  const std::string out = dir.file("out.txt");
  testenv::write_file(out, "old");
  ASSERT_EQ(::chmod(out.c_str(), 0640), 0);
  OutputFile file;
  open_and_write(&file, out, "new bytes");
  EXPECT_EQ(file.way, OUTPUT_ANONYMOUS);
  EXPECT_EQ(file.replaces, 1);
  EXPECT_EQ(testenv::read_file(out), "old") << "the target is untouched until the commit";
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.txt"}) << "nothing beside it";
  ASSERT_EQ(output_commit(&file), 0);
  EXPECT_EQ(file.fd, -1);
  EXPECT_EQ(testenv::read_file(out), "new bytes");
  EXPECT_EQ(mode_of(out), 0640u);
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.txt"});

  // Discarded: the target stays, nothing else.
  open_and_write(&file, out, "lost");
  output_discard(&file);
  EXPECT_EQ(testenv::read_file(out), "new bytes");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.txt"});
}

TEST(OutputFile, ANewNameAppearsOnlyWhenComplete) {
  testenv::TempDir dir;
  SKIP_WITHOUT_ANONYMOUS_FILES(dir);
  const std::string out = dir.file("new.txt");
  const mode_t mask = ::umask(027);
  OutputFile file;
  open_and_write(&file, out, "records");
  EXPECT_EQ(file.way, OUTPUT_ANONYMOUS);
  EXPECT_EQ(file.replaces, 0);
  EXPECT_TRUE(names_in(dir.path()).empty());
  ASSERT_EQ(output_commit(&file), 0);
  ::umask(mask);
  EXPECT_EQ(testenv::read_file(out), "records");
  EXPECT_EQ(mode_of(out), 0640u) << "the mode a created file gets";

  // Discarded: no file at all. A name taken while the run went on is
  // replaced at the commit.
  open_and_write(&file, dir.file("gone.txt"), "x");
  output_discard(&file);
  open_and_write(&file, dir.file("raced.txt"), "complete");
  testenv::write_file(dir.file("raced.txt"), "someone else");
  ASSERT_EQ(output_commit(&file), 0);
  EXPECT_EQ(testenv::read_file(dir.file("raced.txt")), "complete");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"new.txt", "raced.txt"}));
}

// However long the target's name, the output is never written in place for
// want of room for a temporary name.
TEST(OutputFile, ALongNameIsReplacedAsAnyOther) {
  testenv::TempDir dir;
  SKIP_WITHOUT_ANONYMOUS_FILES(dir);
  const std::string out = dir.file(std::string(250, 'n'));
  testenv::write_file(out, "old");
  OutputFile file;
  open_and_write(&file, out, "new");
  EXPECT_EQ(file.way, OUTPUT_ANONYMOUS);
  EXPECT_EQ(testenv::read_file(out), "old");
  ASSERT_EQ(output_commit(&file), 0);
  EXPECT_EQ(testenv::read_file(out), "new");
  EXPECT_EQ(names_in(dir.path()).size(), 1u);
  // A new name the folder cannot hold fails at the open, not at the end.
  errno = 0;
  EXPECT_EQ(open_output(&file, dir.file(std::string(300, 'n'))), -1);
  EXPECT_EQ(errno, ENAMETOOLONG);
}

TEST(OutputFile, ALinkedTargetIsReplacedAndTheLinkStays) {
  testenv::TempDir dir;
  ASSERT_EQ(::mkdir(dir.file("real").c_str(), 0755), 0);
  testenv::write_file(dir.file("real/data.txt"), "old");
  ASSERT_EQ(::symlink("real/data.txt", dir.file("link.txt").c_str()), 0);
  OutputFile file;
  open_and_write(&file, dir.file("link.txt"), "via link");
  ASSERT_EQ(output_commit(&file), 0);
  struct stat st {};
  ASSERT_EQ(::lstat(dir.file("link.txt").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(testenv::read_file(dir.file("real/data.txt")), "via link");
  EXPECT_EQ(names_in(dir.file("real")), std::vector<std::string>{"data.txt"});
}

// The inode of a file.
ino_t inode_of(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_ino;
}

// What a rename would harm, or what no new file can stand in for, is
// staged: the target stays as it was, bytes and all, until the commit
// copies the whole result over it and cuts it to the result's length; the
// result meanwhile lies in a file without a name in the work folder.
TEST(OutputFile, WhatCannotBeReplacedIsStagedAndCopiedOverAtTheCommit) {
  testenv::TempDir dir;
  testenv::TempDir work;
  testenv::write_file(dir.file("linked.txt"), "two names, and a longer old text");
  ASSERT_EQ(::link(dir.file("linked.txt").c_str(), dir.file("second.txt").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("ro").c_str(), 0755), 0);
  testenv::write_file(dir.file("ro/out.txt"), "in a read-only folder, a longer old text");
  ASSERT_EQ(::chmod(dir.file("ro").c_str(), 0555), 0);
  std::vector<std::string> rows = {dir.file("linked.txt")};
  if (::geteuid() != 0) rows.push_back(dir.file("ro/out.txt"));  // root adds files to any folder
  const std::string folders = "/no/such/folder;" + work.path();  // the first usable one is taken
  const OutputPlan plan{folders.c_str(), 0, 0, 0};
  for (const std::string& path : rows) {
    SCOPED_TRACE(path);
    const std::string before = testenv::read_file(path);
    const ino_t inode = inode_of(path);
    OutputFile file;
    ASSERT_EQ(open_output(&file, path, &plan), 0) << std::strerror(errno);
    EXPECT_EQ(file.way, OUTPUT_STAGED);
    ASSERT_EQ(output_before_write(&file), 0) << std::strerror(errno);
    ASSERT_EQ(output_write(&file, "new", 3, nullptr), 0);
    EXPECT_EQ(testenv::read_file(path), before) << "untouched while the run goes on";
    EXPECT_TRUE(names_in(work.path()).empty()) << "the result has no name";
    output_discard(&file);
    EXPECT_EQ(testenv::read_file(path), before) << "a failed run";

    ASSERT_EQ(open_output(&file, path, &plan), 0);
    ASSERT_EQ(output_before_write(&file), 0);
    ASSERT_EQ(output_write(&file, "new", 3, nullptr), 0);
    ASSERT_EQ(output_commit(&file), 0) << std::strerror(errno);
    EXPECT_EQ(file.fd, -1);
    EXPECT_EQ(testenv::read_file(path), "new") << "copied over and cut to its length";
    EXPECT_EQ(inode_of(path), inode) << "the file itself";

    ASSERT_EQ(open_output(&file, path, &plan), 0);
    ASSERT_EQ(output_commit(&file), 0);
    EXPECT_EQ(testenv::read_file(path), "") << "a run that wrote nothing";
  }
  EXPECT_EQ(testenv::read_file(dir.file("second.txt")), "") << "both names see the same file";
  ::chmod(dir.file("ro").c_str(), 0755);
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"linked.txt", "ro", "second.txt"}));
  EXPECT_EQ(names_in(dir.file("ro")), std::vector<std::string>{"out.txt"});
  EXPECT_TRUE(names_in(work.path()).empty());
}

// A file that must be written in place and that its user may write but
// not read is written all the same: only its result's own file is read.
TEST(OutputFile, AWriteOnlyFileIsWrittenInPlace) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may read any file";
  testenv::TempDir dir;
  testenv::TempDir work;
  testenv::write_file(dir.file("wo.txt"), "old and longer");
  ASSERT_EQ(::link(dir.file("wo.txt").c_str(), dir.file("wo2.txt").c_str()), 0);
  ASSERT_EQ(::chmod(dir.file("wo.txt").c_str(), 0200), 0);
  const std::string folders = work.path();
  const OutputPlan plan{folders.c_str(), 0, 0, 0};
  OutputFile file;
  ASSERT_EQ(open_output(&file, dir.file("wo.txt"), &plan), 0) << std::strerror(errno);
  EXPECT_EQ(file.way, OUTPUT_STAGED);
  ASSERT_EQ(output_write(&file, "new", 3, nullptr), 0);
  ASSERT_EQ(output_commit(&file), 0) << std::strerror(errno);
  ASSERT_EQ(::chmod(dir.file("wo.txt").c_str(), 0600), 0);
  EXPECT_EQ(testenv::read_file(dir.file("wo2.txt")), "new");
}

// A staged output whose work folders take no file fails at its first
// write, as its own failure; the target stays as it was.
TEST(OutputFile, AStagedOutputWithoutAWorkFolderFailsAtItsFirstWrite) {
  testenv::TempDir dir;
  testenv::write_file(dir.file("linked.txt"), "old");
  ASSERT_EQ(::link(dir.file("linked.txt").c_str(), dir.file("second.txt").c_str()), 0);
  const OutputPlan plan{"/no/such/folder;;/nor/this", 0, 0, 0};
  OutputFile file;
  ASSERT_EQ(open_output(&file, dir.file("linked.txt"), &plan), 0);
  errno = 0;
  EXPECT_EQ(output_before_write(&file), -1);
  EXPECT_EQ(errno, ENOENT) << "the first folder's error";
  EXPECT_EQ(file.stage_failed, 1);
  errno = 0;
  EXPECT_EQ(output_write(&file, "x", 1, nullptr), -1) << "nothing reaches the target";
  output_discard(&file);
  EXPECT_EQ(testenv::read_file(dir.file("linked.txt")), "old");
}

// What is not a regular file, and an open descriptor of the process, is
// written streamed: a regular file behind a descriptor keeps its bytes
// until the first write.
TEST(OutputFile, DevicesFifosAndOpenDescriptorsAreWrittenStreamed) {
  testenv::TempDir dir;
  ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
  OutputFile file;
  ASSERT_EQ(open_output(&file, "/dev/null"), 0);
  EXPECT_EQ(file.way, OUTPUT_IN_PLACE);
  EXPECT_EQ(file.cut_pending, 0);
  ASSERT_EQ(output_before_write(&file), 0);
  ASSERT_EQ(output_write(&file, "gone", 4, nullptr), 0);
  ASSERT_EQ(output_commit(&file), 0);
  // A FIFO is opened as it is (a reader keeps the open from waiting).
  const int reader = ::open(dir.file("fifo").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  OutputFile fifo;
  ASSERT_EQ(open_output(&fifo, dir.file("fifo")), 0);
  EXPECT_EQ(fifo.way, OUTPUT_IN_PLACE);
  EXPECT_EQ(fifo.cut_pending, 0);
  output_discard(&fifo);
  ::close(reader);
  // A link to an open file of the process (as /dev/stdout is): the file
  // itself, never a new one beside /proc's link.
  testenv::write_file(dir.file("held.txt"), "held open");
  const int held = ::open(dir.file("held.txt").c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  const std::string through = "/proc/self/fd/" + std::to_string(held);
  OutputFile own;
  ASSERT_EQ(open_output(&own, through), 0);
  EXPECT_EQ(own.way, OUTPUT_IN_PLACE);
  EXPECT_EQ(own.cut_pending, 1);
  output_discard(&own);
  EXPECT_EQ(testenv::read_file(dir.file("held.txt")), "held open") << "a failed run before any write";
  open_and_write(&own, through, "through the descriptor");
  ASSERT_EQ(output_commit(&own), 0);
  ::close(held);
  EXPECT_EQ(testenv::read_file(dir.file("held.txt")), "through the descriptor");
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"fifo", "held.txt"}));
}

// A piece of a divided output that must be written in place reserves its
// bytes on its target's file system as it grows (there is room here), and
// its free space is its target's.
TEST(OutputFile, AStagedPieceOfADividedOutputReservesOnItsTarget) {
  testenv::TempDir dir;
  testenv::TempDir work;
  testenv::write_file(dir.file("linked.txt"), "old");
  ASSERT_EQ(::link(dir.file("linked.txt").c_str(), dir.file("second.txt").c_str()), 0);
  const std::string folders = work.path();
  const OutputPlan plan{folders.c_str(), 1, 0, 0};
  OutputFile file;
  ASSERT_EQ(open_output(&file, dir.file("linked.txt"), &plan), 0);
  ASSERT_EQ(output_before_write(&file), 0);
  if (file.way != OUTPUT_STAGED) {
    EXPECT_EQ(file.way, OUTPUT_IN_PLACE) << "a file system that reserves nothing: streamed";
    output_discard(&file);
    GTEST_SKIP() << "the file system reserves no room";
  }
  EXPECT_EQ(file.reserving, 1);
  const std::string block(100000, 'r');
  ASSERT_EQ(output_write(&file, block.data(), block.size(), nullptr), 0);
  EXPECT_GE(file.reserved, block.size());
  EXPECT_EQ(testenv::read_file(dir.file("linked.txt")), "old") << "the reservation keeps the size";
  struct statvfs target {};
  ASSERT_EQ(::statvfs(dir.path().c_str(), &target), 0);
  const int64_t free_bytes = output_free_bytes(&file);
  EXPECT_GT(free_bytes, 0);
  EXPECT_LE(static_cast<uint64_t>(free_bytes), static_cast<uint64_t>(target.f_blocks) * target.f_frsize);
  output_discard(&file);
  struct stat st {};
  ASSERT_EQ(::stat(dir.file("linked.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_size, 3);
  EXPECT_LE(st.st_blocks * 512, 64 * 1024) << "the reserved blocks were given back";
  EXPECT_EQ(testenv::read_file(dir.file("second.txt")), "old");
}

// The errors a plain open of the name would give.
TEST(OutputFile, NamesThatCannotBeWrittenFailAtTheOpen) {
  testenv::TempDir dir;
  ASSERT_EQ(::symlink("nowhere/at/all", dir.file("dangling").c_str()), 0);
  ASSERT_EQ(::mkdir(dir.file("folder").c_str(), 0755), 0);
  testenv::write_file(dir.file("file"), "x");
  struct Row {
    std::string path;
    int error;
  } rows[] = {
      {"", ENOENT},
      {dir.file("missing/out.txt"), ENOENT},
      {dir.file("dangling"), ENOENT},
      {dir.file("file/out.txt"), ENOTDIR},
      {dir.file("folder"), EISDIR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.path);
    OutputFile file;
    errno = 0;
    EXPECT_EQ(open_output(&file, row.path), -1);
    EXPECT_EQ(errno, row.error) << std::strerror(errno);
  }
  EXPECT_EQ(names_in(dir.path()), (std::vector<std::string>{"dangling", "file", "folder"}));
  // A dangling link into an existing folder: the file it names is made.
  ASSERT_EQ(::symlink("made.txt", dir.file("ahead").c_str()), 0);
  OutputFile file;
  open_and_write(&file, dir.file("ahead"), "made");
  ASSERT_EQ(output_commit(&file), 0);
  EXPECT_EQ(testenv::read_file(dir.file("made.txt")), "made");
}

// The old file's extended attributes come over to the new one.
TEST(OutputFile, ExtendedAttributesComeOver) {
  testenv::TempDir dir;
  const std::string out = dir.file("out.txt");
  testenv::write_file(out, "old");
  const std::string value = "kept across runs";
  if (::setxattr(out.c_str(), "user.dvx.test", value.data(), value.size(), 0) != 0)
    GTEST_SKIP() << "the file system takes no user attributes: " << std::strerror(errno);
  OutputFile file;
  open_and_write(&file, out, "new");
  ASSERT_EQ(output_commit(&file), 0);
  char back[64] = {};
  const ssize_t n = ::getxattr(out.c_str(), "user.dvx.test", back, sizeof back);
  ASSERT_GE(n, 0) << std::strerror(errno);
  EXPECT_EQ(std::string(back, static_cast<size_t>(n)), value);
  EXPECT_EQ(testenv::read_file(out), "new");
}

// A file system without files without a name: the new file is made under
// a short temporary name beside the target and renamed over it.
TEST(OutputFile, WithoutAnonymousFilesATemporaryNameStandsIn) {
  FileOps ops = *file_ops_system();
  ops.open_anonymous = [](const char*, const char*, mode_t) -> int {
    errno = EOPNOTSUPP;
    return -1;
  };
  const FileOps* before = file_ops_install(&ops);
  testenv::TempDir dir;
  const std::string out = dir.file(std::string(250, 'o'));
  testenv::write_file(out, "old");
  ASSERT_EQ(::chmod(out.c_str(), 0604), 0);
  OutputFile file;
  open_and_write(&file, out, "new");
  EXPECT_EQ(file.way, OUTPUT_NAMED_TEMP);
  std::vector<std::string> names = names_in(dir.path());
  ASSERT_EQ(names.size(), 2u);
  EXPECT_EQ(names[0].size(), OUTPUT_TEMP_NAME_LENGTH) << names[0];
  EXPECT_EQ(names[0].rfind(".dvxtmp.", 0), 0u) << names[0];
  EXPECT_EQ(testenv::read_file(out), "old");
  ASSERT_EQ(output_commit(&file), 0);
  EXPECT_EQ(testenv::read_file(out), "new");
  EXPECT_EQ(mode_of(out), 0604u);
  EXPECT_EQ(names_in(dir.path()).size(), 1u);

  open_and_write(&file, out, "lost");
  output_discard(&file);
  EXPECT_EQ(testenv::read_file(out), "new");
  EXPECT_EQ(names_in(dir.path()).size(), 1u);
  // A new name.
  open_and_write(&file, dir.file("new.txt"), "fresh");
  ASSERT_EQ(output_commit(&file), 0);
  EXPECT_EQ(testenv::read_file(dir.file("new.txt")), "fresh");
  EXPECT_EQ(names_in(dir.path()).size(), 2u);
  file_ops_install(before);
}

// A commit that cannot put the file in place leaves the target as it was
// and nothing beside it.
TEST(OutputFile, AFailedCommitLeavesTheTarget) {
  FileOps ops = *file_ops_system();
  ops.link_fd = [](int, const char*) -> int {
    errno = EIO;
    return -1;
  };
  const FileOps* before = file_ops_install(&ops);
  testenv::TempDir dir;
  testenv::write_file(dir.file("out.txt"), "old");
  OutputFile file;
  for (const char* name : {"out.txt", "new.txt"}) {
    SCOPED_TRACE(name);
    open_and_write(&file, dir.file(name), "new");
    errno = 0;
    EXPECT_EQ(output_commit(&file), -1);
    EXPECT_EQ(errno, EIO);
    EXPECT_EQ(file.fd, -1);
  }
  file_ops_install(before);
  EXPECT_EQ(testenv::read_file(dir.file("out.txt")), "old");
  EXPECT_EQ(names_in(dir.path()), std::vector<std::string>{"out.txt"});
}

}  // namespace
}  // namespace test_output_file

#undef SKIP_WITHOUT_ANONYMOUS_FILES
