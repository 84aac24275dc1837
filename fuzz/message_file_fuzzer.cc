// Feeds arbitrary bytes to the message file reader. Checks that it gives ten
// buffers of at most 80 characters, none holding a line end or Ctrl-Z, and
// that writing them and reading them back gives the same buffers.
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <string>

#include "terminal/tools/message_buffers.h"

namespace {
void Check(bool ok) {
  if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::istringstream in(std::string(reinterpret_cast<const char*>(data), size));
  const zol::terminal::MessageTexts texts = zol::terminal::ParseMessageText(in);
  for (const std::string& t : texts) {
    Check(t.size() <= zol::terminal::kMessageMax);
    Check(t.find_first_of(std::string("\r\n\x1A", 3)) == std::string::npos);
  }
  std::ostringstream out;
  Check(zol::terminal::WriteMessageText(out, texts));
  std::istringstream back(out.str());
  Check(zol::terminal::ParseMessageText(back) == texts);
  return 0;
}
