// The real zol ends cleanly wherever it is asked to: SIGTERM and SIGHUP run
// the orderly shutdown (exit code 0, the TNC's exit settings, the serial
// device's settings and the user's terminal given back), and a missing port
// ends it with the reason on the user's own screen.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "e2e/pty_program.h"

namespace zol::e2e {
namespace {
namespace fs = std::filesystem;

constexpr int kPatienceMs = 15000;

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

bool SameModes(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && cfgetispeed(&a) == cfgetispeed(&b) &&
         cfgetospeed(&a) == cfgetospeed(&b);
}

class ShutdownE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("ZOL_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    bin_ = bin;
    char templ[] = "/tmp/zol-shutdown-XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    link_ = dir_ + "/tnc";
    transcript_ = dir_ + "/transcript";
  }
  void TearDown() override {
    if (device_fd_ >= 0) close(device_fd_);
    zol_.reset();
    sim_.reset();
    fs::remove_all(dir_);
  }

  std::unique_ptr<PtyProgram> Run(ProgramSpec spec) {
    std::string error;
    auto p = PtyProgram::Start(spec, error);
    EXPECT_NE(p, nullptr) << error;
    return p;
  }

  void StartSimulatorAndZol() {
    sim_ = Run({bin_ + "/tncsim", {"--link", link_, "--transcript", transcript_}, {}, dir_});
    ASSERT_TRUE(sim_->WaitUntil([&] { return fs::exists(link_); }, kPatienceMs));
    // Our own hold on the device: its settings as they are before zol runs.
    device_fd_ = open(link_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(device_fd_, 0);
    ASSERT_EQ(tcgetattr(device_fd_, &device_before_), 0);
    zol_ = Run({bin_ + "/zol", {}, {{"ZOL_COM1", link_}}, dir_});
    // The start-up is over once the TNC has had the set-up's last lone CR
    // and the logbook's indexes are there.
    ASSERT_TRUE(zol_->WaitUntil(
        [&] {
          sim_->Pump(0);
          const std::string t = ReadFile(transcript_);
          return t.ends_with("[A\r\r") && fs::exists(dir_ + "/ZUDADA.CLL");
        },
        kPatienceMs))
        << ReadFile(transcript_);
  }

  std::string bin_, dir_, link_, transcript_;
  std::unique_ptr<PtyProgram> sim_, zol_;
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
    const std::string t = ReadFile(transcript_);
    EXPECT_TRUE(t.ends_with("ECHO OFF\r\r")) << "the TNC did not get its exit settings";
    EXPECT_FALSE(fs::exists(dir_ + "/843~~567.$$$"));
    close(device_fd_);
    device_fd_ = -1;
    zol_.reset();
    sim_.reset();
    fs::remove(transcript_);
  }
}

TEST_F(ShutdownE2eTest, AMissingPortIsReportedOnTheUsersScreenWithTheReason) {
  std::error_code ec;
  fs::copy_file(fs::path(bin_) / "../share/zol/ZOL.IMG", dir_ + "/ZOL.IMG", ec);
  zol_ = Run({bin_ + "/zol", {}, {{"ZOL_COM1", dir_ + "/no-such-device"}}, dir_});
  ASSERT_NE(zol_, nullptr);
  const ExitStatus st = zol_->WaitExit(kPatienceMs);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  EXPECT_TRUE(zol_->WaitForText("COM1 not installed.", 2000)) << zol_->ScreenText();
  EXPECT_TRUE(zol_->WaitForText("no-such-device", 2000)) << zol_->ScreenText();
  EXPECT_TRUE(SameModes(zol_->Settings(), zol_->InitialSettings()));
  EXPECT_FALSE(fs::exists(dir_ + "/ZUDADA.DBF")) << "no database is opened before the port";
}

}  // namespace
}  // namespace zol::e2e
