// zolinit: sets the host-port baud rate of a TNC waiting for automatic baud
// detection, from the port and speed in ZOL.CFG. Builds the console, the
// clock and the serial port and runs the dialogue once. Takes no arguments;
// the exit code is always 0 (the dialogue tells the user how it went).
#include <cstdio>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/terminal_line_console.h"
#include "platform/termios_serial_port.h"
#include "zolinit/baud_initializer.h"

int main() {
  using namespace zol;
  platform::SystemClock clock;
  std::string error;
  std::unique_ptr<platform::TerminalLineConsole> console =
      platform::TerminalLineConsole::Start(clock, error);
  if (!console) {
    std::fprintf(stderr, "zolinit: %s\n", error.c_str());
    return 0;
  }
  platform::TermiosSerialPort serial(platform::SerialDevicePaths::FromEnvironment());
  console->SetSerialPort(&serial);
  zolinit::Zolinit z{*console, serial, clock};
  zolinit::RunBaudInitializer(z);
  serial.ClosePort();
  console->Restore();
  return 0;
}
