// TerminalKeyboard: the keyboard of the terminal ZOL runs on. It reads what
// the terminal sends, without blocking, into a KeyDecoder (key_decoder.h)
// and hands out the PC key bytes; typed characters are read in the
// terminal's character set (the session's, or as ReadOneByteCharset says). Ctrl-L also asks for a
// full repaint; a terminal that has hung up asks the session to end ZOL.
//
// Built once at start-up; used from the main loop's thread only.
#pragma once

#include <cstdint>

#include "platform/clock.h"
#include "platform/key_decoder.h"
#include "platform/key_input.h"

namespace zol::platform {

class TerminalSession;

class TerminalKeyboard final : public KeyInput {
 public:
  // Reads `fd` (the session's InputFd, or any descriptor in tests); times
  // the Esc delay on `clock`'s monotonic time. `session` may be null.
  TerminalKeyboard(int fd, const Clock& clock, TerminalSession* session = nullptr);

  // The terminal sends the bytes 80h-FFh in a set of one byte per character.
  void ReadOneByteCharset(const OneByteKeys& keys) { decoder_.ReadOneByteCharset(keys); }

  bool KeyPressed() override;
  uint8_t ReadKey() override;
  // -1 once the terminal has hung up, so that the wait does not spin on it.
  int PollFd() const override { return hung_up_ ? -1 : fd_; }
  int PendingTimeoutMs() const override;
  void TimePassed() override { look_now_ = true; }
  // Without a wait between them, KeyPressed looks at the terminal once in
  // this many calls, and at least once a millisecond.
  static constexpr int kPassesPerLook = 32;
  static constexpr int64_t kLookIntervalMs = 1;

  bool HungUp() const { return hung_up_; }

 private:
  void ReadAvailable();

  int fd_;
  const Clock& clock_;
  TerminalSession* session_;
  KeyDecoder decoder_;
  bool hung_up_ = false;
  bool after_zero_ = false;  // the next byte is a scan code
  bool look_now_ = true;     // a wait has passed since the terminal was last looked at
  int questions_ = 0;        // KeyPressed calls since then
  int64_t last_look_ms_ = 0;
};

}  // namespace zol::platform
