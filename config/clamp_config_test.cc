/*
 * Checks the range rules applied to settings after they are read, one group of rules per test.
 * Each test starts from a default StationConfig, spoils some fields, calls ClampConfig and looks
 * at both results: the corrected fields and the returned notes. Since a note stands for a change,
 * counting notes also shows that nothing else was touched. FormatConfigText serves as a snapshot
 * of all fields where a test must prove that nothing moved.
 */
#include "config/clamp_config.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_file.h"

namespace zol::config {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

TEST(ClampConfig, AGoodConfigurationIsLeftAlone) {
  StationConfig c;
  // The defaults must satisfy the rules themselves, since every other test here counts notes from
  // a default configuration and a note of its own would upset each count.
  EXPECT_THAT(ClampConfig(c), IsEmpty());
  // Edge values a good file may hold.
  c.Of(ScreenRegion::Help) = {7, 15};
  // 24 is the last row the status line may take; 25 is refused in the table below.
  c.StatusLine = 24;
  c.AuxLine = 1;
  // A window of a single row is valid: the start may equal the end, it just may not come after it.
  c.RcvStartLine = c.RcvEndLine = 24;
  c.XmtStartLine = 1;
  c.XmtEndLine = 24;
  c.TransmitPort = 2;
  c.InterfaceBaudRate = 110;
  c.CwXmtWpm = 80;
  c.CwTurnOffDelay = 0;
  c.XmtTurnOffDelay = 600;
  c.TimeZone = -23;
  c.InitialMsgFile = "";
  c.PacketMarkFreq = "";
  c.HfSwitchChar = ' ';
  // An empty list of notes would not reveal a value changed silently, so the text of all 32 fields
  // is compared as well.
  const std::string before = FormatConfigText(c);
  EXPECT_THAT(ClampConfig(c), IsEmpty());
  EXPECT_EQ(FormatConfigText(c), before);
}

TEST(ClampConfig, OutOfRangeValues) {
  // The lambdas capture nothing and so convert to plain function pointers. Each getter widens its
  // field to int, which lets 16-bit numbers and characters share one column of expected values.
  struct Case {
    const char* what;
    void (*set)(StationConfig&);
    int (*get)(const StationConfig&);
    int want;
  };
  // Three kinds of correction appear. Some values move to the nearest limit: 100 wpm becomes 80,
  // aux row 300 becomes 25. Some fall back to the default: status row 99 becomes 17, wpm 0 becomes
  // 18. Colours and zones wrap: background 9 keeps its low three bits, 1, and zone -32768 leaves
  // -8, because 24 * 1365 is 32760 and the remainder keeps its sign.
  const std::vector<Case> cases = {
      {"background", [](StationConfig& c) { c.Of(ScreenRegion::Xmt).Background = 9; },
       [](const StationConfig& c) { return int{c.Of(ScreenRegion::Xmt).Background}; }, 1},
      {"negative background", [](StationConfig& c) { c.Of(ScreenRegion::Rcv).Background = -1; },
       [](const StationConfig& c) { return int{c.Of(ScreenRegion::Rcv).Background}; }, 7},
      {"foreground", [](StationConfig& c) { c.Of(ScreenRegion::Help).Foreground = 31; },
       [](const StationConfig& c) { return int{c.Of(ScreenRegion::Help).Foreground}; }, 15},
      {"status row 0", [](StationConfig& c) { c.StatusLine = 0; },
       [](const StationConfig& c) { return int{c.StatusLine}; }, 17},
      {"status row 25, the key-help row", [](StationConfig& c) { c.StatusLine = 25; },
       [](const StationConfig& c) { return int{c.StatusLine}; }, 17},
      {"status row 99", [](StationConfig& c) { c.StatusLine = 99; },
       [](const StationConfig& c) { return int{c.StatusLine}; }, 17},
      {"aux row -3", [](StationConfig& c) { c.AuxLine = -3; },
       [](const StationConfig& c) { return int{c.AuxLine}; }, 24},
      {"aux row 300", [](StationConfig& c) { c.AuxLine = 300; },
       [](const StationConfig& c) { return int{c.AuxLine}; }, 25},
      {"receive end 25", [](StationConfig& c) { c.RcvEndLine = 25; },
       [](const StationConfig& c) { return int{c.RcvEndLine}; }, 24},
      {"receive start 0", [](StationConfig& c) { c.RcvStartLine = 0; },
       [](const StationConfig& c) { return int{c.RcvStartLine}; }, 1},
      {"transmit end 0", [](StationConfig& c) { c.XmtEndLine = 0; },
       [](const StationConfig& c) { return int{c.XmtEndLine}; }, 23},
      {"port 3", [](StationConfig& c) { c.TransmitPort = 3; },
       [](const StationConfig& c) { return int{c.TransmitPort}; }, 1},
      {"baud 0 (19200 does not fit 16 bits and reads as 0)",
       [](StationConfig& c) { c.InterfaceBaudRate = 0; },
       [](const StationConfig& c) { return int{c.InterfaceBaudRate}; }, 9600},
      {"baud 1000", [](StationConfig& c) { c.InterfaceBaudRate = 1000; },
       [](const StationConfig& c) { return int{c.InterfaceBaudRate}; }, 9600},
      {"wpm 0", [](StationConfig& c) { c.CwXmtWpm = 0; },
       [](const StationConfig& c) { return int{c.CwXmtWpm}; }, 18},
      {"wpm 3", [](StationConfig& c) { c.CwXmtWpm = 3; },
       [](const StationConfig& c) { return int{c.CwXmtWpm}; }, 5},
      {"wpm 100", [](StationConfig& c) { c.CwXmtWpm = 100; },
       [](const StationConfig& c) { return int{c.CwXmtWpm}; }, 80},
      {"cw delay -1", [](StationConfig& c) { c.CwTurnOffDelay = -1; },
       [](const StationConfig& c) { return int{c.CwTurnOffDelay}; }, 2},
      {"turn-on delay 601", [](StationConfig& c) { c.XmtTurnOnDelay = 601; },
       [](const StationConfig& c) { return int{c.XmtTurnOnDelay}; }, 600},
      {"turn-off delay -30000", [](StationConfig& c) { c.XmtTurnOffDelay = -30000; },
       [](const StationConfig& c) { return int{c.XmtTurnOffDelay}; }, 50},
      {"zone 24", [](StationConfig& c) { c.TimeZone = 24; },
       [](const StationConfig& c) { return int{c.TimeZone}; }, 0},
      {"zone 29", [](StationConfig& c) { c.TimeZone = 29; },
       [](const StationConfig& c) { return int{c.TimeZone}; }, 5},
      {"zone -30", [](StationConfig& c) { c.TimeZone = -30; },
       [](const StationConfig& c) { return int{c.TimeZone}; }, -6},
      {"zone -32768", [](StationConfig& c) { c.TimeZone = -32768; },
       [](const StationConfig& c) { return int{c.TimeZone}; }, -8},
      {"hf char missing", [](StationConfig& c) { c.HfSwitchChar = 0; },
       [](const StationConfig& c) { return int{c.HfSwitchChar}; }, ']'},
      {"vhf char tab", [](StationConfig& c) { c.VhfSwitchChar = '\t'; },
       [](const StationConfig& c) { return int{c.VhfSwitchChar}; }, '['},
  };
  for (const Case& k : cases) {
    // A fresh configuration for each case, so that one bad value must give exactly one note.
    StationConfig c;
    k.set(c);
    const std::vector<std::string> notes = ClampConfig(c);
    EXPECT_EQ(k.get(c), k.want) << k.what;
    ASSERT_THAT(notes, SizeIs(1)) << k.what;
    // A second call finds nothing, so each replacement is itself a value in range and the
    // configuration settles after one pass.
    EXPECT_THAT(ClampConfig(c), IsEmpty()) << k.what;
  }
}

TEST(ClampConfig, NotesNameTheFieldAndBothValues) {
  StationConfig c;
  c.StatusLine = 40;
  // The whole sentence is fixed here, as the user sees it: the field's label from the file without
  // its dots, the rejected value, the rule and the value used instead.
  EXPECT_THAT(ClampConfig(c), ElementsAre("Status_line 40 is not a row of 1-24; using 17"));
}

TEST(ClampConfig, WindowsStartingAfterTheyEndAreTurnedRound) {
  StationConfig c;
  c.XmtStartLine = 23;
  c.XmtEndLine = 18;
  c.RcvStartLine = 30;  // 24 after clamping, then after its end of 16
  // Three notes: one for turning the transmit rows round, one for receive start 30 brought to 24,
  // and one for turning round the resulting 24 and 16. Exchanging two rows counts as one change.
  EXPECT_THAT(ClampConfig(c), SizeIs(3));
  EXPECT_EQ(c.XmtStartLine, 18);
  EXPECT_EQ(c.XmtEndLine, 23);
  EXPECT_EQ(c.RcvStartLine, 16);
  EXPECT_EQ(c.RcvEndLine, 24);
}

TEST(ClampConfig, EmptyDatabaseNamesTakeTheirDefaultsButAnEmptyMessageFileStays) {
  StationConfig c;
  c.LogPathFile = "";
  // A name of nothing but blanks counts as empty.
  c.NtsDatabaseFile = "   ";
  c.InitialMsgFile = "";
  // Two notes for three empty names: the message file may be empty, so it is neither changed nor
  // reported.
  EXPECT_THAT(ClampConfig(c), SizeIs(2));
  EXPECT_EQ(c.LogPathFile, "ZUDADA");
  EXPECT_EQ(c.NtsDatabaseFile, "DAVIZIR.DBF");
  EXPECT_EQ(c.InitialMsgFile, "");
}

TEST(ClampConfig, TextsLongerThanTheirFieldAreCut) {
  StationConfig c;
  c.InitialMsgFile = std::string(30, 'm');
  EXPECT_THAT(ClampConfig(c), SizeIs(1));
  // 24 characters is also where the reader stops for this field, so a name cut here survives being
  // written and read back.
  EXPECT_EQ(c.InitialMsgFile, std::string(24, 'm'));
}

}  // namespace
}  // namespace zol::config
