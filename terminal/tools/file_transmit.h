// File transmit (F7, Alt-F): a text file sent as if typed. Each byte that
// passes (BEL, CR and 32-255; LF, Tab and the other control bytes are
// dropped, Ctrl-Z ends the file) is typed into the type-ahead, echoed in the
// transmit window, and the oldest waiting character is sent at once through
// the transmit side's echo wait, so typing during the send interleaves in
// order and the type-ahead never fills. Esc ends the send. Runs to its end
// inside the key dispatch; keys are still read by the echo wait and between
// bytes. Main loop's thread only.
//
// The entry point SendTextFile is declared in tool_hooks.h.
#pragma once

#include <cstdint>

#include "terminal/core/zol.h"
#include "terminal/session/tool_hooks.h"

namespace zol::terminal {

// The file is read in blocks of this many bytes.
inline constexpr size_t kFileBlockBytes = 2048;

// True for the bytes a file transmit passes on: 7, 13 and 32-255.
constexpr bool IsSentFileByte(uint8_t b) { return b == 7 || b == 13 || b >= 32; }

}  // namespace zol::terminal
