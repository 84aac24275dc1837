// Feeds arbitrary bytes to the ZOL.CFG reader, then runs what start-up runs on
// the result: ClampConfig and ApplyColours. Checks that the clamped values are
// the ones the screen can take, that only attribute bytes change, and that
// writing the clamped configuration and reading it back is stable.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

#include "config/clamp_config.h"
#include "config/colours.h"
#include "config/config_file.h"

namespace {
using namespace zol::config;

void Check(bool ok) {
  if (!ok) std::abort();
}

void CheckInRange(const StationConfig& c) {
  for (const RegionColours& rc : c.Colours) {
    Check(rc.Background >= 0 && rc.Background <= 7);
    Check(rc.Foreground >= 0 && rc.Foreground <= 15);
  }
  Check(c.StatusLine >= 1 && c.StatusLine <= 25);
  Check(c.AuxLine >= 1 && c.AuxLine <= 25);
  Check(c.RcvStartLine >= 1 && c.RcvStartLine <= c.RcvEndLine && c.RcvEndLine <= 24);
  Check(c.XmtStartLine >= 1 && c.XmtStartLine <= c.XmtEndLine && c.XmtEndLine <= 24);
  Check(c.TransmitPort == 1 || c.TransmitPort == 2);
  Check(c.CwXmtWpm >= 5 && c.CwXmtWpm <= 80);
  Check(c.TimeZone >= -23 && c.TimeZone <= 23);
  Check(c.CwTurnOffDelay >= 0 && c.XmtTurnOnDelay >= 0 && c.XmtTurnOffDelay >= 0);
  Check(c.InitialMsgFile.size() <= kFileNameMax && c.LogPathFile.size() <= kFileNameMax);
  Check(c.NtsDatabaseFile.size() <= kNtsFileNameMax && !c.NtsDatabaseFile.empty());
  Check(static_cast<unsigned char>(c.HfSwitchChar) >= 32);
  Check(static_cast<unsigned char>(c.VhfSwitchChar) >= 32);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  StationConfig cfg;
  ParseConfigText(cfg, text);
  ClampConfig(cfg);
  CheckInRange(cfg);

  // Each image on its own heap block, so a write past one is caught.
  auto images = std::make_unique<ImageStore>();
  auto save = std::make_unique<zol::platform::ScreenImage>();
  for (size_t i = 0; i < save->size(); ++i) (*save)[i] = static_cast<uint8_t>(i);
  const zol::platform::ScreenImage before = *save;
  DerivedConfig derived;
  ApplyColours(cfg, derived, *images, *save);
  for (size_t i = 0; i < save->size(); i += 2) Check((*save)[i] == before[i]);
  Check(derived.XmtStartCell >= -1 && derived.XmtStartCell < 24 * 80);

  // The clamped configuration survives its own file: a second write gives the
  // same text and needs no clamping.
  const std::string first = FormatConfigText(cfg);
  StationConfig back;
  ParseConfigText(back, first);
  Check(ClampConfig(back).empty());
  Check(FormatConfigText(back) == first);
  return 0;
}
