/*
 * Checks how region colours become attribute bytes and which rows of the saved screen receive
 * them. The fixture fills the images with known letters and the attribute EE, so a cell that was
 * not recoloured, or a character that was overwritten, shows at once. Tests change the window rows
 * or colours, call Apply and compare one attribute per row.
 */
#include "config/colours.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zol::config {
namespace {
using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::SizeIs;

class ApplyColoursTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Fill();
    // Every region gets a different pair, so an attribute in the result tells which region wrote
    // it.
    cfg_.Of(ScreenRegion::Xmt) = {1, 2};
    cfg_.Of(ScreenRegion::Rcv) = {2, 3};
    cfg_.Of(ScreenRegion::Status) = {3, 4};
    cfg_.Of(ScreenRegion::Prompt) = {4, 5};
    cfg_.Of(ScreenRegion::Aux) = {5, 6};
    cfg_.Of(ScreenRegion::Help) = {6, 14};
  }
  // Letters by row, and the attribute EE everywhere.
  void Fill() {
    // ConfigForm is filled too, although ApplyColours should leave it alone; a test checks that
    // its EE survives.
    for (platform::ScreenImage* img : {&images_.HelpPage[0], &images_.HelpPage[1],
                                       &images_.HelpPage[2], &images_.ConfigForm, &save_}) {
      for (size_t i = 0; i < img->size(); i += 2) {
        (*img)[i] = static_cast<uint8_t>('A' + i / 160 % 26);
        (*img)[i + 1] = 0xEE;
      }
    }
  }
  void Apply() { ApplyColours(cfg_, derived_, images_, save_); }
  uint8_t RowAttr(int row) const {
    const uint8_t a = save_[2 * platform::CellIndex(1, row) + 1];
    for (int col = 2; col <= 80; ++col) {
      // FF cannot be mistaken for a region, as the attributes computed from the colours never have
      // bit 7 set.
      if (save_[2 * platform::CellIndex(col, row) + 1] != a) return 0xFF;  // mixed row
    }
    return a;
  }
  std::string RowAttrs() const {
    std::string s;
    for (int row = 1; row <= 25; ++row) {
      // Two hex digits, a blank and the closing null fill the four bytes exactly.
      char buf[4];
      std::snprintf(buf, sizeof buf, "%02X ", RowAttr(row));
      s += buf;
    }
    return s;
  }
  StationConfig cfg_;
  DerivedConfig derived_;
  ImageStore images_;
  platform::ScreenImage save_{};
};

TEST_F(ApplyColoursTest, RegionAttributesHelpPagesAndStartCell) {
  cfg_.XmtStartLine = 20;
  Apply();
  // The order is that of the regions: Xmt, Rcv, Status, Prompt, Aux, Help.
  EXPECT_THAT(derived_.RegionAttr, ElementsAre(0x12, 0x23, 0x34, 0x45, 0x56, 0x6E));
  EXPECT_EQ(derived_.XmtStartCell, 19 * 80 - 1);
  for (const platform::ScreenImage& page : images_.HelpPage) {
    for (size_t i = 0; i < page.size(); i += 2) {
      ASSERT_EQ(page[i], 'A' + i / 160 % 26);
      ASSERT_EQ(page[i + 1], 0x6E);
    }
  }
  for (size_t i = 1; i < images_.ConfigForm.size(); i += 2) ASSERT_EQ(images_.ConfigForm[i], 0xEE);
  for (size_t i = 0; i < save_.size(); i += 2) ASSERT_EQ(save_[i], 'A' + i / 160 % 26);
}

TEST_F(ApplyColoursTest, SavedScreenRowsInOrderLaterOnesWinning) {
  // Rows: status 1, transmit 18-23, receive 1-16, aux 24-25 (the defaults).
  Apply();
  // Row 17 lies between the two windows and keeps its EE.
  EXPECT_EQ(RowAttrs(),
            "23 23 23 23 23 23 23 23 23 23 23 23 23 23 23 23 EE 12 12 12 12 12 12 56 56 ");

  // Overlaps: receive wins over transmit and row 1's status colour, aux over all.
  cfg_.XmtStartLine = 10;
  cfg_.XmtEndLine = 25;
  cfg_.RcvStartLine = 3;
  cfg_.RcvEndLine = 12;
  // Rows outside every range keep their old colour, so without a new fill row 2 would still show
  // the 23 of the first pass instead of EE.
  Fill();
  Apply();
  EXPECT_EQ(RowAttrs(),
            "34 EE 23 23 23 23 23 23 23 23 23 23 12 12 12 12 12 12 12 12 12 12 12 56 56 ");
}

TEST_F(ApplyColoursTest, ARangeStartingAfterItsEndChangesNothingAndRowsOffScreenAreSkipped) {
  cfg_.RcvStartLine = 16;
  cfg_.RcvEndLine = 1;
  cfg_.XmtStartLine = -5;
  cfg_.XmtEndLine = 3;
  Apply();
  // Transmit rows -5 to 3 shrink to 1 to 3 and cover the status colour of row 1; the reversed
  // receive range leaves its rows at EE.
  EXPECT_EQ(RowAttrs(),
            "12 12 12 EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE EE 56 56 ");
  EXPECT_EQ(derived_.XmtStartCell, -6 * 80 - 1);

  cfg_.XmtStartLine = 20;
  cfg_.XmtEndLine = 32000;
  cfg_.RcvStartLine = -32000;
  cfg_.RcvEndLine = 0;
  Apply();  // nothing beyond the image is written (ASan would tell)
  EXPECT_EQ(RowAttr(22), 0x12);
}

TEST_F(ApplyColoursTest, ColoursOutsideTheirRangeUseTheirLowBits) {
  cfg_.Of(ScreenRegion::Xmt) = {9, 17};
  Apply();
  // 9 keeps its low three bits, 1, and 17 its low four, also 1, giving 0x11.
  EXPECT_EQ(derived_.Attr(ScreenRegion::Xmt), 0x11);
}

}  // namespace
}  // namespace zol::config
