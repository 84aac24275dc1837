/*
 * Runs the prompt against a scripted keyboard, a readable screen and files in memory, and checks
 * the returned name, the text on the screen and the files left behind. Keys are either queued
 * before the run or typed from a WhenWaiting callback, which can also read the screen while the
 * prompt or picker is still up. Writes pass through a wrapper that can be armed to fail, while
 * checks read the memory beneath it.
 */
#include "terminal/tools/write_config_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/config_file.h"
#include "fakes/fake_console.h"
#include "fakes/faulty_file_system.h"
#include "fakes/memory_file_system.h"

namespace zol::terminal {
namespace {

// The prompt over files in memory.
class WriteConfigFileTest : public ::testing::Test {
 protected:
  // AuxLine is also the row Run passes for the prompt, so the tests look for it on row 22.
  void SetUp() override {
    cfg.AuxLine = 22;
    cfg.TimeZone = -5;
  }
  std::string Slurp(const std::string& name) const {
    return memory.Text(name).value_or("(no such file)");
  }
  WriteConfigResult Run() { return WriteConfigFile(kit, files, cfg, cfg.AuxLine, 0x1E); }

  // The order matters: files refers to memory and kit to the console in fc, so those two must be
  // constructed first.
  testing::MemoryFileSystem memory;
  testing::FaultyFileSystem files{memory};
  testing::FakeConsole fc;
  forms::FormKit kit{fc.console};
  config::StationConfig cfg;
};

TEST_F(WriteConfigFileTest, ANameTypedOverTheOfferedOneReplacesItACursorKeyEditsIt) {
  struct Case {
    std::string typed;
    std::string name;
  };
  // A cursor key is a zero byte and a second character, so the length 2 is given to keep the zero
  // from ending the string. The first puts X at the end of the name; the second steps past Z, and
  // A overtypes the O.
  for (const Case& c : {Case{"my.cfg\r", "my.cfg"}, Case{std::string("\0O", 2) + "X\r", "ZOL.CFGX"},
                        Case{std::string("\0M", 2) + "A\r", "ZAL.CFG"}}) {
    fc.WhenWaiting([&] { fc.keys.Type(c.typed); });
    const WriteConfigResult r = Run();
    EXPECT_EQ(r.Name, c.name) << c.typed;
    EXPECT_TRUE(r.Written);
    EXPECT_TRUE(memory.Exists(c.name)) << c.name;
  }
}

TEST_F(WriteConfigFileTest, EnterWritesTheOfferedName) {
  std::string prompt;
  fc.WhenWaiting([&] {
    // Columns 20 to 62 are 43 characters: 19 of prompt text and 24 of field.
    prompt = fc.Text(22, 20, 62);
    fc.keys.Key(13);
  });
  const WriteConfigResult r = Run();
  EXPECT_EQ(prompt, "Config File (or ?) ZOL.CFG                 ");
  EXPECT_EQ(fc.AttrAt(20, 22), 0x1E);
  EXPECT_EQ(r.Name, "ZOL.CFG");
  EXPECT_TRUE(r.Written);
  EXPECT_EQ(fc.Text(24, 1, 24), "    Writing File ZOL.CFG");
  const std::string text = Slurp("ZOL.CFG");
  EXPECT_EQ(text, config::FormatConfigText(cfg));
  // Reading the text back catches a setting that the formatter itself would drop, which comparing
  // with its own output cannot.
  config::StationConfig back;
  ParseConfigText(back, text);
  EXPECT_EQ(back.TimeZone, -5);
  EXPECT_EQ(back.AuxLine, 22);
}

TEST_F(WriteConfigFileTest, TypedNameIsTrimmedAndEscKeepsTheOfferedOne) {
  fc.keys.Key(25);  // Ctrl-Y empties the field
  fc.keys.Type("  my.cfg\r");
  EXPECT_EQ(Run().Name, "my.cfg");
  EXPECT_TRUE(memory.Exists("my.cfg"));

  fc.keys.Type("OTHER");
  fc.keys.Key(27);
  const WriteConfigResult r = Run();
  EXPECT_EQ(r.Name, "ZOL.CFG");
  EXPECT_TRUE(r.Written);
  // Both runs share the memory; no OTHER appears, so the abandoned text made no file.
  EXPECT_EQ(memory.Paths(), (std::vector<std::string>{"ZOL.CFG", "my.cfg"}));
}

TEST_F(WriteConfigFileTest, QuestionMarkOpensThePicker) {
  memory.PutText("station.cfg", "old");
  std::string top;
  fc.keys.Type("?");
  fc.WhenWaiting([&] {
    top = fc.Text(5, 10, 25);
    fc.keys.Type("s\r");
  });
  const WriteConfigResult r = Run();
  EXPECT_EQ(top, "\xDA\xC4\xC4\xC4 Files \xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(r.Name, "station.cfg");
  EXPECT_EQ(Slurp("station.cfg"), config::FormatConfigText(cfg));
  EXPECT_EQ(fc.Text(24, 5, 28), "Writing File station.cfg");
}

TEST_F(WriteConfigFileTest, PickerLeftWithEscWritesNothing) {
  fc.keys.Type("?\x1b");
  const WriteConfigResult r = Run();
  EXPECT_EQ(r.Name, "");
  EXPECT_FALSE(r.Written);
  // The label fills 13 of the 53 wiped columns, leaving 40 blanks; the 41st is column 58, beyond
  // the wipe.
  EXPECT_EQ(fc.Text(24, 1, 58), "    Writing File " + std::string(41, ' '));
  EXPECT_EQ(memory.Paths(), std::vector<std::string>{});
}

TEST_F(WriteConfigFileTest, UnwritableNameWritesNothingMore) {
  fc.keys.Key(25);
  fc.keys.Type("nodir/x.cfg\r");
  const WriteConfigResult r = Run();
  EXPECT_FALSE(r.Written);
  EXPECT_EQ(fc.Text(24, 5, 28), "Writing File nodir/x.cfg");
  // An empty list also shows that the failed write left no partial file.
  EXPECT_EQ(memory.Paths(), std::vector<std::string>{});
}

TEST_F(WriteConfigFileTest, AFullDiskLeavesTheOldFileWhole) {
  memory.PutText("ZOL.CFG", "old\r\n");
  // The fault strikes during the write, so the old text survives only if it is not overwritten in
  // place.
  files.Arm(testing::FaultyFileSystem::Fault::kShortWrite);
  fc.keys.Key(13);
  const WriteConfigResult r = Run();
  EXPECT_EQ(r.Name, "ZOL.CFG");
  EXPECT_FALSE(r.Written);
  EXPECT_EQ(Slurp("ZOL.CFG"), "old\r\n");
  EXPECT_EQ(memory.Paths(), std::vector<std::string>{"ZOL.CFG"});
}

TEST_F(WriteConfigFileTest, PromptRowOffTheScreenIsBroughtOn) {
  fc.keys.Key(13);
  // Called directly because Run would pass row 22; row 40 ends up on row 25, the last.
  WriteConfigFile(kit, files, cfg, 40, 0x07);
  EXPECT_EQ(fc.Text(25, 20, 38), "Config File (or ?) ");
}

}  // namespace
}  // namespace zol::terminal
