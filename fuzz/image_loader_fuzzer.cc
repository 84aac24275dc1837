// Feeds arbitrary bytes to the ZOL.IMG loader, and uses the first bytes as raw
// (unclamped) window rows and colours for ApplyColours, which must stay inside
// the 4000-byte images whatever the rows say.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

#include "config/colours.h"
#include "config/config_file.h"
#include "config/image_file.h"

namespace {
using namespace zol::config;

void Check(bool ok) {
  if (!ok) std::abort();
}

int16_t Take16(const uint8_t*& p, size_t& left) {
  uint16_t v = 0;
  if (left >= 2) {
    std::memcpy(&v, p, 2);
    p += 2;
    left -= 2;
  }
  return static_cast<int16_t>(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto images = std::make_unique<ImageStore>();
  LoadImageBytes(*images, std::string_view(reinterpret_cast<const char*>(data), size));
  const size_t records = size / kImageRecordSize;
  if (records < 4) {
    for (uint8_t b : images->ConfigForm) Check(b == 0);
  }
  const ImageStore loaded = *images;

  StationConfig cfg;
  const uint8_t* p = data;
  size_t left = size;
  for (RegionColours& rc : cfg.Colours) {
    rc.Background = Take16(p, left);
    rc.Foreground = Take16(p, left);
  }
  cfg.RcvStartLine = Take16(p, left);
  cfg.RcvEndLine = Take16(p, left);
  cfg.XmtStartLine = Take16(p, left);
  cfg.XmtEndLine = Take16(p, left);

  auto save = std::make_unique<zol::platform::ScreenImage>();
  DerivedConfig derived;
  ApplyColours(cfg, derived, *images, *save);
  // Characters stay, the form keeps its own attributes, help pages take Help's.
  for (int page = 0; page < 3; ++page) {
    for (size_t i = 0; i < kImageRecordSize; i += 2) {
      Check(images->HelpPage[page][i] == loaded.HelpPage[page][i]);
      Check(images->HelpPage[page][i + 1] == derived.Attr(ScreenRegion::Help));
    }
  }
  Check(images->ConfigForm == loaded.ConfigForm);
  return 0;
}
