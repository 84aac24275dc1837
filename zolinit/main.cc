// zolinit: sets the host-port baud rate of a TNC waiting for automatic baud
// detection, from the port and speed in ZOL.CFG (or the speed given with
// --baud). Reads its command line, enters the station folder, builds the
// console, the clock and the serial port and runs the dialogue once. The
// dialogue tells the user how it went; the exit status is 0 whatever its
// outcome, 1 when zolinit could not start, 2 for a usage error.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/file_system.h"
#include "platform/terminal_line_console.h"
#include "platform/termios_serial_port.h"
#include "zolinit/baud_initializer.h"

namespace {

using namespace zol;

constexpr platform::OptionSpec kBaudOption{"baud", 0, "N",
                                           "set the TNC to N baud instead of ZOL.CFG's speed"};
constexpr platform::OptionSpec kOptions[] = {platform::kHelpOption,    platform::kVersionOption,
                                             platform::kStationOption, platform::kCom1Option,
                                             platform::kCom2Option,    kBaudOption};

void PrintHelp() {
  std::printf(
      "Usage: zolinit [OPTION]...\n"
      "Sets the host-port speed of a TNC fresh from the factory (or reset to ABAUD 0):\n"
      "it answers the TNC's \"PLEASE PRESS * TO SET THE BAUD RATE\" and stores the speed\n"
      "with ABAUD and PERM. The port (Transmit port) and the speed (Interface baud rate)\n"
      "come from ZOL.CFG in the station folder.\n"
      "\n"
      "Options:\n"
      "%s"
      "N is one of 110, 150, 300, 600, 1200, 2400, 4800, 9600. Without ZOL.CFG, --baud\n"
      "works on COM1.\n"
      "\n"
      "Environment:\n"
      "  ZOL_STATION         the station folder, when --station is not given\n"
      "  ZOL_COM1, ZOL_COM2  the devices of COM1 and COM2\n"
      "\n"
      "Exit status: 0 when the dialogue has run (it tells how it went); 1 when zolinit\n"
      "could not start; 2 for a usage error. See zolinit(1).\n",
      platform::OptionsHelp(kOptions).c_str());
}

// The speed --baud names: one the port has; 0 with `error` set otherwise.
int ParseBaud(const std::string& text, std::string& error) {
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  const bool number = end != text.c_str() && *end == '\0';
  const auto& table = platform::kBaudCodeTable;
  if (number && std::find(table.begin(), table.end(), n) != table.end()) {
    return static_cast<int>(n);
  }
  error =
      "--baud " + text + ": not a speed the port has (110, 150, 300, 600, 1200, 2400, 4800, 9600)";
  return 0;
}

int Run(int argc, char** argv) {
  const platform::CommandLineResult cmd = platform::ParseCommandLine(kOptions, argc, argv);
  if (const std::optional<int> done =
          platform::AnswerUsageHelpOrVersion("zolinit", cmd, PrintHelp)) {
    return *done;
  }
  int baud = 0;
  if (const std::optional<std::string> text = cmd.line.Value(kBaudOption.long_name)) {
    std::string error;
    baud = ParseBaud(*text, error);
    if (baud == 0) return platform::ReportUsageError("zolinit", error);
  }
  if (const std::string error =
          platform::EnterStationFolder(cmd.line, platform::CreateOption::kNotOffered);
      !error.empty()) {
    std::fprintf(stderr, "zolinit: %s\n", error.c_str());
    return platform::kExitFailure;
  }

  platform::SystemClock clock;
  std::string error;
  std::unique_ptr<platform::TerminalLineConsole> console =
      platform::TerminalLineConsole::Start(clock, error);
  if (!console) {
    std::fprintf(stderr, "zolinit: %s\n", error.c_str());
    return platform::kExitFailure;
  }
  platform::TermiosSerialPort serial(platform::PortPaths(cmd.line));
  console->SetSerialPort(&serial);
  platform::PosixFileSystem files;
  zolinit::Zolinit z{*console, serial, clock, files};
  z.baud_override = baud;
  zolinit::RunBaudInitializer(z);
  serial.ClosePort();
  console->Restore();
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
