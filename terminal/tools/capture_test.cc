/*
 * Drives the capture tool through fake keys, clock, serial port and file system, and compares the
 * bytes in the file with the text that was received. A test turns capture on with Alt-C and an
 * answer to the name prompt, feeds characters, then ends it with Alt-C, an armed disk error or
 * ShutDown. Prompts and messages are gone once the key handler returns, so a snapshot of the
 * status row has to be set up before the keys run.
 */
#include "terminal/tools/capture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fakes/file_tool_fixture.h"
#include "terminal/session/receive_window.h"
#include "terminal/startup.h"
#include "terminal/tnc/status_line.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;

class CaptureTest : public FileToolTest {
 protected:
  // Goes straight to the receive window, past the serial port and ReceivePump.
  void Receive(std::string_view text) {
    for (char c : text) ShowReceivedChar(z, static_cast<uint8_t>(c));
  }
  std::string Indicator() { return RowFrom(z.cfg.AuxLine, kCaptureCol, 10); }
};

TEST_F(CaptureTest, AltCCapturesEndedLinesUntilAltCAgain) {
  Receive("before\r");
  // The prompt takes 20 characters from column 20 and the default name 11, so the 44 compared
  // below end in 13 blanks.
  SnapshotRow(z.cfg.StatusLine, 20);
  clock.After(1, [&] { keys.Key(13); });
  Run(scan::kAltC);
  EXPECT_EQ(snapshot.substr(0, 44), "Capture File (or ?) CAPTURE.TMP             ");
  ASSERT_TRUE(z.ts.CaptureOn);
  EXPECT_EQ(Indicator(), "CAPTURE ON");

  // Every ended line, the empty ones and those ended by the word wrap too.
  Receive("one\r\r");
  // With no blank to break at, 85 characters on an 80-column row become an ended line of 80 and a
  // rest of 5, which the next CR ends.
  Receive(std::string(85, 'w'));
  Receive("\rhalf a li");
  Run(scan::kAltC);
  EXPECT_FALSE(z.ts.CaptureOn);
  EXPECT_EQ(Indicator(), "          ");
  const std::string captured = Slurp("CAPTURE.TMP");
  EXPECT_EQ(captured, "one\r\n\r\n" + std::string(80, 'w') + "\r\n" + std::string(5, 'w') +
                          "\r\nhalf a li\r\n");
  Receive("ne\r");  // nothing more is captured
  EXPECT_EQ(Slurp("CAPTURE.TMP"), captured);
}

TEST_F(CaptureTest, LinesThatEndOrBeginBetweenTwoPassesAreCapturedWhole) {
  clock.After(1, [&] { keys.Key(13); });
  Run(scan::kAltC);
  ASSERT_TRUE(z.ts.CaptureOn);
  // The pieces split a word and a CR LF pair between passes. The LF that opens the third piece
  // must not add an empty line, and "four" gets its CR LF from CloseCapture.
  for (const char* piece : {"one\rtw", "o\r", "\nthree\r", "four"}) {
    serial.Receive(piece);
    ReceivePump(z);
  }
  Run(scan::kAltC);
  EXPECT_EQ(Slurp("CAPTURE.TMP"), "one\r\ntwo\r\nthree\r\nfour\r\n");
}

TEST_F(CaptureTest, OpeningAgainWithTheDefaultNameOverwrites) {
  Run(scan::kAltC, "\r");
  Receive("first run\r");
  Run(scan::kAltC);
  Run(scan::kAltC, "\r");
  Receive("second\r");
  Run(scan::kAltC);
  // Opening empties the file, so nothing of the first run remains. The last CR LF is the
  // unfinished line, empty here, which CloseCapture writes all the same.
  EXPECT_EQ(Slurp("CAPTURE.TMP"), "second\r\n\r\n");
}

TEST_F(CaptureTest, EscOrAnEmptyNameLeaveCaptureOffAndTheStatusLineBack) {
  const std::string status = screen.RowText(z.cfg.StatusLine);
  for (const std::string answer : {"\x1b", "\x19\r", "?\x1b"}) {
    Run(scan::kAltC, answer);
    EXPECT_FALSE(z.ts.CaptureOn);
    EXPECT_EQ(screen.RowText(z.cfg.StatusLine), status);
  }
  // OpenCapture returns before it opens anything, so not even an empty file appears.
  EXPECT_EQ(Files(), std::vector<std::string>{});
}

TEST_F(CaptureTest, AFileThatCannotBeCreatedRingsThreeTimesForOneSecond) {
  // At 500 ms the message is halfway through its 1000 ms wait.
  SnapshotRow(z.cfg.StatusLine, 20, 500);
  const int64_t start = clock.MonotonicMs();
  const int bells = Bells();
  Run(scan::kAltC, Answer("nodir/cap.txt"));
  EXPECT_EQ(Trim(snapshot), "Unable to open nodir/cap.txt");
  EXPECT_EQ(clock.MonotonicMs() - start, 1000);
  EXPECT_EQ(Bells() - bells, 3);
  EXPECT_FALSE(z.ts.CaptureOn);
  EXPECT_EQ(RowFrom(z.cfg.StatusLine, 1, 6), "ASCII ");
}

TEST_F(CaptureTest, AFailedWriteEndsCaptureWithAMessageAndTheTerminalGoesOn) {
  using Fault = testing::FaultyFileSystem::Fault;
  const struct {
    Fault fault;
    const char* kept;  // what the file holds afterwards
  } cases[] = {
      {Fault::kDiskFull, "kept\r\n"},
      {Fault::kShortWrite, "kept\r\nlos"},  // as far as the disk took it
      {Fault::kWriteError, "kept\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    // Clears the error of the round before, so that the open and the line "kept" succeed.
    files.Heal();
    Run(scan::kAltC, Answer("cap.txt"));
    ASSERT_TRUE(z.ts.CaptureOn);
    Receive("kept\r");
    files.Arm(c.fault);
    SnapshotRow(z.cfg.StatusLine, 20, 500);
    const int bells = Bells();
    // The line and its CR LF go out as one write of 6 bytes; the short write leaves the first 3 of
    // them.
    Receive("lost\r");
    EXPECT_EQ(Trim(snapshot), "File I/O Error cap.txt");
    EXPECT_EQ(Bells() - bells, 1);
    EXPECT_FALSE(z.ts.CaptureOn);
    EXPECT_EQ(Indicator(), "          ");
    EXPECT_EQ(Slurp("cap.txt"), c.kept);  // what was captured before stays
    Receive("next\r");                    // received text still shows, and is not captured
    EXPECT_EQ(z.scrollback.Ordinal(z.scrollback.Count() - 1), "next");
    EXPECT_EQ(Slurp("cap.txt"), c.kept);
  }
}

TEST_F(CaptureTest, ADiskThatFailsWhenCaptureEndsIsTold) {
  using Fault = testing::FaultyFileSystem::Fault;
  // The last line is written without error; it is FinishCapture that fails.
  // EndCaptureAfterWriteError calls it once more, finds no file left to finish, and shows the
  // message.
  for (const Fault f : {Fault::kSyncError, Fault::kCloseError}) {
    SCOPED_TRACE(static_cast<int>(f));
    files.Heal();
    Run(scan::kAltC, Answer("cap.txt"));
    Receive("line\r");
    files.Arm(f);
    SnapshotRow(z.cfg.StatusLine, 20, 500);
    Run(scan::kAltC);
    EXPECT_EQ(Trim(snapshot), "File I/O Error cap.txt");
    EXPECT_FALSE(z.ts.CaptureOn);
    EXPECT_EQ(RowFrom(z.cfg.StatusLine, 1, 6), "ASCII ");
  }
}

TEST_F(CaptureTest, ShutDownClosesAnOpenCaptureWithTheUnfinishedLine) {
  Run(scan::kAltC, Answer("log.txt"));
  Receive("done\rpart");
  EXPECT_EQ(ShutDown(z), 0);
  EXPECT_FALSE(z.ts.CaptureOn);
  // Only CloseCapture writes a line that no CR has ended, so "part" shows that the exit went
  // through it.
  EXPECT_EQ(Slurp("log.txt"), "done\r\npart\r\n");
}

}  // namespace
}  // namespace zol::terminal
