// Idle cost of an open serial port: opens a port on a pseudo-terminal, leaves
// it alone for a while (10 s, or the seconds given as the first argument) and
// prints the CPU time the process used meanwhile. The receive thread must
// sleep in poll() while nothing arrives; the goal is under 0.05 s per 10 s.
// Exits 1 when the goal is missed. With "full" as the second argument the
// ring is filled first and never emptied (a tool holding the main loop while
// the TNC talks), which shows the cost of waiting for room.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>

#include "fakes/pseudo_terminal.h"
#include "platform/termios_serial_port.h"

int main(int argc, char** argv) {
  using namespace zol::platform;
  const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
  zol::testing::PseudoTerminal pty;
  if (!pty.Open()) {
    std::fprintf(stderr, "serial_idle: no pseudo-terminal\n");
    return 2;
  }
  SerialDevicePaths paths;
  paths.com1 = pty.SlavePath();
  paths.lock_dir.clear();  // flock() alone: leave the system's lock folder alone.
  TermiosSerialPort port(paths);
  if (!port.OpenPort(1, 9600, 'N', 8, 1)) {
    std::fprintf(stderr, "serial_idle: %s\n", port.OpenFailureReason().c_str());
    return 2;
  }
  const bool full = argc > 2 && std::strcmp(argv[2], "full") == 0;
  if (full) pty.WriteMaster(std::string(8000, 'x'));
  const std::clock_t start = std::clock();
  std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  const double cpu = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
  port.ClosePort();
  const double limit = 0.05 * seconds / 10.0;
  std::printf("serial_idle: %.4f s CPU in %.1f s idle with the port open%s (goal < %.3f s)\n", cpu,
              seconds, full ? " and the ring full" : "", limit);
  return cpu < limit ? 0 : 1;
}
