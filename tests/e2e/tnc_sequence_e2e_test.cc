// The real zol on a pseudo-terminal against the real tncsim: what reaches
// the TNC at start-up and at the exit, byte for byte, from the transcript
// tncsim keeps of everything the host sent.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "config/config_file.h"
#include "config/station_config.h"
#include "e2e/station.h"

namespace zol::e2e {
namespace {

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
  void StartTnc() {
    ASSERT_TRUE(station_.StartSimulator());
    tnc_ = station_.Simulator();
  }
  void StartZol(const std::string& com_variable = "ZOL_COM1") {
    ASSERT_TRUE(station_.StartZol({{com_variable, station_.Link()}}));
    zol_ = station_.Zol();
  }
  std::string Transcript() const { return station_.Transcript(); }
  // Waits until the transcript is `expected` (or longer than it), then a
  // little longer so that anything sent after it would be seen too.
  std::string TranscriptOnceItIs(const std::string& expected) {
    station_.WaitUntil([&] {
      const std::string t = Transcript();
      return t == expected || t.size() > expected.size();
    });
    station_.Pump(300);
    return Transcript();
  }
  // Signals zol and expects it to end with exit code 0.
  void ExpectCleanExit(int sig) {
    zol_->Signal(sig);
    const ExitStatus st = zol_->WaitExit(kPatienceMs);
    EXPECT_TRUE(st.exited);
    EXPECT_EQ(st.code, 0);
  }

  Station station_;
  PtyProgram* tnc_ = nullptr;
  PtyProgram* zol_ = nullptr;
};

TEST_F(TncSequenceE2eTest, StartUpAndExitReachTheTncByteForByte) {
  StartTnc();
  StartZol();
  EXPECT_EQ(TranscriptOnceItIs(kStartUp), kStartUp) << zol_->ScreenText();
  ExpectCleanExit(SIGTERM);
  EXPECT_EQ(Transcript(), kStartUp + kExitInPacket);
}

TEST_F(TncSequenceE2eTest, TheConfiguredPortSwitchCharactersAndTonesAreSent) {
  config::StationConfig cfg;
  cfg.TransmitPort = 2;
  cfg.HfSwitchChar = '}';
  cfg.VhfSwitchChar = '{';
  cfg.PacketMarkFreq = "1600";
  cfg.PacketSpaceFreq = "1800";
  ASSERT_TRUE(config::WriteConfigText(cfg, station_.Dir() + "/ZOL.CFG"));
  StartTnc();
  StartZol("ZOL_COM2");
  // The tones are written right-aligned in five columns and read back with
  // their leading blank, which the TNC gets as it is.
  const std::string start_up =
      "BK OFF\rFLOW OFF\rXFLOW OFF\rSTREAMSW $7D/$7B\r"
      "\x03XM OFF\rE OFF\rMARK  1600\rSPACE  1800\rSH 170\r{A\r\r";
  EXPECT_EQ(TranscriptOnceItIs(start_up), start_up) << zol_->ScreenText();
  ExpectCleanExit(SIGTERM);
  EXPECT_EQ(Transcript(), start_up + "MARK 2100\rSPACE 2300\r8BITCONV ON\r{A\rECHO OFF\r\r");
}

TEST_F(TncSequenceE2eTest, ExitEndsWhenTheTncHasGoneAway) {
  StartTnc();
  StartZol();
  ASSERT_EQ(TranscriptOnceItIs(kStartUp), kStartUp);
  // The TNC is switched off: its end of the line goes away.
  tnc_->Signal(SIGKILL);
  ASSERT_FALSE(tnc_->WaitExit(kPatienceMs).timed_out);
  ExpectCleanExit(SIGTERM);
  EXPECT_EQ(Transcript(), kStartUp);
}

}  // namespace
}  // namespace zol::e2e
