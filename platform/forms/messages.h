// The small screen services of the toolkit: the message-and-wait, today's
// date and the time of day as texts, and Pack's progress display and abort
// question. The file-exists test is platform::DosFileExists (dos_path.h).
// Main loop's thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/forms/key_stroke.h"

namespace zol::forms {

// Writes `text` at the cursor in the current colours, waits for a key (an
// extended key is taken whole), empties the key buffer and returns the key.
KeyStroke MessageAndWait(platform::Console& console, std::string_view text);

// Today's date as date text, MM/DD/YY.
std::string TodayText(const platform::Clock& clock);
// The time of day, HH:MM:SS.
std::string TimeOfDayText(const platform::Clock& clock);

inline constexpr std::string_view kAbortPackPrompt = "Abort Pack? [y/n] ";

// Pack's screen side: the progress line and the question after Esc. The
// data kit's Pack calls these through its hooks (browse.h builds them).
class PackDisplay {
 public:
  explicit PackDisplay(platform::Console& console) : console_(console) {}
  // Rewrites the progress line at the cursor's row: "Packing record 256 of 1000".
  void Progress(int32_t done, int32_t total);
  // Looks at the keyboard without waiting: after Esc, asks "Abort Pack? [y/n] "
  // and waits for y or n (either case). True when the Pack is to stop. Other
  // keys are dropped.
  bool AbortRequested();
  // The Pack question ("Pack <file> ?  [y/n] "): true for y.
  bool Confirm(std::string_view question);

 private:
  bool AskYesNo(std::string_view question);
  platform::Console& console_;
};

}  // namespace zol::forms
