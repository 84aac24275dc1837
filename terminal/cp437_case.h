// The terminal's name for the code-page-437 upper-casing of the platform
// (platform/cp437.h): the letters a-z and the accented letters that have a
// capital form in the code page. Pure functions; any thread.
#pragma once

#include "platform/cp437.h"

namespace zol::terminal {

using platform::UpperCaseCp437;

}  // namespace zol::terminal
