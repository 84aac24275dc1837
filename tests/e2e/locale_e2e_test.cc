// The real zol against tncsim on terminals whose character set is not UTF-8,
// each read as such a terminal reads its bytes: an ASCII terminal behind
// LANG=C, a Latin-1 locale that is not installed (so known by its name only),
// and an installed Latin-1 locale on a Latin-1 terminal. Frames come in the
// terminal's line-drawing set and symbols as ASCII look-alikes or Latin-1
// characters, on the terminal screen, a help page and the logbook, never as
// UTF-8; on the Latin-1 terminal a typed e-acute is an e-acute.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/pty_program.h"
#include "e2e/station.h"
#include "fakes/test_locale.h"

namespace zol::e2e {
namespace {

constexpr std::string_view kPacketHelp = " ALT <D>is<K>onnect  <L>calllist";

struct NarrowTerminal {
  const char* name;
  std::string lang;
  bool installed_latin1 = false;  // the build's Latin-1 locale, on a Latin-1 terminal
  // What the terminal shows of a monitored packet holding e-acute, a
  // double-lined frame, a pound sign and a degree sign.
  std::string packet;
  std::string typed_name, shown_name;  // the logbook's Name field: typed, shown
};

void PrintTo(const NarrowTerminal& t, std::ostream* os) { *os << t.name; }

// True when `out` holds a character of two or more bytes in UTF-8.
bool HoldsUtf8(const std::string& out) {
  for (size_t i = 0; i < out.size(); ++i) {
    const auto lead = static_cast<unsigned char>(out[i]);
    const size_t len = lead >= 0xF0 && lead <= 0xF4   ? 4
                       : lead >= 0xE0 && lead <= 0xEF ? 3
                       : lead >= 0xC2 && lead <= 0xDF ? 2
                                                      : 0;
    if (len == 0 || i + len > out.size()) continue;
    size_t k = 1;
    while (k < len && (static_cast<unsigned char>(out[i + k]) & 0xC0) == 0x80) ++k;
    if (k == len) return true;
  }
  return false;
}

// A glyph of the VT100 line-drawing set as the emulator shows it: lines and
// corners, and the set's few symbols (diamond, shade, degree, plus-minus,
// pound, centred dot, pi, the comparisons and the scan lines).
bool InLineDrawingSet(char32_t g) {
  static const std::u32string kSymbols =
      U"\u25c6\u2592\u00b0\u00b1\u00a3\u00b7\u03c0\u2264\u2265\u2260\u23ba\u23bb\u23bc\u23bd";
  return (g >= 0x2500 && g <= 0x257F) || kSymbols.find(g) != std::u32string::npos;
}

class NarrowTerminalE2eTest : public ::testing::TestWithParam<NarrowTerminal> {
 protected:
  void SetUp() override {
    const NarrowTerminal& t = GetParam();
    LaunchOptions launch;
    launch.env = {{"LANG", t.lang}, {"ZOL_COM1", station_.Link()}};
    if (t.installed_latin1) {
      const std::string dir = zol::testing::Latin1LocaleDir();
      if (dir.empty()) GTEST_SKIP() << "the build made no Latin-1 test locale";
      launch.env.emplace_back("LOCPATH", dir);
    }
    launch.utf8 = false;
    launch.latin1 = t.installed_latin1;
    // A monitored packet with code-page-437 letters, frame and symbols.
    std::ofstream(station_.Dir() + "/traffic.txt")
        << "[MON] N2CALL>CQ <UI>: caf\x82 \xC9\xCD\xBB \x9C"
           "5 \xF8\n";
    // Sped up, so that the monitored packet comes within a second.
    ASSERT_TRUE(
        station_.StartSimulator({"--traffic", station_.Dir() + "/traffic.txt", "--speedup", "10"}));
    ASSERT_TRUE(station_.StartZol(std::move(launch)));
    zol_ = station_.Zol();
    ASSERT_TRUE(Until([&] { return zol_->RowText(25).find(kPacketHelp) == 0; }))
        << zol_->ScreenText();
  }

  bool Until(const std::function<bool()>& done) { return station_.WaitUntil(done); }
  bool UntilText(std::string_view text) {
    return Until([&] { return zol_->ScreenText().find(text) != std::string::npos; });
  }
  // Nothing on the screen but ASCII, the line-drawing set and (on the
  // Latin-1 terminal) Latin-1; nothing written in UTF-8.
  void ExpectNarrowScreen(const char* where) {
    const bool latin1 = GetParam().installed_latin1;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const char32_t g = zol_->Cell(col, row).glyph;
        EXPECT_TRUE((g >= 0x20 && g < 0x7F) || InLineDrawingSet(g) ||
                    (latin1 && g >= 0xA0 && g <= 0xFF))
            << where << ": column " << col << ", row " << row << " shows U+" << std::hex << int(g);
      }
    }
    EXPECT_FALSE(HoldsUtf8(zol_->Output())) << where;
    if (!latin1) {
      for (char c : zol_->Output()) {
        ASSERT_LT(static_cast<unsigned char>(c), 0x80) << where << ": a byte past ASCII";
      }
    }
  }

  Station station_;
  PtyProgram* zol_ = nullptr;
};

TEST_P(NarrowTerminalE2eTest, FramesAndSymbolsInTheTerminalsOwnCharacters) {
  const NarrowTerminal& t = GetParam();
  // The terminal screen: received text, and the typed line with its bell and
  // Enter marks.
  ASSERT_TRUE(UntilText(t.packet)) << zol_->ScreenText();
  zol_->Send("ab\x07\r");
  ASSERT_TRUE(Until([&] { return zol_->RowText(18) == "ab#v"; })) << zol_->RowText(18);
  ExpectNarrowScreen("terminal screen");

  // A help page: its double-lined frame drawn single.
  zol_->Send(keys::kF1);
  ASSERT_TRUE(UntilText("ZOL help 1 of 3")) << zol_->ScreenText();
  ASSERT_TRUE(Until([&] { return zol_->RowText(25).rfind("\u2514\u2500", 0) == 0; }));
  EXPECT_EQ(
      zol_->RowText(1), "\u250c" + [] {
        std::string s;
        for (int i = 0; i < 17; ++i) s += "\u2500";
        s += " ZOL help 1 of 3: typing and function keys ";
        for (int i = 0; i < 18; ++i) s += "\u2500";
        return s;
      }() + "\u2510");
  EXPECT_EQ(zol_->RowText(7),
            "\u2502 Enter       ends the line, shown v;  \u2502 F3        clear the transmit "
            "window;  \u2502");
  EXPECT_EQ(zol_->RowText(15),
            "\u2502 Ctrl-G      bell, shown #            \u2502 F7        send a text file "
            "(or Alt-F) \u2502");
  ExpectNarrowScreen("help page");
  zol_->SendEsc();
  ASSERT_TRUE(Until([&] { return zol_->RowText(25).find(kPacketHelp) == 0; }));

  // The logbook, a new contact: its frames, and a name typed on this terminal.
  zol_->Send(keys::kF10);
  ASSERT_TRUE(UntilText("Record #")) << zol_->ScreenText();
  zol_->Send("A");
  ASSERT_TRUE(UntilText("Record #    2")) << zol_->ScreenText();
  zol_->Send("K1ABC\r");
  zol_->Send(t.typed_name);
  ASSERT_TRUE(UntilText("\u2502Name  " + t.shown_name + " ")) << zol_->ScreenText();
  EXPECT_NE(zol_->ScreenText().find(
                "\u251c\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
                "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u253c"),
            std::string::npos)
      << zol_->ScreenText();
  ExpectNarrowScreen("logbook");
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, NarrowTerminalE2eTest,
    ::testing::Values(NarrowTerminal{"AsciiBehindLangC", "C", false,
                                     "N2CALL>CQ <UI>: cafe \u250c\u2500\u2510 \u00a35 \u00b0",
                                     "Jose", "Jose"},
                      NarrowTerminal{"Latin1NotInstalled", "xx_XX.ISO-8859-1", false,
                                     "N2CALL>CQ <UI>: cafe \u250c\u2500\u2510 \u00a35 \u00b0",
                                     "Jose", "Jose"},
                      NarrowTerminal{"Latin1", zol::testing::kLatin1Locale, true,
                                     "N2CALL>CQ <UI>: caf\u00e9 \u250c\u2500\u2510 \u00a35 \u00b0",
                                     "Jos\xe9", "Jos\u00e9"}),
    [](const ::testing::TestParamInfo<NarrowTerminal>& info) { return info.param.name; });

}  // namespace
}  // namespace zol::e2e
