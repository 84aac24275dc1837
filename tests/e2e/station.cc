/*
 * Runs tncsim and zol as child programs in a temporary folder and lets a test wait on either one's
 * effects. The simulator has to start first when zol uses the default port, because that port is
 * the link tncsim makes in the folder. Waits are driven by one program's terminal, zol's if it was
 * started, while the other's output is drained on each check. Lock files are matched to zol by
 * process number and by the time noted just before its start.
 */
#include "e2e/station.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <utility>

#include "fakes/real_files.h"
#include "fakes/temp_folder.h"

namespace zol::e2e {

namespace fs = std::filesystem;

std::vector<std::string> UucpLocksOf(pid_t pid, fs::file_time_type since) {
  std::vector<std::string> found;
  std::error_code ec;
  // With the error code passed, a folder that cannot be opened gives an empty loop and so an empty
  // result, not an exception.
  for (const auto& entry : fs::directory_iterator(kUucpLockDir, ec)) {
    if (!entry.path().filename().string().starts_with("LCK..")) continue;
    const std::string text = zol::testing::FileText(entry.path()).value_or("");
    // atol skips leading blanks, so a padded "      1234" matches process 1234; an empty or
    // unreadable file counts as 0.
    if (std::atol(text.c_str()) != pid) continue;
    if (fs::last_write_time(entry.path(), ec) < since || ec) continue;
    found.push_back(entry.path().string());
  }
  return found;
}

Station::Station() {
  dir_ = zol::testing::MakeTempFolder("zol_e2e").string();
  if (const char* bin = std::getenv("ZOL_BIN_DIR")) bin_dir_ = bin;
  link_ = dir_ + "/tnc";
  transcript_ = dir_ + "/transcript.bin";
}

Station::~Station() {
  // Both programs must be gone before the folder is removed, since they work in it.
  zol_.reset();
  sim_.reset();
  std::error_code ec;
  fs::remove_all(dir_, ec);
}

std::string Station::Transcript() const { return zol::testing::FileText(transcript_).value_or(""); }

::testing::AssertionResult Station::StartSimulator(const std::vector<std::string>& args) {
  if (bin_dir_.empty()) return ::testing::AssertionFailure() << "ZOL_BIN_DIR is not set";
  LaunchOptions launch;
  launch.path = bin_dir_ + "/tncsim";
  launch.args = {"--link", link_, "--transcript", transcript_};
  launch.args.insert(launch.args.end(), args.begin(), args.end());
  launch.cwd = dir_;
  std::string error;
  sim_ = PtyProgram::Start(launch, error);
  if (!sim_) return ::testing::AssertionFailure() << "tncsim: " << error;
  if (!sim_->WaitUntil([&] { return fs::exists(link_); }, kPatienceMs)) {
    return ::testing::AssertionFailure() << "tncsim made no link\n" << sim_->ScreenText();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult Station::StartZol() { return StartZol({{"ZOL_COM1", link_}}); }

::testing::AssertionResult Station::StartZol(
    const std::vector<std::pair<std::string, std::string>>& env) {
  LaunchOptions launch;
  launch.env = env;
  return StartZol(std::move(launch));
}

::testing::AssertionResult Station::StartZol(LaunchOptions launch) {
  if (bin_dir_.empty()) return ::testing::AssertionFailure() << "ZOL_BIN_DIR is not set";
  launch.path = bin_dir_ + "/zol";
  launch.cwd = dir_;
  std::string error;
  // A second of slack: file times come from a coarser clock than now().
  zol_started_ = fs::file_time_type::clock::now() - std::chrono::seconds(1);
  zol_ = PtyProgram::Start(launch, error);
  if (!zol_) return ::testing::AssertionFailure() << "zol: " << error;
  return ::testing::AssertionSuccess();
}

std::vector<std::string> Station::ZolLocks() const {
  // The process number outlives zol's exit but not StopZol, after which the list is empty even if
  // a lock file remains.
  if (!zol_) return {};
  return UucpLocksOf(zol_->Pid(), zol_started_);
}

bool Station::WaitUntil(const std::function<bool()>& done, int timeout_ms) {
  // zol's screen is read while waiting, tncsim's output drained so that it never blocks.
  PtyProgram* reader = zol_ ? zol_.get() : sim_.get();
  // With neither program there is nothing to read, so the condition is checked once and the
  // time-out is ignored.
  if (reader == nullptr) return done();
  return reader->WaitUntil(
      [&] {
        if (sim_ && reader != sim_.get()) sim_->Pump(0);
        return done();
      },
      timeout_ms);
}

void Station::Pump(int ms) {
  WaitUntil([] { return false; }, ms);
}

}  // namespace zol::e2e
