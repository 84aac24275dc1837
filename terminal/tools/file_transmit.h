// File transmit (F7, Alt-F): a text file sent as if typed. Each byte that
// passes (BEL, CR and 32-255; Tab and the other control bytes are dropped,
// Ctrl-Z ends the file) is typed into the type-ahead, echoed in the
// transmit window, and the oldest waiting character is sent at once through
// the transmit side's echo wait, so typing during the send interleaves in
// order and the type-ahead never fills. Line ends go out as one CR each: a
// CR LF pair (a DOS text file) as its CR, a bare LF (a Linux text file) as a
// CR. Esc ends the send. Runs to its end
// inside the key dispatch; keys are still read by the echo wait and between
// bytes. Main loop's thread only.
//
// The entry point SendTextFile is declared in tool_hooks.h.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zol::terminal {

// The file is read in blocks of this many bytes.
inline constexpr size_t kFileBlockBytes = 2048;

// True for the bytes a file transmit passes on: 7, 13 and 32-255.
constexpr bool IsSentFileByte(uint8_t b) { return b == 7 || b == 13 || b >= 32; }

// Folds a file's line ends into the CR the TNC takes as a line end: an LF
// right after a CR is dropped, any other LF becomes a CR; every other byte
// is left as it is. Fed the file's bytes in order, across its blocks.
class LineEndFolder {
 public:
  // The byte to pass on for `b`, or 0 (NUL, never sent) for a dropped LF.
  uint8_t Fold(uint8_t b) {
    const bool after_cr = after_cr_;
    after_cr_ = b == '\r';
    if (b != '\n') return b;
    return after_cr ? 0 : '\r';
  }

 private:
  bool after_cr_ = false;
};

}  // namespace zol::terminal
