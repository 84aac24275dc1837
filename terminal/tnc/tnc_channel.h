// The TNC command channel: every command line and immediate command reaches
// the TNC through these operations (or through the transmit side's echo
// pacing). Replies are drained or the prompt awaited here and never reach the
// receive window, except after a plain SendCommand in PACKET.
//
// Called by the mode set-ups, the setting keys, the transmit side, the
// receive window (the CW speed report) and the start-up and exit sequences,
// all in the main loop's thread. While an operation waits, the serial port's
// receive thread keeps filling the receive ring; no key is read.
//
// Every wait has a time limit, so a silent TNC never hangs ZOL: a prompt or
// speed report that does not come within kReplyLimitMs is given up, and a
// byte the line refuses ends the rest of the command sequence (see
// channel_state.h). Either failure shows "TNC not answering" on the status row.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "terminal/core/zol.h"

namespace zol::terminal {

inline constexpr char kCommandModeChar = 0x03;  // Ctrl-C
inline constexpr char kLineEnd = '\r';          // command lines end with CR alone
inline constexpr char kPromptChar = ':';        // the TNC ends its prompt with it
inline constexpr size_t kChannelTextMax = 80;

// DrainReplies: a character costs this long, and the line must stay quiet this long.
inline constexpr int kDrainCharMs = 10;
inline constexpr int kDrainQuietMs = 50;
// A TNC that never goes quiet (a noisy line) ends a drain after this long;
// whatever has arrived by then is discarded at once.
inline constexpr int kDrainLimitMs = 5000;
// The pause after a lone Ctrl-C, so that the TNC takes it as the command-mode character.
inline constexpr int kCommandModePauseMs = 200;
// How long a prompt or a CW speed report is waited for; after one wait of a
// sequence has run out, the sequence's later waits use the shorter limit.
inline constexpr int kReplyLimitMs = 3000;
inline constexpr int kReplyLimitAfterTimeoutMs = 300;
// How long "TNC not answering" stays on the status row.
inline constexpr int kNoticeMs = 2000;
inline constexpr std::string_view kNotAnsweringText = "TNC not answering";

// Brackets one command sequence (see channel_state.h). Every channel
// operation opens one itself; a caller that sends several commands in a row
// (a set-up, a key's action) opens one around them so that a dead line costs
// one time-out and one notice for the whole row. When the outermost sequence
// ends after a failure, the notice is shown; the row is then put back.
class ChannelSequence {
 public:
  explicit ChannelSequence(Zol& z);
  // The notice waits through the console, whose waits throw when the
  // program is told to end; that exception passes through here.
  ~ChannelSequence() noexcept(false);
  ChannelSequence(const ChannelSequence&) = delete;
  ChannelSequence& operator=(const ChannelSequence&) = delete;

 private:
  Zol& z_;
  int exceptions_;  // uncaught exceptions when the sequence began
};

// Sends the characters of text (at most 80) in order; nothing else.
void SendText(Zol& z, std::string_view text);
// SendText(text); after a lone Ctrl-C a 200 ms pause; then CR.
void SendCommand(Zol& z, std::string_view text);
void SendTextAndDrain(Zol& z, std::string_view text);
void SendCommandAndDrain(Zol& z, std::string_view text);
// DrainReplies, SendText(text), AwaitPrompt.
void SendAndAwaitPrompt(Zol& z, std::string_view text);
// SendAndAwaitPrompt of text and CR; text is cut to 79 characters so that the
// line with its CR stays within 80.
void SendCommandAwaitPrompt(Zol& z, std::string_view text);
// Discards received characters, 10 ms each, until the line has been quiet
// for 50 ms.
void DrainReplies(Zol& z);
// Discards received characters up to and including the first ":"; returns
// at once after it, leaving what follows in the ring.
void AwaitPrompt(Zol& z);
// PACKET: Ctrl-C and a 200 ms pause. Other modes: Ctrl-C "X" and the prompt.
void EnterCommandMode(Zol& z);
// ASCII, RTTY, CW, AMTOR: TxKeyed := true, Ctrl-C "T" and a drain, and in
// ASCII and RTTY the Xmt turn-on delay. Nothing in PACKET.
void KeyTransmitter(Zol& z);
// ASCII, RTTY, AMTOR: TxKeyed := false, Ctrl-C "R" and a drain. CW: TxKeyed
// := false and ReadCwSpeedReport. Nothing in PACKET.
void UnkeyTransmitter(Zol& z);
// Ctrl-C "R", then reads the TNC's report "-" x x x d d "-" into
// CwRcvSpeedText (the two d). A report of another shape, or none within the
// time limit, leaves CwRcvSpeedText as it was.
void ReadCwSpeedReport(Zol& z);

}  // namespace zol::terminal
