// The real zol ends cleanly wherever it is asked to: SIGTERM and SIGHUP run
// the orderly shutdown (exit code 0, the TNC's exit settings, the serial
// device's settings and the user's terminal given back), and a missing port
// ends it with the reason on the user's own screen. A second zol in the
// same station folder touches nothing and says who works there.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <tuple>

#include "e2e/pty_program.h"
#include "e2e/station.h"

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

TEST_F(ShutdownE2eTest, TermAndHupRunTheOrderlyShutdownAndGiveEverythingBack) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGHUP");
    StartSimulatorAndZol();
    ASSERT_NE(zol_, nullptr);
    zol_->Signal(sig);
    const ExitStatus st = zol_->WaitExit(kPatienceMs);
    EXPECT_TRUE(st.exited);
    EXPECT_EQ(st.code, 0);
    EXPECT_TRUE(SameModes(zol_->Settings(), zol_->InitialSettings()))
        << "the terminal's modes were not given back";
    termios device_after{};
    ASSERT_EQ(tcgetattr(device_fd_, &device_after), 0);
    EXPECT_TRUE(SameModes(device_after, device_before_))
        << "the serial device's settings were not put back";
    // zol has ended; tncsim may still be reading its last bytes.
    EXPECT_TRUE(station_.WaitUntil([&] { return station_.Transcript().ends_with("ECHO OFF\r\r"); }))
        << "the TNC did not get its exit settings";
    EXPECT_FALSE(fs::exists(station_.Dir() + "/843~~567.$$$"));
    close(device_fd_);
    device_fd_ = -1;
    station_.StopZol();
    station_.StopSimulator();
    zol_ = sim_ = nullptr;
    fs::remove(station_.TranscriptPath());
  }
}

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
