// zol: the terminal program. Takes the station folder's lock, builds the
// platform services and the context object, then runs the start-up, the main
// loop and the shutdown. Takes no arguments.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "config/config_file.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dbase/fatal_error.h"
#include "platform/dbase/file_system.h"
#include "platform/dbase/workspace.h"
#include "platform/event_waiter.h"
#include "platform/station_lock.h"
#include "platform/stop_source.h"
#include "platform/terminal_display.h"
#include "platform/terminal_keyboard.h"
#include "platform/terminal_session.h"
#include "platform/termios_serial_port.h"
#include "terminal/startup.h"
#include "terminal/zol.h"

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
    session_.PrintAfterRestore(report);
    session_.Restore();
    std::exit(error_number);
  }

 private:
  platform::TerminalSession& session_;
  platform::SerialPort& serial_;
};

// Exit status when another program works in the station folder.
constexpr int kExitStationInUse = 3;

int Run() {
  // Before any file of the station is opened or made, and before the screen
  // is taken: a second ZOL in the folder touches nothing and tells the user
  // on their own screen.
  platform::StationLockAttempt station = platform::StationLock::TryTake(".", "zol");
  if (station.in_use) {
    for (const std::string& line : platform::StationInUseMessage(".", station.holder)) {
      std::fprintf(stderr, "zol: %s\n", line.c_str());
    }
    return kExitStationInUse;
  }
  if (!station.lock) {
    std::fprintf(stderr, "zol: %s\n", station.error.c_str());
    return 1;
  }
  std::string error;
  std::unique_ptr<platform::TerminalSession> session = platform::TerminalSession::Start(error);
  if (!session) {
    std::fprintf(stderr, "zol: %s\n", error.c_str());
    return 1;
  }
  platform::SystemClock clock;
  platform::TextScreen screen;
  platform::TerminalDisplay display(*session);
  platform::TerminalKeyboard keys(session->InputFd(), clock, session.get());
  platform::PollEventWaiter waiter(keys, session.get());
  platform::Console console(screen, display, keys, clock, &waiter);
  console.SetStopSource(session.get());
  platform::TermiosSerialPort serial(platform::SerialDevicePaths::FromEnvironment());
  waiter.SetSerialPort(&serial);

  ProgramHalt halt(*session, serial);
  dbase::PosixFileSystem db_files;
  dbase::Workspace db(db_files, clock, halt);

  terminal::Zol z(console, serial);
  z.db = &db;
  z.data_dirs = config::ImageSearchDirs();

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

int main() { return Run(); }
