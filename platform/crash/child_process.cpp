/*
 * Feeds the input through a pipe to a child process, then blocks until it ends. Writing finishes,
 * or stops because nobody reads any more, before the wait begins, so a slow child holds up the
 * caller.
 */
#include "platform/crash/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/win/process.h"

namespace platform::crash {

namespace {

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the child stopped reading
    data.remove_prefix(static_cast<size_t>(n));
  }
}

}  // namespace

int RunProgramWithInput(const std::string& program, const std::vector<std::string>& args,
                        std::string_view input) {
  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return -1;
  pid_t child = -1;
  const int spawned = platform::SpawnProgram(program, args, {}, pipeFds[0], &child);
  close(pipeFds[0]);
  if (spawned != 0) {
    close(pipeFds[1]);
    return -1;
  }
  // A child that exits without reading must not kill us with SIGPIPE.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t previous;
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
  WriteAll(pipeFds[1], input);
  // Gives the child end of file; one that reads to the end would otherwise never finish, nor would
  // the wait below.
  close(pipeFds[1]);
  // Consumes a SIGPIPE left pending by a failed write, which would otherwise be delivered once the
  // old mask returns.
  timespec noWait{0, 0};
  while (sigtimedwait(&pipeSignal, nullptr, &noWait) > 0) {
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);

  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace platform::crash
