// LineConsole: a plain line-by-line console, for ZOLINIT: text written at the
// cursor (a "\n" ends the line), a cleared screen, and key bytes read as the
// PC keyboard gives them (key_input.h: an extended key is 0 and its scan
// code). There are no windows and no screen model.
//
// The program uses the terminal it was started on (terminal_line_console.h);
// tests use a fake over a fake clock (tests/fakes/fake_line_console.h).
// Used from the main thread only; a serial port's receive thread may run
// beside it and wake Wait.
#pragma once

#include <cstdint>
#include <string_view>

namespace zol::platform {

class LineConsole {
 public:
  virtual ~LineConsole() = default;
  // Writes code-page-437 text at the cursor; "\n" moves to the next line.
  virtual void Write(std::string_view text) = 0;
  // Clears the screen and puts the cursor at its top left.
  virtual void ClearScreen() = 0;
  // True when a key byte waits.
  virtual bool KeyPressed() = 0;
  // The next key byte. REQUIRES: KeyPressed() returned true.
  virtual uint8_t ReadKey() = 0;
  // Waits at most `max_ms` (never more than kLongestWaitMs, console.h) for a
  // key, a received serial byte or a stop.
  virtual void Wait(int max_ms) = 0;
  // True once the user has asked the program to end from outside the
  // dialogue (Ctrl-C, SIGTERM, SIGHUP).
  virtual bool StopRequested() const = 0;
  // True once the keyboard can give no more keys (input at its end).
  virtual bool InputEnded() const = 0;
};

}  // namespace zol::platform
