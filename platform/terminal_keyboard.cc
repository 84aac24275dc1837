#include "platform/terminal_keyboard.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "platform/terminal_session.h"

namespace zol::platform {

namespace {
constexpr uint8_t kCtrlL = 12;
}

TerminalKeyboard::TerminalKeyboard(int fd, const Clock& clock, TerminalSession* session)
    : fd_(fd), clock_(clock), session_(session) {
  if (session != nullptr && session->KeyCharset()) ReadOneByteCharset(*session->KeyCharset());
}

void TerminalKeyboard::ReadAvailable() {
  if (hung_up_) return;
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, 0) <= 0) return;
  if (p.revents & POLLIN) {
    char buf[256];
    const ssize_t n = read(fd_, buf, sizeof buf);
    if (n > 0) {
      decoder_.Feed(std::string_view(buf, static_cast<size_t>(n)), clock_.MonotonicMs());
      return;
    }
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
  } else if (!(p.revents & (POLLHUP | POLLERR | POLLNVAL))) {
    return;
  }
  // End of input or an error: the terminal is gone.
  hung_up_ = true;
  if (session_ != nullptr) session_->RequestTermination();
}

bool TerminalKeyboard::KeyPressed() {
  if (decoder_.HasKey()) return true;
  // The main loop asks on every pass: the terminal is looked at on every
  // kPassesPerLook-th question, once a millisecond while passes are long (a
  // flood, taken a ring's worth per pass), and at once after any wait. That
  // is as quick for a typist and spares a system call per pass.
  const int64_t now = clock_.MonotonicMs();
  if (look_now_ || ++questions_ >= kPassesPerLook || now - last_look_ms_ >= kLookIntervalMs) {
    look_now_ = false;
    questions_ = 0;
    last_look_ms_ = now;
    ReadAvailable();
  }
  if (decoder_.HasPartial()) decoder_.Tick(now);
  return decoder_.HasKey();
}

uint8_t TerminalKeyboard::ReadKey() {
  const uint8_t b = decoder_.TakeKey();
  if (b == kCtrlL && !after_zero_ && session_ != nullptr) session_->RequestFullRepaint();
  after_zero_ = !after_zero_ && b == 0;
  return b;
}

int TerminalKeyboard::PendingTimeoutMs() const {
  return decoder_.PendingTimeoutMs(clock_.MonotonicMs());
}

}  // namespace zol::platform
