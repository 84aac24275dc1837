#include "terminal/tnc/tnc_channel.h"

#include <algorithm>
#include <array>
#include <exception>

#include "config/station_config.h"
#include "platform/screen.h"
#include "platform/screen_cells.h"
#include "terminal/core/regions.h"

namespace zol::terminal {

namespace {

// While nothing has arrived, a reply wait sleeps in slices of at most this
// long (the event wait returns early when a byte comes).
constexpr int kWaitSliceMs = 20;
// When the event wait returns at once for something that is not ours (a key
// waiting to be read), sleep this long instead of spinning.
constexpr int kWakeBackoffMs = 2;

constexpr std::string_view kCommandModeText{"\x03", 1};
constexpr std::string_view kLineEndText{"\r", 1};

std::string_view Cut(std::string_view text, size_t max) { return text.substr(0, max); }

bool LineDead(const Zol& z) { return z.channel.line_dead; }

int ReplyLimitMs(const Zol& z) {
  return z.channel.unanswered ? kReplyLimitAfterTimeoutMs : kReplyLimitMs;
}

// Waits until a received byte is available; false when deadline_ms passes first.
bool AwaitByte(Zol& z, int64_t deadline_ms) {
  while (!z.serial.ReceiveAvailable()) {
    const int64_t now = z.clock.MonotonicMs();
    if (now >= deadline_ms || z.serial.DeviceGone()) return false;
    const int slice = static_cast<int>(std::min<int64_t>(deadline_ms - now, kWaitSliceMs));
    z.console.WaitForEvent(slice);
    if (!z.serial.ReceiveAvailable() && z.clock.MonotonicMs() == now) {
      z.console.Delay(kWakeBackoffMs);
    }
  }
  return true;
}

// Writes "TNC not answering" over the status row in the Status colours for a
// moment, then puts the row, the colours and the cursor back as they were.
void ShowNotAnswering(Zol& z) {
  // With the device gone the status row already says why, until it is back.
  if (z.serial.DeviceGone()) return;
  ++z.channel.notices_shown;
  const int row = z.cfg.StatusLine;
  if (!platform::IsScreenRow(row)) return;
  std::array<uint8_t, 2 * platform::kScreenCols> saved{};
  const int first = platform::CellIndex(1, row);
  for (int i = 0; i < platform::kScreenCols; ++i) {
    saved[2 * i] = z.screen.CharAt(first + i);
    saved[2 * i + 1] = z.screen.AttrAt(first + i);
  }
  const uint8_t attr = z.screen.TextAttr();
  const ScreenPos cursor{z.screen.CursorCol(), z.screen.CursorRow()};

  SelectRegionColours(z, config::ScreenRegion::Status);
  platform::ClearRowFrom(z.screen, 1, row);
  platform::WriteCellsAt(z.screen, 1, row, kNotAnsweringText);
  auto put_back = [&] {
    for (int i = 0; i < platform::kScreenCols; ++i) {
      z.screen.SetCell(first + i, saved[2 * i], saved[2 * i + 1]);
    }
    z.screen.SetTextAttr(attr);
    platform::CursorToCell(z.screen, cursor.Col, cursor.Row);
  };
  try {
    z.console.Delay(kNoticeMs);
  } catch (...) {
    put_back();  // the program is ending: leave the screen as it was
    throw;
  }
  put_back();
}

}  // namespace

ChannelSequence::ChannelSequence(Zol& z) : z_(z), exceptions_(std::uncaught_exceptions()) {
  ++z_.channel.depth;
}

ChannelSequence::~ChannelSequence() noexcept(false) {
  if (--z_.channel.depth > 0) return;
  const bool failed = z_.channel.line_dead || z_.channel.unanswered;
  z_.channel.line_dead = false;
  z_.channel.unanswered = false;
  // No notice while the program is being torn down by an exception (a
  // termination signal surfacing from a wait): the notice waits too.
  if (failed && std::uncaught_exceptions() == exceptions_) ShowNotAnswering(z_);
}

void SendText(Zol& z, std::string_view text) {
  ChannelSequence seq(z);
  for (char ch : Cut(text, kChannelTextMax)) {
    if (LineDead(z)) return;
    if (!z.serial.SendByte(static_cast<uint8_t>(ch))) {
      z.channel.line_dead = true;
      // Told once the line is back (line_watch.h).
      if (z.serial.DeviceGone()) z.line.commands_missed = true;
    }
  }
}

void SendCommand(Zol& z, std::string_view text) {
  ChannelSequence seq(z);
  text = Cut(text, kChannelTextMax);
  SendText(z, text);
  if (text == kCommandModeText && !LineDead(z)) z.console.Delay(kCommandModePauseMs);
  SendText(z, kLineEndText);
}

void SendTextAndDrain(Zol& z, std::string_view text) {
  ChannelSequence seq(z);
  SendText(z, text);
  DrainReplies(z);
}

void SendCommandAndDrain(Zol& z, std::string_view text) {
  ChannelSequence seq(z);
  SendCommand(z, text);
  DrainReplies(z);
}

void SendAndAwaitPrompt(Zol& z, std::string_view text) {
  ChannelSequence seq(z);
  DrainReplies(z);
  SendText(z, text);
  AwaitPrompt(z);
}

void SendCommandAwaitPrompt(Zol& z, std::string_view text) {
  // The command and its CR together stay within the 80-character limit.
  std::array<char, kChannelTextMax> line;
  text = Cut(text, kChannelTextMax - 1);
  std::copy(text.begin(), text.end(), line.begin());
  line[text.size()] = kLineEnd;
  SendAndAwaitPrompt(z, std::string_view(line.data(), text.size() + 1));
}

void DrainReplies(Zol& z) {
  ChannelSequence seq(z);
  if (LineDead(z)) return;
  const int64_t give_up_at = z.clock.MonotonicMs() + kDrainLimitMs;
  for (;;) {
    while (z.serial.ReceiveAvailable()) {
      z.channel_last_char = z.serial.ReceiveByte();
      if (z.clock.MonotonicMs() >= give_up_at) {
        // The line never goes quiet: discard what is there now and stop.
        while (z.serial.ReceiveAvailable()) z.channel_last_char = z.serial.ReceiveByte();
        return;
      }
      z.console.Delay(kDrainCharMs);
    }
    z.console.Delay(kDrainQuietMs);
    if (!z.serial.ReceiveAvailable()) return;
  }
}

void AwaitPrompt(Zol& z) {
  ChannelSequence seq(z);
  if (LineDead(z)) return;
  const int64_t deadline = z.clock.MonotonicMs() + ReplyLimitMs(z);
  z.channel_last_char = ' ';
  while (z.channel_last_char != kPromptChar) {
    if (!AwaitByte(z, deadline)) {
      z.channel.unanswered = true;
      return;
    }
    z.channel_last_char = z.serial.ReceiveByte();
  }
}

void EnterCommandMode(Zol& z) {
  ChannelSequence seq(z);
  if (z.ts.Mode == OperatingMode::Packet) {
    SendText(z, kCommandModeText);
    if (!LineDead(z)) z.console.Delay(kCommandModePauseMs);
  } else {
    SendAndAwaitPrompt(z, "\x03X");
  }
}

void KeyTransmitter(Zol& z) {
  const OperatingMode mode = z.ts.Mode;
  if (mode == OperatingMode::Packet) return;
  ChannelSequence seq(z);
  z.ts.TxKeyed = true;
  SendTextAndDrain(z, "\x03T");
  if ((mode == OperatingMode::Ascii || mode == OperatingMode::Rtty) && !LineDead(z)) {
    for (int step = 0; step < z.cfg.XmtTurnOnDelay; ++step) z.console.Delay(100);
  }
}

void UnkeyTransmitter(Zol& z) {
  const OperatingMode mode = z.ts.Mode;
  if (mode == OperatingMode::Packet) return;
  ChannelSequence seq(z);
  z.ts.TxKeyed = false;
  if (mode == OperatingMode::Cw) {
    ReadCwSpeedReport(z);
  } else {
    SendTextAndDrain(z, "\x03R");
  }
}

void ReadCwSpeedReport(Zol& z) {
  ChannelSequence seq(z);
  SendText(z, "\x03R");
  if (LineDead(z)) return;
  // The last seven characters received; the report is "-", three
  // characters, the two digits of the speed and "-".
  std::array<char, 7> window;
  window.fill(' ');
  const int64_t deadline = z.clock.MonotonicMs() + ReplyLimitMs(z);
  do {
    std::copy(window.begin() + 1, window.end(), window.begin());
    if (!AwaitByte(z, deadline)) {
      z.channel.unanswered = true;
      return;
    }
    window[6] = static_cast<char>(z.serial.ReceiveByte());
  } while (window[0] != '-');
  if (window[6] == '-') z.ts.CwRcvSpeedText.assign(window.begin() + 4, window.begin() + 6);
}

}  // namespace zol::terminal
