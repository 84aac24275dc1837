// The real zol ends cleanly wherever it is asked to: every signal that asks
// it to end runs the orderly shutdown (exit code 0, the TNC's exit settings,
// the serial device's settings, its lock and the user's terminal given back),
// every fault signal gives the terminal, the device and the lock back before
// the process dies, and a missing port ends it with the reason on the user's
// own screen. A second zol in the same station folder touches nothing and
// says who works there.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "e2e/pty_program.h"
#include "e2e/station.h"
#include "fakes/real_files.h"

namespace zol::e2e {
namespace {
namespace fs = std::filesystem;

// Each file of the folder with its size and change time, but the
// simulator's own (its link and transcript).
std::map<std::string, std::tuple<uintmax_t, fs::file_time_type>> FolderState(
    const std::string& dir) {
  std::map<std::string, std::tuple<uintmax_t, fs::file_time_type>> files;
  for (const auto& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name == "tnc" || name == "transcript.bin") continue;
    files[name] = {fs::file_size(e.path()), fs::last_write_time(e.path())};
  }
  return files;
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

class ShutdownE2eTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (device_fd_ >= 0) close(device_fd_);
  }

  void StartSimulatorAndZol() {
    ASSERT_TRUE(station_.StartSimulator());
    sim_ = station_.Simulator();
    // Our own hold on the device: its settings as they are before zol runs.
    device_fd_ = open(station_.Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(device_fd_, 0);
    ASSERT_EQ(tcgetattr(device_fd_, &device_before_), 0);
    ASSERT_TRUE(station_.StartZol());
    zol_ = station_.Zol();
    // The start-up is over once the TNC has had the set-up's last lone CR
    // and the logbook's indexes are there.
    ASSERT_TRUE(station_.WaitUntil([&] {
      return station_.Transcript().ends_with("[A\r\r") &&
             fs::exists(station_.Dir() + "/ZUDADA.CLL");
    })) << station_.Transcript();
  }

  Station station_;
  PtyProgram* sim_ = nullptr;
  PtyProgram* zol_ = nullptr;
  int device_fd_ = -1;
  termios device_before_{};
};

// Every signal whose default action ends a process. Those sent to ask a
// program to end (and the resource limits') run the orderly shutdown: exit
// code 0 and the TNC's exit settings. The faults put everything back from
// the handler and then take their course (a sanitizer's report may end the
// process with its own exit code instead of the signal). The interrupt and
// quit signals never end ZOL, nor does a broken pipe (a write that fails):
// it goes on working and leaves when the user asks.
enum class Outcome { kOrderly, kFault, kIgnored };
struct SignalCase {
  const char* name;
  int sig;
  Outcome outcome;
};

void PrintTo(const SignalCase& c, std::ostream* os) { *os << c.name; }

std::vector<SignalCase> SignalCases() {
  return {
      {"SIGTERM", SIGTERM, Outcome::kOrderly},   {"SIGHUP", SIGHUP, Outcome::kOrderly},
      {"SIGUSR1", SIGUSR1, Outcome::kOrderly},   {"SIGUSR2", SIGUSR2, Outcome::kOrderly},
      {"SIGALRM", SIGALRM, Outcome::kOrderly},   {"SIGVTALRM", SIGVTALRM, Outcome::kOrderly},
      {"SIGPROF", SIGPROF, Outcome::kOrderly},   {"SIGIO", SIGIO, Outcome::kOrderly},
      {"SIGPWR", SIGPWR, Outcome::kOrderly},     {"SIGSTKFLT", SIGSTKFLT, Outcome::kOrderly},
      {"SIGXCPU", SIGXCPU, Outcome::kOrderly},   {"SIGXFSZ", SIGXFSZ, Outcome::kOrderly},
      {"SIGRTMIN", SIGRTMIN, Outcome::kOrderly}, {"SIGRTMIN5", SIGRTMIN + 5, Outcome::kOrderly},
      {"SIGRTMAX", SIGRTMAX, Outcome::kOrderly}, {"SIGSEGV", SIGSEGV, Outcome::kFault},
      {"SIGABRT", SIGABRT, Outcome::kFault},     {"SIGBUS", SIGBUS, Outcome::kFault},
      {"SIGFPE", SIGFPE, Outcome::kFault},       {"SIGILL", SIGILL, Outcome::kFault},
      {"SIGTRAP", SIGTRAP, Outcome::kFault},     {"SIGSYS", SIGSYS, Outcome::kFault},
      {"SIGINT", SIGINT, Outcome::kIgnored},     {"SIGQUIT", SIGQUIT, Outcome::kIgnored},
      {"SIGPIPE", SIGPIPE, Outcome::kIgnored},
  };
}

class SignalE2eTest : public ShutdownE2eTest, public ::testing::WithParamInterface<SignalCase> {
 protected:
  void SetUp() override {
    // The faults would leave core files behind.
    const rlimit no_core{0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
  }
};

TEST_P(SignalE2eTest, GivesTheTerminalTheDeviceAndTheLocksBack) {
  const SignalCase& c = GetParam();
  StartSimulatorAndZol();
  ASSERT_NE(zol_, nullptr);
  const bool lock_files = access(kUucpLockDir, W_OK) == 0;
  if (lock_files) {
    ASSERT_FALSE(station_.ZolLocks().empty()) << "zol took no lock file";
  }
  ASSERT_TRUE(zol_->WaitForText("ALT <D>is<K>onnect")) << zol_->ScreenText();
  zol_->Signal(c.sig);
  if (c.outcome == Outcome::kIgnored) {
    // Still there after the signal: it answers a key, and ends when asked.
    zol_->Send(keys::Alt('x'));
    ASSERT_TRUE(zol_->WaitForText("Exit to DOS <Y/N>")) << zol_->ScreenText();
    zol_->Send("Y");
  }
  const ExitStatus st = zol_->WaitExit(kPatienceMs);
  ASSERT_FALSE(st.timed_out) << "zol did not end";
  if (c.outcome != Outcome::kFault) {
    EXPECT_TRUE(st.exited) << "ended by signal " << st.signal;
    EXPECT_EQ(st.code, 0);
    // zol has ended; tncsim may still be reading its last bytes.
    EXPECT_TRUE(station_.WaitUntil([&] { return station_.Transcript().ends_with("ECHO OFF\r\r"); }))
        << "the TNC did not get its exit settings";
  } else {
    EXPECT_FALSE(st.exited && st.code == 0);
  }
  EXPECT_TRUE(SameModes(zol_->Settings(), zol_->InitialSettings()))
      << "the terminal's modes were not given back";
  // The alternate screen is gone: zol's key-help row no longer shows.
  EXPECT_EQ(zol_->ScreenText().find("ALT <D>is<K>onnect"), std::string::npos) << zol_->ScreenText();
  termios device_after{};
  ASSERT_EQ(tcgetattr(device_fd_, &device_after), 0);
  EXPECT_TRUE(SameModes(device_after, device_before_))
      << "the serial device's settings were not put back";
  EXPECT_EQ(station_.ZolLocks(), std::vector<std::string>{}) << "a lock file was left";
  EXPECT_FALSE(fs::exists(station_.Dir() + "/843~~567.$$$"));
}

INSTANTIATE_TEST_SUITE_P(EveryEndingSignal, SignalE2eTest, ::testing::ValuesIn(SignalCases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShutdownE2eTest, AMissingPortIsReportedOnTheUsersScreenWithTheReason) {
  std::error_code ec;
  fs::copy_file(fs::path(station_.BinDir()) / "../share/zol/ZOL.IMG", station_.Dir() + "/ZOL.IMG",
                ec);
  ASSERT_TRUE(station_.StartZol({{"ZOL_COM1", station_.Dir() + "/no-such-device"}}));
  zol_ = station_.Zol();
  const ExitStatus st = zol_->WaitExit(kPatienceMs);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  EXPECT_TRUE(zol_->WaitForText("COM1 not installed.", 2000)) << zol_->ScreenText();
  EXPECT_TRUE(zol_->WaitForText("no-such-device", 2000)) << zol_->ScreenText();
  EXPECT_TRUE(SameModes(zol_->Settings(), zol_->InitialSettings()));
  EXPECT_FALSE(fs::exists(station_.Dir() + "/ZUDADA.DBF"))
      << "no database is opened before the port";
}

TEST_F(ShutdownE2eTest, ASecondZolInTheStationFolderTouchesNothingAndSaysWhoWorksThere) {
  StartSimulatorAndZol();
  ASSERT_NE(zol_, nullptr);
  // Every file is open once the terminal screen shows its key help.
  ASSERT_TRUE(station_.WaitUntil([&] {
    return zol_->RowText(25).starts_with(" ALT <D>is<K>onnect");
  })) << zol_->ScreenText();
  const auto before = FolderState(station_.Dir());
  ASSERT_TRUE(before.contains("ZOL.LCK"));
  const size_t sent_before = station_.Transcript().size();

  LaunchOptions launch;
  launch.path = station_.BinDir() + "/zol";
  launch.env = {{"ZOL_COM1", station_.Link()}};
  launch.cwd = station_.Dir();
  std::string error;
  std::unique_ptr<PtyProgram> second = PtyProgram::Start(launch, error);
  ASSERT_NE(second, nullptr) << error;
  const ExitStatus st = second->WaitExit(kPatienceMs);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 3);
  // The message's lines, as the terminal wrapped them at 80 columns.
  std::string shown = second->ScreenText();
  std::erase(shown, '\n');
  const std::string dir = fs::canonical(station_.Dir()).string();
  EXPECT_NE(shown.find("zol: The station folder " + dir + " is in use by process " +
                       std::to_string(zol_->Pid()) + " (zol)."),
            std::string::npos)
      << second->ScreenText();
  EXPECT_NE(shown.find("zol: Only one program at a time may work on a station's files: end "
                       "the other one (Alt-X leaves ZOL), or work in another folder with "
                       "--station DIR."),
            std::string::npos)
      << second->ScreenText();
  EXPECT_TRUE(SameModes(second->Settings(), second->InitialSettings()));

  EXPECT_EQ(FolderState(station_.Dir()), before);
  // The first one still works, and the TNC heard nothing from the second.
  zol_->Send(keys::Alt('x'));
  EXPECT_TRUE(station_.WaitUntil([&] {
    return zol_->ScreenText().find("Exit to DOS <Y/N>") != std::string::npos;
  })) << zol_->ScreenText();
  EXPECT_EQ(station_.Transcript().size(), sent_before) << "the second zol reached the TNC";
}

}  // namespace
}  // namespace zol::e2e
