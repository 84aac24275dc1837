// Feeds arbitrary bytes to the message file reader. Checks that it gives ten
// buffers of at most 80 characters, none holding a line end or Ctrl-Z, and
// that writing them and reading them back gives the same buffers.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/tools/message_buffers.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const zol::terminal::MessageTexts texts =
      zol::terminal::ParseMessageText(std::string_view(reinterpret_cast<const char*>(data), size));
  for (const std::string& t : texts) {
    Check(t.size() <= zol::terminal::kMessageMax);
    Check(t.find_first_of(std::string("\r\n\x1A", 3)) == std::string::npos);
  }
  const std::string out = zol::terminal::FormatMessageText(texts);
  Check(zol::terminal::ParseMessageText(out) == texts);
  return 0;
}
