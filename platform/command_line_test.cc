/*
 * Checks the option parser, the help layout, the choice of station folder and the port paths. Most
 * tests are tables of arguments with the expected text, run through Parse and, for sound lines,
 * turned into one string by Shown. The folder tests change the process's current folder and rely
 * on the fixture's temporary folder `dir_` as their starting point. Environment variables come
 * from maps passed in as lookups, so the real environment plays no part.
 */
#include "platform/command_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "fakes/temp_folder.h"

namespace zol::platform {
namespace {

namespace fs = std::filesystem;

// A program's table: the shared options, and one of its own with a short
// name and a value.
constexpr OptionSpec kOutputOption{"output", 'o', "FILE", "write to FILE"};
// Shown lists options in this order, so moving an entry changes the expected strings below.
constexpr OptionSpec kOptions[] = {kHelpOption, kVersionOption, kStationOption, kCreateOption,
                                   kCom1Option, kCom2Option,    kOutputOption};

CommandLineResult Parse(std::vector<std::string> args, bool takes_operands = false) {
  std::vector<const char*> argv = {"prog"};
  // These pointers refer to the strings in `args`, which live until Parse returns. The result
  // holds copies, so it may outlive them. No null pointer ends the list, since the parser goes by
  // argc.
  for (const std::string& a : args) argv.push_back(a.c_str());
  return ParseCommandLine(kOptions, static_cast<int>(argv.size()), argv.data(), takes_operands);
}

// What a parse gave, as text: "help station=/x" and the operands.
std::string Shown(const ParsedCommandLine& line) {
  std::string out;
  // Goes by the table, not by the order typed: "--com2=/dev/ttyUSB0 --com1 /dev/ttyS2" shows com1
  // first.
  for (const OptionSpec& o : kOptions) {
    if (!line.Has(o.long_name)) continue;
    if (!out.empty()) out += ' ';
    out += std::string(o.long_name);
    // Dereferencing is sound here because the Has check above has passed.
    if (!o.value_name.empty()) out += "=" + *line.Value(o.long_name);
  }
  // Each operand brings its own leading space, so a line with operands and no options starts with
  // one, as in " [-]".
  for (const std::string& operand : line.Operands()) out += " [" + operand + "]";
  return out;
}

TEST(ParseCommandLine, SoundLines) {
  struct Case {
    std::vector<std::string> args;
    bool takes_operands;
    std::string expected;
  } cases[] = {
      {{}, false, ""},
      {{"--help"}, false, "help"},
      {{"-h"}, false, "help"},
      {{"-V"}, false, "version"},
      {{"--version"}, false, "version"},
      {{"-hV"}, false, "help version"},
      {{"--station", "/x"}, false, "station=/x"},
      {{"--station=/x y"}, false, "station=/x y"},
      {{"--station", "-odd"}, false, "station=-odd"},
      {{"--station", "/x", "--create"}, false, "station=/x create"},
      {{"--com1", "/dev/a", "--com1", "/dev/b"}, false, "com1=/dev/b"},
      {{"--com2=/dev/ttyUSB0", "--com1", "/dev/ttyS2"}, false, "com1=/dev/ttyS2 com2=/dev/ttyUSB0"},
      {{"-o", "log.adi"}, false, "output=log.adi"},
      {{"-olog.adi"}, false, "output=log.adi"},
      {{"-ho", "f"}, false, "help output=f"},
      {{"export", "-o", "f", "more"}, true, "output=f [export] [more]"},
      {{"--", "--help", "-"}, true, " [--help] [-]"},
      {{"-"}, true, " [-]"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const CommandLineResult r = Parse(c.args, c.takes_operands);
    // Checked along with the text, because a failed parse keeps the options it had stored and
    // could still show the expected string.
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(Shown(r.line), c.expected);
  }
}

TEST(ParseCommandLine, UsageErrorsNameTheOption) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--colour"}, "unknown option '--colour'"},
      {{"--colour=red"}, "unknown option '--colour'"},
      {{"-x"}, "unknown option '-x'"},
      {{"-hx"}, "unknown option '-x'"},
      {{"--hel"}, "unknown option '--hel'"},
      {{"--station"}, "option '--station' needs a value (DIR)"},
      {{"--station="}, "option '--station' needs a value (DIR)"},
      {{"--station", ""}, "option '--station' needs a value (DIR)"},
      {{"-o"}, "option '-o' needs a value (FILE)"},
      {{"--help=yes"}, "option '--help' takes no value"},
      {{"stray"}, "unexpected argument 'stray'"},
      {{"--help", "stray"}, "unexpected argument 'stray'"},
      {{"-"}, "unexpected argument '-'"},
      {{"--", "--help"}, "unexpected argument '--help'"},
      // The first fault is the one named.
      {{"--bad", "stray"}, "unknown option '--bad'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The cases also fix that a long name must match in full ("--hel" is unknown), that a bundle's
    // error names the single letter ("-hx" gives '-x'), and that a fault after --help is still an
    // error.
    EXPECT_EQ(Parse(c.args).error, c.error);
  }
}

TEST(OptionsHelp, OneAlignedLinePerOption) {
  // The station and output lines are both 19 characters wide on the left, so the help texts start
  // after 21.
  constexpr OptionSpec options[] = {kHelpOption, kStationOption, kOutputOption};
  EXPECT_EQ(OptionsHelp(options),
            "  -h, --help         show this help and end\n"
            "      --station DIR  work in the station folder DIR (default: $ZOL_STATION, else "
            "here)\n"
            "  -o, --output FILE  write to FILE\n");
}

class StationFolderTest : public testing::InTempFolderTest {
 protected:
  EnvironmentLookup Env(std::map<std::string, std::string> vars) {
    // Captures the map by value, so the lookup stays usable after the argument passed to Env is
    // gone.
    return [vars](const char* name) -> std::optional<std::string> {
      const auto it = vars.find(name);
      if (it == vars.end()) return std::nullopt;
      return it->second;
    };
  }
  fs::path Here() const { return fs::current_path(); }
};

TEST_F(StationFolderTest, TheOptionWinsOverTheEnvironmentAndNeitherStaysHere) {
  fs::create_directory(dir_ / "a");
  fs::create_directory(dir_ / "b");
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    fs::path expected;
  } cases[] = {
      {{}, {}, dir_},
      {{}, {{"ZOL_STATION", ""}}, dir_},
      {{}, {{"ZOL_STATION", (dir_ / "a").string()}}, dir_ / "a"},
      {{"--station", (dir_ / "b").string()}, {{"ZOL_STATION", (dir_ / "a").string()}}, dir_ / "b"},
      {{"--station", "b"}, {}, dir_ / "b"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // Each case starts from `dir_` again, since the case before may have moved away; the relative
    // "b" would otherwise be looked up inside "a".
    fs::current_path(dir_);
    const CommandLineResult r = Parse(c.args);
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(EnterStationFolder(r.line, CreateOption::kOffered, Env(c.env)), "");
    EXPECT_EQ(Here(), c.expected);
  }
}

TEST_F(StationFolderTest, AMissingFolderIsMadeOnlyWhenAskedFor) {
  // Two levels are missing, so making the folder has to make its parent too.
  const std::string missing = (dir_ / "new" / "station").string();
  for (const auto& env :
       std::vector<std::map<std::string, std::string>>{{}, {{"ZOL_STATION", missing}}}) {
    std::vector<std::string> args;
    // The empty map is the round that names the folder by option; the other names it by variable.
    // Both must give the same messages.
    if (env.empty()) args = {"--station", missing};
    EXPECT_EQ(EnterStationFolder(Parse(args).line, CreateOption::kOffered, Env(env)),
              "the station folder " + missing + " does not exist (--create makes it)");
    // A program without --create does not point to it.
    EXPECT_EQ(EnterStationFolder(Parse(args).line, CreateOption::kNotOffered, Env(env)),
              "the station folder " + missing + " does not exist");
    // Looks at the upper level, so even a half-made path would be noticed.
    EXPECT_FALSE(fs::exists(dir_ / "new"));
    EXPECT_EQ(Here(), dir_);
  }

  // Here --create comes from the command line and the folder from the variable: the option works
  // without --station.
  EXPECT_EQ(EnterStationFolder(Parse({"--create"}).line, CreateOption::kOffered,
                               Env({{"ZOL_STATION", missing}})),
            "");
  EXPECT_EQ(Here(), fs::path(missing));
  // Made empty: nothing is put into it here.
  EXPECT_TRUE(fs::is_empty(missing));
}

TEST_F(StationFolderTest, AFileIsNoFolder) {
  std::ofstream(dir_ / "plain") << "x";
  // Given --create, a path that exists as a file is still refused, and the current folder stays as
  // it was. The message shows the relative path as typed.
  EXPECT_EQ(EnterStationFolder(Parse({"--station", "plain", "--create"}).line,
                               CreateOption::kOffered, Env({})),
            "plain is not a folder");
  EXPECT_EQ(Here(), dir_);
}

// Cases that set one port also check the other, so a value that reached the wrong port would show.
TEST(PortPaths, OptionsOverTheEnvironmentOverTheDefaults) {
  struct Case {
    std::vector<std::string> args;
    std::map<std::string, std::string> env;
    std::string com1, com2;
  } cases[] = {
      {{}, {}, "/dev/ttyS0", "/dev/ttyS1"},
      {{}, {{"ZOL_COM1", ""}, {"ZOL_COM2", ""}}, "/dev/ttyS0", "/dev/ttyS1"},
      {{}, {{"ZOL_COM1", "/dev/ttyUSB0"}}, "/dev/ttyUSB0", "/dev/ttyS1"},
      {{"--com2", "/dev/ttyACM0"}, {{"ZOL_COM2", "/dev/ttyUSB1"}}, "/dev/ttyS0", "/dev/ttyACM0"},
      {{"--com1", "/tmp/tnc"}, {{"ZOL_COM1", "/dev/ttyUSB0"}}, "/tmp/tnc", "/dev/ttyS1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    // The lookup captures `c` by reference, which is enough because PortPaths calls it only before
    // returning.
    const SerialDevicePaths p =
        PortPaths(Parse(c.args).line, [&](const char* name) -> std::optional<std::string> {
          const auto it = c.env.find(name);
          if (it == c.env.end()) return std::nullopt;
          return it->second;
        });
    EXPECT_EQ(p.com1, c.com1);
    EXPECT_EQ(p.com2, c.com2);
  }
}

}  // namespace
}  // namespace zol::platform
