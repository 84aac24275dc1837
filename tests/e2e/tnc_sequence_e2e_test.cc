// The real zol on a pseudo-terminal against the real tncsim: what reaches
// the TNC at start-up and at the exit, byte for byte, from the transcript
// tncsim keeps of everything the host sent.
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "config/config_file.h"
#include "config/station_config.h"
#include "pty_process.h"

namespace zol::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Liveness limit for each wait; everything normally takes well under a second.
constexpr auto kPatience = 15s;

// With the default configuration.
const std::string kStartUp =
    "BK OFF\r"
    "FLOW OFF\r"
    "XFLOW OFF\r"
    "STREAMSW $5D/$5B\r"
    "\x03"
    "XM OFF\r"
    "E OFF\r"
    "MARK 2125\r"
    "SPACE 2295\r"
    "SH 170\r"
    "[A\r"
    "\r";
const std::string kExitInPacket =
    "MARK 2100\r"
    "SPACE 2300\r"
    "8BITCONV ON\r"
    "[A\r"
    "ECHO OFF\r"
    "\r";

class TncSequenceE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("ZOL_BIN_DIR");
    ASSERT_NE(bin, nullptr) << "ZOL_BIN_DIR is not set";
    bin_ = bin;
    char templ[] = "/tmp/zol_e2e.XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    link_ = dir_ + "/tnc";
    transcript_ = dir_ + "/transcript.bin";
  }
  void TearDown() override {
    zol_.reset();
    tnc_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  void StartTnc() {
    tnc_ = std::make_unique<PtyProcess>();
    ASSERT_TRUE(
        tnc_->Start(bin_ + "/tncsim", {"--link", link_, "--transcript", transcript_}, dir_, {}));
    ASSERT_TRUE(WaitFor(
        kPatience,
        [&] {
          struct stat st {};
          return lstat(link_.c_str(), &st) == 0;
        },
        [&] { Pump(); }))
        << "tncsim made no link";
  }
  void StartZol(const std::string& com_variable = "ZOL_COM1") {
    zol_ = std::make_unique<PtyProcess>();
    ASSERT_TRUE(zol_->Start(bin_ + "/zol", {}, dir_, {com_variable + "=" + link_, "TERM=xterm"}));
  }
  void Pump() {
    if (zol_) zol_->Pump(5);
    if (tnc_) tnc_->Pump(5);
  }
  std::string Transcript() const { return ReadWholeFile(transcript_); }
  // Waits until the transcript is `expected` (or longer than it), then a
  // little longer so that anything sent after it would be seen too.
  std::string TranscriptOnceItIs(const std::string& expected) {
    WaitFor(
        kPatience,
        [&] {
          const std::string t = Transcript();
          return t == expected || t.size() > expected.size();
        },
        [&] { Pump(); });
    const auto settle = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < settle) Pump();
    return Transcript();
  }

  std::string bin_, dir_, link_, transcript_;
  std::unique_ptr<PtyProcess> tnc_, zol_;
};

TEST_F(TncSequenceE2eTest, StartUpAndExitReachTheTncByteForByte) {
  StartTnc();
  StartZol();
  EXPECT_EQ(TranscriptOnceItIs(kStartUp), kStartUp) << zol_->Output();
  zol_->Signal(SIGTERM);
  EXPECT_EQ(zol_->WaitExit(kPatience), std::optional<int>(0));
  EXPECT_EQ(Transcript(), kStartUp + kExitInPacket);
}

TEST_F(TncSequenceE2eTest, TheConfiguredPortSwitchCharactersAndTonesAreSent) {
  config::StationConfig cfg;
  cfg.TransmitPort = 2;
  cfg.HfSwitchChar = '}';
  cfg.VhfSwitchChar = '{';
  cfg.PacketMarkFreq = "1600";
  cfg.PacketSpaceFreq = "1800";
  ASSERT_TRUE(config::WriteConfigText(cfg, dir_ + "/ZOL.CFG"));
  StartTnc();
  StartZol("ZOL_COM2");
  // The tones are written right-aligned in five columns and read back with
  // their leading blank, which the TNC gets as it is.
  const std::string start_up =
      "BK OFF\rFLOW OFF\rXFLOW OFF\rSTREAMSW $7D/$7B\r"
      "\x03XM OFF\rE OFF\rMARK  1600\rSPACE  1800\rSH 170\r{A\r\r";
  EXPECT_EQ(TranscriptOnceItIs(start_up), start_up) << zol_->Output();
  zol_->Signal(SIGTERM);
  EXPECT_EQ(zol_->WaitExit(kPatience), std::optional<int>(0));
  EXPECT_EQ(Transcript(), start_up + "MARK 2100\rSPACE 2300\r8BITCONV ON\r{A\rECHO OFF\r\r");
}

TEST_F(TncSequenceE2eTest, ExitEndsWhenTheTncHasGoneAway) {
  StartTnc();
  StartZol();
  ASSERT_EQ(TranscriptOnceItIs(kStartUp), kStartUp);
  // The TNC is switched off: its end of the line goes away.
  tnc_->Signal(SIGKILL);
  ASSERT_TRUE(tnc_->WaitExit(kPatience).has_value());
  zol_->Signal(SIGTERM);
  EXPECT_EQ(zol_->WaitExit(kPatience), std::optional<int>(0));
  EXPECT_EQ(Transcript(), kStartUp);
}

}  // namespace
}  // namespace zol::e2e
