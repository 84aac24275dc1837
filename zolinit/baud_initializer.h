// The ZOLINIT dialogue: sets the host-port baud rate of a TNC that waits for
// automatic baud detection (fresh from the factory, or reset to ABAUD 0).
//
// It reads the port and speed from ZOL.CFG (the speed may come from the
// command line instead), asks the operator to switch the
// TNC off and on, opens the port, watches the TNC's power-on text ("PLEASE
// PRESS * TO SET THE BAUD RATE") and shows it from "PRES" on, answers it with
// "*" once "RATE" has come, and then sends "ABAUD " with the speed, "XFLOW
// OFF" and "PERM", so that the TNC keeps the speed and ZOL finds it there.
// The TNC's answers are drained, not examined.
//
// Every wait that depends on the TNC has a limit: the watch gives up after
// kWatchLimitMs and tells the operator what to check; a port that refuses
// bytes (no handshake) is reported instead of success. A key at the watch,
// or a stop request (Ctrl-C, SIGTERM) anywhere, ends the dialogue with the
// port closed.
//
// Called once by zolinit's main with the program's services in a Zolinit
// context; tests call it over fakes. Main thread only; the serial port's
// receive thread fills the receive ring meanwhile.
#pragma once

#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/file_system.h"
#include "platform/line_console.h"
#include "platform/serial_port.h"

namespace zol::zolinit {

// The version of ZOL this initializer goes with, as its banner says.
inline constexpr std::string_view kZolVersion = "6.00";
inline constexpr size_t kAbaudCommandMax = 15;
// How long the watch for the TNC's power-on text lasts before it gives up.
inline constexpr int kWatchLimitMs = 60000;
// While nothing happens, key and watch waits sleep in slices of this long
// (the console's wait returns early for a key or a received byte).
inline constexpr int kWaitSliceMs = 50;

// How the dialogue ended. The program's exit code is 0 for all of them.
enum class InitOutcome {
  NoConfigFile,      // ZOL.CFG could not be opened
  Declined,          // the first question was not answered with Y
  Stopped,           // a stop request or the end of input before the port was opened
  PortNotInstalled,  // the port could not be opened
  Aborted,           // a key or a stop request during the watch
  NoAnswer,          // the TNC's text did not end in "RATE" within kWatchLimitMs
  LineDead,          // the port did not take the commands
  Done,              // the commands were sent
};

// The program's context: its services and the one setting tests change.
struct Zolinit {
  platform::LineConsole& console;
  platform::SerialPort& serial;
  platform::Clock& clock;
  platform::FileSystem& files;
  std::string config_name = "ZOL.CFG";  // a DOS name, looked up as DOS names are
  int watch_limit_ms = kWatchLimitMs;
  // The speed from the command line (--baud), used in place of ZOL.CFG's; 0
  // when not given. One of kBaudCodeTable. With it a missing ZOL.CFG is no
  // fault: the port is then COM1.
  int baud_override = 0;
};

// "ABAUD " and the speed in decimal ("ABAUD 9600"), at most 15 characters.
std::string BuildAbaudCommand(int baud);

// Runs the whole dialogue, from reading ZOL.CFG to closing the port.
InitOutcome RunBaudInitializer(Zolinit& z);

}  // namespace zol::zolinit
