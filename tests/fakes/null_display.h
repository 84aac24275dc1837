// A display that shows nothing, for tests and fuzzers that read the screen
// model itself: it only takes the bells rung, as a real display would.
#pragma once

#include "platform/display.h"
#include "platform/screen.h"

namespace zol::testing {

class NullDisplay final : public platform::Display {
 public:
  void Present(platform::TextScreen& screen) override { screen.TakeBells(); }
};

}  // namespace zol::testing
