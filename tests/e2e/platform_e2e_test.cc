// The platform layer on a real pseudo-terminal: the screen demo program is
// driven by keys and signals, and its screen is read through libvterm.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <iterator>

#include "e2e/pty_program.h"
#include "fakes/real_files.h"
#include "fakes/temp_folder.h"

namespace zol::e2e {
namespace {

class ScreenDemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LaunchOptions launch;
    launch.path = TestProgramPath("screen_demo");
    std::string error;
    demo_ = PtyProgram::Start(launch, error);
    ASSERT_NE(demo_, nullptr) << error;
    // The last row is drawn last.
    ASSERT_TRUE(demo_->WaitForText("q quit  x message")) << demo_->ScreenText();
  }

  // The hex key bytes the demo shows on row 5, after it has shown `expected`.
  void ExpectKeys(std::string_view typed, const std::string& expected) {
    demo_->Send(typed);
    EXPECT_TRUE(demo_->WaitUntil([&] { return demo_->RowText(5) == "KEYS: " + expected; }))
        << "typed " << ::testing::PrintToString(std::string(typed)) << ", row 5 shows "
        << demo_->RowText(5);
  }

  void ExpectGivenBack(const char* why) {
    EXPECT_EQ(CompareSettings(demo_->InitialSettings(), demo_->Settings()), "") << why;
    // The alternate screen is gone: the demo's picture no longer shows.
    EXPECT_EQ(demo_->ScreenText().find("ZOL screen demo"), std::string::npos) << why;
    EXPECT_TRUE(demo_->CursorVisible()) << why;
  }

  std::unique_ptr<PtyProgram> demo_;
};

TEST_F(ScreenDemoTest, ShowsGlyphsNeverRawControlBytes) {
  EXPECT_EQ(demo_->RowText(2), "☺☻♥•◘○◙♪←▼↑↓⌂■╔═╗éß");
  EXPECT_EQ(demo_->RowText(25), "q quit  x message  s crash  b bench");
  // The Esc byte in row 2 did not act on the terminal: nothing moved.
  EXPECT_EQ(demo_->RowText(3), "ABCDEFGHIJKLMNOP");
}

// A terminal whose locale is not UTF-8 reads bytes of one character each:
// the glyphs come as ASCII look-alikes and frames in its line-drawing set,
// never as UTF-8 (which such a terminal shows as two or three wrong letters,
// or takes for control characters). A locale that is not installed counts by
// its name.
TEST(NarrowLocaleTest, FramesInTheLineDrawingSetAndNoByteOfUtf8) {
  for (const char* locale : {"C", "en_US.ISO-8859-1"}) {
    SCOPED_TRACE(locale);
    LaunchOptions launch;
    launch.path = TestProgramPath("screen_demo");
    launch.env = {{"LANG", locale}};
    launch.utf8 = false;
    std::string error;
    std::unique_ptr<PtyProgram> demo = PtyProgram::Start(launch, error);
    ASSERT_NE(demo, nullptr) << error;
    ASSERT_TRUE(demo->WaitForText("q quit  x message")) << demo->ScreenText();
    EXPECT_EQ(demo->RowText(1), "ZOL screen demo");
    // The double-lined corner and line are drawn single: the VT100 set has
    // no double lines. The arrows are not in an xterm's set: ASCII.
    EXPECT_EQ(demo->RowText(2), "oo**#o#*<v^v##\u250c\u2500\u2510eB");
    EXPECT_EQ(demo->RowText(3), "ABCDEFGHIJKLMNOP");
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const char32_t g = demo->Cell(col, row).glyph;
        EXPECT_TRUE((g >= 0x20 && g < 0x7F) || (g >= 0x2500 && g <= 0x257F))
            << "column " << col << ", row " << row << " shows U+" << std::hex << int(g);
      }
    }
    demo->Send("q");
    EXPECT_TRUE(demo->WaitExit().exited);
  }
}

TEST_F(ScreenDemoTest, PcColoursInCursesOrder) {
  const ScreenCell title = demo_->Cell(1, 1);
  EXPECT_EQ(title.glyph, U'Z');
  EXPECT_EQ(title.fg, 11);  // PC yellow 14 = bright curses yellow 3
  EXPECT_EQ(title.bg, 4);   // PC blue 1 = curses blue 4
  const int curses_of_pc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};
  for (int fg = 0; fg < 16; ++fg) {
    const ScreenCell c = demo_->Cell(1 + fg, 3);
    EXPECT_EQ(c.glyph, static_cast<char32_t>('A' + fg));
    EXPECT_EQ(c.fg, curses_of_pc[fg]) << "PC foreground " << fg;
    EXPECT_EQ(c.bg, 0) << "PC foreground " << fg;
  }
  for (int bg = 0; bg < 8; ++bg) {
    const ScreenCell c = demo_->Cell(1 + bg, 4);
    EXPECT_EQ(c.bg, curses_of_pc[bg]) << "PC background " << bg;
    EXPECT_EQ(c.fg, 15) << "PC background " << bg;
  }
}

TEST_F(ScreenDemoTest, KeysArriveAsPcKeyBytes) {
  ExpectKeys("A", "41");
  ExpectKeys(keys::kF1, "41 00 3B");
  ExpectKeys(keys::kShiftF5, "41 00 3B 00 58");
  ExpectKeys(keys::Alt('x'), "41 00 3B 00 58 00 2D");
  // Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S and Ctrl-Q are keys, not signals or flow control.
  ExpectKeys("\x03\x1a\x1c\x13\x11", "41 00 3B 00 58 00 2D 03 1A 1C 13 11");
  ExpectKeys("\xc3\xa9\r", "41 00 3B 00 58 00 2D 03 1A 1C 13 11 82 0D");
}

TEST_F(ScreenDemoTest, LoneEscArrives) {
  demo_->SendEsc();
  EXPECT_TRUE(demo_->WaitUntil([&] { return demo_->RowText(5) == "KEYS: 1B"; }))
      << demo_->RowText(5);
}

TEST_F(ScreenDemoTest, CursorStandsWhereTheScreenPutsIt) {
  ExpectKeys("z", "7A");
  EXPECT_EQ(demo_->CursorRow(), 5);
  EXPECT_EQ(demo_->CursorCol(), 9);
}

TEST_F(ScreenDemoTest, SmallTerminalShowsNoticeUntilBigEnough) {
  demo_->Resize(60, 20);
  EXPECT_TRUE(demo_->WaitForText("ZOL needs a terminal of at least 80")) << demo_->ScreenText();
  EXPECT_EQ(demo_->ScreenText().find("ZOL screen demo"), std::string::npos);
  demo_->Resize(80, 25);
  // The last row is drawn last: once it shows, the notice is gone.
  EXPECT_TRUE(demo_->WaitForText("q quit  x message")) << demo_->ScreenText();
  EXPECT_EQ(demo_->ScreenText().find("ZOL needs"), std::string::npos);
  EXPECT_EQ(demo_->RowText(1), "ZOL screen demo");
  EXPECT_EQ(demo_->RowText(2), "☺☻♥•◘○◙♪←▼↑↓⌂■╔═╗éß");
}

TEST_F(ScreenDemoTest, EveryWayOutGivesTheTerminalBack) {
  struct Case {
    const char* key;
    int code;
    const char* why;
    const char* after;  // a message the demo leaves on the user's screen, or null
  };
  for (const Case& c :
       {Case{"q", 0, "after q", nullptr}, Case{"x", 0, "after x", "COM1 not installed."},
        Case{"e", 3, "after exit(3)", nullptr}}) {
    SCOPED_TRACE(c.why);
    SetUp();
    demo_->Send(c.key);
    const ExitStatus st = demo_->WaitExit();
    EXPECT_TRUE(st.exited);
    EXPECT_EQ(st.code, c.code);
    ExpectGivenBack(c.why);
    if (c.after != nullptr) {
      EXPECT_TRUE(demo_->WaitForText(c.after)) << demo_->ScreenText();
    }
  }
}

TEST_F(ScreenDemoTest, CtrlLRepaintsEverything) {
  const size_t before = demo_->BytesReceived();
  ExpectKeys("\x0c", "0C");
  // All 2000 cells come again.
  EXPECT_TRUE(demo_->WaitUntil([&] { return demo_->BytesReceived() - before > 2000; }))
      << demo_->BytesReceived() - before;
  EXPECT_EQ(demo_->RowText(1), "ZOL screen demo");
  EXPECT_EQ(demo_->RowText(2), "☺☻♥•◘○◙♪←▼↑↓⌂■╔═╗éß");
}

TEST_F(ScreenDemoTest, TermAndHupEndThroughTheNormalPath) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SetUp();
    demo_->Signal(sig);
    const ExitStatus st = demo_->WaitExit();
    EXPECT_TRUE(st.exited) << strsignal(sig);
    EXPECT_EQ(st.code, 0) << strsignal(sig);
    ExpectGivenBack(strsignal(sig));
    EXPECT_TRUE(demo_->WaitForText("screen demo ended by a signal")) << strsignal(sig);
  }
}

TEST_F(ScreenDemoTest, InterruptQuitAndStopSignalsAreIgnored) {
  for (int sig : {SIGINT, SIGQUIT, SIGTSTP, SIGPIPE}) demo_->Signal(sig);
  ExpectKeys("k", "6B");
  EXPECT_TRUE(demo_->WaitExit(200).timed_out);
}

TEST_F(ScreenDemoTest, CrashGivesTheTerminalBack) {
  demo_->Send("s");
  const ExitStatus st = demo_->WaitExit();
  EXPECT_FALSE(st.timed_out);
  EXPECT_FALSE(st.exited && st.code == 0);
  ExpectGivenBack("after SIGSEGV");
}

TEST_F(ScreenDemoTest, CrashFromOutsideGivesTheTerminalBack) {
  demo_->Signal(SIGSEGV);
  const ExitStatus st = demo_->WaitExit();
  EXPECT_FALSE(st.timed_out);
  EXPECT_FALSE(st.exited && st.code == 0);
  ExpectGivenBack("after an outside SIGSEGV");
}

}  // namespace
}  // namespace zol::e2e

namespace zol::e2e {
namespace {

TEST(ScreenDemoWithoutATerminal, RefusesWithAMessage) {
  const std::filesystem::path dir = zol::testing::MakeTempFolder("zol_e2e");
  const std::string out = (dir / "screen_demo_no_tty.txt").string();
  const std::string cmd = TestProgramPath("screen_demo") + " </dev/null >" + out + " 2>&1";
  const int status = std::system(cmd.c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 2);
  const std::string text = zol::testing::FileText(out).value_or("");
  EXPECT_NE(text.find("ZOL needs a terminal"), std::string::npos) << text;
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace zol::e2e
