// The real dravowin, offscreen, given a FIFO where it expects a storage
// file: it must not wait in the FIFO's open (which would freeze its window
// with no message until some program writes to the FIFO). It answers at
// once with its message for a file it cannot read and stays open, so that
// a termination request still ends it normally.
//
// A program that waits in the open counts as a reader of the FIFO: an open
// of the writing side that does not wait then succeeds, where it fails
// with ENXIO while nobody has the FIFO open. (That open also ends such a
// wait, so the test ends either way; its ctest time limit is a second
// guard.)
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "gui/e2e/dravowin_support.h"

namespace test_dravowin_fifo {
namespace {

using dravowin_e2e::Dravowin;

TEST(DravowinFifo, AStorageFileThatIsAFifoIsAnsweredAtOnce) {
  Dravowin app;
  const std::string fifo = app.dir.file("s.ini");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  app.start(DVX_E2E_REGISTRY, {fifo});
  ASSERT_FALSE(app.wait_for_history().empty());
  ASSERT_TRUE(app.wait_for_handler());
  // Time for the posted Run to reach the file.
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  errno = 0;
  const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  const int err = errno;
  if (writer >= 0) ::close(writer);
  EXPECT_EQ(writer, -1) << "dravowin waits in the FIFO's open";
  EXPECT_EQ(err, ENXIO);
  // It still answers: a termination request ends it.
  EXPECT_EQ(app.terminate(), 0);
  struct stat st;
  ASSERT_EQ(::lstat(fifo.c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

}  // namespace
}  // namespace test_dravowin_fifo
