/*
 * Builds the poll set anew on each wait from the descriptors available at that moment, noting the
 * slot of each wake descriptor. After the poll it clears those that fired, while key bytes are
 * left for the key input to read.
 */
#include "platform/event_waiter.h"

#include <poll.h>

#include "platform/terminal_session.h"

namespace zol::platform {

PollEventWaiter::PollEventWaiter(KeyInput& keys, TerminalSession* session)
    : keys_(keys), session_(session) {}

void PollEventWaiter::Wait(int max_ms) {
  pollfd fds[3];
  int n = 0;
  int serial_slot = -1, signal_slot = -1;
  if (keys_.PollFd() >= 0) fds[n++] = {keys_.PollFd(), POLLIN, 0};
  if (serial_ != nullptr && serial_->WakeFd() >= 0) {
    serial_slot = n;
    fds[n++] = {serial_->WakeFd(), POLLIN, 0};
  }
  if (session_ != nullptr && session_->WakeFd() >= 0) {
    signal_slot = n;
    fds[n++] = {session_->WakeFd(), POLLIN, 0};
  }
  // A signal interrupts poll with EINTR: the caller then looks at its flags.
  const int ready = poll(fds, static_cast<nfds_t>(n), max_ms < 0 ? -1 : max_ms);
  // Called before the early return, so that the key input also hears of waits that timed out or
  // were interrupted.
  keys_.TimePassed();
  if (ready <= 0) return;
  if (serial_slot >= 0 && fds[serial_slot].revents != 0) serial_->ClearWake();
  if (signal_slot >= 0 && fds[signal_slot].revents != 0) session_->DrainWake();
}

}  // namespace zol::platform
