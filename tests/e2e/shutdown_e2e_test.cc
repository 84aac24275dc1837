// The real zol ends cleanly wherever it is asked to: SIGTERM and SIGHUP run
// the orderly shutdown (exit code 0, the TNC's exit settings, the serial
// device's settings and the user's terminal given back), and a missing port
// ends it with the reason on the user's own screen.
#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "e2e/pty_program.h"
#include "e2e/station.h"

namespace zol::e2e {
namespace {
namespace fs = std::filesystem;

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

}  // namespace
}  // namespace zol::e2e
