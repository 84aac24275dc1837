/*
 * Writes short texts straight to the console and turns clock readings into fixed-width text. Both
 * Pack questions go through one loop that returns only on y or n, and the abort check enters it
 * only after finding Esc among the waiting keys.
 */
#include "platform/forms/messages.h"

#include <cstdio>

namespace zol::forms {

KeyStroke MessageAndWait(platform::Console& console, std::string_view text) {
  console.Screen().Write(text);
  const KeyStroke key = ReadKeyStroke(console);
  FlushKeys(console);
  return key;
}

std::string TodayText(const platform::Clock& clock) {
  const platform::DateTime now = clock.Now();
  char buf[16];
  // The remainders cut each value to its last two digits, so 2026 gives 26.
  std::snprintf(buf, sizeof buf, "%02d/%02d/%02d", now.month % 100, now.day % 100, now.year % 100);
  return buf;
}

std::string TimeOfDayText(const platform::Clock& clock) {
  const platform::DateTime now = clock.Now();
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", now.hour % 100, now.minute % 100,
                now.second % 100);
  return buf;
}

void PackDisplay::Progress(int32_t done, int32_t total) {
  auto& s = console_.Screen();
  char buf[64];
  std::snprintf(buf, sizeof buf, "Packing record %d of %d", static_cast<int>(done),
                static_cast<int>(total));
  s.WriteChar('\r');
  s.Write(buf);
  s.ClrEol();
  console_.Present();
}

bool PackDisplay::AskYesNo(std::string_view question) {
  auto& s = console_.Screen();
  s.Write(question);
  for (;;) {
    const KeyStroke key = ReadKeyStroke(console_);
    // An extended key carries a scan code, which may equal a letter's code, so it cannot count as
    // an answer.
    if (key.extended) continue;
    if (key.code == 'y' || key.code == 'Y' || key.code == 'n' || key.code == 'N') {
      s.WriteChar(key.code);
      s.WriteLn();
      return key.code == 'y' || key.code == 'Y';
    }
  }
}

bool PackDisplay::AbortRequested() {
  // Reading stops at Esc, so keys typed after it are still there to answer the question.
  bool esc = false;
  while (!esc && console_.KeyPressed()) esc = ReadKeyStroke(console_).Is(ctrl::kEsc);
  if (!esc) return false;
  console_.Screen().WriteLn();
  return AskYesNo(kAbortPackPrompt);
}

bool PackDisplay::Confirm(std::string_view question) { return AskYesNo(question); }

}  // namespace zol::forms
