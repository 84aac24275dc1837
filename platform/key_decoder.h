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
// stray escape byte ever reaches the program. A terminal whose character set
// has one byte per character (Latin-1...) sends its own bytes instead: told
// so (ReadOneByteCharset), the decoder reads the bytes 80h-FFh by that set's
// table (OneByteKeys) instead of as UTF-8. Enter (CR, LF, or CR LF as one)
// is 13, Backspace (DEL or Ctrl-H) is 8, a NUL byte (Ctrl-Space) is 0 and 3
// as on the PC, since a bare 0 would announce an extended key. Every other
// control byte, Ctrl-C included, is an ordinary key.
//
// Used from the main loop's thread only.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zol::platform {

// What each byte 80h-FFh from a terminal whose character set has one byte per
// character (Latin-1, Latin-9, KOI8-R...) stands for: the code-page-437 byte
// of its character (e-acute, E9h in Latin-1, is 82h), kDropped for a character
// that code page 437 lacks (or has only among the glyphs of the control
// bytes), or kMeta for a byte that is no character of the set (a C1 control
// byte, a hole in the set), which is read as an eight-bit meta key, as from an
// ASCII terminal.
struct OneByteKeys {
  static constexpr uint16_t kDropped = 0;
  static constexpr uint16_t kMeta = 0x100;
  std::array<uint16_t, 128> of_high_byte{};  // [b - 80h]
};

// The table of a set in which byte b (80h-FFh) is the character
// `character_of(b)`, or no character where that is nothing. Code points
// 80h-9Fh are the C1 control characters, no characters to type.
OneByteKeys OneByteKeysOf(const std::function<std::optional<char32_t>(uint8_t)>& character_of);

class KeyDecoder {
 public:
  // How long a started escape sequence (or a lone Esc) may wait for its next byte.
  static constexpr int kEscDelayMs = 40;

  // From now on the bytes 80h-FFh are read by `keys`, not as UTF-8.
  void ReadOneByteCharset(const OneByteKeys& keys) { one_byte_ = keys; }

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
  void OneByteCharacter(uint8_t b);
  void CompleteSequence();
  void Abort(uint8_t b);
  void Extended(uint8_t scan);
  void Emit(uint8_t b) { keys_.push_back(b); }

  std::deque<uint8_t> keys_;
  std::string pending_;        // an incomplete escape sequence or UTF-8 character
  int64_t pending_at_ms_ = 0;  // when the last byte of pending_ came
  bool after_cr_ = false;
  bool overflow_ = false;                // the sequence outgrew any key; dropped when it ends
  std::optional<OneByteKeys> one_byte_;  // the terminal's set; none: UTF-8
};

// The scan code of an escape sequence (the whole sequence, Esc included), or
// 0 when it is not a key ZOL knows. Exposed for the decoder's tests.
uint8_t ScanCodeOfSequence(std::string_view sequence);

}  // namespace zol::platform
