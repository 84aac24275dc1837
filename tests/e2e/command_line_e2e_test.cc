// The command lines of the real zol, zolinit, tncsim and zollog: what --help,
// --version and usage errors print, on which stream, with which exit status,
// and that they take no screen, send the TNC nothing and make no file; the
// station folder options; the ports from the command line; and the clock's
// base (--utc, ZOL_CLOCK) as the status line shows it.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "config/config_file.h"
#include "config/station_config.h"
#include "e2e/pty_program.h"
#include "e2e/station.h"
#include "fakes/real_files.h"
#include "fakes/temp_folder.h"
#include "platform/file_system.h"

namespace zol::e2e {
namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;
using ::testing::StartsWith;

struct Captured {
  int code = -1;  // the exit status; -1 when it did not exit by itself
  std::string out, err;
};

// Runs `program` with its standard input empty and its output and error
// streams captured, in `cwd`, with `env` added to the test's environment.
Captured RunCaptured(const std::string& program, const std::vector<std::string>& args,
                     const std::string& cwd,
                     const std::vector<std::pair<std::string, std::string>>& env = {}) {
  Captured c;
  int out[2], err[2];
  if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return c;
  const pid_t pid = fork();
  if (pid == 0) {
    const int null = open("/dev/null", O_RDONLY);
    dup2(null, 0);
    dup2(out[1], 1);
    dup2(err[1], 2);
    if (chdir(cwd.c_str()) != 0) _exit(127);
    for (const auto& [k, v] : env) setenv(k.c_str(), v.c_str(), 1);
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  close(out[1]);
  close(err[1]);
  // Read both streams to their ends, with a liveness limit.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kPatienceMs);
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  std::string* into[2] = {&c.out, &c.err};
  int open_streams = 2;
  while (open_streams > 0 && std::chrono::steady_clock::now() < give_up) {
    if (poll(fds, 2, 100) <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buf[4096];
      const ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        into[i]->append(buf, static_cast<size_t>(n));
      } else {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open_streams;
      }
    }
  }
  for (const pollfd& p : fds) {
    if (p.fd >= 0) close(p.fd);
  }
  if (open_streams > 0) kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  if (open_streams == 0 && WIFEXITED(status)) c.code = WEXITSTATUS(status);
  return c;
}

std::vector<std::string> FolderNames(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

class CommandLineE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("ZOL_BIN_DIR");
    ASSERT_NE(bin, nullptr) << "ZOL_BIN_DIR is not set";
    bin_ = bin;
    here_ = testing::MakeTempFolder("cli_e2e");
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(here_, ec);
  }
  std::string Bin(std::string_view name) const { return bin_ + "/" + std::string(name); }

  std::string bin_;
  fs::path here_;  // the current folder of the programs run
};

TEST_F(CommandLineE2eTest, HelpVersionAndUsageErrorsDoNothingElse) {
  // The TNC is there, on both ports: none of these may send it a byte.
  Station tnc;
  ASSERT_TRUE(tnc.StartSimulator());
  const std::vector<std::pair<std::string, std::string>> ports = {{"ZOL_COM1", tnc.Link()},
                                                                  {"ZOL_COM2", tnc.Link()}};
  struct Case {
    std::string program;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    int code;
    std::string out;  // the start of standard output ("" for none)
    std::string err;  // the whole of standard error
  };
  const std::string usage_zol = "Usage: zol [OPTION]...\n";
  const std::string usage_init = "Usage: zolinit [OPTION]...\n";
  const std::string usage_sim = "Usage: tncsim --link PATH [OPTION]...\n";
  const std::string usage_log = "Usage: zollog [--station DIR] COMMAND [OPTION]...\n";
  const Case cases[] = {
      {"zol", {"--help"}, {}, 0, usage_zol, ""},
      {"zol", {"-h"}, {}, 0, usage_zol, ""},
      {"zol",
       {"--bogus"},
       {},
       2,
       "",
       "zol: unknown option '--bogus'\nTry 'zol --help' for the options.\n"},
      {"zol", {"-x"}, {}, 2, "", "zol: unknown option '-x'\nTry 'zol --help' for the options.\n"},
      {"zol",
       {"stray"},
       {},
       2,
       "",
       "zol: unexpected argument 'stray'\nTry 'zol --help' for the options.\n"},
      {"zol",
       {"--station"},
       {},
       2,
       "",
       "zol: option '--station' needs a value (DIR)\nTry 'zol --help' for the options.\n"},
      {"zol",
       {"--help", "--bogus"},
       {},
       2,
       "",
       "zol: unknown option '--bogus'\nTry 'zol --help' for the options.\n"},
      {"zol",
       {},
       {{"ZOL_CLOCK", "Mars"}},
       2,
       "",
       "zol: ZOL_CLOCK is 'Mars'; it may be 'utc' or 'local'\nTry 'zol --help' for the "
       "options.\n"},
      {"zol",
       {"--station", "nowhere"},
       {},
       1,
       "",
       "zol: the station folder nowhere does not exist (--create makes it)\n"},
      {"zol",
       {},
       {{"ZOL_STATION", "nowhere"}},
       1,
       "",
       "zol: the station folder nowhere does not exist (--create makes it)\n"},
      // No terminal: nothing written in the station folder, not even the lock file.
      {"zol",
       {},
       {},
       1,
       "",
       "zol: ZOL needs a terminal: start it in a terminal window or on a console, with its "
       "input and output not redirected.\n"},
      {"zolinit", {"--help"}, {}, 0, usage_init, ""},
      {"zolinit", {"-h"}, {}, 0, usage_init, ""},
      {"zolinit",
       {"--utc"},
       {},
       2,
       "",
       "zolinit: unknown option '--utc'\nTry 'zolinit --help' for the options.\n"},
      {"zolinit",
       {"--baud", "19200"},
       {},
       2,
       "",
       "zolinit: --baud 19200: not a speed the port has (110, 150, 300, 600, 1200, 2400, "
       "4800, 9600)\nTry 'zolinit --help' for the options.\n"},
      {"zolinit",
       {"--baud"},
       {},
       2,
       "",
       "zolinit: option '--baud' needs a value (N)\nTry 'zolinit --help' for the options.\n"},
      {"zolinit",
       {"--station", "nowhere", "--baud", "9600"},
       {},
       1,
       "",
       "zolinit: the station folder nowhere does not exist\n"},
      {"zolinit",
       {"now"},
       {},
       2,
       "",
       "zolinit: unexpected argument 'now'\nTry 'zolinit --help' for the options.\n"},
      {"tncsim", {"--help"}, {}, 0, usage_sim, ""},
      {"tncsim",
       {},
       {},
       2,
       "",
       "tncsim: --link PATH is required\nTry 'tncsim --help' for the "
       "options.\n"},
      {"tncsim",
       {"--link", "x", "--speedup", "0"},
       {},
       2,
       "",
       "tncsim: --speedup 0: not a number 1-1000\nTry 'tncsim --help' for the options.\n"},
      {"tncsim",
       {"--lnk", "x"},
       {},
       2,
       "",
       "tncsim: unknown option '--lnk'\nTry 'tncsim --help' for the options.\n"},
      {"zollog", {"--help"}, {}, 0, usage_log, ""},
      {"zollog", {"-h"}, {}, 0, usage_log, ""},
      {"zollog",
       {},
       {},
       2,
       "",
       "zollog: no command given (export, import, check or reindex)\nTry 'zollog --help' for "
       "the options.\n"},
      {"zollog",
       {"check", "--bogus"},
       {},
       2,
       "",
       "zollog: unknown option '--bogus'\nTry 'zollog --help' for the options.\n"},
      {"zollog",
       {"export", "--stored-utc", "--dry-run"},
       {},
       2,
       "",
       "zollog: export takes no '--dry-run'\nTry 'zollog --help' for the options.\n"},
      // A folder that is no station: told so, and not even a lock file made.
      {"zollog",
       {"reindex"},
       {},
       2,
       "",
       "zollog: there is no logbook ZUDADA.DBF in " + here_.string() + "\n"},
      {"zollog",
       {"--station", "nowhere", "check"},
       {},
       2,
       "",
       "zollog: the station folder nowhere does not exist (--create makes it)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program + " " + ::testing::PrintToString(c.args));
    std::vector<std::pair<std::string, std::string>> env = ports;
    env.insert(env.end(), c.env.begin(), c.env.end());
    const Captured r = RunCaptured(Bin(c.program), c.args, here_.string(), env);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
    if (c.out.empty()) {
      EXPECT_EQ(r.out, "");
    } else {
      EXPECT_THAT(r.out, StartsWith(c.out));
    }
    // No escape sequence: nothing took the screen.
    EXPECT_EQ(r.out.find('\x1b'), std::string::npos);
    EXPECT_TRUE(FolderNames(here_).empty()) << ::testing::PrintToString(FolderNames(here_));
  }
  tnc.Pump(0);
  EXPECT_EQ(tnc.Transcript(), "");
}

TEST_F(CommandLineE2eTest, VersionIsTheNameAndTheNumber) {
  for (const std::string program : {"zol", "zolinit", "tncsim", "zollog"}) {
    for (const std::string option : {"--version", "-V"}) {
      SCOPED_TRACE(program + " " + option);
      const Captured r = RunCaptured(Bin(program), {option}, here_.string());
      EXPECT_EQ(r.code, 0);
      EXPECT_EQ(r.err, "");
      EXPECT_TRUE(std::regex_match(r.out, std::regex(program + " [0-9]+\\.[0-9]+\n"))) << r.out;
    }
  }
  EXPECT_TRUE(FolderNames(here_).empty());
}

TEST_F(CommandLineE2eTest, TheHelpNamesEveryOptionAndVariable) {
  struct Case {
    std::string program;
    std::vector<std::string> texts;
  } cases[] = {
      {"zol",
       {"-h, --help", "-V, --version", "--station DIR", "--create", "--com1 PATH", "--com2 PATH",
        "--utc", "ZOL_STATION", "ZOL_COM1", "ZOL_COM2", "ZOL_CLOCK", "Exit status:"}},
      {"zolinit",
       {"-h, --help", "-V, --version", "--station DIR", "--com1 PATH", "--com2 PATH", "--baud N",
        "ZOL_STATION", "ZOL_COM1", "ZOL_COM2", "Exit status:"}},
      {"tncsim",
       {"-h, --help", "-V, --version", "--link PATH", "--transcript FILE", "--traffic FILE",
        "--abaud", "--speedup N", "--once", "--verbose", "Exit status:"}},
  };
  for (const Case& c : cases) {
    const std::string out = RunCaptured(Bin(c.program), {"--help"}, here_.string()).out;
    for (const std::string& text : c.texts) EXPECT_THAT(out, HasSubstr(text)) << c.program;
  }
}

std::string ReadText(const fs::path& path) { return zol::testing::FileText(path).value_or(""); }

TEST_F(CommandLineE2eTest, EachManualPageCoversEveryOptionAndVariableOfItsProgramsHelp) {
  const char* source = std::getenv("ZOL_SOURCE_DIR");
  ASSERT_NE(source, nullptr) << "ZOL_SOURCE_DIR is not set";
  for (const std::string program : {"zol", "zolinit", "tncsim", "zollog"}) {
    SCOPED_TRACE(program);
    const std::string page = ReadText(fs::path(source) / "doc/man" / (program + ".1"));
    ASSERT_FALSE(page.empty());
    const std::string help = RunCaptured(Bin(program), {"--help"}, here_.string()).out;
    const std::string version = RunCaptured(Bin(program), {"--version"}, here_.string()).out;
    // The page's version is the program's ("zol 6.10" and "ZOL 6.10" in the title line).
    const std::string number =
        version.substr(program.size() + 1, version.size() - program.size() - 2);
    EXPECT_NE(page.find("\"ZOL " + number + "\""), std::string::npos) << "the title line's version";
    // What the help names and the page does not.
    std::vector<std::string> missing;
    int options = 0;
    const std::regex option("--([a-z0-9][a-z0-9-]*)");
    for (std::sregex_iterator it(help.begin(), help.end(), option), end; it != end; ++it) {
      // In the page's source each hyphen of an option is written \-.
      std::string escaped;
      for (char c : (*it)[0].str()) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
      if (page.find(escaped) == std::string::npos) missing.push_back((*it)[0].str());
      ++options;
    }
    EXPECT_GE(options, 3);
    const std::regex variable("ZOL_[A-Z0-9]+");
    for (std::sregex_iterator it(help.begin(), help.end(), variable), end; it != end; ++it) {
      if (page.find((*it)[0].str()) == std::string::npos) missing.push_back((*it)[0].str());
    }
    for (const char* section : {".SH SYNOPSIS", ".SH OPTIONS", ".SH EXIT STATUS"}) {
      if (page.find(section) == std::string::npos) missing.push_back(section);
    }
    EXPECT_TRUE(missing.empty()) << ::testing::PrintToString(missing);

    // And the other way: what the page's OPTIONS section lists (the tag line
    // after each .TP) and the help does not.
    std::vector<std::string> unknown;
    int listed = 0;
    const size_t from = page.find(".SH OPTIONS\n");
    const std::string options_section =
        from == std::string::npos ? "" : page.substr(from, page.find("\n.SH ", from + 1) - from);
    const std::regex tag_line("\\.TP\n([^\n]*)");
    const std::regex tag_option("(^|[^a-z0-9\\\\])((\\\\-)+[a-zA-Z0-9][a-z0-9\\\\-]*)");
    for (std::sregex_iterator it(options_section.begin(), options_section.end(), tag_line), end;
         it != end; ++it) {
      const std::string tag = (*it)[1].str();
      for (std::sregex_iterator o(tag.begin(), tag.end(), tag_option); o != end; ++o) {
        std::string name = (*o)[2].str();
        for (size_t at; (at = name.find("\\-")) != std::string::npos;) name.erase(at, 1);
        if (!std::regex_search(help, std::regex("(^|[^a-z0-9-])" + name + "([^a-z0-9-]|$)"))) {
          unknown.push_back(name);
        }
        ++listed;
      }
    }
    EXPECT_GE(listed, 4);
    EXPECT_TRUE(unknown.empty()) << ::testing::PrintToString(unknown);
  }
}

TEST_F(CommandLineE2eTest, AMissingImageFileIsReportedWithTheFoldersSearched) {
  // A copy of zol with no data folder beside it, in an empty station.
  const fs::path bin = here_ / "bin";
  const fs::path station = here_ / "station";
  fs::create_directories(bin);
  fs::create_directories(station);
  fs::copy_file(Bin("zol"), bin / "zol");
  const std::vector<fs::path> searched = {station, here_ / "share" / "zol", "/usr/local/share/zol"};
  if (fs::exists(searched[2] / "ZOL.IMG")) GTEST_SKIP() << "ZOL is installed in /usr/local";
  LaunchOptions launch;
  launch.path = (bin / "zol").string();
  launch.args = {"--station", station.string()};
  launch.cols = 160;  // the folders' long names on one row each
  std::string error;
  std::unique_ptr<PtyProgram> zol = PtyProgram::Start(launch, error);
  ASSERT_NE(zol, nullptr) << error;
  // While ZOL runs, the screen shows its own text alone.
  ASSERT_TRUE(
      zol->WaitForText("File ZOL.IMG must be on default disk & in default directory.", kPatienceMs))
      << zol->ScreenText();
  EXPECT_EQ(zol->ScreenText().find("looked for"), std::string::npos);
  const ExitStatus st = zol->WaitExit(kPatienceMs);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  // Once it has given the terminal back: the text, then the folders in the order searched.
  std::vector<std::string> rows;
  for (int row = 1; row <= 25; ++row) {
    if (!zol->RowText(row).empty()) rows.push_back(zol->RowText(row));
  }
  const std::vector<std::string> expected = {
      "File ZOL.IMG must be on default disk & in default directory.",
      "ZOL.IMG was looked for in these folders:",
      "  " + searched[0].string(),
      "  " + searched[1].string(),
      "  " + searched[2].string(),
  };
  ASSERT_GE(rows.size(), expected.size()) << zol->ScreenText();
  EXPECT_EQ(std::vector<std::string>(rows.end() - static_cast<std::ptrdiff_t>(expected.size()),
                                     rows.end()),
            expected)
      << zol->ScreenText();
}

// zol in a station folder of its own, the TNC simulator in another.
class ZolOptionsE2eTest : public CommandLineE2eTest {
 protected:
  void TearDown() override {
    if (device_fd_ >= 0) close(device_fd_);
    CommandLineE2eTest::TearDown();
  }
  // The simulator, and a hold of our own on its device, so that it goes on
  // from one zol to the next (it ends once nobody holds its port).
  void StartTnc() {
    ASSERT_TRUE(tnc_.StartSimulator());
    device_fd_ = open(tnc_.Link().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(device_fd_, 0);
  }
  void StartZol(const std::vector<std::string>& args,
                const std::vector<std::pair<std::string, std::string>>& env,
                const std::string& program = "") {
    LaunchOptions launch;
    launch.path = program.empty() ? Bin("zol") : program;
    launch.args = args;
    launch.env = env;
    launch.cwd = here_.string();
    std::string error;
    zol_ = PtyProgram::Start(launch, error);
    ASSERT_NE(zol_, nullptr) << error;
  }
  bool UntilUp() {
    return tnc_.WaitUntil([&] {
      zol_->Pump(0);
      return zol_->RowText(25).starts_with(" ALT <D>is<K>onnect");
    });
  }
  void StopZol() {
    zol_->Send(keys::Alt('x'));
    ASSERT_TRUE(zol_->WaitForText("Exit to DOS <Y/N>", kPatienceMs)) << zol_->ScreenText();
    zol_->Send("y");
    const ExitStatus st = zol_->WaitExit(kPatienceMs);
    EXPECT_TRUE(st.exited);
    EXPECT_EQ(st.code, 0);
  }

  Station tnc_;
  int device_fd_ = -1;
  std::unique_ptr<PtyProgram> zol_;
};

TEST_F(ZolOptionsE2eTest, StationCreateAndComOptionsPutEverythingWhereTheySay) {
  StartTnc();
  const fs::path station = here_ / "new" / "station";
  // ZOL_COM1 names nothing: the option wins.
  StartZol({"--station", station.string(), "--create", "--com1", tnc_.Link()},
           {{"ZOL_COM1", (here_ / "no-such-device").string()}});
  ASSERT_TRUE(UntilUp()) << zol_->ScreenText();
  EXPECT_TRUE(fs::exists(station / "ZOL.LCK"));
  EXPECT_TRUE(fs::exists(station / "ZUDADA.DBF"));
  EXPECT_THAT(FolderNames(here_), ::testing::ElementsAre("new"));
  EXPECT_TRUE(tnc_.WaitUntil([&] { return tnc_.Transcript().ends_with("[A\r\r"); }));
  StopZol();

  // ZOL_STATION and --com2 (the configuration's port 2) the next time.
  config::StationConfig cfg;
  cfg.TransmitPort = 2;
  platform::PosixFileSystem real_files;
  ASSERT_TRUE(config::WriteConfigText(real_files, cfg, station / "ZOL.CFG").Ok());
  const size_t mark = tnc_.Transcript().size();
  StartZol({"--com2", tnc_.Link()},
           {{"ZOL_STATION", station.string()}, {"ZOL_COM2", (here_ / "no-such-device").string()}});
  ASSERT_TRUE(UntilUp()) << zol_->ScreenText();
  EXPECT_TRUE(
      tnc_.WaitUntil([&] { return tnc_.Transcript().find("[A\r\r", mark) != std::string::npos; }));
  StopZol();
  EXPECT_THAT(FolderNames(here_), ::testing::ElementsAre("new"));
}

// The files under `root`, as paths relative to it, in order.
std::vector<std::string> FilesUnder(const fs::path& root) {
  std::vector<std::string> files;
  for (const auto& e : fs::recursive_directory_iterator(root)) {
    if (!e.is_directory()) files.push_back(fs::relative(e.path(), root).string());
  }
  std::sort(files.begin(), files.end());
  return files;
}

TEST_F(ZolOptionsE2eTest, TheInstalledProgramsRunFromTheirPrefixWithTheirDataAndManualPages) {
  const fs::path prefix = here_ / "prefix";
  const std::string install = std::string("'") + ZOL_CMAKE_COMMAND + "' --install '" +
                              ZOL_BUILD_DIR + "' --prefix '" + prefix.string() + "' --strip > '" +
                              (here_ / "install.log").string() + "' 2>&1";
  ASSERT_EQ(std::system(install.c_str()), 0) << ReadText(here_ / "install.log");
  EXPECT_EQ(FilesUnder(prefix),
            (std::vector<std::string>{
                "bin/tncsim", "bin/zol", "bin/zolinit", "bin/zollog", "share/man/man1/tncsim.1",
                "share/man/man1/zol.1", "share/man/man1/zolinit.1", "share/man/man1/zollog.1",
                "share/man/man5/zol.5", "share/zol/ZOL.CFG", "share/zol/ZOL.IMG",
                "share/zol/country.lst", "share/zol/sample-traffic.txt"}));
  // --strip leaves no debugging sections in the programs.
  for (const char* program : {"zol", "zolinit", "zollog", "tncsim"}) {
    const std::string sections =
        "readelf -S '" + (prefix / "bin" / program).string() + "' | grep -q '\\.debug_info'";
    EXPECT_NE(std::system(sections.c_str()), 0) << program << " keeps its debugging sections";
  }

  // The installed zol in a station without data files of its own: the help
  // pages (ZOL.IMG) and the country list come from the prefix.
  StartTnc();
  const fs::path station = here_ / "station";
  StartZol({"--station", station.string(), "--create", "--com1", tnc_.Link()}, {},
           (prefix / "bin" / "zol").string());
  ASSERT_TRUE(UntilUp()) << zol_->ScreenText();
  zol_->Send(keys::kF1);
  ASSERT_TRUE(zol_->WaitForText("ZOL help 1 of 3", kPatienceMs)) << zol_->ScreenText();
  zol_->Send(keys::kF9);  // closes the help page and opens the country list
  ASSERT_TRUE(zol_->WaitForText("Afghanistan", kPatienceMs)) << zol_->ScreenText();
  zol_->SendEsc();
  ASSERT_TRUE(UntilUp()) << zol_->ScreenText();
  StopZol();
  EXPECT_FALSE(fs::exists(station / "ZOL.IMG"));
  EXPECT_FALSE(fs::exists(station / "country.lst"));

  // The installed zollog on the logbook that zol made.
  const Captured check = RunCaptured((prefix / "bin" / "zollog").string(),
                                     {"--station", station.string(), "check"}, here_.string());
  EXPECT_EQ(check.code, 0) << check.out << check.err;
  EXPECT_THAT(check.out, ::testing::EndsWith("no faults found\n"));
}

// " MM/DD/YY HH:MM" of a moment `seconds` from 1970 UTC, moved by `offset_minutes`.
std::string ClockField(time_t seconds, int offset_minutes) {
  const time_t t = seconds + offset_minutes * 60;
  struct tm tm {};
  gmtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, " %m/%d/%y %H:%M", &tm);
  return buf;
}

TEST_F(ZolOptionsE2eTest, UtcStartsTheClockFromUtcAndTheTimeZoneIsAddedToIt) {
  StartTnc();
  config::StationConfig cfg;
  cfg.TimeZone = 2;
  platform::PosixFileSystem real_files;
  ASSERT_TRUE(config::WriteConfigText(real_files, cfg, here_ / "ZOL.CFG").Ok());
  // The host is five and a half hours ahead of UTC, so that no whole
  // number of hours turns one clock into the other.
  const std::pair<std::string, std::string> host_zone = {"TZ", "ZZZ-05:30"};
  struct Case {
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    int offset_minutes;  // what the status line shows, from UTC
  } cases[] = {
      {{"--utc"}, {}, 120},
      {{}, {{"ZOL_CLOCK", "utc"}}, 120},
      {{}, {{"ZOL_CLOCK", "UTC"}}, 120},
      {{}, {}, 330 + 120},
      {{}, {{"ZOL_CLOCK", "local"}}, 330 + 120},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args) + " " + ::testing::PrintToString(c.env));
    std::vector<std::pair<std::string, std::string>> env = c.env;
    env.push_back(host_zone);
    env.push_back({"ZOL_COM1", tnc_.Link()});
    const time_t before = std::time(nullptr);
    StartZol(c.args, env);
    ASSERT_TRUE(UntilUp()) << zol_->ScreenText();
    const std::string screen = zol_->ScreenText();
    const time_t after = std::time(nullptr);
    // The minute the clock shows lies between the two reads.
    bool found = false;
    for (time_t minute = before / 60; minute <= after / 60; ++minute) {
      found = found || screen.find(ClockField(minute * 60, c.offset_minutes)) != std::string::npos;
    }
    EXPECT_TRUE(found) << "expected" << ClockField(before, c.offset_minutes) << "\n" << screen;
    StopZol();
  }
}

}  // namespace
}  // namespace zol::e2e
