/*
 * Checks the band lookup and the mode table against rows of input and expected answer, then sends
 * the mode codes through both directions. The tables are constant, so no test needs set-up or
 * depends on another.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "zollog/bands.h"
#include "zollog/modes.h"

namespace zol::zollog {
namespace {

// Frequencies are in units of 10 Hz: 1407000 is 14.070 MHz, in the 20m band. Pairs such as 1435000
// and 1435001 show that the upper edge belongs to the band and the next unit does not.
TEST(BandsTest, EdgesAreInsideTheBandAndJustOutsideIsNot) {
  struct Case {
    int64_t units;
    const char* band;
  };
  const Case cases[] = {
      {13570, "2190m"},
      {13569, ""},
      {47500, "630m"},
      {180000, "160m"},
      {200000, "160m"},
      {200001, ""},
      {350000, "80m"},
      {535150, "60m"},
      {703500, "40m"},
      {1014000, "30m"},
      {1407000, "20m"},
      {1435000, "20m"},
      {1435001, ""},
      {1810000, "17m"},
      {2108000, "15m"},
      {2492000, "12m"},
      {2812000, "10m"},
      {2970000, "10m"},
      {4000000, "8m"},
      {5012500, "6m"},
      {5400000, "6m"},
      {5400001, "5m"},
      {7020000, "4m"},
      {14480000, "2m"},
      {22310000, "1.25m"},
      {43210000, "70cm"},
      {91500000, "33cm"},
      {129600000, "23cm"},
      {240000000, "13cm"},
      {340000000, "9cm"},
      {576000000, "6cm"},
      {1036800000, "3cm"},
      {0, ""},
      {-1407000, ""},
      {99999999999, "submm"},
  };
  // The printed value names the failing row, and the loop carries on to the rest.
  for (const Case& c : cases) EXPECT_EQ(BandOf(c.units), c.band) << c.units;
}

// Codes are trimmed and put in upper case, then matched whole. RTT therefore finds nothing
// although it begins RTTY, and a blank code matches no row.
TEST(ModesTest, LogbookCodesToAdif) {
  struct Case {
    const char* code;
    std::optional<AdifMode> adif;
  };
  const Case cases[] = {
      {"CW", AdifMode{"CW", ""}},
      {"RTY", AdifMode{"RTTY", ""}},
      {"ASC", AdifMode{"RTTY", "ASCI"}},
      {"AMT", AdifMode{"TOR", ""}},
      {"FEC", AdifMode{"TOR", "AMTORFEC"}},
      {"PKT", AdifMode{"PKT", ""}},
      {"SSB", AdifMode{"SSB", ""}},
      {"USB", AdifMode{"SSB", "USB"}},
      {"LSB", AdifMode{"SSB", "LSB"}},
      {"FM ", AdifMode{"FM", ""}},
      {" am", AdifMode{"AM", ""}},
      {"FT8", AdifMode{"FT8", ""}},
      {"FT4", AdifMode{"MFSK", "FT4"}},
      {"TOR", AdifMode{"TOR", ""}},
      {"XYZ", std::nullopt},
      {"RTT", std::nullopt},
      {"   ", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(AdifModeOf(c.code), c.adif) << c.code;
}

TEST(ModesTest, AdifToLogbookCodesKeepingWhatFits) {
  struct Case {
    const char* mode;
    const char* submode;
    const char* code;
    const char* note;
  };
  // The rows follow the fallbacks in LogModeOf: the exact pair, a submode standing alone, the mode
  // without its submode, then the first three letters. TOR with GTOR gives AMT, because TOR alone
  // meets the AMT row first; OLIVIA has no row and is cut to OLI.
  const Case cases[] = {
      {"CW", "", "CW", ""},
      {"RTTY", "", "RTY", ""},
      {"rtty", "asci", "ASC", ""},
      {"TOR", "", "AMT", ""},
      {"TOR", "AMTORFEC", "FEC", ""},
      {"PKT", "", "PKT", ""},
      {"SSB", "", "SSB", ""},
      {"SSB", "USB", "USB", ""},
      {"SSB", "LSB", "LSB", ""},
      {"FM", "", "FM", ""},
      {"MFSK", "FT4", "FT4", ""},
      // Older files: the submode given as the mode, or alone.
      {"ASCI", "", "ASC", ""},
      {"AMTORFEC", "", "FEC", ""},
      {"", "USB", "USB", ""},
      // Pairs the table does not hold.
      {"TOR", "GTOR", "AMT", "SUBMODE GTOR not kept"},
      {"PSK", "PSK31", "PSK", "SUBMODE PSK31 not kept"},
      {"XYZ", "ABC", "XYZ", "SUBMODE ABC not kept"},
      {"OLIVIA", "OLIVIA 8/250", "OLI", "MODE OLIVIA/OLIVIA 8/250 kept as OLI"},
      {"OLIVIA", "", "OLI", "MODE OLIVIA kept as OLI"},
      {"", "PSK31", "PSK", "SUBMODE PSK31 without a MODE"},
      {"QQ", "", "QQ", ""},
  };
  for (const Case& c : cases) {
    const std::optional<LogMode> m = LogModeOf(c.mode, c.submode);
    // Stops the test before an empty result is dereferenced.
    ASSERT_TRUE(m) << c.mode << "/" << c.submode;
    EXPECT_EQ(m->code, c.code) << c.mode << "/" << c.submode;
    EXPECT_EQ(m->note, c.note) << c.mode << "/" << c.submode;
  }
  // Blanks are trimmed before the emptiness check, so they give no result rather than an empty
  // code.
  EXPECT_FALSE(LogModeOf("", ""));
  EXPECT_FALSE(LogModeOf("  ", " "));
}

// The list is written out by hand, so a new row in the table is covered only once its code is
// added here.
TEST(ModesTest, EveryCodeInTheTableComesBackFromItsAdifMode) {
  // TOR alone reads back as ZOL's AMT, so that is the one code that cannot.
  for (const char* code : {"CW",  "RTY", "ASC", "AMT", "FEC", "PKT", "SSB", "USB", "LSB", "AM",
                           "ATV", "CLO", "FAX", "FM",  "FSK", "FT8", "JT4", "JT9", "PAC", "PAX",
                           "PSK", "Q15", "ROS", "T10", "V4",  "VOI", "FT4", "JS8", "Q65", "DMR"}) {
    const std::optional<AdifMode> a = AdifModeOf(code);
    ASSERT_TRUE(a) << code;
    // DMR, for example, becomes DIGITALVOICE with submode DMR, and that pair must find the DMR row
    // again.
    const std::optional<LogMode> back = LogModeOf(a->mode, a->submode);
    ASSERT_TRUE(back) << code;
    EXPECT_EQ(back->code, code);
    // An empty note shows that nothing was dropped or shortened on the way back.
    EXPECT_EQ(back->note, "") << code;
  }
}

}  // namespace
}  // namespace zol::zollog
