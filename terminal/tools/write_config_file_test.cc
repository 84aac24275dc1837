#include "terminal/tools/write_config_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "config/config_file.h"
#include "fakes/fake_console.h"
#include "fakes/temp_folder.h"

namespace zol::terminal {
namespace {

namespace fs = std::filesystem;

class WriteConfigFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_cwd = fs::current_path();
    dir = testing::MakeTempFolder("zol_writecfg");
    fs::current_path(dir);
    cfg.AuxLine = 22;
    cfg.TimeZone = -5;
  }
  void TearDown() override {
    fs::current_path(old_cwd);
    fs::remove_all(dir);
  }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  WriteConfigResult Run() { return WriteConfigFile(kit, cfg, cfg.AuxLine, 0x1E); }

  fs::path old_cwd, dir;
  testing::FakeConsole fc;
  forms::FormKit kit{fc.console};
  config::StationConfig cfg;
};

TEST_F(WriteConfigFileTest, ANameTypedOverTheOfferedOneReplacesItACursorKeyEditsIt) {
  struct Case {
    std::string typed;
    std::string name;
  };
  for (const Case& c : {Case{"my.cfg\r", "my.cfg"}, Case{std::string("\0O", 2) + "X\r", "ZOL.CFGX"},
                        Case{std::string("\0M", 2) + "A\r", "ZAL.CFG"}}) {
    fc.WhenWaiting([&] { fc.keys.Type(c.typed); });
    const WriteConfigResult r = Run();
    EXPECT_EQ(r.Name, c.name) << c.typed;
    EXPECT_TRUE(r.Written);
    EXPECT_TRUE(fs::exists(dir / c.name)) << c.name;
  }
}

TEST_F(WriteConfigFileTest, EnterWritesTheOfferedName) {
  std::string prompt;
  fc.WhenWaiting([&] {
    prompt = fc.Text(22, 20, 62);
    fc.keys.Key(13);
  });
  const WriteConfigResult r = Run();
  EXPECT_EQ(prompt, "Config File (or ?) ZOL.CFG                 ");
  EXPECT_EQ(fc.AttrAt(20, 22), 0x1E);
  EXPECT_EQ(r.Name, "ZOL.CFG");
  EXPECT_TRUE(r.Written);
  EXPECT_EQ(fc.Text(24, 1, 24), "    Writing File ZOL.CFG");
  const std::string text = Slurp(dir / "ZOL.CFG");
  EXPECT_EQ(text, config::FormatConfigText(cfg));
  config::StationConfig back;
  ParseConfigText(back, text);
  EXPECT_EQ(back.TimeZone, -5);
  EXPECT_EQ(back.AuxLine, 22);
}

TEST_F(WriteConfigFileTest, TypedNameIsTrimmedAndEscKeepsTheOfferedOne) {
  fc.keys.Key(25);  // Ctrl-Y empties the field
  fc.keys.Type("  my.cfg\r");
  EXPECT_EQ(Run().Name, "my.cfg");
  EXPECT_TRUE(fs::exists(dir / "my.cfg"));

  fc.keys.Type("OTHER");
  fc.keys.Key(27);
  const WriteConfigResult r = Run();
  EXPECT_EQ(r.Name, "ZOL.CFG");
  EXPECT_TRUE(r.Written);
  EXPECT_FALSE(fs::exists(dir / "OTHERFG"));
}

TEST_F(WriteConfigFileTest, QuestionMarkOpensThePicker) {
  std::ofstream(dir / "station.cfg") << "old";
  std::string top;
  fc.keys.Type("?");
  fc.WhenWaiting([&] {
    top = fc.Text(5, 10, 25);
    fc.keys.Type("s\r");
  });
  const WriteConfigResult r = Run();
  EXPECT_EQ(top, "\xDA\xC4\xC4\xC4 Files \xC4\xC4\xC4\xC4\xBF");
  EXPECT_EQ(r.Name, "station.cfg");
  EXPECT_EQ(Slurp(dir / "station.cfg"), config::FormatConfigText(cfg));
  EXPECT_EQ(fc.Text(24, 5, 28), "Writing File station.cfg");
}

TEST_F(WriteConfigFileTest, PickerLeftWithEscWritesNothing) {
  fc.keys.Type("?\x1b");
  const WriteConfigResult r = Run();
  EXPECT_EQ(r.Name, "");
  EXPECT_FALSE(r.Written);
  EXPECT_EQ(fc.Text(24, 1, 58), "    Writing File " + std::string(41, ' '));
  EXPECT_TRUE(fs::is_empty(dir));
}

TEST_F(WriteConfigFileTest, UnwritableNameWritesNothingMore) {
  fc.keys.Key(25);
  fc.keys.Type("nodir/x.cfg\r");
  const WriteConfigResult r = Run();
  EXPECT_FALSE(r.Written);
  EXPECT_EQ(fc.Text(24, 5, 28), "Writing File nodir/x.cfg");
}

TEST_F(WriteConfigFileTest, PromptRowOffTheScreenIsBroughtOn) {
  fc.keys.Key(13);
  WriteConfigFile(kit, cfg, 40, 0x07);
  EXPECT_EQ(fc.Text(25, 20, 38), "Config File (or ?) ");
}

}  // namespace
}  // namespace zol::terminal
