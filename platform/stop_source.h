// StopSource: tells the console that the program has been asked to end from
// outside (SIGTERM, SIGHUP, the terminal hung up). The console then throws
// Terminated once from its next key read or wait, and the program's main
// catches it and runs its orderly shutdown. The terminal session
// (terminal_session.h) is the program's source; tests use their own.
// Used from the main loop's thread only.
#pragma once

#include <exception>

namespace zol::platform {

class StopSource {
 public:
  virtual ~StopSource() = default;
  virtual bool StopRequested() const = 0;
};

// Thrown by Console (KeyPressed, ReadKey, Delay, WaitForEvent) the first time
// it sees StopRequested(); never again after that, so that the shutdown can
// still read keys and wait.
class Terminated : public std::exception {
 public:
  const char* what() const noexcept override { return "ZOL was asked to end"; }
};

}  // namespace zol::platform
