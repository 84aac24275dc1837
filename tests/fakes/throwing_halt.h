// A FatalErrorHandler for tests: instead of ending the process it throws
// KitHalted, so a test can check the error number and the report lines.
#pragma once

#include <string>
#include <vector>

#include "platform/dbase/fatal_error.h"

namespace zol::testing {

struct KitHalted {
  int number = 0;
  std::vector<std::string> lines;
  // The report as one text, lines joined by "\n".
  std::string Text() const {
    std::string out;
    for (const auto& l : lines) out += l + "\n";
    return out;
  }
};

class ThrowingHalt final : public dbase::FatalErrorHandler {
 public:
  [[noreturn]] void Halt(int error_number, const std::vector<std::string>& lines) override {
    throw KitHalted{error_number, lines};
  }
};

}  // namespace zol::testing
