/*
 * Packs each region's two colours into one attribute byte and writes it over the odd bytes of the
 * screen images, leaving the characters in the even bytes alone. The attributes must be computed
 * first, because every recolouring step takes them from derived.
 */
#include "config/colours.h"

#include <algorithm>

namespace zol::config {
namespace {

uint8_t Attribute(const RegionColours& c) {
  // Background 6 and foreground 14 give 0x6E. The masks keep an oversized value out of the other
  // half of the byte, and bit 7 stays clear.
  return static_cast<uint8_t>(((c.Background & 0x07) << 4) | (c.Foreground & 0x0F));
}

void ColourAllCells(platform::ScreenImage& image, uint8_t attr) {
  for (size_t i = 1; i < image.size(); i += 2) image[i] = attr;
}

void ColourRows(platform::ScreenImage& image, int first, int last, uint8_t attr) {
  if (first > last) return;
  // Rows 20 to 32000 become 20 to 25; rows -32000 to 0 become 1 to 0, so the loop does not run.
  first = std::max(first, 1);
  last = std::min(last, platform::kScreenRows);
  for (int row = first; row <= last; ++row) {
    for (int col = 1; col <= platform::kScreenCols; ++col) {
      image[2 * platform::CellIndex(col, row) + 1] = attr;
    }
  }
}

}  // namespace

void ApplyColours(const StationConfig& cfg, DerivedConfig& derived, ImageStore& images,
                  platform::ScreenImage& terminal_save) {
  for (int r = 0; r < kRegionCount; ++r) derived.RegionAttr[r] = Attribute(cfg.Colours[r]);
  const auto attr = [&](ScreenRegion r) { return derived.Attr(r); };

  for (platform::ScreenImage& page : images.HelpPage)
    ColourAllCells(page, attr(ScreenRegion::Help));

  ColourRows(terminal_save, 1, 1, attr(ScreenRegion::Status));
  ColourRows(terminal_save, cfg.XmtStartLine, cfg.XmtEndLine, attr(ScreenRegion::Xmt));
  ColourRows(terminal_save, cfg.RcvStartLine, cfg.RcvEndLine, attr(ScreenRegion::Rcv));
  ColourRows(terminal_save, 24, 25, attr(ScreenRegion::Aux));

  // Start row 20 gives 19 * 80 - 1 = 1519. The row is used as it stands, not limited to the
  // screen.
  derived.XmtStartCell = (cfg.XmtStartLine - 1) * platform::kScreenCols - 1;
}

}  // namespace zol::config
