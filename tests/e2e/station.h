// Station: a station folder of its own for one end-to-end test, in which the
// test runs the real tncsim and the real zol on pseudo-terminals (PtyProgram):
// tncsim makes the TNC's device link in the folder and keeps a transcript of
// everything the host sent it; zol runs in the folder with ZOL_COM1 (or
// another port variable) naming that link. The folder and both programs go
// with the Station. The programs' output is read only while a Wait... or
// Pump call runs; one test thread.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "e2e/pty_program.h"

namespace zol::e2e {

// Liveness limit of each wait; everything normally takes well under a second.
inline constexpr int kPatienceMs = PtyProgram::kWaitLimitMs;

// Where zol puts the UUCP lock files of its serial devices, and those of
// them that name process `pid` and were written at `since` or later. The
// folder is the machine's own: a lock file left there long ago by a program
// that was killed may name a process number that has since come round again.
inline constexpr const char* kUucpLockDir = "/var/lock";
std::vector<std::string> UucpLocksOf(pid_t pid, std::filesystem::file_time_type since);

class Station {
 public:
  // Makes the folder, named after the running test.
  Station();
  // Ends zol, then tncsim, and removes the folder.
  ~Station();
  Station(const Station&) = delete;
  Station& operator=(const Station&) = delete;

  const std::string& Dir() const { return dir_; }
  // Where the programs are (ZOL_BIN_DIR); empty when the test runs without it.
  const std::string& BinDir() const { return bin_dir_; }
  // The TNC's device link tncsim makes, and its transcript file.
  const std::string& Link() const { return link_; }
  const std::string& TranscriptPath() const { return transcript_; }
  // Everything the host has sent the TNC so far.
  std::string Transcript() const;

  // Starts tncsim with --link and --transcript, then `args`, and waits
  // until its link is there.
  ::testing::AssertionResult StartSimulator(const std::vector<std::string>& args = {});
  // Starts zol in the folder with ZOL_COM1 naming the link, or with `env`
  // instead; it does not wait for the start-up.
  ::testing::AssertionResult StartZol();
  ::testing::AssertionResult StartZol(const std::vector<std::pair<std::string, std::string>>& env);
  // The same on the terminal `terminal` describes (its size, character set
  // and environment, which must name the port); its path and folder are
  // zol's and the station's.
  ::testing::AssertionResult StartZol(LaunchOptions terminal);
  // The running programs; null before their start and after their stop.
  PtyProgram* Simulator() const { return sim_.get(); }
  PtyProgram* Zol() const { return zol_.get(); }
  // The lock files of the zol started last, while it runs and after it ended.
  std::vector<std::string> ZolLocks() const;
  // Kills the program if it still runs.
  void StopZol() { zol_.reset(); }
  void StopSimulator() { sim_.reset(); }

  // Reads both programs' output until `done` holds or the time-out; whether it held.
  bool WaitUntil(const std::function<bool()>& done, int timeout_ms = kPatienceMs);
  // Reads both programs' output for `ms` milliseconds.
  void Pump(int ms);

 private:
  std::string dir_, bin_dir_, link_, transcript_;
  std::unique_ptr<PtyProgram> sim_, zol_;
  std::filesystem::file_time_type zol_started_;
};

}  // namespace zol::e2e
