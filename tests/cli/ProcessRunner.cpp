/*
 * Runs a program with its three standard streams on pipes, feeds it the given input and collects
 * its output, error text and exit code. The parent sets up pipes and arguments, forks, closes the
 * ends that belong to the child, and then polls until both output streams have ended. Only then
 * does it wait for the child, so a call lasts as long as the child keeps those streams open.
 */
#include "ProcessRunner.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

namespace ruvqr::clitest {

namespace {

// Owns both ends, 0 for reading and 1 for writing; -1 marks a closed end. O_CLOEXEC keeps stray
// copies out of the executed program, while the dup2 copies stay open.
struct TPipe {
  std::array<int, 2> fd{-1, -1};
  TPipe() {
    if (::pipe2(fd.data(), O_CLOEXEC) != 0)
      throw std::runtime_error("pipe failed");
  }
  ~TPipe() { CloseBoth(); }
  TPipe(const TPipe &) = delete;
  TPipe &operator=(const TPipe &) = delete;
  void Close(int end) {
    if (fd[end] >= 0)
      ::close(fd[end]);
    fd[end] = -1;
  }
  void CloseBoth() {
    Close(0);
    Close(1);
  }
};

} // namespace

TProcessResult RunProcess(const std::string &program, const std::vector<std::string> &args,
                          const std::string &standardInput) {
  TPipe in, out, err;
  std::vector<std::string> argvStrings{program};
  argvStrings.insert(argvStrings.end(), args.begin(), args.end());
  std::vector<char *> argv;
  for (std::string &s : argvStrings)
    argv.push_back(s.data());
  argv.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid < 0)
    throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(in.fd[0], 0);
    ::dup2(out.fd[1], 1);
    ::dup2(err.fd[1], 2);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  in.Close(0);
  // While the parent held this write end, reading out would never reach its end.
  out.Close(1);
  err.Close(1);
  // Writing to a child that has exited must not kill the test.
  std::signal(SIGPIPE, SIG_IGN);

  TProcessResult result;
  std::size_t written = 0;
  if (standardInput.empty())
    in.Close(1);
  std::array<char, 65536> buffer{};
  while (out.fd[0] >= 0 || err.fd[0] >= 0) {
    std::vector<pollfd> fds;
    if (in.fd[1] >= 0)
      fds.push_back({in.fd[1], POLLOUT, 0});
    if (out.fd[0] >= 0)
      fds.push_back({out.fd[0], POLLIN, 0});
    if (err.fd[0] >= 0)
      fds.push_back({err.fd[0], POLLIN, 0});
    if (::poll(fds.data(), fds.size(), -1) < 0) {
      if (errno == EINTR)
        continue;
      break;
    }
    for (const pollfd &p : fds) {
      if (p.revents == 0)
        continue;
      if (p.fd == in.fd[1]) {
        const ssize_t n =
            ::write(p.fd, standardInput.data() + written, standardInput.size() - written);
        if (n > 0)
          written += static_cast<std::size_t>(n);
        // A failed write, such as to a child that has exited, ends the input without failing the
        // run.
        if (n < 0 || written == standardInput.size())
          in.Close(1);
        continue;
      }
      const ssize_t n = ::read(p.fd, buffer.data(), buffer.size());
      TPipe &pipe = p.fd == out.fd[0] ? out : err;
      if (n <= 0) {
        pipe.Close(0);
        continue;
      }
      (p.fd == out.fd[0] ? result.Out : result.Err)
          .append(buffer.data(), static_cast<std::size_t>(n));
    }
  }
  in.Close(1);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // A child ended by a signal gives -1; 127 can also mean that execv failed.
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

} // namespace ruvqr::clitest
