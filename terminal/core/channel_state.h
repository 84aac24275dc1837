// ChannelState: what the TNC command channel remembers between its calls. It
// lives in the context object (Zol::channel) and is written only by the
// channel operations (tnc_channel.h) in the main loop's thread.
//
// A command sequence (a mode set-up, a setting key, the start-up or exit
// sequence) is bracketed by a ChannelSequence; nested sequences join the
// outermost one. Within one sequence a refused byte marks the line dead, and
// everything else the sequence would send or wait for is skipped, so that a
// TNC that is switched off costs one send time-out per key rather than one per
// byte. A reply wait that runs out shortens the later reply waits of the same
// sequence. When the outermost sequence ends after either failure, the status
// row shows "TNC not answering" for a moment.
#pragma once

namespace zol::terminal {

struct ChannelState {
  int depth = 0;            // nesting of open ChannelSequences
  bool line_dead = false;   // a byte was refused in the current sequence
  bool unanswered = false;  // a prompt or report wait ran out in the current sequence
  int notices_shown = 0;    // how often "TNC not answering" has been shown
};

}  // namespace zol::terminal
