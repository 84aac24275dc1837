// The amateur bands as ADIF names them ("20m", "70cm"), with their edges,
// and the band of a frequency. Frequencies are whole units of 10 Hz
// (0.00001 MHz), the resolution of the logbook's FREQ field, so that edges
// compare exactly. Constant table; any thread.
#pragma once

#include <cstdint>
#include <string_view>

namespace zol::zollog {

// 14.07 MHz is 1407000 units.
inline constexpr int64_t kUnitsPerMHz = 100000;

// The ADIF band whose edges (both included) hold `units`, or empty when the
// frequency lies in no amateur band.
std::string_view BandOf(int64_t units);

}  // namespace zol::zollog
