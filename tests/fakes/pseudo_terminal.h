// PseudoTerminal: a pseudo-terminal pair that stands in for a serial line.
// The slave side is opened by a serial port (its path goes into ZOL_COM1);
// the master side plays the TNC. Used by the serial port's tests and the idle
// benchmark. Not thread-safe: one thread uses it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <string>
#include <string_view>

namespace zol::testing {

class PseudoTerminal {
 public:
  PseudoTerminal() = default;
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  // Creates the pair. The slave stays open here as well, so the pair lives on
  // while a port opens and closes it. False (with errno set) on failure.
  bool Open();
  // The slave's device path, e.g. /dev/pts/3.
  const std::string& SlavePath() const { return slave_path_; }
  int MasterFd() const { return master_fd_; }
  int SlaveFd() const { return slave_fd_; }

  // The TNC side: writes all of `bytes`, waiting while the line is full.
  bool WriteMaster(std::string_view bytes);
  // Reads up to `max` bytes that have arrived, waiting at most `timeout_ms`
  // for the first; then takes only what is already there.
  std::string ReadMaster(size_t max, int timeout_ms);
  // Hangs up the TNC side: the slave then reads end of file / EIO.
  void CloseMaster();
  // Both sides closed, as when the program on the other end has ended: the
  // system may then hand the number to the next pseudo-terminal made.
  void Release() {
    CloseMaster();
    if (slave_fd_ >= 0) close(slave_fd_);
    slave_fd_ = -1;
  }

 private:
  int master_fd_ = -1;
  int slave_fd_ = -1;
  std::string slave_path_;
};

inline PseudoTerminal::~PseudoTerminal() {
  CloseMaster();
  if (slave_fd_ >= 0) close(slave_fd_);
}

inline bool PseudoTerminal::Open() {
  char name[PATH_MAX];
  if (openpty(&master_fd_, &slave_fd_, name, nullptr, nullptr) != 0) return false;
  fcntl(master_fd_, F_SETFD, FD_CLOEXEC);
  fcntl(slave_fd_, F_SETFD, FD_CLOEXEC);
  fcntl(master_fd_, F_SETFL, fcntl(master_fd_, F_GETFL) | O_NONBLOCK);
  // Raw until a port sets it up, so nothing the TNC side writes is echoed
  // back or changed on the way.
  termios t{};
  if (tcgetattr(slave_fd_, &t) == 0) {
    cfmakeraw(&t);
    tcsetattr(slave_fd_, TCSANOW, &t);
  }
  slave_path_ = name;
  return true;
}

inline bool PseudoTerminal::WriteMaster(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(master_fd_, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && errno != EAGAIN) return false;
    pollfd p{master_fd_, POLLOUT, 0};
    if (poll(&p, 1, 5000) <= 0) return false;
  }
  return true;
}

inline std::string PseudoTerminal::ReadMaster(size_t max, int timeout_ms) {
  std::string out;
  pollfd p{master_fd_, POLLIN, 0};
  if (poll(&p, 1, timeout_ms) <= 0) return out;
  char buf[4096];
  while (out.size() < max) {
    const size_t want = max - out.size() < sizeof buf ? max - out.size() : sizeof buf;
    const ssize_t n = read(master_fd_, buf, want);
    if (n <= 0) break;
    out.append(buf, static_cast<size_t>(n));
  }
  return out;
}

inline void PseudoTerminal::CloseMaster() {
  if (master_fd_ >= 0) close(master_fd_);
  master_fd_ = -1;
}

}  // namespace zol::testing
