// Shows the text screen model on a real output device. The terminal
// display (terminal_display.h) is the one the program uses; tests use a
// display that shows nothing and read the model instead.
#pragma once

#include "platform/screen.h"

namespace zol::platform {

class Display {
 public:
  virtual ~Display() = default;
  // Brings the device up to date with `screen`: changed cells, the cursor,
  // and the bells rung since the last call.
  virtual void Present(TextScreen& screen) = 0;
};

}  // namespace zol::platform
