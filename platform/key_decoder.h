// KeyDecoder: turns what a terminal sends for the keyboard into the PC key
// bytes the program reads (key_input.h): an ordinary byte, or 0 followed by
// the key's scan code.
//
// Escape sequences of xterm and its kin, tmux and screen, the Linux console
// and rxvt are folded into one scan code per key (the table in
// key_decoder.cc names the terminal of each row); the xterm modifier
// parameter gives the Shift, Ctrl and Alt forms. Esc followed by a key is Alt
// and that key. A lone Esc is told from the start of a sequence by time: it
// is delivered once kEscDelayMs have passed without a further byte. Time is a
// parameter, so the decoder is a pure state machine; TerminalKeyboard feeds it
// from the terminal and the monotonic clock.
//
// Typed UTF-8 characters that exist in code page 437 arrive as their byte
// (e-acute as 82h); other characters and unknown sequences are dropped, so no
// stray escape byte ever reaches the program. Enter (CR, LF, or CR LF as one)
// is 13, Backspace (DEL or Ctrl-H) is 8, a NUL byte (Ctrl-Space) is 0 and 3
// as on the PC, since a bare 0 would announce an extended key. Every other
// control byte, Ctrl-C included, is an ordinary key.
//
// Used from the main loop's thread only.
#pragma once

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>

namespace zol::platform {

class KeyDecoder {
 public:
  // How long a started escape sequence (or a lone Esc) may wait for its next byte.
  static constexpr int kEscDelayMs = 40;

  // Takes bytes the terminal sent, received at `now_ms`.
  void Feed(std::string_view bytes, int64_t now_ms);
  void FeedByte(uint8_t b, int64_t now_ms);
  // Ends what has waited kEscDelayMs or more: a lone Esc becomes the key 27,
  // Esc "[" and Esc "O" become Alt-[ and Alt-O, a broken sequence is dropped.
  void Tick(int64_t now_ms);
  // Milliseconds until Tick has something to end; 0 when it is due now, -1
  // when nothing waits.
  int PendingTimeoutMs(int64_t now_ms) const;

  bool HasKey() const { return !keys_.empty(); }
  // True while an incomplete sequence waits for more bytes or its time-out.
  bool HasPartial() const { return !pending_.empty(); }
  // REQUIRES: HasKey().
  uint8_t TakeKey();
  // Every key byte decoded so far, in order (for tests and diagnostics).
  std::string TakeAll();

 private:
  void Ground(uint8_t b);
  void InEscape(uint8_t b);
  void InUtf8(uint8_t b);
  void AltKey(uint8_t b);
  void MetaByte(uint8_t b);
  void CompleteSequence();
  void Abort(uint8_t b);
  void Extended(uint8_t scan);
  void Emit(uint8_t b) { keys_.push_back(b); }

  std::deque<uint8_t> keys_;
  std::string pending_;        // an incomplete escape sequence or UTF-8 character
  int64_t pending_at_ms_ = 0;  // when the last byte of pending_ came
  bool after_cr_ = false;
  bool overflow_ = false;  // the sequence outgrew any key; dropped when it ends
};

// The scan code of an escape sequence (the whole sequence, Esc included), or
// 0 when it is not a key ZOL knows. Exposed for the decoder's tests.
uint8_t ScanCodeOfSequence(std::string_view sequence);

}  // namespace zol::platform
