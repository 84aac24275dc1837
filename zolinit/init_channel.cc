/*
 * Sends command text byte by byte and discards the replies; the first refused byte sets
 * ch.line_dead, after which sends, the Ctrl-C pause and drains are skipped.
 */
#include "zolinit/init_channel.h"

#include <cstdint>

namespace zol::zolinit {

void SendText(InitChannel& ch, std::string_view text) {
  for (char c : text.substr(0, kChannelTextMax)) {
    if (ch.line_dead) return;
    if (!ch.serial.SendByte(static_cast<uint8_t>(c))) ch.line_dead = true;
  }
}

void SendCommand(InitChannel& ch, std::string_view text) {
  text = text.substr(0, kChannelTextMax);
  SendText(ch, text);
  if (text == std::string_view(&kCommandModeChar, 1) && !ch.line_dead) {
    ch.clock.SleepMs(kCommandModePauseMs);
  }
  SendText(ch, std::string_view(&kLineEnd, 1));
}

void DrainReplies(InitChannel& ch) {
  if (ch.line_dead) return;
  const int64_t give_up_at = ch.clock.MonotonicMs() + kDrainLimitMs;
  for (;;) {
    while (ch.serial.ReceiveAvailable()) {
      ch.serial.ReceiveByte();
      // Tested after each byte, since a line that delivers one every millisecond outruns the 2 ms
      // reads and would hold the inner loop forever.
      if (ch.clock.MonotonicMs() >= give_up_at) {
        while (ch.serial.ReceiveAvailable()) ch.serial.ReceiveByte();
        return;
      }
      ch.clock.SleepMs(kDrainCharMs);
    }
    ch.clock.SleepMs(kDrainQuietMs);
    if (!ch.serial.ReceiveAvailable()) return;
  }
}

}  // namespace zol::zolinit
