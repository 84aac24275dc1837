// The Latin-1 locale the build makes for tests of terminals whose character
// set has one byte per character (tests/CMakeLists.txt): a program finds it
// with LANG set to kLatin1Locale and LOCPATH to Latin1LocaleDir().
#pragma once

#include <filesystem>
#include <string>

namespace zol::testing {

inline constexpr const char* kLatin1Locale = "en_US.ISO-8859-1";

// The folder holding it; empty when this machine could not build it (no
// localedef, or no locale sources): the tests that need it then skip.
inline std::string Latin1LocaleDir() {
#ifdef ZOL_TEST_LOCALE_DIR
  if (std::filesystem::exists(std::string(ZOL_TEST_LOCALE_DIR) + "/" + kLatin1Locale +
                              "/LC_CTYPE")) {
    return ZOL_TEST_LOCALE_DIR;
  }
#endif
  return {};
}

}  // namespace zol::testing
