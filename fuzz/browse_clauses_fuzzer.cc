// Parses arbitrary BROWSE clause text: it is accepted or refused with a
// reason, never read past its end.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/forms/browse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  zol::forms::BrowseClauses clauses;
  std::string error;
  if (!zol::forms::ParseBrowseClauses(text, &clauses, &error) && error.empty()) std::abort();
  return 0;
}
