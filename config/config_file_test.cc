#include "config/config_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>

namespace zol::config {
namespace {
namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// The whole file ZOL writes with every default, one line per field.
const std::vector<std::string> kDefaultLines = {
    "Xmt background .....    0",    "Xmt foreground .....    7",  "Rcv background .....    0",
    "Rcv foreground .....    7",    "Status background ..    7",  "Status foreground ..    0",
    "Prompt background ..    0",    "Prompt foreground ..    7",  "Aux background .....    0",
    "Aux foreground .....    7",    "Help background ....    0",  "Help foreground ....   15",
    "Status_line ........   17",    "Rcv_start_line .....    1",  "Rcv_end_line .......   16",
    "Aux_line ...........   24",    "Xmt_start_line .....   18",  "Xmt_end_line .......   23",
    "Transmit port ......    1",    "Interface baud rate. 9600",  "Packet MARK freq.... 2125",
    "Packet SPACE freq... 2295",    "CW Xmt WPM .........   18",  "CW turn-off delay...    2",
    "Xmt turn-on delay...    5",    "Xmt turn-off delay..   50",  "Time Zone ..........    0",
    "Initial msg file ...MESSAGE.", "Log Path/File.......ZUDADA", "NTS database file...DAVIZIR.DBF",
    "HF switch char .....]",        "VHF switch char ....[",
};

std::string Join(const std::vector<std::string>& lines, std::string_view eol = "\r\n") {
  std::string out;
  for (const std::string& l : lines) {
    out += l;
    out += eol;
  }
  return out;
}

// A configuration with every field away from its default, to see what a read overwrites.
StationConfig Unusual() {
  StationConfig c;
  for (RegionColours& rc : c.Colours) rc = {3, 12};
  c.StatusLine = c.RcvStartLine = c.RcvEndLine = c.AuxLine = c.XmtStartLine = c.XmtEndLine = 9;
  c.TransmitPort = 2;
  c.InterfaceBaudRate = 1200;
  c.PacketMarkFreq = c.PacketSpaceFreq = "x";
  c.CwXmtWpm = c.CwTurnOffDelay = c.XmtTurnOnDelay = c.XmtTurnOffDelay = c.TimeZone = 7;
  c.InitialMsgFile = c.LogPathFile = c.NtsDatabaseFile = "y";
  c.HfSwitchChar = c.VhfSwitchChar = '!';
  return c;
}

// Same fields, compared through the writer, which shows every value.
void ExpectSameConfig(const StationConfig& a, const StationConfig& b) {
  EXPECT_EQ(FormatConfigText(a), FormatConfigText(b));
}

StationConfig Parsed(std::string_view text, StationConfig start = Unusual()) {
  ParseConfigText(start, text);
  return start;
}

std::vector<std::string> Lines(std::string text) {
  std::vector<std::string> lines;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) {
      lines.push_back(text.substr(at));
      break;
    }
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  return lines;
}

TEST(FormatConfigText, DefaultsGiveTheKnownFile) {
  const std::string text = FormatConfigText(StationConfig{});
  EXPECT_EQ(text, Join(kDefaultLines));
  for (const std::string& line : Lines(text)) EXPECT_GE(line.size(), 21u) << line;
}

TEST(FormatConfigText, NumbersRightAlignedInFiveAndLongerOnesTakeTheirRoom) {
  StationConfig c;
  c.TimeZone = -5;
  c.InterfaceBaudRate = -32768;
  c.PacketMarkFreq = "1200";
  c.PacketSpaceFreq = "123456";
  c.InitialMsgFile = " lead";
  c.HfSwitchChar = 0;
  const std::vector<std::string> lines = Lines(FormatConfigText(c));
  ASSERT_THAT(lines, SizeIs(32));
  EXPECT_EQ(lines[26], "Time Zone ..........   -5");
  EXPECT_EQ(lines[19], "Interface baud rate.-32768");
  EXPECT_EQ(lines[20], "Packet MARK freq.... 1200");
  EXPECT_EQ(lines[21], "Packet SPACE freq...123456");
  EXPECT_EQ(lines[27], "Initial msg file ... lead");
  EXPECT_EQ(lines[30], "HF switch char .....");
  EXPECT_EQ(Parsed(FormatConfigText(c)).TimeZone, -5);
}

TEST(ParseConfigText, DefaultsReadBackWithTonesKeepingTheirLeadingBlank) {
  StationConfig expected;
  expected.PacketMarkFreq = " 2125";
  expected.PacketSpaceFreq = " 2295";
  std::string text = FormatConfigText(StationConfig{});
  for (int cycle = 0; cycle < 3; ++cycle) {
    const StationConfig back = Parsed(text);
    ExpectSameConfig(back, expected);
    EXPECT_EQ(back.PacketMarkFreq, " 2125");
    EXPECT_EQ(back.InitialMsgFile, "MESSAGE.");
    EXPECT_EQ(back.HfSwitchChar, ']');
    text = FormatConfigText(back);
  }
}

TEST(ParseConfigText, LineEndsOfLinuxAndOldFilesReadTheSame) {
  const StationConfig want = Parsed(Join(kDefaultLines));
  ExpectSameConfig(Parsed(Join(kDefaultLines, "\n")), want);
  ExpectSameConfig(Parsed(Join(kDefaultLines, "\r")), want);
  // Ctrl-Z ends a DOS text file; what follows it is not read.
  ExpectSameConfig(Parsed(Join(kDefaultLines) + "\x1A" + "junk\r\n"), want);
}

TEST(ParseConfigText, LabelsAreNotLookedAt) {
  std::vector<std::string> lines = kDefaultLines;
  lines[12] = "Row of status line  17";  // a label of other words, same length
  lines[27] = "Startup messages:   MSGS.TXT";
  const StationConfig c = Parsed(Join(lines));
  EXPECT_EQ(c.StatusLine, 17);
  EXPECT_EQ(c.InitialMsgFile, "MSGS.TXT");
}

TEST(ParseConfigText, ALabelOneShorterTakesTheValuesFirstCharacter) {
  std::vector<std::string> lines = kDefaultLines;
  lines[12] = "Status_line .......   17";     // a number: its leading blank went
  lines[27] = "Initial msg file ..MESSAGE.";  // a text: loses its first character
  lines[31] = "VHF switch char ...[";         // a character: nothing left
  const StationConfig c = Parsed(Join(lines));
  EXPECT_EQ(c.StatusLine, 17);
  EXPECT_EQ(c.InitialMsgFile, "ESSAGE.");
  EXPECT_EQ(c.VhfSwitchChar, 0);
}

TEST(ParseConfigText, TextsKeepBlanksAndStopAtTheirMaximum) {
  std::vector<std::string> lines = kDefaultLines;
  lines[28] = "Log Path/File.......  /home/op/logs/station-logbook";  // 32 characters
  lines[29] = "NTS database file..." + std::string(70, 'n');
  lines[20] = "Packet MARK freq....";  // nothing after the label: an empty text
  const StationConfig c = Parsed(Join(lines));
  EXPECT_EQ(c.LogPathFile, "  /home/op/logs/station-");  // 24 characters
  EXPECT_EQ(c.NtsDatabaseFile, std::string(64, 'n'));
  EXPECT_EQ(c.PacketMarkFreq, "");
  EXPECT_EQ(c.PacketSpaceFreq, " 2295");
}

// How one number line is read, shown through the field it fills.
TEST(ParseConfigText, NumberWords) {
  struct Case {
    std::string value;
    int16_t status_line;
    bool later_fields_kept;
  };
  const std::vector<Case> cases = {
      {"   17", 17, true},    {"17", 17, true},
      {"\t 17", 17, true},    {"  +17", 17, true},
      {"  -17", -17, true},   {"  17 rows", 17, true},
      {"32767", 32767, true}, {"-32768", -32768, true},
      {"  0017", 17, true},   {"17rows", 0, false},
      {"  x", 0, false},      {"32768", 0, false},
      {"-32769", 0, false},   {"  -", 0, false},
      {"1.5", 0, false},      {"99999999999999999999", 0, false},
  };
  for (const Case& k : cases) {
    std::vector<std::string> lines = kDefaultLines;
    lines[12] = "Status_line ........" + k.value;
    const StationConfig c = Parsed(Join(lines));
    EXPECT_EQ(c.StatusLine, k.status_line) << k.value;
    EXPECT_EQ(c.RcvEndLine, k.later_fields_kept ? 16 : 0) << k.value;
    EXPECT_EQ(c.HfSwitchChar, k.later_fields_kept ? ']' : 0) << k.value;
  }
}

TEST(ParseConfigText, AnUnreadableNumberZeroesItAndEverythingAfter) {
  std::vector<std::string> lines = kDefaultLines;
  lines[18] = "Transmit port ......COM2";
  const StationConfig c = Parsed(Join(lines));
  EXPECT_EQ(c.XmtEndLine, 23);  // before it: read
  EXPECT_EQ(c.TransmitPort, 0);
  EXPECT_EQ(c.InterfaceBaudRate, 0);
  EXPECT_EQ(c.PacketMarkFreq, "");
  EXPECT_EQ(c.TimeZone, 0);
  EXPECT_EQ(c.NtsDatabaseFile, "");
  EXPECT_EQ(c.VhfSwitchChar, 0);
}

TEST(ParseConfigText, NothingAfterALabelRunsOnIntoTheNextLine) {
  std::vector<std::string> lines = kDefaultLines;
  lines[12] = "Status_line ........";  // the next line's label is read as the number
  StationConfig c = Parsed(Join(lines));
  EXPECT_EQ(c.Of(ScreenRegion::Help).Foreground, 15);
  EXPECT_EQ(c.StatusLine, 0);
  EXPECT_EQ(c.RcvStartLine, 0);
  EXPECT_EQ(c.LogPathFile, "");

  // A next line that starts with a number is taken whole, and the lines shift.
  lines[13] = "21 (was the receive start row)";
  c = Parsed(Join(lines));
  EXPECT_EQ(c.StatusLine, 21);
  EXPECT_EQ(c.RcvStartLine, 16);  // from the Rcv_end_line line
  EXPECT_EQ(c.RcvEndLine, 24);    // from the Aux_line line
}

TEST(ParseConfigText, ATruncatedFileGivesZerosAndEmptyTexts) {
  const std::vector<std::string> first13(kDefaultLines.begin(), kDefaultLines.begin() + 13);
  StationConfig c = Parsed(Join(first13));
  EXPECT_EQ(c.Of(ScreenRegion::Help).Foreground, 15);
  EXPECT_EQ(c.StatusLine, 17);
  EXPECT_EQ(c.RcvStartLine, 0);
  EXPECT_EQ(c.InterfaceBaudRate, 0);
  EXPECT_EQ(c.PacketMarkFreq, "");
  EXPECT_EQ(c.InitialMsgFile, "");
  EXPECT_EQ(c.HfSwitchChar, 0);

  // The last line may lack its line end.
  std::string text = Join(kDefaultLines);
  text.resize(text.size() - 2);
  EXPECT_EQ(Parsed(text).VhfSwitchChar, '[');

  c = Parsed("");
  EXPECT_EQ(c.Of(ScreenRegion::Xmt).Foreground, 0);
  EXPECT_EQ(c.LogPathFile, "");
}

TEST(ParseConfigText, Cp437BytesAreTakenUnchanged) {
  std::vector<std::string> lines = kDefaultLines;
  lines[28] = "Log Path/File.......\x8E\x99\x9A";  // Ä Ö Ü in code page 437
  lines[30] = "HF switch char .....\xAE";
  const StationConfig c = Parsed(Join(lines));
  EXPECT_EQ(c.LogPathFile, "\x8E\x99\x9A");
  EXPECT_EQ(c.HfSwitchChar, '\xAE');
}

class ConfigFileInDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("zol_cfg_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }
  static void Put(const fs::path& p, std::string_view bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
  }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_, old_cwd_;
};

TEST_F(ConfigFileInDir, ReadFindsTheFileInAnyCaseAndLeavesValuesWhenMissing) {
  StationConfig c = Unusual();
  EXPECT_FALSE(ReadConfigFile(c, kConfigFileName));
  ExpectSameConfig(c, Unusual());

  Put("zol.cfg", Join(kDefaultLines, "\n"));
  EXPECT_TRUE(ReadConfigFile(c, kConfigFileName));
  EXPECT_EQ(c.RcvEndLine, 16);
  EXPECT_EQ(c.PacketMarkFreq, " 2125");
}

TEST_F(ConfigFileInDir, WriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  Put("ZOL.CFG", "old contents\r\n");
  fs::permissions("ZOL.CFG", fs::perms::owner_read | fs::perms::owner_write);
  StationConfig c;
  c.TimeZone = -5;
  ASSERT_TRUE(WriteConfigText(c, "ZOL.CFG"));
  EXPECT_EQ(Slurp("ZOL.CFG"), FormatConfigText(c));
  EXPECT_THAT(Entries(), ElementsAre("ZOL.CFG"));
  EXPECT_EQ(fs::status("ZOL.CFG").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  StationConfig back;
  ASSERT_TRUE(ReadConfigFile(back, "ZOL.CFG"));
  EXPECT_EQ(back.TimeZone, -5);
}

TEST_F(ConfigFileInDir, WriteThroughASymbolicLinkKeepsTheLink) {
  fs::create_directory("real");
  Put("real/station.cfg", "old\r\n");
  fs::create_symlink("real/station.cfg", "ZOL.CFG");
  ASSERT_TRUE(WriteConfigText(StationConfig{}, "ZOL.CFG"));
  EXPECT_TRUE(fs::is_symlink("ZOL.CFG"));
  EXPECT_EQ(Slurp("real/station.cfg"), Join(kDefaultLines));
}

TEST_F(ConfigFileInDir, WriteFailsWithoutLeavingAnything) {
  EXPECT_FALSE(WriteConfigText(StationConfig{}, "no/such/folder/ZOL.CFG"));
  fs::create_directory("ZOL.CFG");
  EXPECT_FALSE(WriteConfigText(StationConfig{}, "ZOL.CFG"));
  EXPECT_TRUE(fs::is_directory("ZOL.CFG"));
  EXPECT_THAT(Entries(), ElementsAre("ZOL.CFG"));
}

// --- ClampConfig -----------------------------------------------------------

TEST(ClampConfig, AGoodConfigurationIsLeftAlone) {
  StationConfig c;
  EXPECT_THAT(ClampConfig(c), IsEmpty());
  // Edge values a good file may hold.
  c.Of(ScreenRegion::Help) = {7, 15};
  c.StatusLine = 24;
  c.AuxLine = 1;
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
  const std::string before = FormatConfigText(c);
  EXPECT_THAT(ClampConfig(c), IsEmpty());
  EXPECT_EQ(FormatConfigText(c), before);
}

TEST(ClampConfig, OutOfRangeValues) {
  struct Case {
    const char* what;
    void (*set)(StationConfig&);
    int (*get)(const StationConfig&);
    int want;
  };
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
    StationConfig c;
    k.set(c);
    const std::vector<std::string> notes = ClampConfig(c);
    EXPECT_EQ(k.get(c), k.want) << k.what;
    ASSERT_THAT(notes, SizeIs(1)) << k.what;
    EXPECT_THAT(ClampConfig(c), IsEmpty()) << k.what;
  }
}

TEST(ClampConfig, NotesNameTheFieldAndBothValues) {
  StationConfig c;
  c.StatusLine = 40;
  EXPECT_THAT(ClampConfig(c), ElementsAre("Status_line 40 is not a row of 1-24; using 17"));
}

TEST(ClampConfig, WindowsStartingAfterTheyEndAreTurnedRound) {
  StationConfig c;
  c.XmtStartLine = 23;
  c.XmtEndLine = 18;
  c.RcvStartLine = 30;  // 24 after clamping, then after its end of 16
  EXPECT_THAT(ClampConfig(c), SizeIs(3));
  EXPECT_EQ(c.XmtStartLine, 18);
  EXPECT_EQ(c.XmtEndLine, 23);
  EXPECT_EQ(c.RcvStartLine, 16);
  EXPECT_EQ(c.RcvEndLine, 24);
}

TEST(ClampConfig, EmptyDatabaseNamesTakeTheirDefaultsButAnEmptyMessageFileStays) {
  StationConfig c;
  c.LogPathFile = "";
  c.NtsDatabaseFile = "   ";
  c.InitialMsgFile = "";
  EXPECT_THAT(ClampConfig(c), SizeIs(2));
  EXPECT_EQ(c.LogPathFile, "ZUDADA");
  EXPECT_EQ(c.NtsDatabaseFile, "DAVIZIR.DBF");
  EXPECT_EQ(c.InitialMsgFile, "");
}

TEST(ClampConfig, TextsLongerThanTheirFieldAreCut) {
  StationConfig c;
  c.InitialMsgFile = std::string(30, 'm');
  EXPECT_THAT(ClampConfig(c), SizeIs(1));
  EXPECT_EQ(c.InitialMsgFile, std::string(24, 'm'));
}

TEST(ClampConfig, ATruncatedFileEndsWithTheDefaultLayout) {
  const std::vector<std::string> colours(kDefaultLines.begin(), kDefaultLines.begin() + 12);
  StationConfig c = Parsed(Join(colours));
  ClampConfig(c);
  StationConfig want;
  want.PacketMarkFreq = want.PacketSpaceFreq = want.InitialMsgFile = "";
  want.CwTurnOffDelay = want.XmtTurnOnDelay = want.XmtTurnOffDelay = 0;
  ExpectSameConfig(c, want);
}

// --- ApplyColours ----------------------------------------------------------

class ApplyColoursTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill();
    cfg_.Of(ScreenRegion::Xmt) = {1, 2};
    cfg_.Of(ScreenRegion::Rcv) = {2, 3};
    cfg_.Of(ScreenRegion::Status) = {3, 4};
    cfg_.Of(ScreenRegion::Prompt) = {4, 5};
    cfg_.Of(ScreenRegion::Aux) = {5, 6};
    cfg_.Of(ScreenRegion::Help) = {6, 14};
  }
  // Letters by row, and the attribute EE everywhere.
  void Fill() {
    for (platform::ScreenImage* img : {&images_.HelpPage[0], &images_.HelpPage[1],
                                       &images_.HelpPage[2], &images_.ConfigForm, &save_}) {
      for (size_t i = 0; i < img->size(); i += 2) {
        (*img)[i] = static_cast<uint8_t>('A' + i / 160 % 26);
        (*img)[i + 1] = 0xEE;
      }
    }
  }
  void Apply() { ApplyColours(cfg_, derived_, images_, save_); }
  uint8_t RowAttr(int row) const {
    const uint8_t a = save_[2 * platform::CellIndex(1, row) + 1];
    for (int col = 2; col <= 80; ++col) {
      if (save_[2 * platform::CellIndex(col, row) + 1] != a) return 0xFF;  // mixed row
    }
    return a;
  }
  std::string RowAttrs() const {
    std::string s;
    for (int row = 1; row <= 25; ++row) {
      char buf[4];
      std::snprintf(buf, sizeof buf, "%02X ", RowAttr(row));
      s += buf;
    }
    return s;
  }
  StationConfig cfg_;
  DerivedConfig derived_;
  ImageStore images_;
  platform::ScreenImage save_{};
};

TEST_F(ApplyColoursTest, RegionAttributesHelpPagesAndStartCell) {
  cfg_.XmtStartLine = 20;
  Apply();
  EXPECT_THAT(derived_.RegionAttr, ElementsAre(0x12, 0x23, 0x34, 0x45, 0x56, 0x6E));
  EXPECT_EQ(derived_.XmtStartCell, 19 * 80 - 1);
  for (const platform::ScreenImage& page : images_.HelpPage) {
    for (size_t i = 0; i < page.size(); i += 2) {
      ASSERT_EQ(page[i], 'A' + i / 160 % 26);
      ASSERT_EQ(page[i + 1], 0x6E);
    }
  }
  for (size_t i = 1; i < images_.ConfigForm.size(); i += 2) ASSERT_EQ(images_.ConfigForm[i], 0xEE);
  for (size_t i = 0; i < save_.size(); i += 2) ASSERT_EQ(save_[i], 'A' + i / 160 % 26);
}

TEST_F(ApplyColoursTest, SavedScreenRowsInOrderLaterOnesWinning) {
  // Rows: status 1, transmit 18-23, receive 1-16, aux 24-25 (the defaults).
  Apply();
  EXPECT_EQ(RowAttrs(),
            "23 23 23 23 23 23 23 23 23 23 23 23 23 23 23 23 EE 12 12 12 12 12 12 56 56 ");

  // Overlaps: receive wins over transmit and row 1's status colour, aux over all.
  cfg_.XmtStartLine = 10;
  cfg_.XmtEndLine = 25;
  cfg_.RcvStartLine = 3;
  cfg_.RcvEndLine = 12;
  Fill();
  Apply();
  EXPECT_EQ(RowAttrs(),
            "34 EE 23 23 23 23 23 23 23 23 23 23 12 12 12 12 12 12 12 12 12 12 12 56 56 ");
}

TEST_F(ApplyColoursTest, ARangeStartingAfterItsEndChangesNothingAndRowsOffScreenAreSkipped) {
  cfg_.RcvStartLine = 16;
  cfg_.RcvEndLine = 1;
  cfg_.XmtStartLine = -5;
  cfg_.XmtEndLine = 3;
  Apply();
  EXPECT_EQ(RowAttrs(),
            "12 12 12 EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE 56 56 ");
  EXPECT_EQ(derived_.XmtStartCell, -6 * 80 - 1);

  cfg_.XmtStartLine = 20;
  cfg_.XmtEndLine = 32000;
  cfg_.RcvStartLine = -32000;
  cfg_.RcvEndLine = 0;
  Apply();  // nothing beyond the image is written (ASan would tell)
  EXPECT_EQ(RowAttr(22), 0x12);
}

TEST_F(ApplyColoursTest, ColoursOutsideTheirRangeUseTheirLowBits) {
  cfg_.Of(ScreenRegion::Xmt) = {9, 17};
  Apply();
  EXPECT_EQ(derived_.Attr(ScreenRegion::Xmt), 0x11);
}

}  // namespace
}  // namespace zol::config
