// zol: the terminal program. Reads its command line, enters the station
// folder and takes its lock, builds the platform services and the context
// object, then runs the start-up, the main loop and the shutdown. Without
// arguments it works in the current folder.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "config/image_file.h"
#include "platform/clock.h"
#include "platform/command_line.h"
#include "platform/console.h"
#include "platform/dbase/fatal_error.h"
#include "platform/dbase/workspace.h"
#include "platform/event_waiter.h"
#include "platform/file_system.h"
#include "platform/screen.h"
#include "platform/serial_port.h"
#include "platform/stop_source.h"
#include "platform/terminal_display.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_session.h"
#include "platform/termios_serial_port.h"
#include "terminal/core/zol.h"
#include "terminal/startup.h"
#include "terminal/tnc/line_watch.h"

namespace {

using namespace zol;

// The database kit's error report: the terminal and the serial device are
// given back first, so the user reads the report on their own screen.
class ProgramHalt final : public dbase::FatalErrorHandler {
 public:
  ProgramHalt(platform::TerminalSession& session, platform::SerialPort& serial)
      : session_(session), serial_(serial) {}
  [[noreturn]] void Halt(int error_number, const std::vector<std::string>& lines) override {
    serial_.ClosePort();
    std::string report;
    for (const std::string& line : lines) report += line + "\r\n";
    if (error_number == dbase::kErrCorruptedIndex || error_number == dbase::kErrIndexVersion) {
      report += "Run \"zollog reindex\" in the station folder to build the indexes afresh.\r\n";
    }
    session_.PrintAfterRestore(report);
    session_.Restore();
    std::exit(error_number);
  }

 private:
  platform::TerminalSession& session_;
  platform::SerialPort& serial_;
};

constexpr platform::OptionSpec kUtcOption{
    "utc", 0, "", "start the clock from UTC instead of local time (as ZOL_CLOCK=utc)"};
constexpr platform::OptionSpec kOptions[] = {platform::kHelpOption,
                                             platform::kVersionOption,
                                             platform::kStationOption,
                                             platform::kCreateOption,
                                             platform::kCom1Option,
                                             platform::kCom2Option,
                                             kUtcOption};

void PrintHelp() {
  std::printf(
      "Usage: zol [OPTION]...\n"
      "A full-screen terminal for multimode TNCs (ASCII, RTTY, CW, AMTOR, PACKET), with\n"
      "a logbook, a call list and NTS radiograms. It works in the station folder: the\n"
      "current folder unless told otherwise. F1 shows the keys once it runs.\n"
      "\n"
      "Options:\n"
      "%s"
      "\n"
      "Environment:\n"
      "  ZOL_STATION         the station folder, when --station is not given\n"
      "  ZOL_COM1, ZOL_COM2  the devices of COM1 and COM2\n"
      "  ZOL_CLOCK           \"utc\" starts the clock from UTC, \"local\" from local time\n"
      "\n"
      "Exit status: 0 when ZOL ended; 1 when it could not start; 2 for a usage error;\n"
      "3 when another program works in the station folder; the database error number\n"
      "after a \"Program halted.\" report. See zol(1) and zol(5).\n",
      platform::OptionsHelp(kOptions).c_str());
}

// The clock's base from --utc and ZOL_CLOCK; a complaint for ZOL_CLOCK's
// value when it is neither "utc" nor "local".
std::optional<platform::ClockBase> ChosenClockBase(const platform::ParsedCommandLine& line,
                                                   std::string& error) {
  if (line.Has(kUtcOption.long_name)) return platform::ClockBase::kUtc;
  const std::string value = platform::ProcessEnvironment("ZOL_CLOCK").value_or("");
  std::string lower = value;
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (lower == "utc") return platform::ClockBase::kUtc;
  if (lower.empty() || lower == "local") return platform::ClockBase::kLocal;
  error = "ZOL_CLOCK is '" + value + "'; it may be 'utc' or 'local'";
  return std::nullopt;
}

int Run(int argc, char** argv) {
  const platform::CommandLineResult cmd = platform::ParseCommandLine(kOptions, argc, argv);
  if (const std::optional<int> done = platform::AnswerUsageHelpOrVersion("zol", cmd, PrintHelp)) {
    return *done;
  }
  std::string clock_error;
  const std::optional<platform::ClockBase> clock_base = ChosenClockBase(cmd.line, clock_error);
  if (!clock_base) return platform::ReportUsageError("zol", clock_error);

  if (const std::string error =
          platform::EnterStationFolder(cmd.line, platform::CreateOption::kOffered);
      !error.empty()) {
    std::fprintf(stderr, "zol: %s\n", error.c_str());
    return platform::kExitFailure;
  }
  // Without a terminal ZOL cannot run: told before the lock file is written.
  if (const std::string error = platform::TerminalSession::NoTerminalReason(); !error.empty()) {
    std::fprintf(stderr, "zol: %s\n", error.c_str());
    return platform::kExitFailure;
  }
  // Before any file of the station is opened or made, and before the screen
  // is taken: a second ZOL in the folder touches nothing and tells the user
  // on their own screen.
  platform::StationLockOrExit station = platform::TakeStationLockOrReport("zol");
  if (!station.lock) return station.exit_status;

  std::string error;
  std::unique_ptr<platform::TerminalSession> session = platform::TerminalSession::Start(error);
  if (!session) {
    std::fprintf(stderr, "zol: %s\n", error.c_str());
    return platform::kExitFailure;
  }
  platform::SystemClock clock(*clock_base);
  platform::TextScreen screen;
  platform::TerminalDisplay display(*session);
  platform::TerminalKeyboard keys(session->InputFd(), clock, session.get());
  platform::PollEventWaiter waiter(keys, session.get());
  platform::Console console(screen, display, keys, clock, &waiter);
  console.SetStopSource(session.get());
  platform::TermiosSerialPort serial(platform::PortPaths(cmd.line));
  waiter.SetSerialPort(&serial);

  ProgramHalt halt(*session, serial);
  platform::PosixFileSystem files;
  dbase::Workspace db(files, clock, halt);

  terminal::Zol z(console, serial, files, db);
  z.data_dirs = config::ImageSearchDirs();
  // A device lost while a tool is open is given up and retried meanwhile.
  console.SetBeforeEachWait([&z] { terminal::TendLine(z); });

  int code = 0;
  try {
    if (std::optional<int> ended = terminal::StartUp(z)) {
      code = *ended;
    } else {
      terminal::MainLoop(z);
      code = terminal::ShutDown(z);
    }
  } catch (const platform::Terminated&) {
    // SIGTERM or SIGHUP: the same orderly way down, wherever ZOL was.
    code = terminal::ShutDown(z);
  }
  serial.ClosePort();
  for (const std::string& line : z.exit_messages) session->PrintAfterRestore(line + "\n");
  session->Restore();
  return code;
}

}  // namespace

int main(int argc, char** argv) { return Run(argc, argv); }
