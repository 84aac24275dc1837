// PollEventWaiter: the program's event wait. It sleeps in poll() on the
// keyboard, the serial port's wake descriptor and the terminal session's
// signal pipe until one of them has something or the time-out passes, so an
// idle ZOL uses no processor time.
//
// Built once at start-up; the serial port is attached when it is opened.
// Used from the main loop's thread only.
#pragma once

#include "platform/console.h"
#include "platform/key_input.h"
#include "platform/serial_port.h"

namespace zol::platform {

class TerminalSession;

class PollEventWaiter final : public EventWaiter {
 public:
  // `session` may be null (tests).
  PollEventWaiter(KeyInput& keys, TerminalSession* session);

  // The port whose WakeFd is polled (read on every wait, so a port opened or
  // closed later is followed); null for none.
  void SetSerialPort(SerialPort* port) { serial_ = port; }

  // Returns when a key byte, a received byte or a signal may be waiting, or
  // after `max_ms` (at once for 0; a negative time-out waits without end).
  void Wait(int max_ms) override;

 private:
  KeyInput& keys_;
  TerminalSession* session_;
  SerialPort* serial_ = nullptr;
};

}  // namespace zol::platform
