/*
 * Tests the message file format, the keys that edit, load and save the buffers, and the saving of
 * the receive history. The format tests call the parser and formatter directly. The others press a
 * key through Run, with the answers either passed along or typed by a callback on the fake clock,
 * which fires while the form or prompt is waiting and can therefore read the screen as the
 * operator sees it. Files live in a file system that can be armed with faults.
 */
#include "terminal/tools/message_buffers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_file.h"
#include "fakes/file_tool_fixture.h"
#include "platform/screen_cells.h"
#include "terminal/session/receive_window.h"
#include "terminal/startup.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;

MessageTexts Parse(const std::string& text) { return ParseMessageText(text); }

TEST(MessageTextTest, ReadsOneBufferPerLine) {
  const std::string l100(100, 'x');
  struct Case {
    const char* what;
    std::string text;
    std::vector<std::string> want;  // buffers 0.. ; the rest empty
  } cases[] = {
      {"three lines", "one\r\ntwo\r\nthree\r\n", {"one", "two", "three"}},
      {"last line without its end", "a\r\nb", {"a", "b"}},
      {"a long line keeps 80, the next goes on",
       l100 + "\r\nnext\r\n",
       {std::string(80, 'x'), "next"}},
      {"lines after the tenth are ignored",
       "0\r\n1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n7\r\n8\r\n9\r\n10\r\n11\r\n",
       {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}},
      {"empty lines keep their place", "\r\n\r\nthird\r\n", {"", "", "third"}},
      {"bare LF and bare CR end lines too", "a\nb\rc\r\n", {"a", "b", "c"}},
      {"Ctrl-Z ends the text", "a\r\nb\x1A\r\nc\r\n", {"a", "b"}},
      {"code page 437 bytes are kept", "\x81\xE1\xFE\r\n", {"\x81\xE1\xFE"}},
      {"empty file", "", {}},
  };
  for (const Case& c : cases) {
    const MessageTexts got = Parse(c.text);
    for (size_t n = 0; n < 10; ++n) {
      // Buffers beyond the listed ones must be empty, so a case names only its leading lines and
      // still checks all ten.
      EXPECT_EQ(got[n], n < c.want.size() ? c.want[n] : "") << c.what << ", buffer " << n;
    }
  }
}

TEST(MessageTextTest, WritesTenLinesThatReadBack) {
  MessageTexts texts;
  EXPECT_EQ(FormatMessageText(texts), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");

  texts[0] = "CQ CQ de DL1ZOL";
  texts[4] = " two blanks inside  ";
  texts[9] = std::string(80, '\xB0');
  const std::string out = FormatMessageText(texts);
  // The 17 characters are the 15 of the text plus CR LF.
  EXPECT_EQ(out.substr(0, 17), "CQ CQ de DL1ZOL\r\n");
  // Outer blanks and a full 80-character line survive the round trip, since neither the formatter
  // nor the parser trims; trimming belongs to the edit form.
  EXPECT_EQ(Parse(out), texts);
}

class MessageFileTest : public FileToolTest {};

TEST_F(MessageFileTest, StartUpLoadsTheInitialFileUnlessItIsNil) {
  Put("ZOL.IMG", std::string(16000, ' '));
  Put("MESSAGE", "first\r\nsecond\r\n");  // "MESSAGE." is the DOS name of this file
  // This file exists so that the NIL case proves something: the upper-case word must load nothing
  // even though a file of that name in lower case is there.
  Put("nil", "lower case nil is a file\r\n");
  struct Case {
    std::string initial;
    std::string name;     // the current message file name afterwards
    std::string buffer0;  // and buffer 0
  } cases[] = {
      {"MESSAGE.", "MESSAGE.", "first"},
      {"message.", "message.", "first"},
      {"nil", "nil", "lower case nil is a file"},
      {"NIL", "", ""},
      {"ABSENT.MSG", "", ""},
  };
  for (const Case& c : cases) {
    config::StationConfig cfg;
    cfg.InitialMsgFile = c.initial;
    ASSERT_TRUE(config::WriteConfigText(files, cfg, "ZOL.CFG").Ok());
    // Old text in all ten buffers before each case shows that loading replaces every checked one,
    // including buffer 2, for which the files have no line.
    z.messages.fill("old");
    ASSERT_TRUE(LoadConfig(z));
    EXPECT_EQ(z.message_file, c.name) << c.initial;
    EXPECT_EQ(z.messages[0], c.buffer0) << c.initial;
    EXPECT_EQ(z.messages[2], "") << c.initial;
  }
}

TEST_F(MessageFileTest, F5ShowsTheBuffersAndStoresEditsTrimmed) {
  z.message_file = "MESSAGE.";
  z.messages[0] = "CQ CQ";
  z.messages[9] = "73";
  const std::string before = screen.RowText(5);
  std::vector<std::string> rows;
  // The rows are copied before the first key is typed, so they show the form as it opened, with
  // the stored texts.
  clock.After(1, [&] {
    for (int r = 1; r <= 22; ++r) rows.push_back(screen.RowText(r));
    keys.Type("\r\r\r\r\x19  QRZ?  \x17");  // to buffer 4, empty it, type, Ctrl-W
  });
  Run(scan::kF5);
  ASSERT_EQ(rows.size(), 22u);
  EXPECT_EQ(Trim(rows[0]), "Contents of message file: MESSAGE.");
  EXPECT_EQ(Trim(rows[1]), "");
  for (int n = 0; n < 10; ++n) {
    // The vector counts from 0 and the screen from 1: the label of buffer n is on screen row 3 +
    // 2n and so at index 2 + 2n, with its field one further on.
    EXPECT_EQ(Trim(rows[static_cast<size_t>(2 + 2 * n)]), "Buffer # " + std::to_string(n));
  }
  EXPECT_EQ(Trim(rows[3]), "CQ CQ");
  EXPECT_EQ(Trim(rows[21]), "73");
  EXPECT_EQ(z.messages[4], "QRZ?");
  EXPECT_EQ(z.messages[0], "CQ CQ");
  EXPECT_EQ(screen.RowText(5), before);  // the terminal screen is back

  // Alt-4 types only the text between the blanks.
  Run(scan::kAlt1 + 3);
  // Only the four characters of QRZ? are queued; the blanks typed around them in the form were
  // dropped when it stored the field.
  EXPECT_EQ(z.typeahead.Count(), 4);
  EXPECT_EQ(RowFrom(z.cfg.XmtStartLine, 1, 5), "QRZ? ");
  keys.Extended(scan::kAlt0);
  PollKeyboard(z);
  // Buffer 0 follows directly after buffer 4's text, because sending a buffer adds no blank or
  // line end.
  EXPECT_EQ(RowFrom(z.cfg.XmtStartLine, 1, 10), "QRZ?CQ CQ ");
}

TEST_F(MessageFileTest, F5WithNoFileShowsNoNameAndEmptyFields) {
  z.message_file.clear();
  std::string top, field;
  clock.After(1, [&] {
    top = screen.RowText(1);
    field = screen.RowText(4);
    keys.Key(27);
  });
  Run(scan::kF5);
  EXPECT_EQ(Trim(top), "Contents of message file:");
  EXPECT_EQ(Trim(field), "");
  for (const std::string& m : z.messages) EXPECT_EQ(m, "");
}

TEST_F(MessageFileTest, F5WhileTransmittingTurnsToReceiveFirst) {
  Start(OperatingMode::Ascii, TrState::Transmit);
  // With the transmitter keyed, the turn to receive has to send Ctrl-C and R to the TNC, and the
  // exact comparison below also rules out any other output.
  z.ts.TxKeyed = true;
  Run(scan::kF5, "\x1b");
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  EXPECT_EQ(serial.TakeSent(), "\x03R");
}

TEST_F(MessageFileTest, ShiftF5WritesTheBuffersUnderTheNameGiven) {
  z.message_file = "MESSAGE.";
  z.messages[1] = "second";
  SnapshotRow(z.cfg.AuxLine, 20);
  clock.After(1, [&] { keys.Type(Answer("qso.msg")); });
  Run(scan::kShiftF5);
  // The prompt offers the name that was current before the answer was typed.
  EXPECT_EQ(Trim(snapshot), "Message File (or ?) MESSAGE.");
  EXPECT_EQ(Slurp("qso.msg"), "\r\nsecond\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
  EXPECT_EQ(z.message_file, "qso.msg");
  // The name is set flush right to column 19, just before the prompt's column 20: five characters
  // of label, seven blanks and seven of name.
  EXPECT_EQ(RowFrom(z.cfg.AuxLine, 1, 19), "Msgs:       qso.msg");

  // Enter keeps the name; the DOS name "MESSAGE." writes the file MESSAGE.
  z.messages.fill("");
  z.message_file = "MESSAGE.";
  Run(scan::kShiftF5, "\r");
  EXPECT_EQ(Slurp("MESSAGE"), "\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n\r\n");
}

TEST_F(MessageFileTest, EscAndAnEmptyPickerAnswerWriteNothing) {
  z.message_file = "MESSAGE.";
  z.messages[0] = "kept";
  Run(scan::kShiftF5, "\x1b");  // Esc at the prompt: nothing at all
  EXPECT_EQ(z.message_file, "MESSAGE.");
  Run(scan::kShiftF5, "?\x1b");  // the picker left with Esc: no name
  // Leaving the picker is an empty answer and not a cancelled one, so the name goes while the
  // buffers stay, unlike Esc at the prompt above.
  EXPECT_EQ(z.message_file, "");
  EXPECT_EQ(z.messages[0], "kept");
  Run(scan::kAltF5, "?\x1b");
  EXPECT_EQ(z.messages[0], "kept");
  EXPECT_EQ(Files(), std::vector<std::string>{});
  EXPECT_EQ(RowFrom(z.cfg.AuxLine, 1, 10), "Msgs:     ");
}

TEST_F(MessageFileTest, AFileThatCannotBeWrittenShowsErrorForTwoSecondsAndStaysAsItWas) {
  using Fault = testing::FaultyFileSystem::Fault;
  const struct {
    const char* name;
    Fault fault;
    bool armed;
  } cases[] = {
      {"nodir/x.msg", Fault::kDiskFull, false}, {"qso.msg", Fault::kDiskFull, true},
      {"qso.msg", Fault::kShortWrite, true},    {"qso.msg", Fault::kWriteError, true},
      {"qso.msg", Fault::kSyncError, true},     {"qso.msg", Fault::kRenameError, true},
  };
  Put("qso.msg", "stored before\r\n");
  z.messages[0] = "new text";
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(static_cast<int>(c.fault)));
    // Clears the fault of the previous round, which would otherwise still be in force for this
    // one.
    files.Heal();
    if (c.armed) files.Arm(c.fault);
    // Taken after 1000 ms, in the middle of the two seconds during which the error stands on the
    // row.
    SnapshotRow(z.cfg.AuxLine, 20, 1000);
    const int64_t start = clock.MonotonicMs();
    Run(scan::kShiftF5, Answer(c.name));
    EXPECT_EQ(Trim(snapshot), "ERROR");
    EXPECT_EQ(clock.MonotonicMs() - start, 2000);
    EXPECT_EQ(RowFrom(z.cfg.AuxLine, 1, 5), "Msgs:");  // the row is repainted
    EXPECT_EQ(Slurp("qso.msg"), "stored before\r\n");
    // The old file must be the only one left, so a failed write may not leave a partly written
    // file of another name behind.
    EXPECT_EQ(Files(), std::vector<std::string>{"qso.msg"});
  }
}

TEST_F(MessageFileTest, AFileThatCannotBeReadEmptiesTheBuffersAsAMissingOneDoes) {
  Put("qso.msg", "5NN\r\n");
  z.messages[0] = "old";
  files.Arm(testing::FaultyFileSystem::Fault::kReadError);
  Run(scan::kAltF5, Answer("qso.msg"));
  EXPECT_EQ(z.message_file, "");
  EXPECT_EQ(z.messages[0], "");
  // The read error empties only what is in memory; the file itself keeps its text.
  EXPECT_EQ(Slurp("qso.msg"), "5NN\r\n");
}

TEST_F(MessageFileTest, AltF5LoadsTheChosenFileOrEmptiesEverything) {
  Put("Contest.MSG", "5NN\r\nTU\r\n");
  z.message_file = "MESSAGE.";
  z.messages[7] = "old";
  Run(scan::kAltF5, Answer("CONTEST.msg"));  // any case finds the file
  // The name stays as it was typed, although the file found is spelled Contest.MSG.
  EXPECT_EQ(z.message_file, "CONTEST.msg");
  EXPECT_EQ(z.messages[0], "5NN");
  EXPECT_EQ(z.messages[1], "TU");
  EXPECT_EQ(z.messages[7], "");
  EXPECT_EQ(RowFrom(z.cfg.AuxLine, 1, 19), "Msgs:   CONTEST.msg");

  Run(scan::kAltF5, "\x1b");  // Esc keeps the buffers as they are
  EXPECT_EQ(z.messages[0], "5NN");

  Run(scan::kAltF5, Answer("absent.msg"));
  EXPECT_EQ(z.message_file, "");
  for (const std::string& m : z.messages) EXPECT_EQ(m, "");
}

TEST_F(MessageFileTest, AltOLoadsAMessageFileAsAltF5Does) {
  // The Linux text console switches consoles with Alt-F5; Alt-O stands in.
  Put("dx.msg", "QRZ?\r\n");
  z.messages[3] = "old";
  Run(scan::kAltO, Answer("DX.MSG"));
  EXPECT_EQ(z.message_file, "DX.MSG");
  EXPECT_EQ(z.messages[0], "QRZ?");
  EXPECT_EQ(z.messages[3], "");
  EXPECT_EQ(RowFrom(z.cfg.AuxLine, 1, 19), "Msgs:        DX.MSG");
}

TEST_F(MessageFileTest, AltF5PickerChoosesTheFile) {
  Put("beacon.msg", "VVV\r\n");
  // The question mark opens the picker in place of a typed name, and the entry chosen there is
  // loaded like a typed one.
  Run(scan::kAltF5, "?b\r");
  EXPECT_EQ(z.message_file, "beacon.msg");
  EXPECT_EQ(z.messages[0], "VVV");
}

// --- F6: the receive history to a file --------------------------------------

class HistorySaveTest : public FileToolTest {
 protected:
  void ReceiveLines(const std::vector<std::string>& lines) {
    for (const std::string& l : lines) {
      for (char c : l) ShowReceivedChar(z, static_cast<uint8_t>(c));
      // The CR ends the line, so an empty string in the list leaves an empty line in the history.
      ShowReceivedChar(z, '\r');
    }
  }
};

TEST_F(HistorySaveTest, WritesTheNonEmptyLinesUnderTheOfferedName) {
  ReceiveLines({"l1", "", "l3", "l4", "", "l6", "l7", "l8", "", "l10", "l11", "l12"});
  SnapshotRow(z.cfg.AuxLine, 20);
  clock.After(1, [&] { keys.Key(13); });
  Run(scan::kF6);
  EXPECT_EQ(Trim(snapshot), "FileName <ESC> or ? : RCVBUFFR.TXT");
  EXPECT_EQ(Slurp("RCVBUFFR.TXT"), "l1\r\nl3\r\nl4\r\nl6\r\nl7\r\nl8\r\nl10\r\nl11\r\nl12\r\n");

  // The name is offered afresh each time; the unfinished line is saved too.
  ShowReceivedChar(z, 'x');
  Run(scan::kF6, Answer("second.txt"));
  Run(scan::kF6, "\r");
  // The bare Enter after an answer of second.txt must have written RCVBUFFR.TXT again; had the
  // last answer been offered, that file would still lack the x line.
  EXPECT_EQ(Slurp("second.txt"), Slurp("RCVBUFFR.TXT"));
  // The last eight characters are five for l12 with its line end and three for x with its own.
  EXPECT_EQ(Slurp("second.txt").substr(Slurp("second.txt").size() - 8), "l12\r\nx\r\n");
}

TEST_F(HistorySaveTest, EscOrCtrlQSaveNothingAndRepaintTheStatusLine) {
  ReceiveLines({"text"});
  for (const char* key : {"\x1b", "\x11"}) {
    // Without the garbage the row would already read ASCII, and a missing repaint would go
    // unnoticed.
    platform::WriteCellsAt(screen, 1, z.cfg.StatusLine, "garbage");
    Run(scan::kF6, key);
    EXPECT_EQ(Files(), std::vector<std::string>{});
    EXPECT_EQ(RowFrom(z.cfg.StatusLine, 1, 6), "ASCII ");
  }
}

TEST_F(HistorySaveTest, AfterTheWrapTheOldestLineComesFirst) {
  for (int i = 1; i <= 1005; ++i) ReceiveLines({"n" + std::to_string(i)});
  Run(scan::kF6, "\r");
  const std::string saved = Slurp("RCVBUFFR.TXT");
  // 1000 places: the current (empty) line and the last 999 ended ones.
  EXPECT_EQ(saved.substr(0, 6), "n7\r\nn8");
  EXPECT_EQ(saved.substr(saved.size() - 7), "n1005\r\n");
}

TEST_F(HistorySaveTest, AnUnwritableFileShowsErrorAndLeavesAnOldFileWhole) {
  ReceiveLines({"text"});
  SnapshotRow(z.cfg.AuxLine, 20, 1500);
  const int64_t start = clock.MonotonicMs();
  Run(scan::kF6, Answer("nodir/h.txt"));
  EXPECT_EQ(Trim(snapshot), "ERROR");
  EXPECT_EQ(clock.MonotonicMs() - start, 2000);

  using Fault = testing::FaultyFileSystem::Fault;
  Put("RCVBUFFR.TXT", "saved yesterday\r\n");
  for (const Fault f : {Fault::kDiskFull, Fault::kShortWrite, Fault::kCloseError}) {
    SCOPED_TRACE(static_cast<int>(f));
    files.Heal();
    // Each fault strikes at a different stage of the write, and after each the earlier text must
    // be whole.
    files.Arm(f);
    SnapshotRow(z.cfg.AuxLine, 20, 1500);
    Run(scan::kF6, "\r");
    EXPECT_EQ(Trim(snapshot), "ERROR");
    EXPECT_EQ(Slurp("RCVBUFFR.TXT"), "saved yesterday\r\n");
    EXPECT_EQ(Files(), std::vector<std::string>{"RCVBUFFR.TXT"});
  }
}

}  // namespace
}  // namespace zol::terminal
