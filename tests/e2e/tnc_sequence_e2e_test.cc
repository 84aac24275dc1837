// The real zol on a pseudo-terminal against the real tncsim: what reaches
// the TNC at start-up and at the exit, byte for byte, from the transcript
// tncsim keeps of everything the host sent.
#include <signal.h>

#include <gtest/gtest.h>

#include <string>

#include "config/config_file.h"
#include "config/station_config.h"
#include "e2e/station.h"
#include "platform/file_system.h"

namespace zol::e2e {
namespace {

// With the default configuration: PACKET on the VHF port, as the start-up
// and the mode menu's PACKET choice leave it.
const std::string kPacketSetUp =
    "XM OFF\r"
    "E OFF\r"
    "MARK 2125\r"
    "SPACE 2295\r"
    "SH 170\r"
    "[A\r"
    "\r";
const std::string kStartUp =
    "BK OFF\r"
    "FLOW OFF\r"
    "XFLOW OFF\r"
    "STREAMSW $5D/$5B\r"
    "\x03" +
    kPacketSetUp;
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
  // Waits until the transcript is at least as long as `expected`, and
  // returns it. Bytes sent after those expected are caught by the next
  // comparison, which takes the whole transcript again, or, after the exit,
  // by TranscriptOnceTheTncHasEnded.
  std::string TranscriptOnceItIs(const std::string& expected) {
    station_.WaitUntil([&] { return Transcript().size() >= expected.size(); });
    return Transcript();
  }
  // The whole transcript, once tncsim has ended (it does once the port has
  // been closed): nothing more can come.
  std::string TranscriptOnceTheTncHasEnded() {
    const ExitStatus st = tnc_->WaitExit(kPatienceMs);
    EXPECT_TRUE(st.exited) << "tncsim did not end after the port was closed";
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
  // zol has ended; tncsim may still be reading its last bytes.
  EXPECT_EQ(TranscriptOnceTheTncHasEnded(), kStartUp + kExitInPacket);
}

TEST_F(TncSequenceE2eTest, TheConfiguredPortSwitchCharactersAndTonesAreSent) {
  config::StationConfig cfg;
  cfg.TransmitPort = 2;
  cfg.HfSwitchChar = '}';
  cfg.VhfSwitchChar = '{';
  cfg.PacketMarkFreq = "1600";
  cfg.PacketSpaceFreq = "1800";
  platform::PosixFileSystem real_files;
  ASSERT_TRUE(config::WriteConfigText(real_files, cfg, station_.Dir() + "/ZOL.CFG").Ok());
  StartTnc();
  StartZol("ZOL_COM2");
  // The tones are written right-aligned in five columns and read back with
  // their leading blank, which the TNC gets as it is.
  const std::string start_up =
      "BK OFF\rFLOW OFF\rXFLOW OFF\rSTREAMSW $7D/$7B\r"
      "\x03XM OFF\rE OFF\rMARK  1600\rSPACE  1800\rSH 170\r{A\r\r";
  EXPECT_EQ(TranscriptOnceItIs(start_up), start_up) << zol_->ScreenText();
  ExpectCleanExit(SIGTERM);
  const std::string all = start_up + "MARK 2100\rSPACE 2300\r8BITCONV ON\r{A\rECHO OFF\r\r";
  EXPECT_EQ(TranscriptOnceTheTncHasEnded(), all);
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

TEST_F(TncSequenceE2eTest, EveryModeOfTheMenuIsSetUpByteForByte) {
  StartTnc();
  StartZol();
  ASSERT_EQ(TranscriptOnceItIs(kStartUp), kStartUp);
  // Each choice of Alt-M, in turn, and what the TNC gets for it: the set-up,
  // then the return to receive of the screen reset that follows the menu.
  struct Step {
    char choice;
    std::string sent;
  } steps[] = {
      {'5',  // RTTY, leaving PACKET: disconnect first
       "\x03"
       "D\r"
       "\x03"
       "E ON\r"
       "XM ON\r"
       "MARK 2125\r"
       "SPACE 2295\r"
       "INVERT OFF\r"
       "CRAdd ON\r"
       "LF ON\r"
       "DIDdle ON\r"
       "SH 170\r"
       "RB 45\r"
       "R\r"
       "\x03R"},
      {'2',  // ASCII
       "\x03X"
       "E ON\r"
       "XM ON\r"
       "MARK 2125\r"
       "SPACE 2295\r"
       "ASCB 110\r"
       "SH 170\r"
       "INVERT OFF\r"
       "CRAdd ON\r"
       "LF ON\r"
       "A\r"
       "\x03R"},
      {'3',  // CW: the speed report is read after the set-up and after the reset
       "\x03X"
       "E ON\r"
       "XM ON\r"
       "CW 18\r"
       "\x03R"
       "\x03R"},
      {'1',  // AMTOR listen
       "\x03X"
       "E ON\r"
       "XM ON\r"
       "SH 170\r"
       "L\r"
       "\x03R"},
      {'4',  // PACKET
       "\x03X" + kPacketSetUp},
  };
  std::string expected = kStartUp;
  for (const Step& step : steps) {
    SCOPED_TRACE(std::string("menu choice ") + step.choice);
    zol_->Send(keys::Alt('m'));
    ASSERT_TRUE(zol_->WaitForText("select..", kPatienceMs)) << zol_->ScreenText();
    zol_->Send(std::string(1, step.choice));
    expected += step.sent;
    EXPECT_EQ(TranscriptOnceItIs(expected), expected);
    ASSERT_TRUE(station_.WaitUntil(
        [&] { return zol_->ScreenText().find("select..") == std::string::npos; }));
  }
  ExpectCleanExit(SIGTERM);
  // Nothing came after the last set-up but the exit in PACKET.
  EXPECT_EQ(TranscriptOnceTheTncHasEnded(), expected + kExitInPacket);
}

}  // namespace
}  // namespace zol::e2e
