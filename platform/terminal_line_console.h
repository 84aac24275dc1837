// TerminalLineConsole: ZOLINIT's console on the terminal it was started from,
// line by line on standard output, keys from standard input.
//
// Start() takes the terminal: on a terminal, input becomes unbuffered and
// unechoed so that one key answers a question; output is left as it was, so
// what ZOLINIT wrote stays in the user's scroll-back. Glyphs and typed
// characters are in the character set of the locale at Start()
// (terminal_probe.h). Restore (or the
// destructor, or exit()) gives the settings back. Standard input that is not
// a terminal (a pipe, a file) is read as it is; at its end InputEnded() holds.
//
// Signals: Ctrl-C (SIGINT) and every signal that asks the program to end
// (SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGXFSZ, the real-time signals...:
// ending_signals.h) do not end the process from the handler: they set
// StopRequested() and wake Wait through a self-pipe, so the dialogue closes
// the serial port and ends in order. SIGQUIT, SIGTSTP and SIGPIPE are
// ignored. The fault signals (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL,
// SIGTRAP, SIGSYS) put the terminal and serial device settings back with
// async-signal-safe calls, then take their default course. The flags and
// settings the handlers use live in one process-wide record in the .cc file,
// so at most one console is active at a time. Used from the main thread; the
// serial port's receive thread wakes Wait through the port's WakeFd.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/cp437.h"
#include "platform/line_console.h"
#include "platform/serial_port.h"
#include "platform/terminal_keyboard.h"

namespace zol::platform {

class TerminalLineConsole final : public LineConsole {
 public:
  // Takes standard input and output; `clock` times the Esc delay of the key
  // decoder. Null, with `error` set to a sentence for the user, when another
  // console is active or the signal pipe cannot be made.
  static std::unique_ptr<TerminalLineConsole> Start(const Clock& clock, std::string& error);
  ~TerminalLineConsole() override;  // Restore()
  TerminalLineConsole(const TerminalLineConsole&) = delete;
  TerminalLineConsole& operator=(const TerminalLineConsole&) = delete;

  // Gives the terminal's settings and the signal dispositions back. Nothing
  // the second time.
  void Restore();

  // The port whose received bytes end a Wait early; null for none.
  void SetSerialPort(SerialPort* port) { serial_ = port; }

  // Bytes 20h-7Eh, BEL, Backspace, Tab, LF and CR are written as they are,
  // bytes 80h-FFh as their code-page-437 glyphs in the terminal's character
  // set, through the full-screen display's table (cp437.h): UTF-8, or in a
  // locale that is not UTF-8 its own bytes and ASCII look-alikes (no
  // line-drawing set: the console writes lines, not a screen). Other control
  // bytes are left out, so text from a garbled line cannot send the terminal
  // escape sequences.
  void Write(std::string_view text) override;
  // The ECMA-48 home and erase-display sequence, on a terminal only.
  void ClearScreen() override;
  bool KeyPressed() override { return keys_.KeyPressed(); }
  uint8_t ReadKey() override { return keys_.ReadKey(); }
  void Wait(int max_ms) override;
  bool StopRequested() const override;
  bool InputEnded() const override { return keys_.HungUp(); }

 private:
  explicit TerminalLineConsole(const Clock& clock);
  bool Take(std::string& error);
  void WriteAll(std::string_view bytes);

  TerminalKeyboard keys_;
  GlyphTable glyphs_;
  SerialPort* serial_ = nullptr;
  bool active_ = false;
  bool output_is_terminal_ = false;
  int wake_read_ = -1;
};

}  // namespace zol::platform
