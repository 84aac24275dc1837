/*
 * Drives the file send through its keys and checks what reaches the serial line, the echo rows and
 * the auxiliary row. A case puts a file in the memory file system, sets the operating mode and
 * transmit state where they matter, then types the key and the name. The send runs to its end
 * inside that key's dispatch, so anything that must happen during it is queued on the fake clock
 * or the serial responder beforehand. Timing cases rely on the echo wait moving that clock.
 */
#include "terminal/tools/file_transmit.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/fake_tnc.h"
#include "fakes/file_tool_fixture.h"
#include "terminal/tnc/status_line.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;

class FileTransmitTest : public FileToolTest {
 protected:
  void Send(const std::string& name) { Run(scan::kF7, name + "\r"); }
};

TEST_F(FileTransmitTest, OnlyBelCrAndPrintableBytesGoUpToCtrlZ) {
  Start(OperatingMode::Packet, TrState::Duplex);
  // The literals are split because a hex escape takes every hex digit that follows: "\x07e" would
  // be read as one escape. The LF after the CR folds to 0, which the byte filter drops like the
  // Tab and the 0x01.
  Put("t.txt", std::string("ab\r\nc\td\x01\x80\xFF\x07") + "e\x1A" + "after");
  Send("t.txt");
  EXPECT_EQ(serial.TakeSent(),
            "ab\rcd\x80\xFF\x07"
            "e");
  EXPECT_TRUE(z.typeahead.Empty());
  EXPECT_EQ(z.ts.Tr, TrState::Duplex);
  EXPECT_EQ(RowFrom(z.cfg.XmtStartLine, 1, 3), "ab\x1F");  // echoed as typed
  EXPECT_EQ(RowFrom(z.cfg.XmtStartLine + 1, 1, 6),
            "cd\x80\xFF\xFE"
            "e");
}

TEST_F(FileTransmitTest, EachLineEndGoesOutAsOneCrWhateverSystemWroteTheFile) {
  // With 2047 x's the CR is the last byte of the first 2048-byte block and the LF the first byte
  // of the next, so the folder must remember the CR across two reads.
  Start(OperatingMode::Packet, TrState::Duplex);
  // A CR LF pair split by the end of a read block.
  const std::string long_line(kFileBlockBytes - 1, 'x');
  struct Case {
    std::string file, sent;
  } cases[] = {
      {"one\ntwo\n", "one\rtwo\r"},      // Linux
      {"one\r\ntwo\r\n", "one\rtwo\r"},  // DOS
      {"one\rtwo\r", "one\rtwo\r"},      // bare CRs
      {"a\n\nb", "a\r\rb"},              // an empty line
      {"a\r\n\r\nb", "a\r\rb"},
      {"a\n\r\nb", "a\r\rb"},  // mixed
      {"a\r\r\nb", "a\r\rb"},
      {"\nstart", "\rstart"},  // at the very start
      {"a\t\nb", "a\rb"},      // after a dropped byte the LF is bare
      {long_line + "\r\nnext", long_line + "\rnext"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.file.substr(0, 12)));
    Put("t.txt", c.file);
    Send("t.txt");
    EXPECT_EQ(serial.TakeSent(), c.sent);
  }
}

TEST_F(FileTransmitTest, AltFSendsATwoLineLinuxFileAsTwoLines) {
  Start(OperatingMode::Packet, TrState::Duplex);
  Put("qso.txt", "CQ CQ de N0CALL\nK\n");
  Run(scan::kAltF, "qso.txt\r");
  EXPECT_EQ(serial.TakeSent(), "CQ CQ de N0CALL\rK\r");
  EXPECT_EQ(RowFrom(z.cfg.XmtStartLine, 1, 16), "CQ CQ de N0CALL\x1F");
  EXPECT_EQ(RowFrom(z.cfg.XmtStartLine + 1, 1, 2), "K\x1F");
}

TEST_F(FileTransmitTest, AFileLargerThanTheTypeAheadGoesOutWhole) {
  Start(OperatingMode::Packet, TrState::Duplex);
  std::string text;
  // 5000 bytes make two full blocks and one of 904, which ends the loop as a short read. Each byte
  // typed is followed by one sent, so the type-ahead holds one character at most here.
  for (int i = 0; i < 5000; ++i) text.push_back(static_cast<char>('A' + i % 26));
  Put("big.txt", text);
  Send("big.txt");
  EXPECT_EQ(serial.TakeSent(), text);
  EXPECT_TRUE(z.typeahead.Empty());
}

TEST_F(FileTransmitTest, TextAlreadyWaitingIsSentFirstAndNothingOfTheFileIsRefused) {
  Start(OperatingMode::Packet, TrState::Duplex);
  z.ts.Paused = true;                    // the pump holds what is typed
  const std::string waiting(2047, 'w');  // the type-ahead full
  for (char c : waiting) TypeChar(z, static_cast<uint8_t>(c));
  Put("f.txt", "file");
  const int bells = Bells();
  Send("f.txt");
  EXPECT_EQ(Bells(), bells);
  // The f finds the type-ahead full, so one w goes before it is typed and one after; i, l and e
  // push out one each, five in all. That leaves 2042 w's and the four file bytes, 2046. Pausing
  // does not stop this, since the send takes characters out itself instead of waiting for the
  // pump.
  EXPECT_EQ(serial.TakeSent(), std::string(5, 'w'));  // the oldest make room
  EXPECT_EQ(z.typeahead.Count(), 2046);
  std::string rest;
  while (!z.typeahead.Empty()) rest.push_back(static_cast<char>(z.typeahead.Take()));
  EXPECT_EQ(rest.substr(rest.size() - 5), "wfile");
}

TEST_F(FileTransmitTest, InTransmitEachCharacterWaitsForItsEchoAndTheTncIsNotKeyed) {
  Start(OperatingMode::Ascii, TrState::Transmit);
  testing::FakeTnc tnc(serial, clock);
  tnc.converse = tnc.echo = true;
  tnc.echo_delay_ms = 45;
  Put("f.txt", "hello");
  Send("f.txt");
  EXPECT_EQ(tnc.Sent(), "hello");  // no Ctrl-C T: sending a file does not key
  // Starts at 1 because each gap is measured from the character before; a gap under 45 ms would
  // mean a character left before its predecessor's echo.
  for (size_t n = 1; n < 5; ++n) {
    EXPECT_GE(tnc.TextTime(n) - tnc.TextTime(n - 1), 45) << n;
  }
  EXPECT_EQ(z.ts.Tr, TrState::Transmit);
}

TEST_F(FileTransmitTest, InReceiveCharactersGoEveryTenMsAndWhatTheTncSendsIsNotShown) {
  testing::FakeTnc tnc(serial, clock);
  tnc.converse = tnc.echo = true;
  // Only converse stays on: with no echo coming back, each wait runs its full 10 ms. The first gap
  // is 40 ms, three cycles for x, y and z plus the usual one.
  tnc.echo = false;
  serial.Receive("xyz");
  const std::string rcv_row = screen.RowText(z.cfg.RcvStartLine);
  Put("f.txt", "abcdef");
  Send("f.txt");
  EXPECT_EQ(tnc.Text(), "abcdef");
  // The first character's wait also drops the three stray bytes, a cycle each.
  EXPECT_EQ(tnc.TextTime(1) - tnc.TextTime(0), 40);
  for (size_t n = 2; n < 6; ++n) EXPECT_EQ(tnc.TextTime(n) - tnc.TextTime(n - 1), 10) << n;
  EXPECT_FALSE(serial.ReceiveAvailable());  // taken by the echo wait
  EXPECT_EQ(screen.RowText(z.cfg.RcvStartLine), rcv_row);
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
}

TEST_F(FileTransmitTest, KeysTypedDuringTheSendGoOutInTheOrderTheyEnteredTheTypeAhead) {
  testing::FakeTnc tnc(serial, clock);
  tnc.converse = tnc.echo = true;
  Put("f.txt", "abcdef");
  keys.Extended(scan::kF7);
  keys.Type("f.txt\r");
  // Characters leave at 0, 10 and 20 ms, so XY arrives during the wait after c. Typing d then
  // sends X, typing e sends Y and typing f sends d, which leaves e and f waiting when the file
  // ends.
  clock.At(clock.MonotonicMs() + 25, [&] { keys.Type("XY"); });
  PollKeyboard(z);
  EXPECT_EQ(tnc.Text(), "abcXYd");
  // What still waits goes with the transmit pump.
  z.ts.Tr = TrState::Transmit;
  z.ts.TxKeyed = true;
  // One character goes out per call, so the two calls send e and then f.
  TransmitPump(z);
  TransmitPump(z);
  EXPECT_EQ(tnc.Text(), "abcXYdef");
}

TEST_F(FileTransmitTest, EscEndsTheSendBeforeTheNextByte) {
  testing::FakeTnc tnc(serial, clock);
  tnc.converse = tnc.echo = true;
  Put("f.txt", std::string(100, 'q'));
  keys.Extended(scan::kF7);
  keys.Type("f.txt\r");
  // The q's leave at 0, 10, 20 and 30 ms, so Esc at 35 ms is seen before the fifth is typed. The
  // flag is cleared after the send, so this Esc does not carry over into later work.
  clock.At(clock.MonotonicMs() + 35, [&] { keys.Key(27); });  // read by the 4th echo wait
  PollKeyboard(z);
  EXPECT_EQ(tnc.Text(), "qqqq");
  EXPECT_FALSE(z.ts.EscPressed);
  EXPECT_TRUE(z.typeahead.Empty());
}

TEST_F(FileTransmitTest, TheDeviceGoneEndsTheSendAndTheRefusedCharacterWaitsForTheReturn) {
  testing::FakeTnc tnc(serial, clock);
  tnc.converse = tnc.echo = true;
  Put("f.txt", std::string(100, 'q'));
  keys.Extended(scan::kF7);
  keys.Type("f.txt\r");
  // Unplugged during the 4th echo wait: the 5th character finds it gone.
  clock.At(clock.MonotonicMs() + 35, [&] { serial.goes_at_next_send = true; });
  PollKeyboard(z);
  EXPECT_EQ(tnc.Text(), "qqqq");
  // The fifth q was typed and echoed before its send failed, so it stays in the type-ahead; the
  // check before the sixth byte then ends the loop.
  EXPECT_EQ(z.typeahead.Count(), 1) << "the rest of the file was typed into nothing";
  EXPECT_EQ(screen.RowText(z.ts.TypingCursor.Row).substr(0, 6), "qqqqq ");

  serial.gone = false;  // back
  z.ts.Tr = TrState::Transmit;
  z.ts.TxKeyed = true;
  TransmitPump(z);
  EXPECT_EQ(tnc.Text(), "qqqqq");
  EXPECT_TRUE(z.typeahead.Empty());
}

TEST_F(FileTransmitTest, ThePromptAndTheSendingLineOnTheAuxiliaryRow) {
  // At 10 ms a character the send is still running when the row is read at 2000 ms. The name is
  // typed from a clock event at 1 ms so that the prompt can be read while its field is still
  // empty.
  Put("f.txt", std::string(300, 'a'));  // three seconds in Receive
  std::string prompt, sending;
  clock.After(1, [&] {
    // Index 24 is column 25, where the prompt starts; 41 cells cover its 17 characters and 24
    // blanks of the field.
    prompt = screen.RowText(z.cfg.AuxLine).substr(24, 41);
    keys.Type("f.txt\r");
  });
  clock.After(2000, [&] { sending = Trim(screen.RowText(z.cfg.AuxLine).substr(24)); });
  Run(scan::kF7);
  EXPECT_EQ(prompt, "Text File (or ?) " + std::string(24, ' '));
  EXPECT_EQ(sending, "FILE XMT : f.txt   <ESC> to abort");
  EXPECT_EQ(Trim(screen.RowText(z.cfg.AuxLine).substr(24)), "");
}

TEST_F(FileTransmitTest, AMissingFileRingsAndShowsFileIoErrorForThreeSeconds) {
  // The row is captured at 1000 ms, inside the three-second notice, because it is blank again by
  // the time Run returns. An exact match also shows that the notice replaced the sending line.
  SnapshotRow(z.cfg.AuxLine, 25, 1000);
  const int64_t start = clock.MonotonicMs();
  const int bells = Bells();
  Run(scan::kAltF, "nosuch.txt\r");
  EXPECT_EQ(Trim(snapshot), "File I/O Error nosuch.txt");
  EXPECT_EQ(clock.MonotonicMs() - start, 3000);
  EXPECT_EQ(Bells() - bells, 1);
  EXPECT_EQ(serial.TakeSent(), "");
  EXPECT_TRUE(z.typeahead.Empty());
  EXPECT_EQ(Trim(screen.RowText(z.cfg.AuxLine).substr(24)), "");
}

TEST_F(FileTransmitTest, AFolderOrAnUnreadableFileIsAFileIoErrorToo) {
  memory.MakeFolder("logs");
  Put("qso.txt", "CQ");
  struct Case {
    const char* name;
    bool fail_reads;
  } cases[] = {{"logs", false}, {"qso.txt", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears any fault armed by an earlier case, so that each one fails for its own reason.
    files.Heal();
    if (c.fail_reads) files.Arm(testing::FaultyFileSystem::Fault::kReadError);
    SnapshotRow(z.cfg.AuxLine, 25, 1000);
    Run(scan::kAltF, std::string(c.name) + "\r");
    EXPECT_EQ(Trim(snapshot), "File I/O Error " + std::string(c.name));
    EXPECT_EQ(serial.TakeSent(), "");
  }
}

TEST_F(FileTransmitTest, AReadErrorOnTheWayStopsTheSendAndSaysSo) {
  // One block goes out in PACKET at once; the next read fails.
  Start(OperatingMode::Packet, TrState::Duplex);
  Put("big.txt", std::string(kFileBlockBytes, 'a') + std::string(kFileBlockBytes, 'b'));
  // Reads fail once the first block is out.
  int reads = 0;
  serial.responder = [&](uint8_t) {
    // Counts bytes sent, not file reads. Arming the fault on byte 2048 lets the first block
    // through and makes the read at offset 2048 fail; armed before the send, it would stop the
    // first read and nothing would go out.
    if (++reads == static_cast<int>(kFileBlockBytes)) {
      files.Arm(testing::FaultyFileSystem::Fault::kReadError);
    }
  };
  SnapshotRow(z.cfg.AuxLine, 25, 1000);
  Send("big.txt");
  EXPECT_EQ(serial.TakeSent(), std::string(kFileBlockBytes, 'a'));
  EXPECT_EQ(Trim(snapshot), "File I/O Error big.txt");
}

TEST_F(FileTransmitTest, NoNameSendsNothingAndTheCaptureIndicatorStays) {
  z.ts.CaptureOn = true;
  RepaintStatusLine(z);
  // An empty name, Esc at the prompt, and Esc after opening the picker with ? all skip the send.
  // The row is still cleared from column 25, so the indicator is there afterwards only because the
  // status line is repainted.
  for (const std::string answer : {"\r", "\x1b", "?\x1b"}) {
    Run(scan::kF7, answer);
    EXPECT_EQ(serial.TakeSent(), "");
    EXPECT_EQ(RowFrom(z.cfg.AuxLine, kCaptureCol, 10), "CAPTURE ON");
  }
  z.ts.CaptureOn = false;
}

TEST_F(FileTransmitTest, ThePickerChoosesTheFile) {
  Start(OperatingMode::Packet, TrState::Duplex);
  Put("beacon.txt", "QST");
  // The ? opens the picker, which reads the b and the Enter; the name it yields is then opened
  // like a typed one.
  Run(scan::kF7, "?b\r");
  EXPECT_EQ(serial.TakeSent(), "QST");
}

}  // namespace
}  // namespace zol::terminal
