// PtyProcess: a program run on a pseudo-terminal of its own, as a user would
// run it in an 80x25 terminal window, for the end-to-end tests. The test
// reads what the program writes (so the program never blocks on a full
// terminal), types keys at it, signals it and waits for its exit.
// One thread; the test's own.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zol::e2e {

class PtyProcess {
 public:
  PtyProcess() = default;
  ~PtyProcess();  // kills a program still running
  PtyProcess(const PtyProcess&) = delete;
  PtyProcess& operator=(const PtyProcess&) = delete;

  // Starts `program` with `args` in `cwd`, with `env` ("NAME=value") added
  // to the test's environment, on a new terminal of cols x rows. False when
  // the terminal or the process cannot be made.
  bool Start(const std::string& program, const std::vector<std::string>& args,
             const std::string& cwd, const std::vector<std::string>& env, int cols = 80,
             int rows = 25);
  // Reads what the program has written, waiting up to `ms` for it.
  void Pump(int ms);
  // Everything the program has written so far.
  const std::string& Output() const { return output_; }
  // Types bytes at the program.
  bool Type(std::string_view bytes);
  void Signal(int sig);
  // The exit status (128 + signal for a signal), reading the terminal while
  // waiting; nothing when the program still runs after `limit`.
  std::optional<int> WaitExit(std::chrono::milliseconds limit);
  pid_t Pid() const { return pid_; }

 private:
  pid_t pid_ = -1;
  int master_ = -1;
  std::string output_;
};

// Waits until pred() holds, calling pump() between looks; false at the limit.
template <typename Pred, typename Pump>
bool WaitFor(std::chrono::milliseconds limit, Pred pred, Pump pump) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!pred()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    pump();
  }
  return true;
}

std::string ReadWholeFile(const std::string& path);

}  // namespace zol::e2e
