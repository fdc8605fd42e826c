// A test's body run as another user, for the tests that need one and run
// as root: in a child process that becomes the user nobody.
#pragma once

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace usertest {

constexpr uid_t kNobody = 65534;

// Runs body (answering an exit status) in a child process as nobody: the
// child's exit status, 126 when it could not become nobody, -1 when a
// signal ended it.
template <typename Body>
int as_nobody(Body body) {
  const pid_t child = ::fork();
  if (child == 0) {
    if (::setgroups(0, nullptr) != 0 || ::setresgid(kNobody, kNobody, kNobody) != 0 ||
        ::setresuid(kNobody, kNobody, kNobody) != 0)
      ::_exit(126);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace usertest
