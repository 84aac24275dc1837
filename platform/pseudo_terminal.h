// PseudoTerminal: a pseudo-terminal pair that stands in for a serial line.
// The slave side is opened by a serial port (its path goes into ZOL_COM1);
// the master side plays the TNC. Used by the serial port's tests, the idle
// benchmark and the TNC simulator. Not thread-safe: one thread uses it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zol::platform {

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

 private:
  int master_fd_ = -1;
  int slave_fd_ = -1;
  std::string slave_path_;
};

}  // namespace zol::platform
