// dvx_private_env COMMAND [ARG...]: runs a command line in the private
// environment of the tests (private_environment.h), for the tests whose
// command is a script or a program without the test programs' start-up.
// The environment is entered before main; the command runs as a child so
// that the private folder is removed when it ends. The exit code is the
// command's, or 128 + the signal that ended it.
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "support/private_environment.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: dvx_private_env COMMAND [ARG...]\n");
    return 2;
  }
  if (!private_environment::enter()) {
    std::fprintf(stderr, "dvx_private_env: no private folder could be made\n");
    return 1;
  }
  const pid_t pid = ::fork();
  if (pid < 0) {
    std::perror("dvx_private_env: fork");
    return 1;
  }
  if (pid == 0) {
    ::execvp(argv[1], argv + 1);
    std::fprintf(stderr, "dvx_private_env: %s: %s\n", argv[1], std::strerror(errno));
    ::_exit(127);
  }
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
    if (errno != EINTR) return 1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
