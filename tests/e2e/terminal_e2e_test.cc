// The real zol on a pseudo-terminal, its screen read through libvterm,
// against the real tncsim: typing and its echo pacing, received text with
// word wrap, the scroll-back viewer, the help pages, the exit dialog,
// automatic transmit/receive switching and the AMTOR over both ways.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "config/config_file.h"
#include "config/station_config.h"
#include "e2e/pty_program.h"
#include "e2e/station.h"
#include "fakes/real_files.h"
#include "platform/file_system.h"

namespace zol::e2e {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr std::string_view kPacketHelp = " ALT <D>is<K>onnect  <L>calllist";
// What the start-up sends the TNC with the default configuration.
constexpr std::string_view kStartUpTail = "[A\r\r";
// The status row with the default configuration, and the columns of its
// clock ("MM/DD/YY HH:MM" after a blank), which turns over by itself.
constexpr int kStatusRow = 17;
constexpr int kClockFirstCol = 66, kClockLastCol = 80;

class TerminalE2eTest : public ::testing::Test {
 protected:
  void WriteTraffic(const std::string& text) { zol::testing::PutFile(Traffic(), text); }
  void WriteConfig(const config::StationConfig& cfg) {
    platform::PosixFileSystem real_files;
    ASSERT_TRUE(config::WriteConfigText(real_files, cfg, station_.Dir() + "/ZOL.CFG").Ok());
  }
  std::string Traffic() const { return station_.Dir() + "/traffic.txt"; }

  // tncsim, then zol, and waits until zol shows its terminal screen. The
  // traffic loops: a line that came while the start-up drained the TNC's
  // replies comes again.
  void StartBoth(int speedup = 1) {
    if (!fs::exists(Traffic())) WriteTraffic("# nothing\n");
    ASSERT_TRUE(
        station_.StartSimulator({"--traffic", Traffic(), "--speedup", std::to_string(speedup)}));
    tnc_ = station_.Simulator();
    ASSERT_TRUE(station_.StartZol());
    zol_ = station_.Zol();
    ASSERT_TRUE(Until([&] { return zol_->RowText(25).find(kPacketHelp) == 0; }))
        << zol_->ScreenText();
    ASSERT_TRUE(Until([&] { return EndsWith(Transcript(), kStartUpTail); }));
    MarkAfter(kStartUpTail);
  }

  bool Until(const std::function<bool()>& done) { return station_.WaitUntil(done); }
  bool UntilText(std::string_view text) {
    return Until([&] { return zol_->ScreenText().find(text) != std::string::npos; });
  }
  // What the TNC has had since the mark (the start-up, a mode's set-up).
  std::string Sent() const {
    const std::string t = Transcript();
    return t.size() >= mark_ ? t.substr(mark_) : std::string();
  }
  std::string Transcript() const { return station_.Transcript(); }
  static bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
  }
  // The mode menu's choice, and the wait until its set-up, and the return to
  // receive of the screen reset after it, have reached the TNC and the menu
  // has gone.
  void ChooseMode(char choice, std::string_view set_up_tail) {
    zol_->Send(keys::Alt('m'));
    ASSERT_TRUE(UntilText("select.."));
    zol_->Send(std::string(1, choice));
    ASSERT_TRUE(Until([&] { return Sent().find(set_up_tail) != std::string::npos; })) << Sent();
    ASSERT_TRUE(Until([&] { return !Shown("select.."); })) << zol_->ScreenText();
    MarkAfter(set_up_tail);
  }
  // Sent() starts after the first `text` it holds now: what came after it
  // (an answer to received traffic) stays in.
  void MarkAfter(std::string_view text) { mark_ += Sent().find(text) + text.size(); }
  bool Shown(std::string_view text) const {
    return zol_->ScreenText().find(text) != std::string::npos;
  }
  // `screen` (rows joined by newlines) with row `row` (1-based) replaced.
  static std::string WithRow(const std::string& screen, int row, const std::string& text) {
    std::string out;
    size_t at = 0;
    for (int r = 1; at < screen.size(); ++r) {
      const size_t end = screen.find('\n', at);
      out += (r == row ? text : screen.substr(at, end - at)) + "\n";
      at = end + 1;
    }
    return out;
  }
  // The screen without the clock's cells.
  std::string ScreenWithoutClock() const {
    return zol_->ScreenTextMasking(kStatusRow, kClockFirstCol, kClockLastCol);
  }
  // Row texts of the transmit window (rows 18-23).
  std::string TransmitRow(int row) const { return zol_->RowText(row); }

  Station station_;
  size_t mark_ = 0;
  PtyProgram* tnc_ = nullptr;
  PtyProgram* zol_ = nullptr;
};

TEST_F(TerminalE2eTest, PacketTypingGoesOutAndReceivedTextWrapsAndPagesBack) {
  // A monitored line of 30 three-letter words after the TNC's header: it is
  // longer than a row and must be broken at a blank.
  std::string words;
  for (int i = 1; i <= 30; ++i) {
    words += 'w';
    words += std::to_string(10 + i);
    words += ' ';
  }
  words.pop_back();
  WriteTraffic("[MON] N2CALL>CQ <UI>: " + words + "\n");
  StartBoth(/*speedup=*/4);

  zol_->Send("hello\r");
  ASSERT_TRUE(Until([&] { return Sent() == "hello\r"; })) << Sent();
  // The line end shows as a down triangle (on the screen once zol shows it:
  // the TNC may have the text first).
  EXPECT_TRUE(Until([&] { return TransmitRow(18) == "hello\u25bc"; })) << TransmitRow(18);

  ASSERT_TRUE(UntilText("w40")) << zol_->ScreenText();
  int first = 0;
  for (int row = 1; row <= 16; ++row) {
    if (zol_->RowText(row).find("w11") != std::string::npos) first = row;
  }
  ASSERT_GT(first, 0) << zol_->ScreenText();
  const std::string a = zol_->RowText(first), b = zol_->RowText(first + 1);
  ASSERT_FALSE(b.empty()) << zol_->ScreenText();
  // No word is cut: the first row ends with a whole word, the next row
  // carries on with the following one.
  const std::string last_word = a.substr(a.rfind(' ') + 1);
  ASSERT_EQ(last_word.size(), 3u) << a;
  const std::string next_word = 'w' + std::to_string(std::stoi(last_word.substr(1)) + 1);
  EXPECT_EQ(b.substr(0, 3), next_word) << b;
  EXPECT_LE(a.size(), 80u);

  // The scroll-back: its help on the status row, End shows the newest
  // lines, Esc puts the screen back as it was (below the
  // receive window, which the next monitored line may change at once; the
  // clock may turn over meanwhile).
  auto lower_rows = [&] {
    const std::string screen = ScreenWithoutClock();
    size_t at = 0;
    for (int row = 1; row < kStatusRow; ++row) at = screen.find('\n', at) + 1;
    return screen.substr(at);
  };
  const std::string before = lower_rows();
  ASSERT_NE(before.find("hello"), std::string::npos) << before;
  zol_->Send(keys::kPgUp);
  ASSERT_TRUE(UntilText("HOME start  END end  PGUP")) << zol_->ScreenText();
  zol_->Send(keys::kEnd);
  ASSERT_TRUE(UntilText("w40")) << zol_->ScreenText();
  EXPECT_TRUE(Shown("HOME start  END end  PGUP")) << zol_->ScreenText();
  zol_->SendEsc();
  ASSERT_TRUE(Until([&] { return lower_rows() == before; })) << zol_->ScreenText();
  EXPECT_TRUE(Shown("w40"));
}

TEST_F(TerminalE2eTest, TheScrollBackPagesThroughMoreLinesThanTheWindowHolds) {
  // Forty numbered monitored lines: more than two pages of the 16-row window.
  std::string traffic;
  for (int i = 1; i <= 40; ++i) {
    traffic +=
        "[MON] N2CALL>CQ <UI>: line " + std::string(i < 10 ? "0" : "") + std::to_string(i) + "\n";
  }
  WriteTraffic(traffic);
  StartBoth(/*speedup=*/20);
  ASSERT_TRUE(UntilText("line 40")) << zol_->ScreenText();
  auto shown = [&](std::string_view text) {
    return zol_->ScreenText().find(text) != std::string::npos;
  };
  // Opens on the oldest lines.
  zol_->Send(keys::kPgUp);
  ASSERT_TRUE(UntilText("HOME start  END end  PGUP"));
  EXPECT_TRUE(Until([&] { return shown("line 01") && !shown("line 40"); })) << zol_->ScreenText();
  // End: the newest full page, down to the line being received (empty after
  // the last line end) on its bottom row.
  zol_->Send(keys::kEnd);
  ASSERT_TRUE(UntilText("line 40"));
  EXPECT_FALSE(shown("line 01"));
  EXPECT_NE(zol_->RowText(15).find("line 40"), std::string::npos) << zol_->ScreenText();
  // PgDn goes a page back towards the older text, Home to the start.
  zol_->Send(keys::kPgDn);
  EXPECT_TRUE(Until([&] { return !shown("line 40"); })) << zol_->ScreenText();
  zol_->Send(keys::kHome);
  ASSERT_TRUE(UntilText("line 01"));
  zol_->SendEsc();
  ASSERT_TRUE(Until([&] { return !shown("HOME start"); }));
}

TEST_F(TerminalE2eTest, HelpPagesAndTheExitDialog) {
  StartBoth();
  // The TNC's prompt, its answer to the start-up's last CR, comes into the
  // receive window in its own time; then the terminal screen stays as it is.
  ASSERT_TRUE(UntilText("cmd:")) << zol_->ScreenText();
  // Every step below must give back exactly this screen, with the "a" typed
  // in the transmit window. A page is taken away in more than one write, so
  // the whole screen is waited for, not only the page's title going.
  const std::string with_a = WithRow(ScreenWithoutClock(), 18, "a");
  auto back_with_a = [&] { return Until([&] { return ScreenWithoutClock() == with_a; }); };

  // F1: the page until a key; that key then types.
  zol_->Send(keys::kF1);
  ASSERT_TRUE(UntilText("ZOL help 1 of 3")) << zol_->ScreenText();
  zol_->Send("a");
  ASSERT_TRUE(back_with_a()) << zol_->ScreenText() << "\nwanted\n" << with_a;

  // Alt-Q and Alt-R: pages 2 and 3 swallow their key.
  zol_->Send(keys::Alt('q'));
  ASSERT_TRUE(UntilText("ZOL help 2 of 3"));
  zol_->Send("b");
  ASSERT_TRUE(back_with_a()) << zol_->ScreenText() << "\nwanted\n" << with_a;
  zol_->Send(keys::Alt('r'));
  ASSERT_TRUE(UntilText("ZOL help 3 of 3"));
  zol_->Send("c");
  ASSERT_TRUE(back_with_a()) << zol_->ScreenText() << "\nwanted\n" << with_a;

  // Alt-X: only Y or N answers; N leaves the screen as it was.
  zol_->Send(keys::Alt('x'));
  ASSERT_TRUE(UntilText("Exit to DOS <Y/N> .."));
  EXPECT_EQ(zol_->RowText(7).find("Exit to DOS <Y/N> .."), 5u);
  // "x" is no answer: had it closed the dialog, the "n" after it would type.
  zol_->Send("x");
  zol_->Send("n");
  ASSERT_TRUE(back_with_a()) << zol_->ScreenText() << "\nwanted\n" << with_a;

  // Alt-X and Y: zol ends with 0, and tncsim with it once the port is closed.
  zol_->Send(keys::Alt('x'));
  ASSERT_TRUE(UntilText("Exit to DOS <Y/N> .."));
  zol_->Send("Y");
  const ExitStatus st = zol_->WaitExit(kPatienceMs);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  const ExitStatus tnc_st = tnc_->WaitExit(kPatienceMs);
  EXPECT_TRUE(tnc_st.exited);
  EXPECT_EQ(tnc_st.code, 0);
}

TEST_F(TerminalE2eTest, AsciiTextGoesOutOneCharacterPerEcho) {
  StartBoth();
  ChooseMode('2', "A\r\x03R");
  // MAN T/R, receiving: typed text waits.
  zol_->Send("abcdef");
  ASSERT_TRUE(Until([&] { return TransmitRow(18) == "abcdef"; }));
  EXPECT_EQ(Sent(), "");
  // Ctrl-T: keyed, then one character per echo (ASCII at 110 baud: about
  // 91 ms on the air each), so the TNC sees the text grow one by one.
  zol_->Send(keys::Ctrl('t'));
  std::set<size_t> lengths;
  ASSERT_TRUE(Until([&] {
    const std::string s = Sent();
    const size_t at = s.find("\x03T");
    if (at != std::string::npos) lengths.insert(s.size() - at - 2);
    return EndsWith(s, "abcdef");
  })) << Sent();
  for (size_t n = 1; n <= 6; ++n) EXPECT_TRUE(lengths.count(n)) << n;
  zol_->Send(keys::Ctrl('t'));
  ASSERT_TRUE(Until([&] { return EndsWith(Sent(), "abcdef\x03R"); })) << Sent();
}

TEST_F(TerminalE2eTest, AutoTrKeysOnTypingAndReturnsAfterTheTurnOffDelay) {
  config::StationConfig cfg;
  cfg.XmtTurnOffDelay = 10;  // one second
  WriteConfig(cfg);
  StartBoth();
  ChooseMode('2', "A\r\x03R");
  zol_->Send(keys::Alt('a'));
  ASSERT_TRUE(UntilText("AUTO T/R")) << zol_->ScreenText();
  // The delay itself is measured on the fake clock in the key tests; here the
  // configured delay reaches the program: the return to receive comes only
  // after the text, and never sooner than a second after it was typed (a
  // busy machine can only make it later).
  const auto typed_at = std::chrono::steady_clock::now();
  zol_->Send("hi");
  ASSERT_TRUE(Until([&] { return Sent() == "\x03Thi\x03R"; })) << Sent();
  EXPECT_GE(std::chrono::steady_clock::now() - typed_at, 1s);
}

TEST_F(TerminalE2eTest, AmtorOverSentReturnsToReceive) {
  StartBoth();
  ChooseMode('1', "L\r\x03R");
  zol_->Send(keys::Alt('a'));  // standby
  ASSERT_TRUE(Until([&] { return EndsWith(Sent(), "AM\r"); })) << Sent();
  MarkAfter("AM\r");
  zol_->Send(keys::Ctrl('t'));
  ASSERT_TRUE(Until([&] { return EndsWith(Sent(), "\x03T"); })) << Sent();
  zol_->Send("k+?");
  ASSERT_TRUE(Until([&] { return EndsWith(Sent(), "K+?\x03R"); })) << Sent();
}

TEST_F(TerminalE2eTest, AmtorOverReceivedHandsTheLinkToUs) {
  WriteTraffic("[AMTOR] GA BK +?\n");
  StartBoth(/*speedup=*/4);
  ChooseMode('1', "L\r\x03R");
  ASSERT_TRUE(UntilText("GA BK +?")) << zol_->ScreenText();
  // The other station's over: zol switches to transmit and keys the TNC.
  ASSERT_TRUE(Until([&] { return Sent().find("\x03T") != std::string::npos; })) << Sent();
}

}  // namespace
}  // namespace zol::e2e
