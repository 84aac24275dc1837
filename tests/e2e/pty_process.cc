/*
 * Runs a child on a pseudo-terminal made by forkpty and gathers its output through a non-blocking
 * master descriptor. Start sets the pid and the master that the other methods work on. Pump does
 * the reading, and WaitExit calls it between looks so that a child with much left to write can
 * still finish.
 */
#include "pty_process.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace zol::e2e {

PtyProcess::~PtyProcess() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
}

bool PtyProcess::Start(const std::string& program, const std::vector<std::string>& args,
                       const std::string& cwd, const std::vector<std::string>& env, int cols,
                       int rows) {
  // Everything the child needs is made before the fork.
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // These pointers lead into argv_text, so its strings must not change or move before execv.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> env_text = env;

  winsize size{};
  size.ws_col = static_cast<unsigned short>(cols);
  size.ws_row = static_cast<unsigned short>(rows);
  const pid_t pid = forkpty(&master_, nullptr, nullptr, &size);
  if (pid < 0) return false;
  if (pid == 0) {
    if (chdir(cwd.c_str()) != 0) _exit(126);
    // putenv keeps the pointer instead of copying, so env_text has to live until execv.
    for (std::string& e : env_text) putenv(e.data());
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  pid_ = pid;
  // Lets the read loop in Pump end with EAGAIN once the terminal is drained, instead of hanging
  // there.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  return true;
}

void PtyProcess::Pump(int ms) {
  if (master_ < 0) return;
  pollfd p{master_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return;
  char buf[4096];
  for (;;) {
    const ssize_t n = read(master_, buf, sizeof buf);
    if (n <= 0) return;  // EAGAIN, or EIO once the program has closed the terminal
    output_.append(buf, static_cast<size_t>(n));
  }
}

bool PtyProcess::Type(std::string_view bytes) {
  return master_ >= 0 &&
         write(master_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
}

void PtyProcess::Signal(int sig) {
  if (pid_ > 0) kill(pid_, sig);
}

std::optional<int> PtyProcess::WaitExit(std::chrono::milliseconds limit) {
  int status = 0;
  const bool ended = WaitFor(
      limit, [&] { return pid_ > 0 && waitpid(pid_, &status, WNOHANG) == pid_; },
      [&] { Pump(10); });
  if (!ended) return std::nullopt;
  // The reaped pid may be given to another process, so Signal and the destructor must no longer
  // see it.
  pid_ = -1;
  // Collects what was written between the last look and the exit.
  Pump(0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string ReadWholeFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace zol::e2e
