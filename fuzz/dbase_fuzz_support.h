// What the database kit's fuzzers share: a halt handler that turns a halt
// (which the fuzzers switch off) into a crash the fuzzer reports, and a clock
// that stands still, so every run of an input does the same.
#pragma once

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/dbase/fatal_error.h"

namespace zol::fuzzing {

class AbortingHalt final : public dbase::FatalErrorHandler {
 public:
  [[noreturn]] void Halt(int, const std::vector<std::string>&) override { std::abort(); }
};

class FixedClock final : public platform::Clock {
 public:
  platform::DateTime Now() const override { return {2026, 3, 15, 14, 5, 0, 0}; }
  bool SetNow(const platform::DateTime&) override { return false; }
  int64_t MonotonicMs() const override { return 0; }
  void SleepMs(int) override {}
};

}  // namespace zol::fuzzing
