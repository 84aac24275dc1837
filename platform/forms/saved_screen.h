// A whole-screen save: the 4000 bytes of the screen with the text window,
// cursor, cursor visibility and current colours, put back by Restore. The
// pick lists and BROWSE save what they cover with it; the tools save the
// terminal's screen with it around help windows and BROWSE.
// Main loop's thread only.
#pragma once

#include <cstdint>

#include "platform/screen.h"

namespace zol::forms {

class SavedScreen {
 public:
  explicit SavedScreen(platform::TextScreen& screen);
  // Puts everything back as it was when saved; may be called more than once.
  void Restore() const;
  const platform::ScreenImage& Image() const { return image_; }

 private:
  platform::TextScreen& screen_;
  platform::ScreenImage image_;
  int left_, top_, right_, bottom_;
  int cursor_col_, cursor_row_;
  bool cursor_visible_;
  uint8_t attr_;
};

}  // namespace zol::forms
