// The command lines of ZOL's programs (zol, zolinit, tncsim, zollog): one
// option parser, the options they share (--help, --version, --station,
// --create, --com1, --com2) with the environment variables behind them, the
// station folder they work in, and the same words and exit statuses for
// usage errors everywhere.
//
// A program's main declares its options as a table, parses argv once, and
// then, in this order: answers --help or --version (exit 0, nothing else
// done), reports a usage error (one line naming the option and a hint on
// stderr, exit 2, nothing else done), enters the station folder, and only
// then takes the station lock, the terminal and the serial port. Main
// thread, before anything else runs.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/station_lock.h"
#include "platform/termios_serial_port.h"

namespace zol::platform {

// Exit statuses shared by the programs. 0 is success; ZOL's own exits (the
// database kit's error numbers among them) are listed in its manual page.
inline constexpr int kExitFailure = 1;       // could not start (terminal, station folder)
inline constexpr int kExitUsage = 2;         // unknown option, missing value, stray argument
inline constexpr int kExitStationInUse = 3;  // another program holds the station lock

// The program's version, as the build gives it.
std::string_view ProgramVersion();

// One option. long_name without its dashes ("station"); short_name 0 when
// it has none; value_name ("DIR") when it takes a value, empty for a flag.
struct OptionSpec {
  std::string_view long_name;
  char short_name = 0;
  std::string_view value_name;
  std::string_view help;
};

// The options every program has, and those of the station folder and the ports.
inline constexpr OptionSpec kHelpOption{"help", 'h', "", "show this help and end"};
inline constexpr OptionSpec kVersionOption{"version", 'V', "", "show the version and end"};
inline constexpr OptionSpec kStationOption{
    "station", 0, "DIR", "work in the station folder DIR (default: $ZOL_STATION, else here)"};
inline constexpr OptionSpec kCreateOption{"create", 0, "",
                                          "make the station folder when it does not exist"};
inline constexpr OptionSpec kCom1Option{"com1", 0, "PATH",
                                        "the device of COM1 (default: $ZOL_COM1, else /dev/ttyS0)"};
inline constexpr OptionSpec kCom2Option{"com2", 0, "PATH",
                                        "the device of COM2 (default: $ZOL_COM2, else /dev/ttyS1)"};

// What a command line asked for.
class ParsedCommandLine {
 public:
  // Whether the option (by long name) was given.
  bool Has(std::string_view long_name) const { return values_.contains(std::string(long_name)); }
  // Its value (the last one given), or nothing.
  std::optional<std::string> Value(std::string_view long_name) const;
  // The arguments that are not options, in order (only where the program takes them).
  const std::vector<std::string>& Operands() const { return operands_; }

 private:
  friend struct CommandLineParser;
  std::map<std::string, std::string, std::less<>> values_;
  std::vector<std::string> operands_;
};

struct CommandLineResult {
  ParsedCommandLine line;
  // Empty when the line is sound; else the one-line complaint naming the
  // option or argument ("unknown option '--colour'").
  std::string error;
};

// Parses argv[1..argc-1] against `options`: --name, --name VALUE,
// --name=VALUE, -x, -x VALUE, -xVALUE; "--" ends the options. Arguments that
// are not options are a usage error unless `takes_operands`.
CommandLineResult ParseCommandLine(std::span<const OptionSpec> options, int argc,
                                   const char* const* argv, bool takes_operands = false);

// The options' lines for --help: "  -h, --help          show this help and end".
std::string OptionsHelp(std::span<const OptionSpec> options);

// Writes "PROGRAM: ERROR" and the hint "Try 'PROGRAM --help' for the
// options." on stderr; returns kExitUsage.
int ReportUsageError(std::string_view program, std::string_view error);
// Writes "PROGRAM VERSION" on stdout; returns 0.
int ReportVersion(std::string_view program);

// The first step of every program's main after the parse: a usage error
// is reported (kExitUsage); --help has `print_help` write the help on stdout
// (0); --version is reported (0). Returns the exit status when the program
// is done, nothing when it goes on.
std::optional<int> AnswerUsageHelpOrVersion(std::string_view program, const CommandLineResult& cmd,
                                            const std::function<void()>& print_help);

// Reads the environment; tests give their own.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
std::optional<std::string> ProcessEnvironment(const char* name);

// The station folder the command line and the environment name: --station,
// else ZOL_STATION (when set and not empty), else nothing (the current folder).
std::optional<std::filesystem::path> ChosenStationFolder(
    const ParsedCommandLine& line, const EnvironmentLookup& env = ProcessEnvironment);

// Whether the program has --create (zolinit writes no file, so it has not):
// the error for a missing folder points to the option only where it exists.
enum class CreateOption { kOffered, kNotOffered };

// Makes the chosen station folder the current folder: made first when it is
// missing and --create was given. Returns the error for the user ("the
// station folder /x does not exist (--create makes it)"), empty on success.
// Without a chosen folder nothing changes.
std::string EnterStationFolder(const ParsedCommandLine& line, CreateOption create,
                               const EnvironmentLookup& env = ProcessEnvironment);

// The devices of COM1 and COM2: --com1/--com2 over ZOL_COM1/ZOL_COM2 over
// the defaults.
SerialDevicePaths PortPaths(const ParsedCommandLine& line,
                            const EnvironmentLookup& env = ProcessEnvironment);

// Takes the station lock of the current folder for `program`. When it
// cannot, writes the refusal on stderr, each line prefixed with
// "PROGRAM: ", and gives the exit status: kExitStationInUse when another
// program holds it, kExitFailure when the folder cannot be locked at all.
struct StationLockOrExit {
  std::optional<StationLock> lock;
  int exit_status = 0;
};
StationLockOrExit TakeStationLockOrReport(std::string_view program);

}  // namespace zol::platform
