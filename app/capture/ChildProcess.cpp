/*
 * Spawns a helper with its standard output on a pipe, reads that pipe until it closes, then reaps
 * the process. Cancellation and the deadline are checked in both the reading and the reaping loop,
 * and either one leads to SIGKILL. Once the spawn has succeeded, every path goes through the
 * reaping loop, so no zombie is left behind by a normal return.
 */
#include "capture/ChildProcess.h"

#include <cerrno>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace ruvqr::capture {

namespace {

// Closes a file descriptor when it goes out of scope.
class TFd {
public:
  explicit TFd(int fd = -1) : FFd(fd) {}
  ~TFd() { reset(); }
  TFd(const TFd &) = delete;
  TFd &operator=(const TFd &) = delete;
  int get() const { return FFd; }
  void reset() {
    if (FFd >= 0)
      ::close(FFd);
    // Forgetting the number keeps the destructor from closing it again, when it may already belong
    // to another file.
    FFd = -1;
  }

private:
  int FFd;
};

// Frees the spawn attributes and file actions on every path.
struct TSpawnSetup {
  posix_spawn_file_actions_t Actions{};
  TSpawnSetup() { posix_spawn_file_actions_init(&Actions); }
  ~TSpawnSetup() { posix_spawn_file_actions_destroy(&Actions); }
  TSpawnSetup(const TSpawnSetup &) = delete;
  TSpawnSetup &operator=(const TSpawnSetup &) = delete;
};

} // namespace

TChildResult RunChild(const std::string &program, const std::vector<std::string> &arguments,
                      std::chrono::milliseconds limit, const std::atomic<bool> *cancel,
                      const std::vector<std::string> &environment) {
  TChildResult result;
  int pipeEnds[2];
  // Close-on-exec keeps both original ends out of the helper; the copy that dup2 makes on its
  // standard output does not inherit the flag.
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0) {
    result.Error = std::string("no pipe: ") + std::strerror(errno);
    return result;
  }
  TFd readEnd(pipeEnds[0]);
  TFd writeEnd(pipeEnds[1]);

  TSpawnSetup setup;
  posix_spawn_file_actions_addopen(&setup.Actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&setup.Actions, writeEnd.get(), STDOUT_FILENO);

  std::vector<std::string> words{program};
  words.insert(words.end(), arguments.begin(), arguments.end());
  // These pointers refer into the strings of `words`, which must stay unchanged until the spawn.
  std::vector<char *> argv;
  for (std::string &word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);

  // The environment: every entry of this process whose name `environment`
  // does not set, then `environment`.
  std::vector<std::string> variables;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    const std::string variable(*entry);
    // The name keeps its "=", so an own entry "PATH=/bin" replaces "PATH=/usr/bin" but leaves
    // "PATHEXT=x" alone.
    const std::string name = variable.substr(0, variable.find('=') + 1);
    bool replaced = false;
    for (const std::string &own : environment)
      replaced = replaced || own.compare(0, name.size(), name) == 0;
    if (!replaced)
      variables.push_back(variable);
  }
  variables.insert(variables.end(), environment.begin(), environment.end());
  std::vector<char *> envp;
  for (std::string &variable : variables)
    envp.push_back(variable.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  // No search through PATH takes place: `program` has to be a usable path. Failure comes back as
  // the return value, not in errno.
  const int spawned =
      ::posix_spawn(&pid, program.c_str(), &setup.Actions, nullptr, argv.data(), envp.data());
  // While this process held a write end, the read below would never see the end of the output.
  writeEnd.reset();
  if (spawned != 0) {
    result.Error = program + ": " + std::strerror(spawned);
    return result;
  }

  // The time starts after the spawn; a limit of zero kills the helper on the first check.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  bool open = true;
  bool killed = false;
  char buffer[4096];
  while (open) {
    if ((cancel != nullptr && cancel->load()) || std::chrono::steady_clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      killed = true;
      result.Error = cancel != nullptr && cancel->load() ? "cancelled" : "took too long";
      break;
    }
    pollfd watch{readEnd.get(), POLLIN, 0};
    // Waiting at most 20 ms at a time bounds how long a cancel goes unnoticed while the helper is
    // silent.
    const int ready = ::poll(&watch, 1, 20);
    if (ready < 0 && errno != EINTR)
      break;
    if (ready <= 0)
      continue;
    const ssize_t n = ::read(readEnd.get(), buffer, sizeof buffer);
    if (n > 0)
      result.Output.append(buffer, static_cast<std::size_t>(n));
    else if (n == 0 || errno != EINTR)
      open = false;
  }
  // Output closed: the helper is ending (or was killed); reap it. A helper
  // that closed its output but lingers is killed at the deadline.
  int status = 0;
  for (;;) {
    // After SIGKILL a blocking wait is fine, since that signal cannot be caught or ignored; before
    // it, WNOHANG keeps the deadline checks running.
    const pid_t done = ::waitpid(pid, &status, killed ? 0 : WNOHANG);
    if (done == pid)
      break;
    if (done < 0 && errno != EINTR) {
      status = -1;
      break;
    }
    if (!killed &&
        ((cancel != nullptr && cancel->load()) || std::chrono::steady_clock::now() >= deadline)) {
      ::kill(pid, SIGKILL);
      killed = true;
      result.Error = "took too long";
      continue;
    }
    if (!killed)
      ::usleep(5000);
  }
  // A killed helper keeps Finished false and ExitStatus -1, though output read so far is still
  // returned.
  if (!killed && status != -1) {
    result.Finished = true;
    result.ExitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status))
      result.Error = std::string("ended by signal ") + std::to_string(WTERMSIG(status));
  }
  return result;
}

} // namespace ruvqr::capture
