// ZOLINIT's command-line sending: SendText, SendCommand and DrainReplies
// over the serial port, as the terminal sends its command lines, with
// ZOLINIT's own drain timings (2 ms per discarded character, 100 ms of quiet).
//
// The terminal's channel operations (terminal/tnc/tnc_channel.h) run inside its
// command sequences: they remember a refused byte across a whole key's
// commands, wait through the full-screen console and show "TNC not
// answering" on the status row. ZOLINIT has none of that, so it carries these
// three small operations of its own over the port and the clock.
//
// Called by the baud-rate dialogue (baud_initializer.h) in the main thread;
// the port's receive thread fills the receive ring meanwhile.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/clock.h"
#include "platform/serial_port.h"

namespace zol::zolinit {

inline constexpr char kCommandModeChar = 0x03;  // Ctrl-C
inline constexpr char kLineEnd = '\r';          // command lines end with CR alone
inline constexpr size_t kChannelTextMax = 80;
inline constexpr int kCommandModePauseMs = 200;
// DrainReplies: a character costs this long, and the line must stay quiet this long.
inline constexpr int kDrainCharMs = 2;
inline constexpr int kDrainQuietMs = 100;
// A line that never goes quiet (noise, a wrong speed) ends a drain after this
// long; whatever has arrived by then is discarded at once.
inline constexpr int kDrainLimitMs = 5000;

struct InitChannel {
  platform::SerialPort& serial;
  platform::Clock& clock;
  // Set when the port refused a byte (no handshake from the TNC within the
  // port's time limit); everything later is then skipped.
  bool line_dead = false;
};

// Sends the characters of text (at most 80) in order; nothing else.
void SendText(InitChannel& ch, std::string_view text);
// SendText(text); after a lone Ctrl-C a 200 ms pause; then CR.
void SendCommand(InitChannel& ch, std::string_view text);
// Discards received characters, 2 ms each, until the line has been quiet
// for 100 ms (at most kDrainLimitMs in all).
void DrainReplies(InitChannel& ch);

}  // namespace zol::zolinit
