// TerminalSession: ZOL's hold on the user's terminal. Starting it saves the
// terminal's settings, reads the terminal's description (terminfo, through
// terminal_probe.h), switches to the alternate screen and to raw input
// (Ctrl-C, Ctrl-Z, Ctrl-\, Ctrl-S and Ctrl-Q are keys, not signals or flow
// control); Restore gives everything back exactly as it was. Every way out
// restores: Restore or the destructor, exit() (an atexit hook), every signal
// that asks the program to end (SIGTERM, SIGHUP, SIGUSR1, SIGALRM, SIGXFSZ,
// the real-time signals... through the program's own shutdown, see below),
// and every fault signal (SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGTRAP,
// SIGSYS), whose handler puts back the saved settings and the serial
// devices with async-signal-safe calls only and then lets the signal take
// its default course. ending_signals.h holds the two lists.
//
// The requests to end do not end the process from the handler: they set a
// flag and wake the event wait through a self-pipe (WakeFd). The console
// then throws Terminated (stop_source.h) and main runs the orderly
// shutdown. SIGINT, SIGQUIT, SIGTSTP and SIGPIPE are ignored; SIGWINCH and
// SIGCONT ask the display for a full repaint and a size check.
//
// Signal dispositions are process-wide, so the flags the handlers set and
// the saved settings they restore live in one static record in
// terminal_session.cc: the program's only process-wide state. Hence at most
// one session exists at a time. Used from the main loop's thread; the
// handlers run on it asynchronously and touch only that record.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/key_decoder.h"
#include "platform/screen_writer.h"
#include "platform/stop_source.h"

namespace zol::platform {

class TerminalSession final : public StopSource {
 public:
  // Takes the terminal on standard input and output. Returns null, with
  // `error` set to a sentence for the user, when they are not a terminal,
  // the terminal type is unknown, or a session is already active.
  static std::unique_ptr<TerminalSession> Start(std::string& error);
  // Start's first check alone, for a program that must know before it
  // touches anything: the sentence for the user when standard input or
  // output is not a terminal, else empty.
  static std::string NoTerminalReason();

  ~TerminalSession() override;  // Restore()
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // Gives the terminal back: attributes, cursor, main screen, the saved
  // settings and signal dispositions; then writes the PrintAfterRestore
  // texts to standard output. Nothing the second time.
  void Restore();
  bool Active() const { return active_; }

  // Text for the user to read after ZOL has ended ("COM1 not installed."),
  // written to standard output right after the terminal is given back (at
  // once when it already is). Include the line end.
  void PrintAfterRestore(std::string_view text);

  // True once a signal asked the program to end (SIGTERM, SIGHUP...), or
  // RequestTermination was called.
  bool TerminationRequested() const;
  bool StopRequested() const override { return TerminationRequested(); }
  // For the keyboard when the terminal hangs up without a SIGHUP.
  void RequestTermination();

  // Readable when a signal has come; the event wait polls it and calls
  // DrainWake when it is.
  int WakeFd() const { return wake_read_; }
  void DrainWake();

  int InputFd() const { return in_fd_; }

  // The display's full repaint: asked for at start, by SIGWINCH, by SIGCONT
  // (which also puts back the raw settings a job-control shell may have
  // changed) and by Ctrl-L. TakeFullRepaint returns true once per request.
  void RequestFullRepaint();
  bool TakeFullRepaint();

  // The terminal's size now.
  void Size(int& cols, int& rows) const;
  // Its control strings, for the display.
  const TerminalStrings& Strings() const { return *strings_; }
  // How its typed bytes 80h-FFh are read, for the keyboard; none: as UTF-8.
  const std::optional<OneByteKeys>& KeyCharset() const { return key_charset_; }
  // Writes to the terminal (all of it, waiting as long as that takes).
  void Write(std::string_view bytes);

 private:
  TerminalSession() = default;
  bool Take(std::string& error);

  bool active_ = false;
  int in_fd_ = 0;
  int out_fd_ = 1;
  int wake_read_ = -1;
  std::unique_ptr<TerminalStrings> strings_;
  std::optional<OneByteKeys> key_charset_;
  std::string after_restore_;
};

}  // namespace zol::platform
