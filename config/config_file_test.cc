/*
 * Checks the configuration file from text to disk. The first tests format and parse strings in
 * memory, most of them by altering single lines of kDefaultLines, whose index is the field's place
 * in the file. They pin down how the positional reader behaves when a line is short, empty,
 * unreadable or absent. The fixture tests then read and write real files in a temporary folder,
 * and the fault test repeats the write on a file system made to fail. The last test joins the
 * reader to ClampConfig, showing what a truncated file ends up as.
 */
#include "config/config_file.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sstream>

#include "config/clamp_config.h"
#include "fakes/faulty_file_system.h"
#include "fakes/memory_file_system.h"
#include "fakes/real_files.h"
#include "fakes/temp_folder.h"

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

// The line end is a parameter so that the same lines can be built as a CR LF, LF or CR file.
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
  // The writer pads the two tones to five characters, so "2125" and " 2125" compare equal here. A
  // test that cares about the leading blank has to look at the field itself.
  EXPECT_EQ(FormatConfigText(a), FormatConfigText(b));
}

// Reading starts from unusual values by default, so a field the reader failed to overwrite shows
// up as 9, "x" or '!' instead of passing for a default.
StationConfig Parsed(std::string_view text, StationConfig start = Unusual()) {
  ParseConfigText(start, text);
  return start;
}

// Splits at CR LF only. A last piece without a line end is kept, while a text that ends with CR LF
// gives no empty line after it.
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
  // 21 is the 20-character label and at least one character of value: no default is written as
  // nothing.
  for (const std::string& line : Lines(text)) EXPECT_GE(line.size(), 21u) << line;
}

TEST(FormatConfigText, NumbersRightAlignedInFiveAndLongerOnesTakeTheirRoom) {
  StationConfig c;
  c.TimeZone = -5;
  c.InterfaceBaudRate = -32768;
  c.PacketMarkFreq = "1200";
  // Six characters do not fit the five-wide column; the value is written whole and the line grows.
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
  // A character 0 writes nothing, which leaves the bare label.
  EXPECT_EQ(lines[30], "HF switch char .....");
  // The time zone comes after the overlong baud rate and tone. Reading it correctly shows that
  // they do not shift the fields behind them, as each field ends by skipping the rest of its line.
  EXPECT_EQ(Parsed(FormatConfigText(c)).TimeZone, -5);
}

TEST(ParseConfigText, DefaultsReadBackWithTonesKeepingTheirLeadingBlank) {
  StationConfig expected;
  expected.PacketMarkFreq = " 2125";
  expected.PacketSpaceFreq = " 2295";
  std::string text = FormatConfigText(StationConfig{});
  // The first write pads "2125" to five characters and the reader keeps that blank as part of the
  // text. Being five long already, it is not padded again, so the text stays the same in every
  // later cycle.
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
  // An LF directly after a CR is taken with it, so CR LF, LF and CR each end one line and no field
  // slips to the next.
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
  // The 20 skipped characters swallowed one of the blanks before 17; a number skips the blanks
  // that remain, so nothing is lost.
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
  // A text keeps its leading blanks and they count towards the maximum. What lies beyond 24
  // characters is skipped with the line and does not leak into the next field.
  EXPECT_EQ(c.LogPathFile, "  /home/op/logs/station-");  // 24 characters
  EXPECT_EQ(c.NtsDatabaseFile, std::string(64, 'n'));
  EXPECT_EQ(c.PacketMarkFreq, "");
  // The empty tone before this one did not run on: a text stops at the line end, where a number
  // would go on searching in the next line.
  EXPECT_EQ(c.PacketSpaceFreq, " 2295");
}

// How one number line is read, shown through the field it fills.
TEST(ParseConfigText, NumberWords) {
  // later_fields_kept tells whether the word was accepted. A rejected word puts the reader into a
  // failed state that clears every field after it.
  struct Case {
    std::string value;
    int16_t status_line;
    bool later_fields_kept;
  };
  // Only the word up to the next blank is judged, so "17 rows" is 17 but "17rows" fails. "-32768"
  // fits because the digits may reach 32768 before the sign is applied; "32768" gets through the
  // digits and fails the final check. The long row of nines is given up as soon as the value
  // passes 32768, before it could overflow.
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
    // One number two lines further on and one character near the end stand for all the later
    // fields.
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
  // Texts are cleared as well, so the "x" the configuration started with must be gone.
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
  // The search for a number crosses the line end and meets the word "Rcv_start_line", which is no
  // number, so this field and all later ones become 0 or empty.
  EXPECT_EQ(c.StatusLine, 0);
  EXPECT_EQ(c.RcvStartLine, 0);
  EXPECT_EQ(c.LogPathFile, "");

  // A next line that starts with a number is taken whole, and the lines shift.
  lines[13] = "21 (was the receive start row)";
  c = Parsed(Join(lines));
  EXPECT_EQ(c.StatusLine, 21);
  EXPECT_EQ(c.RcvStartLine, 16);  // from the Rcv_end_line line
  // The shift lasts until the time zone reads the line of the initial message file: "MESSAGE." is
  // no number, so from there on everything is 0 or empty.
  EXPECT_EQ(c.RcvEndLine, 24);    // from the Aux_line line
}

TEST(ParseConfigText, ATruncatedFileGivesZerosAndEmptyTexts) {
  const std::vector<std::string> first13(kDefaultLines.begin(), kDefaultLines.begin() + 13);
  StationConfig c = Parsed(Join(first13));
  EXPECT_EQ(c.Of(ScreenRegion::Help).Foreground, 15);
  EXPECT_EQ(c.StatusLine, 17);
  // Running out of text is not a failure to the reader, but the result is the same: the field is
  // set to 0 and does not keep its earlier value.
  EXPECT_EQ(c.RcvStartLine, 0);
  EXPECT_EQ(c.InterfaceBaudRate, 0);
  EXPECT_EQ(c.PacketMarkFreq, "");
  EXPECT_EQ(c.InitialMsgFile, "");
  EXPECT_EQ(c.HfSwitchChar, 0);

  // The last line may lack its line end.
  std::string text = Join(kDefaultLines);
  // Takes off the final CR LF.
  text.resize(text.size() - 2);
  EXPECT_EQ(Parsed(text).VhfSwitchChar, '[');

  // An empty text still overwrites every field. A caller that wants to keep its settings must not
  // parse at all, which is what ReadConfigFile does when it fails.
  c = Parsed("");
  EXPECT_EQ(c.Of(ScreenRegion::Xmt).Foreground, 0);
  EXPECT_EQ(c.LogPathFile, "");
}

TEST(ParseConfigText, Cp437BytesAreTakenUnchanged) {
  std::vector<std::string> lines = kDefaultLines;
  lines[28] = "Log Path/File.......\x8E\x99\x9A";  // Ä Ö Ü in code page 437
  lines[30] = "HF switch char .....\xAE";
  const StationConfig c = Parsed(Join(lines));
  // Only a CR, an LF, a Ctrl-Z or the maximum length ends a text, so bytes above 127 pass through
  // without conversion.
  EXPECT_EQ(c.LogPathFile, "\x8E\x99\x9A");
  EXPECT_EQ(c.HfSwitchChar, '\xAE');
}

// Runs each test inside its own temporary folder, made the current one so that bare names such as
// ZOL.CFG are looked up there. The current folder belongs to the whole process, so tests using
// this fixture must not run in parallel threads.
class ConfigFileInDir : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = zol::testing::MakeTempFolder("zol_cfg");
    old_cwd_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    // Leaves the folder before deleting it, so that the process is not left in a folder that no
    // longer exists.
    fs::current_path(old_cwd_);
    fs::remove_all(dir_);
  }
  static std::string Slurp(const fs::path& p) {
    // A missing file gives a text that no test expects, so the comparison fails with a readable
    // message.
    return zol::testing::FileText(p).value_or("(no such file)");
  }
  static void Put(const fs::path& p, std::string_view bytes) { zol::testing::PutFile(p, bytes); }
  std::vector<std::string> Entries() const {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
    // A directory iterator gives names in no fixed order, so they are sorted before being
    // compared.
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_, old_cwd_;
  platform::PosixFileSystem files_;
};

TEST_F(ConfigFileInDir, ReadFindsTheFileInAnyCaseAndLeavesValuesWhenMissing) {
  StationConfig c = Unusual();
  EXPECT_EQ(ReadConfigFile(files_, c, kConfigFileName).Code(), ENOENT);
  // The read returns its error before anything is parsed, so no field is cleared.
  ExpectSameConfig(c, Unusual());

  Put("zol.cfg", Join(kDefaultLines, "\n"));
  EXPECT_TRUE(ReadConfigFile(files_, c, kConfigFileName).Ok());
  EXPECT_EQ(c.RcvEndLine, 16);
  EXPECT_EQ(c.PacketMarkFreq, " 2125");
}

TEST_F(ConfigFileInDir, WriteReplacesTheFileWholeAndLeavesNoTemporaryFile) {
  Put("ZOL.CFG", "old contents\r\n");
  // Read and write for the owner alone is narrower than what a new file usually gets, so
  // permissions that were not carried over would show.
  fs::permissions("ZOL.CFG", fs::perms::owner_read | fs::perms::owner_write);
  StationConfig c;
  c.TimeZone = -5;
  ASSERT_TRUE(WriteConfigText(files_, c, "ZOL.CFG").Ok());
  EXPECT_EQ(Slurp("ZOL.CFG"), FormatConfigText(c));
  // A leftover temporary file would appear here as a second name.
  EXPECT_THAT(Entries(), ElementsAre("ZOL.CFG"));
  EXPECT_EQ(fs::status("ZOL.CFG").permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  StationConfig back;
  ASSERT_TRUE(ReadConfigFile(files_, back, "ZOL.CFG").Ok());
  EXPECT_EQ(back.TimeZone, -5);
}

TEST_F(ConfigFileInDir, WriteThroughASymbolicLinkKeepsTheLink) {
  fs::create_directory("real");
  Put("real/station.cfg", "old\r\n");
  fs::create_symlink("real/station.cfg", "ZOL.CFG");
  ASSERT_TRUE(WriteConfigText(files_, StationConfig{}, "ZOL.CFG").Ok());
  // Replacing the link itself would leave a plain file here and the old text in real/station.cfg.
  EXPECT_TRUE(fs::is_symlink("ZOL.CFG"));
  EXPECT_EQ(Slurp("real/station.cfg"), Join(kDefaultLines));
}

TEST_F(ConfigFileInDir, WriteFailsWithoutLeavingAnything) {
  // The missing folders are not created on the way.
  EXPECT_EQ(WriteConfigText(files_, StationConfig{}, "no/such/folder/ZOL.CFG").Code(), ENOENT);
  fs::create_directory("ZOL.CFG");
  // A folder standing under the file's name must be refused and left in place, not replaced.
  EXPECT_EQ(WriteConfigText(files_, StationConfig{}, "ZOL.CFG").Code(), EISDIR);
  EXPECT_TRUE(fs::is_directory("ZOL.CFG"));
  EXPECT_THAT(Entries(), ElementsAre("ZOL.CFG"));
  // Nor is there one to read.
  StationConfig c = Unusual();
  EXPECT_EQ(ReadConfigFile(files_, c, "ZOL.CFG").Code(), EISDIR);
  ExpectSameConfig(c, Unusual());
}

// A disk that fills or fails while ZOL.CFG is written: the old file stays
// whole, nothing is left beside it; a file that cannot be read changes no
// setting.
TEST(ConfigFileFaults, TheOldFileStaysWholeAndAFailedReadChangesNothing) {
  using Fault = zol::testing::FaultyFileSystem::Fault;
  // The faulty file system wraps the one in memory. The checks below ask memory directly, so an
  // armed fault cannot disturb them.
  zol::testing::MemoryFileSystem memory;
  zol::testing::FaultyFileSystem files(memory);
  const std::string old = Join(kDefaultLines);
  // The faults cover the steps of a replacement, from writing the data to the final rename, since
  // a failure at any of them must leave the old file whole.
  for (const Fault f : {Fault::kDiskFull, Fault::kShortWrite, Fault::kWriteError, Fault::kSyncError,
                        Fault::kCloseError, Fault::kRenameError}) {
    SCOPED_TRACE(static_cast<int>(f));
    // The old file is put back and the file system healed before the next fault is armed, so that
    // each pass is judged on its own.
    memory.PutText("ZOL.CFG", old);
    files.Heal();
    files.Arm(f);
    StationConfig c = Unusual();
    EXPECT_FALSE(WriteConfigText(files, c, "ZOL.CFG").Ok());
    EXPECT_EQ(memory.Text("ZOL.CFG"), old);
    EXPECT_THAT(memory.Paths(), ElementsAre("ZOL.CFG"));
  }
  files.Heal();
  files.Arm(Fault::kReadError);
  StationConfig c = Unusual();
  EXPECT_EQ(ReadConfigFile(files, c, "ZOL.CFG").Code(), EIO);
  // A failed read must not reach the parser: even an empty text would have set every field to 0 or
  // empty.
  ExpectSameConfig(c, Unusual());
}

TEST(ClampConfig, ATruncatedFileEndsWithTheDefaultLayout) {
  const std::vector<std::string> colours(kDefaultLines.begin(), kDefaultLines.begin() + 12);
  // With only the 12 colour lines present, every later number and character is read as 0 and every
  // text as empty.
  StationConfig c = Parsed(Join(colours));
  ClampConfig(c);
  StationConfig want;
  // These are the fields where empty or 0 is a valid value, so ClampConfig keeps it. The others
  // return to their defaults: status row 0 becomes 17, baud rate 0 becomes 9600 and an empty log
  // name becomes ZUDADA.
  want.PacketMarkFreq = want.PacketSpaceFreq = want.InitialMsgFile = "";
  want.CwTurnOffDelay = want.XmtTurnOnDelay = want.XmtTurnOffDelay = 0;
  ExpectSameConfig(c, want);
}

}  // namespace
}  // namespace zol::config
