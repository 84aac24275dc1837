/*
 * Runs the configuration editor on scripted keys and checks the configuration, the screen, the
 * saved file, the clock and the rebuilt terminal. The editor reads its keys itself and returns
 * only when it is left, so a script must end with Esc for the menu and an answer to the save
 * question. To look at the form while it is up, a test sets a callback on the fake clock, which
 * fires while the editor waits for a key and then types the rest. Configuration files live in
 * memory; only the form image is read from disk.
 */
#include "terminal/tools/config_editor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>
#include <string>

#include "config/config_file.h"
#include "config/image_file.h"
#include "fakes/zol_fixture.h"
#include "platform/key_input.h"
#include "terminal/session/tool_hooks.h"
#include "terminal/session/transmit.h"

namespace zol::terminal {
namespace {

namespace fs = std::filesystem;
namespace scan = platform::scan;
using config::ScreenRegion;
using config::StationConfig;

// Extended keys inside a key script.
std::string Ext(uint8_t code) { return std::string(1, '\0') + static_cast<char>(code); }
// Each is two bytes, a zero and the scan code, which ReadOneKey takes as one key. They are
// std::string objects so that the zero byte survives when scripts are joined.
const std::string kRight = Ext(scan::kRight);
const std::string kLeft = Ext(scan::kLeft);
const std::string kUp = Ext(scan::kUp);
const std::string kDown = Ext(scan::kDown);
const std::string kF1 = Ext(scan::kF1);
// A plain char, so a script that begins with it is written std::string(1, kEsc) + "n"; kEsc + "n"
// would be pointer arithmetic.
constexpr char kEsc = 27;

// The editor over files in memory; the form comes from the ZOL.IMG the
// build made.
class ConfigEditorTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  void SetUp() override {
    // The variable names the directory that holds the built image file; without it there is no
    // form to draw, and the test stops here.
    const char* data = std::getenv("ZOL_DATA_DIR");
    ASSERT_NE(data, nullptr) << "run through ctest";
    // The real file system, used for this one read.
    platform::PosixFileSystem installed;
    ASSERT_TRUE(
        config::LoadImageFile(installed, z.images, fs::path(data) / config::kImageFileName).Ok());
    AsAfterStartUp();
    z.scrollback.Create();
  }
  void Keys(const std::string& script) {
    for (char c : script) keys.Key(static_cast<uint8_t>(c));
  }
  // Runs the editor with `script`, which must leave it.
  void Run(const std::string& script) {
    Keys(script);
    OpenConfigEditor(z);
    // A leftover key means that the editor ended earlier than the script expected, for instance
    // because a prompt took fewer answers.
    EXPECT_EQ(keys.Pending(), 0u) << "keys left over";
  }
  // Runs the editor with `before`; once those keys are used up the screen is
  // taken as shown, then `after` (which must leave the editor) is typed.
  platform::ScreenImage SeenBetween(const std::string& before, const std::string& after) {
    platform::ScreenImage seen{};
    // The callback must be set before Run, which blocks until the editor is left. By 1000 ms the
    // keys of `before` are used up and the editor is waiting, so the image shows their full
    // effect.
    clock.After(1000, [&, after] {
      seen = screen.Image();
      Keys(after);
    });
    Run(before);
    return seen;
  }
  // A cell is two bytes, the character and then its attribute; columns and rows count from 1.
  static std::string TextAt(const platform::ScreenImage& img, int col, int row, int n) {
    std::string s;
    for (int c = col; c < col + n; ++c)
      s += static_cast<char>(img[2 * platform::CellIndex(c, row)]);
    return s;
  }
  static uint8_t AttrIn(const platform::ScreenImage& img, int col, int row) {
    return img[2 * platform::CellIndex(col, row) + 1];
  }
};

TEST_F(ConfigEditorTest, EachLetterChangesItsField) {
  struct Case {
    const char* name;
    std::function<void(StationConfig&)> before;
    std::string keys;  // after these the menu waits again
    std::function<void(const StationConfig&)> check;
  };
  auto none = [](StationConfig&) {};
  // Longer than either file-name limit, 24 and 64, so the cut shows in both. In the T case 64 of
  // the 70 are kept and the Backspace takes one of those, giving 63: what was dropped is not
  // remembered.
  const std::string long_text(70, 'x');
  // The defaults these cases start from are port 1 and 9600 baud, the last rate in the table, so
  // one step wraps to 110. The eleven nines given to Q are held at 1000000 by FirstNumber, which
  // is out of range rather than an overflow.
  const Case cases[] = {
      {"K toggles the port", none, "K", [](auto& c) { EXPECT_EQ(c.TransmitPort, 2); }},
      {"K twice gives it back", none, "kK", [](auto& c) { EXPECT_EQ(c.TransmitPort, 1); }},
      {"L steps the rate", none, "L", [](auto& c) { EXPECT_EQ(c.InterfaceBaudRate, 110); }},
      {"L from 110", [](auto& c) { c.InterfaceBaudRate = 110; }, "l",
       [](auto& c) { EXPECT_EQ(c.InterfaceBaudRate, 150); }},
      {"L eight times gives it back", none, "LLLLLLLL",
       [](auto& c) { EXPECT_EQ(c.InterfaceBaudRate, 9600); }},
      {"M out of range asked again", none, "M261\r4\r40\r",
       [](auto& c) { EXPECT_EQ(c.CwXmtWpm, 40); }},
      {"M takes the first number only", none, "m25 30\r",
       [](auto& c) { EXPECT_EQ(c.CwXmtWpm, 25); }},
      {"N", none, "N0\r26\r25\r", [](auto& c) { EXPECT_EQ(c.CwTurnOffDelay, 25); }},
      {"O", none, "O11\r1\r", [](auto& c) { EXPECT_EQ(c.XmtTurnOnDelay, 1); }},
      {"P", none, "P51\r50\r", [](auto& c) { EXPECT_EQ(c.XmtTurnOffDelay, 50); }},
      {"Q -12 asked again, -11 taken", none, "Q-12\r-11\r",
       [](auto& c) { EXPECT_EQ(c.TimeZone, -11); }},
      {"Q +11 taken", none, "q+11\r", [](auto& c) { EXPECT_EQ(c.TimeZone, 11); }},
      {"Q not a number asked again", none, "Q+\r3x\r99999999999\r-3\r",
       [](auto& c) { EXPECT_EQ(c.TimeZone, -3); }},
      {"G 18 23 on one line, then the end row", none, "G18 23\r20\r",
       [](auto& c) {
         // Only the first word of "18 23" counts. The 23 is dropped with its line, and the end row
         // is asked for separately.
         EXPECT_EQ(c.XmtStartLine, 18);
         EXPECT_EQ(c.XmtEndLine, 20);
       }},
      {"G refuses an end before the start and off-screen rows", none, "G25\r0\r10\r5\r24\r",
       [](auto& c) {
         // 25 is the key-help row and 0 is off the screen, so 10 is the first start row accepted.
         // That makes 10 the lowest end row allowed: 5 is refused and 24 is the highest that
         // passes.
         EXPECT_EQ(c.XmtStartLine, 10);
         EXPECT_EQ(c.XmtEndLine, 24);
       }},
      {"H passes empty lines over", none, "H\r\r3\r\r9\r",
       [](auto& c) {
         // AskNumber reads on past an empty line without asking again, so the bare Enters neither
         // answer a prompt nor keep the old value.
         EXPECT_EQ(c.RcvStartLine, 3);
         EXPECT_EQ(c.RcvEndLine, 9);
       }},
      {"I refuses the key-help row", none, "Iabc\r26\r25\r24\r",
       [](auto& c) { EXPECT_EQ(c.StatusLine, 24); }},
      {"J", none, "J0\r-1\r22\r", [](auto& c) { EXPECT_EQ(c.AuxLine, 22); }},
      {"R", none, "RNEW.MSG\r", [](auto& c) { EXPECT_EQ(c.InitialMsgFile, "NEW.MSG"); }},
      {"R empty line gives no file", none, "R\r", [](auto& c) { EXPECT_EQ(c.InitialMsgFile, ""); }},
      {"S cut to 24", none, "S" + long_text + "\r",
       [](auto& c) { EXPECT_EQ(c.LogPathFile, std::string(24, 'x')); }},
      {"S right after G", none, "G18\r23\rSMYLOG\r",
       [](auto& c) { EXPECT_EQ(c.LogPathFile, "MYLOG"); }},
      {"T", none, "TNTS.DBF\r", [](auto& c) { EXPECT_EQ(c.NtsDatabaseFile, "NTS.DBF"); }},
      {"T takes 64 characters, more than the prompt line shows", none, "T" + long_text + "\b\r",
       [](auto& c) { EXPECT_EQ(c.NtsDatabaseFile, std::string(63, 'x')); }},
      {"A right arrow", none, "A" + kRight + kRight + kEsc,
       [](auto& c) { EXPECT_EQ(c.Of(ScreenRegion::Xmt).Foreground, 9); }},
      {"B right arrow on 15 gives 0", [](auto& c) { c.Of(ScreenRegion::Rcv).Foreground = 15; },
       "b" + kRight + kEsc, [](auto& c) { EXPECT_EQ(c.Of(ScreenRegion::Rcv).Foreground, 0); }},
      {"C left arrow on 0 gives 15", none, "C" + kLeft + kEsc,
       [](auto& c) { EXPECT_EQ(c.Of(ScreenRegion::Status).Foreground, 15); }},
      {"D down arrow on 0 gives 7", none, "D" + kDown + kEsc,
       [](auto& c) { EXPECT_EQ(c.Of(ScreenRegion::Prompt).Background, 7); }},
      {"E up arrow on 7 gives 0", [](auto& c) { c.Of(ScreenRegion::Aux).Background = 7; },
       "E" + kUp + kEsc, [](auto& c) { EXPECT_EQ(c.Of(ScreenRegion::Aux).Background, 0); }},
      {"F other keys change nothing", none, "Fx" + kF1 + kUp + kEsc,
       [](auto& c) {
         // Only the Up arrow acted, taking the background from 0 to 1; x and F1 left the
         // foreground at 15.
         EXPECT_EQ(c.Of(ScreenRegion::Help).Background, 1);
         EXPECT_EQ(c.Of(ScreenRegion::Help).Foreground, 15);
       }},
      {"extended keys and other letters are ignored at the menu", none, kF1 + "U1K",
       [](auto& c) { EXPECT_EQ(c.TransmitPort, 2); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Answering "n" still keeps the changes in z.cfg, so without a fresh configuration each case
    // would start from the one before.
    z.cfg = StationConfig{};
    c.before(z.cfg);
    // This Esc leaves the menu; the colour cases carry one of their own to end colour editing
    // first.
    Run(c.keys + kEsc + "n");
    // ClampConfig has already run by now, so the check sees the values the terminal goes on with.
    c.check(z.cfg);
  }
}

TEST_F(ConfigEditorTest, FormShowsTheValuesAtTheirPlaces) {
  StationConfig& c = z.cfg;
  c.XmtStartLine = 19;
  c.XmtEndLine = 23;
  c.RcvStartLine = 2;
  c.RcvEndLine = 16;
  c.StatusLine = 17;
  c.AuxLine = 24;
  c.TransmitPort = 2;
  c.InterfaceBaudRate = 300;
  c.CwXmtWpm = 7;
  c.CwTurnOffDelay = 12;
  c.XmtTurnOnDelay = 5;
  c.XmtTurnOffDelay = 49;
  c.TimeZone = -5;
  // One character more than the 23 columns of its place, so the form shows it cut.
  c.InitialMsgFile = std::string(24, 'm');
  c.LogPathFile = "LOG-ABCDEFGHIJKLMNOP";
  c.NtsDatabaseFile = "RADIOGRM.DBF";
  // Background 4 and foreground 14, which make the attribute 0x4E looked for below.
  c.Of(ScreenRegion::Status) = {4, 14};
  const platform::ScreenImage seen = SeenBetween("", std::string(1, kEsc) + "n");

  struct Place {
    int col, row, width;
    const char* text;
  };
  // The log name is read one column wider than its place of 16: column 39 must stay blank, since
  // the label T starts in column 40.
  for (const Place& p :
       {Place{36, 5, 2, "19"}, Place{44, 5, 2, "23"}, Place{36, 7, 2, " 2"}, Place{44, 7, 2, "16"},
        Place{36, 9, 2, "17"}, Place{36, 13, 2, "24"}, Place{74, 5, 4, "COM2"},
        Place{74, 7, 4, " 300"}, Place{74, 9, 2, " 7"}, Place{74, 11, 2, "12"},
        Place{74, 13, 2, " 5"}, Place{74, 15, 2, "49"}, Place{26, 17, 3, " -5"},
        Place{58, 17, 23, "mmmmmmmmmmmmmmmmmmmmmmm"}, Place{23, 19, 17, "LOG-ABCDEFGHIJKL "},
        Place{57, 19, 24, "RADIOGRM.DBF            "}}) {
    SCOPED_TRACE(std::to_string(p.col) + "," + std::to_string(p.row));
    EXPECT_EQ(TextAt(seen, p.col, p.row, p.width), p.text);
    EXPECT_EQ(AttrIn(seen, p.col, p.row), 0x0F);
  }
  // The labels around the values are the form's; the samples keep the
  // form's text and show the region colours.
  EXPECT_EQ(TextAt(seen, 3, 5, 5), "A Xmt");
  EXPECT_EQ(TextAt(seen, 40, 19, 1), "T");
  // Row 9 is SampleRow(2), the Status region. ShowSample sets attributes only, so the characters
  // are still those of the image, and the sample stops at column 21.
  EXPECT_EQ(TextAt(seen, 13, 9, 9), TextAt(z.images.ConfigForm, 13, 9, 9));
  EXPECT_EQ(AttrIn(seen, 13, 9), 0x4E);
  EXPECT_EQ(AttrIn(seen, 21, 9), 0x4E);
  EXPECT_EQ(AttrIn(seen, 22, 9), AttrIn(z.images.ConfigForm, 22, 9));
  EXPECT_EQ(TextAt(seen, 5, 21, 34), "<ESC> done ... Select Parameter...");
}

TEST_F(ConfigEditorTest, LongAnswersLeaveNothingBehindOnThePromptRow) {
  struct Case {
    const char* name;
    std::string keys;
  } cases[] = {
      {"a 64-character NTS file name", "T" + std::string(64, 'N') + "\r"},
      {"a number typed past the row's end", "P" + std::string(30, '7') + "\r5\r"},
      {"a 24-character message file", "R" + std::string(24, 'M') + "\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    z.cfg = StationConfig{};
    const platform::ScreenImage seen = SeenBetween(c.keys, std::string(1, kEsc) + "n");
    // The menu prompt on a row as blank as the form's own, to its last column.
    EXPECT_EQ(TextAt(seen, 1, 21, 80),
              TextAt(z.images.ConfigForm, 1, 21, 4) + "<ESC> done ... Select Parameter..." +
                  std::string(37, ' ') + TextAt(z.images.ConfigForm, 76, 21, 5));
  }
  EXPECT_EQ(z.cfg.InitialMsgFile, std::string(24, 'M'));
  z.cfg = StationConfig{};
  Run("T" + std::string(64, 'N') + "\r" + kEsc + "n");
  // The whole name is stored although the prompt row had room to show only its end.
  EXPECT_EQ(z.cfg.NtsDatabaseFile, std::string(64, 'N'));
}

TEST_F(ConfigEditorTest, ChangesAreShownAtOnce) {
  z.cfg.TransmitPort = 3;  // not a port: shown as nothing, and K leaves it
  // Not in the rate table, so StepBaudRate leaves it alone and L changes nothing.
  z.cfg.InterfaceBaudRate = 1234;
  // The script stops inside colour editing, so `after` needs two Escs, one for the colours and one
  // for the menu.
  platform::ScreenImage seen =
      SeenBetween("KLQ7\rSNEW\rA" + kRight + kUp, std::string(1, kEsc) + kEsc + "n");
  EXPECT_EQ(TextAt(seen, 74, 5, 4), "    ");
  EXPECT_EQ(TextAt(seen, 74, 7, 4), "1234");
  EXPECT_EQ(TextAt(seen, 26, 17, 3), "  7");
  EXPECT_EQ(TextAt(seen, 23, 19, 16), "NEW             ");
  // One step right and one up from 7 on 0 give foreground 8 on background 1, painted before colour
  // editing ends.
  EXPECT_EQ(AttrIn(seen, 13, 5), 0x18);
  const std::string colour_hint = "A  \x11 \x10 forgnd,  \x1e \x1f bckgnd ..";
  // The menu text fills columns 5 to 38, so the echoed letter stands in column 39 with the hint
  // after it.
  EXPECT_EQ(TextAt(seen, 39, 21, static_cast<int>(colour_hint.size())), colour_hint);

  // 261 is asked again: the prompt is back with nothing typed.
  std::string first, again;
  // Two looks at the same prompt, the second after the refused answer. The script given to Run is
  // just "M", and each callback types the next keys.
  clock.After(1000, [&] {
    first = screen.RowText(21).substr(4, 30);
    Keys("261\r");
  });
  clock.After(2000, [&] {
    again = screen.RowText(21).substr(4, 30);
    Keys(std::string("33\r") + kEsc + "n");
  });
  Run("M");
  EXPECT_EQ(first, "Initial CW WPM [5..80] :      ");
  EXPECT_EQ(again, first);
  EXPECT_EQ(z.cfg.CwXmtWpm, 33);
}

TEST_F(ConfigEditorTest, LeavingWithoutSavingLeavesTheFileAlone) {
  memory.PutText("ZOL.CFG", "as the operator left it\r\n");
  // The x is neither Y nor N, so AskSave keeps waiting and takes the N.
  Run(std::string("K") + kEsc + "xN");
  EXPECT_EQ(memory.Text("ZOL.CFG"), "as the operator left it\r\n");
  EXPECT_EQ(z.cfg.TransmitPort, 2);  // kept for the rest of the run
  // Nothing else may have been created beside it.
  EXPECT_EQ(memory.Paths(), std::vector<std::string>{"ZOL.CFG"});
}

TEST_F(ConfigEditorTest, SavingWritesTheFile) {
  memory.PutText("ZOL.CFG", "old\r\n");
  // Esc at the file-name prompt keeps the offered name.
  Run(std::string("KQ-4\rS\rTNTS2.DBF\r") + kEsc + "y\r");
  StationConfig back;
  // Neither the default nor the edited value, so the 2 below can only come from the file.
  back.TransmitPort = 0;
  ASSERT_TRUE(config::ReadConfigFile(files, back, "ZOL.CFG").Ok());
  EXPECT_EQ(back.TransmitPort, 2);
  EXPECT_EQ(back.TimeZone, -4);
  EXPECT_EQ(back.NtsDatabaseFile, "NTS2.DBF");
  // An emptied log name is saved as the name that runs.
  EXPECT_EQ(back.LogPathFile, "ZUDADA");
  // ClampConfig replaces the empty name before the save question, so the file and the running
  // configuration agree.
  EXPECT_EQ(z.cfg.LogPathFile, "ZUDADA");

  // Seven Backspaces remove the offered "ZOL.CFG" before the new name is typed. The rate is still
  // 9600 from the first run, so L wraps it to 110.
  Run(std::string("L") + kEsc + "Y" + std::string(7, '\b') + "OTHER.CFG\r");
  StationConfig other;
  ASSERT_TRUE(config::ReadConfigFile(files, other, "OTHER.CFG").Ok());
  EXPECT_EQ(other.InterfaceBaudRate, 110);
}

TEST_F(ConfigEditorTest, AFileThatCannotBeWrittenIsToldAndTheOldOneStays) {
  // The message is shown on the prompt row and is gone when the terminal screen comes back, so the
  // display has to record that row while the editor runs.
  display.watch_row = 21;
  // Answers the "Press a key" of the message, without which the editor would not return.
  clock.After(1000, [&] { Keys("k"); });
  Run(std::string(1, kEsc) + "y" + std::string(7, '\b') + "NODIR/X.CFG\r");
  EXPECT_TRUE(display.Showed("Cannot write NODIR/X.CFG"));
  EXPECT_EQ(memory.Paths(), std::vector<std::string>{});

  // A disk that fills during the write: the file as it was, nothing beside it.
  using Fault = testing::FaultyFileSystem::Fault;
  for (const Fault f : {Fault::kDiskFull, Fault::kShortWrite, Fault::kRenameError}) {
    SCOPED_TRACE(static_cast<int>(f));
    // Each round starts from the operator's text, so a file damaged in one cannot pass for intact
    // in the next.
    memory.PutText("ZOL.CFG", "as the operator left it\r\n");
    files.Heal();
    files.Arm(f);
    // The rounds give the same message, so one recorded earlier would satisfy the check.
    display.shown.clear();
    clock.After(1000, [&] { Keys("k"); });
    Run(std::string("K") + kEsc + "y\r");
    EXPECT_TRUE(display.Showed("Cannot write ZOL.CFG; the changes hold for this run."));
    EXPECT_EQ(memory.Text("ZOL.CFG"), "as the operator left it\r\n");
    EXPECT_EQ(memory.Paths(), std::vector<std::string>{"ZOL.CFG"});
  }
}

TEST_F(ConfigEditorTest, TimeZoneIsTakenOutAndPutBackAsEdited) {
  z.cfg.TimeZone = 2;
  z.time_zone_applied = true;
  platform::DateTime during{};
  clock.After(1000, [&] {
    // Read while the editor is open, when the shift is out of the clock.
    during = clock.Now();
    Keys(std::string("Q5\r") + kEsc + "n");
  });
  OpenConfigEditor(z);
  EXPECT_EQ(during.hour, 10);  // 12:00 less the zone of 2
  // The new zone is applied to the unshifted time: 12 less 2 is 10, and 10 plus 5 is 15. Adding 5
  // without taking out the 2 would give 17.
  EXPECT_EQ(clock.Now().hour, 15);
  EXPECT_EQ(clock.Now().day, 20);

  // A clock that does not carry the shift is left alone.
  z.time_zone_applied = false;
  // The -3 is stored, but with no shift in the clock there is nothing to take out or put back, so
  // the hour stays 15.
  Run(std::string("Q-3\r") + kEsc + "n");
  EXPECT_EQ(clock.Now().hour, 15);
}

TEST_F(ConfigEditorTest, NewColoursAndRowsActOnTheTerminal) {
  // Starts in transmit, so that the Receive state below must come from the editor.
  z.ts.Tr = TrState::Transmit;
  ResetScreen(z);
  // Kept for the comparison at the end, where the status row's text must be the same as before the
  // form covered it.
  const platform::ScreenImage before = screen.Image();

  // H moves the receive window to rows 3 to 10. B steps it from 7 on 0 to 8 on 1, which is 0x18; E
  // raises only the auxiliary background, which gives 0x17.
  Run("H3\r10\rB" + kUp + kRight + kEsc + "E" + kUp + kEsc + kEsc + "n");
  EXPECT_EQ(z.ts.Tr, TrState::Receive);
  EXPECT_EQ(z.derived.Attr(ScreenRegion::Rcv), 0x18);
  EXPECT_EQ(z.derived.Attr(ScreenRegion::Aux), 0x17);
  // The saved terminal screen was recoloured and put back; the windows are
  // rebuilt on their new rows.
  EXPECT_EQ(screen.AttrAt(platform::CellIndex(1, 3)), 0x18);
  EXPECT_EQ(screen.AttrAt(platform::CellIndex(80, 10)), 0x18);
  // The receive cursor has moved to the first row of the new window.
  EXPECT_EQ(z.ts.ReceiveCursor.Row, 3);
  EXPECT_EQ(screen.AttrAt(platform::CellIndex(1, 24)), 0x17);
  // The saved image needs the new colours too, and before it is restored; otherwise it would bring
  // the old ones back to the screen.
  EXPECT_EQ(z.saves.Terminal[2 * platform::CellIndex(1, 24) + 1], 0x17);
  EXPECT_EQ(screen.RowText(z.cfg.StatusLine), [&] {
    std::string s;
    for (int col = 1; col <= 80; ++col)
      s += static_cast<char>(before[2 * platform::CellIndex(col, z.cfg.StatusLine)]);
    return s;
  }());
}

}  // namespace
}  // namespace zol::terminal
