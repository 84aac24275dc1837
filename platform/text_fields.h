// Fixed-width text fields, as the screens and the files of ZOL lay them out.
// Pure functions; any thread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace zol::platform {

// text right-aligned in width columns (Pascal's Write(text:width)); a
// longer text is returned whole.
inline std::string RightAligned(std::string_view text, size_t width) {
  std::string out;
  if (text.size() < width) out.assign(width - text.size(), ' ');
  out.append(text);
  return out;
}

}  // namespace zol::platform
