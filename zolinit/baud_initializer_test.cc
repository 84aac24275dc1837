// The ZOLINIT dialogue on fakes: ZOL.CFG in files in memory, a line
// console and serial port over one fake clock, and a fake TNC that sends its
// power-on text at a fake time and answers "*" and each command line.
#include "zolinit/baud_initializer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "fakes/fake_clock.h"
#include "fakes/fake_line_console.h"
#include "fakes/fake_serial_port.h"
#include "fakes/memory_file_system.h"
#include "platform/key_input.h"

namespace zol::zolinit {
namespace {

using testing::FakeClock;
using testing::FakeLineConsole;
using testing::FakeSerialPort;
using testing::MemoryFileSystem;

// In this text "PRES" comes from "PRESS" and "RATE" is followed by just "\r\n". The drain test
// counts on those two last bytes still waiting when "*" goes out.
constexpr std::string_view kPowerOnText =
    "\r\nTNC MULTIMODE CONTROLLER\r\nPLEASE PRESS * TO SET THE BAUD RATE\r\n";
// The timing test uses the length of this answer, 32 bytes, so a longer sign-on lengthens the
// expected drain by 2 ms per byte.
constexpr std::string_view kSignOn = "\r\nTNC MULTIMODE CONTROLLER\r\ncmd:";
// Each command line draws these 13 bytes, whatever the command was. The drain before "PERM" finds
// two of them waiting.
constexpr std::string_view kReply = "\r\nWAS 0\r\ncmd:";

// Compared byte for byte with the start of the console output, so a change of wording in the
// dialogue has to be made here too. It ends at the question, without a line end; the newline that
// follows the answer belongs to the next expected piece.
const std::string kIntro =
    "<clear>For use with ZOL.EXE version 6.00\n"
    "This program should only be used to initialize a factory fresh ZOL,\n"
    "or one which as been configured to ABAUD = 0.  This can occur by\n"
    "software reset, or internal ZOL hardware reset (for example: when\n"
    "a ROM update.\n"
    "\n"
    "Do you wish to continue? <y/n> ";
// Starts with the newline that closes the question's line. A declined dialogue shows a bare "\n"
// in its place.
const std::string kTurnOff = "\nTurn ZOL off and then back on ... Press any key to continue...\n";
// The text expected just before the port is opened. It must name the port and speed really used,
// which differ from the configured ones when ZOL.CFG holds values the dialogue replaces.
std::string Attempting(int port, int baud) {
  return "Attempting to set ZOL via com port " + std::to_string(port) + " to baud rate " +
         std::to_string(baud) +
         "\n"
         "Operation may take several seconds to finish.\n"
         "Press any key to abort.\n"
         "\n";
}

class BaudInitializerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    z.config_name = "ZOL.CFG";
    // The fake TNC: the sign-on after "*", a reply and the prompt after each line.
    port.responder = [this](uint8_t b) {
      // One time is noted per byte, so sent_at[i] belongs to port.sent[i]. The time is taken
      // before the answer is put in the receive ring.
      sent_at.push_back(clock.MonotonicMs());
      if (b == '*') port.Receive(kSignOn);
      if (b == '\r') port.Receive(kReply);
    };
  }
  // Writes a real ZOL.CFG through the config writer, so the dialogue's own reading of the file is
  // tested as well. The ASSERT leaves just this helper when it fails; the calling test goes on.
  void WriteConfig(int transmit_port = 1, int baud = 9600) {
    config::StationConfig cfg;
    cfg.TransmitPort = static_cast<int16_t>(transmit_port);
    cfg.InterfaceBaudRate = static_cast<int16_t>(baud);
    ASSERT_TRUE(config::WriteConfigText(files, cfg, "ZOL.CFG").Ok());
  }
  // The TNC sends `text` at `at_ms` (after the operator switched it on).
  void TncSendsAt(int64_t at_ms, std::string_view text) {
    // The lambda copies the view and not the characters, so the text must live until the fake
    // clock reaches at_ms. The literals and constants passed here do.
    clock.At(at_ms, [this, text] { port.Receive(text); });
  }

  MemoryFileSystem files;
  FakeClock clock;
  FakeLineConsole console{clock};
  FakeSerialPort port;
  // Holds references to the four fakes above, so a test can change them at any time before or
  // during the run and the dialogue sees it. Being declared after them, it is also destroyed
  // before them.
  Zolinit z{console, port, clock, files};
  std::vector<int64_t> sent_at;
};

TEST_F(BaudInitializerTest, SetsTheRateAndShowsTheTncsTextFromPresOn) {
  WriteConfig();
  // The "y" answers the question and the blank is the key to continue. Both are typed ahead, so no
  // fake time passes before the port is opened.
  console.Type("y ");
  TncSendsAt(1000, kPowerOnText);
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Done);
  EXPECT_EQ(port.sent, "*ABAUD 9600\rXFLOW OFF\rPERM\r");
  // The comparison covers the whole output, so it also proves that "PLEASE " and the line before
  // it are not shown.
  EXPECT_EQ(console.output, kIntro + kTurnOff + Attempting(1, 9600) +
                                "PRESS * TO SET THE BAUD RATE\n"
                                "ZOL has been permanently set to 9600\n");
  EXPECT_EQ(port.opened_port, 1);
  EXPECT_EQ(port.opened_baud, 9600);
  EXPECT_EQ(port.opened_parity, 'N');
  EXPECT_EQ(port.opened_data_bits, 8);
  EXPECT_EQ(port.opened_stop_bits, 1);
  EXPECT_FALSE(port.is_open);
  EXPECT_EQ(port.close_count, 1);
}

TEST_F(BaudInitializerTest, DrainsTwoMillisecondsPerCharacterUntilAHundredOfQuiet) {
  WriteConfig();
  console.Type("y ");
  TncSendsAt(1000, kPowerOnText);
  ASSERT_EQ(RunBaudInitializer(z), InitOutcome::Done);
  const std::string sent = port.sent;
  // The indexes below are found in the sent text and used on the times, which is right only while
  // both have the same length.
  ASSERT_EQ(sent.size(), sent_at.size());
  const auto at = [&](size_t i) { return sent_at[i]; };
  // With "*ABAUD 9600\rXFLOW OFF\rPERM\r" the "*" is byte 0, the two line ends are bytes 11 and
  // 21, and "PERM" starts at byte 22.
  const size_t star = 0, abaud = 1, abaud_cr = sent.find('\r'),
               xflow_cr = sent.find('\r', abaud_cr + 1), perm = xflow_cr + 1;
  // "*" goes as soon as "RATE" has come; the rest of the text ("\r\n") and
  // the sign-on are drained before "ABAUD".
  EXPECT_EQ(at(abaud) - at(star), static_cast<int64_t>(2 * (2 + kSignOn.size()) + 100));
  // "ABAUD" and "XFLOW OFF" go back to back; both replies are drained before "PERM".
  EXPECT_EQ(at(xflow_cr) - at(abaud), 0);
  // Two replies of 13 bytes make 2 * 26 + 100 = 152 ms. The wait after "*" is 2 * (2 + 32) + 100 =
  // 168 ms.
  EXPECT_EQ(at(perm) - at(xflow_cr), static_cast<int64_t>(2 * (2 * kReply.size()) + 100));
  EXPECT_EQ(sent.substr(perm), "PERM\r");
}

// Separates what ZOL.CFG says from what the dialogue must use, so that a replaced port or speed
// can be told from one passed through.
struct PortCase {
  int configured_port, configured_baud;
  int port, baud;  // used and shown
  // Stands between the request to switch the TNC off and the "Attempting" text. When empty, those
  // two must follow each other directly, which proves that no notice was shown.
  std::string notice;
  friend void PrintTo(const PortCase& c, std::ostream* os) {
    *os << "port " << c.configured_port << " at " << c.configured_baud;
  }
};

class PortAndRateTest : public BaudInitializerTest,
                        public ::testing::WithParamInterface<PortCase> {};

// The capital "Y" shows that the answer is taken in either case; the other tests type a small one.
TEST_P(PortAndRateTest, TheConfiguredPortAndRateAreShownOpenedAndSent) {
  const PortCase& c = GetParam();
  WriteConfig(c.configured_port, c.configured_baud);
  console.Type("Y ");
  TncSendsAt(1000, kPowerOnText);
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Done);
  EXPECT_EQ(port.opened_port, c.port);
  EXPECT_EQ(port.opened_baud, c.baud);
  EXPECT_EQ(port.sent, "*ABAUD " + std::to_string(c.baud) + "\rXFLOW OFF\rPERM\r");
  EXPECT_NE(console.output.find(kTurnOff + c.notice + Attempting(c.port, c.baud)),
            std::string::npos)
      << console.output;
  EXPECT_NE(console.output.find("ZOL has been permanently set to " + std::to_string(c.baud) + "\n"),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PortAndRateTest,
    ::testing::Values(PortCase{2, 4800, 2, 4800, ""}, PortCase{1, 300, 1, 300, ""},
                      // Any port but 2 is COM1.
                      PortCase{3, 1200, 1, 1200, ""},
                      // A speed the port does not have opens at 9600, and the
                      // TNC is set to that.
                      PortCase{1, 19200, 1, 9600,
                               "Interface baud rate 19200 in ZOL.CFG is not one the port has; "
                               "9600 is used.\n"}));

TEST_F(BaudInitializerTest, WithoutZolCfgItsMessagesAndHowToGoOn) {
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::NoConfigFile);
  EXPECT_EQ(console.output,
            "Cannot find ZOL.CFG file...please put in current directory.\n"
            "ZOL.CFG must be edited to select proper COM port and baud rate.\n"
            "Or name the speed instead: zolinit --baud 9600 (on COM1; see zolinit --help).\n");
  // The port number is still 0 because the dialogue ended before its first question. That is also
  // why no key is typed here.
  EXPECT_EQ(port.opened_port, 0);
}

struct OverrideCase {
  bool config;  // a ZOL.CFG for COM2 at 4800
  int baud;     // --baud
  int port;     // used and shown
  friend void PrintTo(const OverrideCase& c, std::ostream* os) {
    *os << "--baud " << c.baud << (c.config ? " over ZOL.CFG" : " without ZOL.CFG");
  }
};

class BaudOverrideTest : public BaudInitializerTest,
                         public ::testing::WithParamInterface<OverrideCase> {};

// ZOL.CFG, where there is one, names 4800 and COM2. The command line must replace the speed and
// leave the port alone. Without the file there must be neither an error message nor a notice,
// which the comparison of the whole output checks.
TEST_P(BaudOverrideTest, TheSpeedFromTheCommandLineGoesInPlaceOfZolCfgs) {
  const OverrideCase& c = GetParam();
  if (c.config) WriteConfig(2, 4800);
  console.Type("y ");
  TncSendsAt(1000, kPowerOnText);
  z.baud_override = c.baud;
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Done);
  EXPECT_EQ(port.opened_port, c.port);
  EXPECT_EQ(port.opened_baud, c.baud);
  EXPECT_EQ(port.sent, "*ABAUD " + std::to_string(c.baud) + "\rXFLOW OFF\rPERM\r");
  EXPECT_EQ(console.output, kIntro + kTurnOff + Attempting(c.port, c.baud) +
                                "PRESS * TO SET THE BAUD RATE\n"
                                "ZOL has been permanently set to " +
                                std::to_string(c.baud) + "\n");
}

INSTANTIATE_TEST_SUITE_P(Cases, BaudOverrideTest,
                         ::testing::Values(OverrideCase{true, 1200, 2},
                                           OverrideCase{false, 2400, 1},
                                           OverrideCase{false, 9600, 1}));

TEST_F(BaudInitializerTest, AnyAnswerButYEndsWithoutTouchingThePort) {
  WriteConfig();
  // All the runs share one fixture, so the output is cleared before each one. The port checks
  // after the loop then cover every run together.
  for (std::string_view key : {"n", "N", "\x1b", "q", "\r"}) {
    console.output.clear();
    console.Type(key);
    EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Declined) << key;
    EXPECT_EQ(console.output, kIntro + "\n") << key;
  }
  console.output.clear();
  // An arrow key has no character of its own and must count as a refusal too, not as a key to be
  // skipped.
  console.Extended(platform::scan::kUp);
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Declined);
  EXPECT_EQ(port.opened_port, 0);
  EXPECT_EQ(port.sent, "");
}

TEST_F(BaudInitializerTest, APortThatCannotBeOpenedIsReportedWithTheReason) {
  WriteConfig(2, 9600);
  // The port number in the message comes from ZOL.CFG, hence COM2 here, and the port's own reason
  // must follow on a separate line.
  port.refuse_open = true;
  port.failure_reason = "No such device: /dev/ttyS1";
  console.Type("y ");
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::PortNotInstalled);
  EXPECT_EQ(console.output, kIntro + kTurnOff + Attempting(2, 9600) +
                                "COM2 not installed.\n"
                                "No such device: /dev/ttyS1\n");
  EXPECT_EQ(port.sent, "");
}

TEST_F(BaudInitializerTest, ATncThatNeverAnswersIsGivenUpAndTheUserToldWhatToCheck) {
  WriteConfig();
  console.Type("y ");
  // A TNC at another speed: garbage, but never "RATE".
  TncSendsAt(1000, "\xf0\x0fPRES\x88");
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::NoAnswer);
  EXPECT_EQ(port.sent, "");
  EXPECT_FALSE(port.is_open);
  EXPECT_EQ(port.close_count, 1);
  EXPECT_EQ(console.output, kIntro + kTurnOff + Attempting(1, 9600) +
                                "PRES\x88\n"
                                "No answer from the TNC within 60 seconds.\n"
                                "Check Transmit port and Interface baud rate in ZOL.CFG, the "
                                "cable, and\n"
                                "that the TNC waits for its baud rate (ABAUD 0); then run "
                                "zolinit again.\n");
  // The drain (100 ms), then the watch's minute, to within one 50 ms wait.
  EXPECT_GE(clock.MonotonicMs(), 100 + 60000);
  EXPECT_LE(clock.MonotonicMs(), 100 + 60000 + 50);
}

TEST_F(BaudInitializerTest, AKeyDuringTheWatchAbortsEvenAfterPresWasShown) {
  WriteConfig();
  console.Type("y ");
  // "PRES" has come but "RATE" has not, so the text is already being shown while the watch still
  // runs. The key at 2000 ms must then end the unfinished line before "Aborted" is printed.
  TncSendsAt(1000, "\r\nPLEASE PRESS * TO ");
  clock.At(2000, [this] { console.Extended(platform::scan::kF1); });
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Aborted);
  EXPECT_EQ(console.output, kIntro + kTurnOff + Attempting(1, 9600) + "PRESS * TO \nAborted\n");
  EXPECT_EQ(port.sent, "");
  EXPECT_EQ(port.close_count, 1);
  EXPECT_EQ(console.PendingKeys(), 0u);  // the whole key was taken
}

TEST_F(BaudInitializerTest, RateEndsTheWatchWithoutPres) {
  WriteConfig();
  console.Type("y ");
  // Without "PRES" nothing of the TNC's text is shown, yet "RATE" alone must still bring the "*".
  // The bare newline in the expected output is all that the watch leaves behind.
  TncSendsAt(1000, "\r\n*=BAUD RATE\r\n");
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Done);
  EXPECT_EQ(port.sent, "*ABAUD 9600\rXFLOW OFF\rPERM\r");
  EXPECT_EQ(console.output,
            kIntro + kTurnOff + Attempting(1, 9600) + "\nZOL has been permanently set to 9600\n");
}

TEST_F(BaudInitializerTest, AnExtendedKeyToContinueLeavesNoKeyForTheWatch) {
  WriteConfig();
  console.Type("y");
  // If a part of the extended key stayed in the queue, the watch would take it for a key press and
  // end in Aborted instead of Done.
  console.Extended(platform::scan::kDown);
  TncSendsAt(1000, kPowerOnText);
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Done);
  EXPECT_EQ(port.sent, "*ABAUD 9600\rXFLOW OFF\rPERM\r");
}

TEST_F(BaudInitializerTest, ContinuingWaitsForTheKey) {
  WriteConfig();
  console.Type("y");
  // The operator switches the TNC off and on, then presses a key.
  clock.At(5000, [this] { console.Type("\r"); });
  TncSendsAt(6000, kPowerOnText);
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Done);
  // The first byte sent is the "*", which must wait for the text at 6000 ms. The key at 5000 ms
  // starts the watch in time to see it.
  EXPECT_GE(sent_at.front(), 6000);
}

TEST_F(BaudInitializerTest, AStopRequestEndsTheDialogueAndClosesAnOpenPort) {
  WriteConfig();
  // At the first question: the port is never opened.
  clock.At(500, [this] { console.stop = true; });
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Stopped);
  EXPECT_EQ(console.output, kIntro + "\n");
  EXPECT_EQ(port.opened_port, 0);

  // During the watch: like a key.
  console.stop = false;
  console.output.clear();
  console.Type("y ");
  // The clock runs on from the first dialogue, so the second stop is set relative to the present
  // with After, not at a fixed time with At.
  clock.After(3000, [this] { console.stop = true; });
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Aborted);
  EXPECT_EQ(console.output, kIntro + kTurnOff + Attempting(1, 9600) + "\nAborted\n");
  // One close for both runs together: the first dialogue ended before it had opened the port.
  EXPECT_EQ(port.close_count, 1);
}

TEST_F(BaudInitializerTest, InputAtItsEndIsNoAnswer) {
  WriteConfig();
  console.Type("y");
  console.input_ended = true;  // "y" and then nothing more: no key to continue
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::Stopped);
  // The "Attempting" text is missing because the dialogue must stop at the wait for a key, before
  // it announces or opens the port.
  EXPECT_EQ(console.output, kIntro + kTurnOff);
  EXPECT_EQ(port.opened_port, 0);
}

TEST_F(BaudInitializerTest, ALineThatRefusesTheCommandsIsNotReportedAsSuccess) {
  WriteConfig();
  console.Type("y ");
  TncSendsAt(1000, kPowerOnText);
  // The TNC can be heard but takes nothing, so the watch succeeds and the failure first shows when
  // "*" is sent. The fake lists the refused byte as well, which is why "*" appears in port.sent.
  port.send_ok = false;
  EXPECT_EQ(RunBaudInitializer(z), InitOutcome::LineDead);
  EXPECT_EQ(port.sent, "*");  // nothing more was tried
  EXPECT_EQ(console.output, kIntro + kTurnOff + Attempting(1, 9600) +
                                "PRESS * TO SET THE BAUD RATE\n"
                                "The TNC did not take the commands (no handshake on the serial "
                                "line).\n"
                                "Check the cable and that the TNC is switched on; then run "
                                "zolinit again.\n");
  EXPECT_EQ(port.close_count, 1);
}

}  // namespace
}  // namespace zol::zolinit
