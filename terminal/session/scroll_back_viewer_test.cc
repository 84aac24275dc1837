#include "terminal/session/scroll_back_viewer.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "fakes/zol_fixture.h"
#include "platform/key_input.h"
#include "terminal/session/receive_window.h"
#include "terminal/session/transmit.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;

// The viewer over a history of numbered lines, in PACKET.
class ScrollBackViewTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  ScrollBackViewTest() {
    UseDistinctColours();
    z.ts.Mode = OperatingMode::Packet;
    z.ts.Tr = TrState::Duplex;
    ResetScreen(z);
  }
  // Lines "L1" ... "Ln", with line n as the current (unfinished) line.
  void FillHistory(int n) {
    z.scrollback.Create();
    for (int i = 1; i <= n; ++i) {
      for (char c : "L" + std::to_string(i)) AppendToHistory(z, static_cast<uint8_t>(c));
      if (i < n) AppendToHistory(z, 13);
    }
  }
  // Runs the viewer over keys and returns the first and last line shown (0 when
  // a row is empty) after each key, as the viewer drew them. The viewer's key
  // wait sleeps in steps of a second, so the keys come a second apart and the
  // screen is looked at between them.
  std::vector<std::pair<int, int>> View(const std::vector<uint8_t>& scans) {
    std::vector<std::pair<int, int>> pages;
    const int64_t t0 = clock.MonotonicMs();
    int64_t at = t0 + 500;
    for (uint8_t sc : scans) {
      clock.At(at, [this, sc] { keys.Extended(sc); });
      clock.At(at + 750, [this, &pages] { pages.push_back(Shown()); });
      at += 1000;
    }
    clock.At(at, [this] { keys.Key(27); });
    ViewScrollBack(z);
    return pages;
  }
  std::pair<int, int> Shown() const {
    auto number = [this](int row) {
      const std::string r = screen.RowText(row);
      return r[0] == 'L' ? std::stoi(r.substr(1)) : 0;
    };
    int last = 0;
    for (int row = 1; row <= 16; ++row) {
      if (number(row) != 0) last = number(row);
    }
    return {number(1), last};
  }
};

TEST_F(ScrollBackViewTest, AShortHistoryShowsWholeWhateverTheKey) {
  FillHistory(5);
  const auto pages =
      View({scan::kPgUp, scan::kPgDn, scan::kHome, scan::kEnd, scan::kUp, scan::kDown});
  for (const auto& p : pages) EXPECT_EQ(p, (std::pair<int, int>{1, 5}));
}

TEST_F(ScrollBackViewTest, PagingAndScrollingThroughAHundredLines) {
  FillHistory(100);
  const auto pages = View({scan::kEnd, scan::kUp, scan::kPgDn, scan::kDown, scan::kDown,
                           scan::kPgUp, scan::kHome, scan::kDown, scan::kUp, scan::kPgUp,
                           scan::kPgUp, scan::kPgUp, scan::kPgUp, scan::kPgUp, scan::kPgUp});
  const std::vector<std::pair<int, int>> want = {
      {85, 100},            // End: the last full page
      {85, 100},            // Up at the last line: nothing
      {69, 84},             // PgDn: older
      {68, 83},             // Down: one older line at the top
      {67, 82},  {83, 98},  // PgUp: newer
      {1, 16},              // Home
      {1, 16},              // Down at the top: nothing
      {2, 17},              // Up: one newer line at the bottom
      {18, 33},  {34, 49}, {50, 65},
      {66, 81},  {82, 97}, {85, 100},  // PgUp stops at the last full page
  };
  EXPECT_EQ(pages, want);
}

TEST_F(ScrollBackViewTest, TheViewerShowsItsHelpAndPutsTheScreenBackExactly) {
  FillHistory(30);
  screen.SetCell(platform::CellIndex(5, 20), 'Q', 0x1E);
  screen.GotoXY(7, 19);
  const platform::ScreenImage before = screen.Image();
  std::string status;
  clock.At(5, [&] { status = screen.RowText(17); });
  clock.At(10, [this] {
    keys.Type("a");  // ordinary keys are ignored by the viewer
    keys.Extended(scan::kEnd);
  });
  clock.At(20, [this] { keys.Key(27); });
  ViewScrollBack(z);
  EXPECT_EQ(status, std::string(" HOME start  END end  PGUP  PGDWN  ") + '\x18' + " Scroll Up  " +
                        '\x19' + " Scroll Dwn  F find  ESC return");
  EXPECT_EQ(screen.Image(), before);
  EXPECT_EQ(screen.CursorCol(), 7);
  EXPECT_EQ(screen.CursorRow(), 19);
  EXPECT_TRUE(z.typeahead.Empty());
}

TEST_F(ScrollBackViewTest, AfterTheHistoryWrapsTheViewerCoversTheLast1000Lines) {
  FillHistory(1003);  // lines 1001-1003 overwrote lines 1-3
  const auto pages = View({scan::kHome, scan::kEnd});
  EXPECT_EQ(pages[0], (std::pair<int, int>{4, 19}));
  EXPECT_EQ(pages[1], (std::pair<int, int>{988, 1003}));
}

// A full scroll-back: 1003 lines received, so the history holds lines
// 4-1003 (ordinals 1-1000) and has wrapped. Every line is "L<n> qrz",
// but for the lines given their own text.
class ScrollBackSearchTest : public ScrollBackViewTest {
 protected:
  void Fill(const std::vector<std::pair<int, std::string>>& special) {
    z.scrollback.Create();
    for (int i = 1; i <= 1003; ++i) {
      std::string text = "L" + std::to_string(i) + " qrz";
      for (const auto& [n, t] : special) {
        if (n == i) text = t;
      }
      for (char c : text) AppendToHistory(z, static_cast<uint8_t>(c));
      if (i < 1003) AppendToHistory(z, 13);
    }
    ASSERT_EQ(z.scrollback.Count(), 1000);
  }
  // The ordinal of received line i.
  static int Ordinal(int i) { return i - 3; }

  // Runs the viewer: each step's keys a second after the last (the viewer's
  // key wait sleeps in steps of a second), the screen looked at between
  // them; Esc after the last.
  std::vector<platform::ScreenImage> View(const std::vector<std::string>& steps) {
    std::vector<platform::ScreenImage> shown;
    int64_t at = clock.MonotonicMs() + 500;
    for (const std::string& keys_of_step : steps) {
      clock.At(at, [this, keys_of_step] { keys.Type(keys_of_step); });
      clock.At(at + 750, [this, &shown] { shown.push_back(screen.Image()); });
      at += 1000;
    }
    clock.At(at, [this] { keys.Key(27); });
    ViewScrollBack(z);
    return shown;
  }
  static std::string RowOf(const platform::ScreenImage& img, int row) {
    std::string text;
    for (int col = 1; col <= 80; ++col) {
      text.push_back(static_cast<char>(img[2 * platform::CellIndex(col, row)]));
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
  }
  static uint8_t AttrOf(const platform::ScreenImage& img, int col, int row) {
    return img[2 * platform::CellIndex(col, row) + 1];
  }
  // The receive window's row (1-16) showing the line that starts with `start`; 0 when none.
  static int RowShowing(const platform::ScreenImage& img, const std::string& start) {
    for (int row = 1; row <= 16; ++row) {
      if (RowOf(img, row).starts_with(start)) return row;
    }
    return 0;
  }
  // The columns (1-based) of `row` drawn in the highlight (the receive colours turned round).
  static std::vector<int> Highlighted(const platform::ScreenImage& img, int row) {
    std::vector<int> cols;
    for (int col = 1; col <= 80; ++col) {
      if (AttrOf(img, col, row) == 0x70) cols.push_back(col);
    }
    return cols;
  }
  static std::vector<int> Columns(int from, int to) {
    std::vector<int> v;
    for (int c = from; c <= to; ++c) v.push_back(c);
    return v;
  }
};

TEST_F(ScrollBackSearchTest, FindOlderGoesFromTheNewestPlaceToTheOldestIgnoringCase) {
  const std::string full_line = std::string(75, '-') + "cq cQ";  // all 80 columns
  Fill({{4, "N0CALL at the very first line"},
        {200, "de N0CALL"},
        {500, "n0call n0call"},
        {640, "xx N0Call"},
        {1003, "ending with n0caLL"},
        {700, full_line},
        {701, "aaa"}});
  const ScrollBack& h = z.scrollback;
  const HistoryPlace all{h.Count() + 1, 0};
  std::vector<HistoryPlace> found;
  for (std::optional<HistoryPlace> at = FindOlder(h, "n0CALL", all); at;
       at = FindOlder(h, "n0CALL", *at)) {
    found.push_back(*at);
  }
  EXPECT_EQ(found, (std::vector<HistoryPlace>{{Ordinal(1003), 12},
                                              {Ordinal(640), 3},
                                              {Ordinal(500), 7},
                                              {Ordinal(500), 0},
                                              {Ordinal(200), 3},
                                              {Ordinal(4), 0}}));

  struct Case {
    std::string text;
    HistoryPlace before;
    std::optional<HistoryPlace> at;
  } cases[] = {
      {"L1002 QRZ", all, HistoryPlace{Ordinal(1002), 0}},
      {"cq", all, HistoryPlace{Ordinal(700), 78}},  // the last columns of a full line
      {"aa", all, HistoryPlace{Ordinal(701), 1}},   // overlapping matches, right one first
      {"aa", {Ordinal(701), 1}, HistoryPlace{Ordinal(701), 0}},
      {"aa", {Ordinal(701), 0}, std::nullopt},
      {"qrz", {Ordinal(1002), 0}, HistoryPlace{Ordinal(1001), 6}},
      // Ordinal 1, the oldest line kept, is received line 4 with its own text.
      {"qrz", {2, 0}, std::nullopt},
      {"L3 qrz", all, std::nullopt},  // wrapped away
      {"", all, std::nullopt},
      {"nowhere", all, std::nullopt},
      {std::string(81, 'x'), all, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(FindOlder(h, c.text, c.before), c.at);
  }
}

TEST_F(ScrollBackSearchTest, FindShowsTheLineAndHighlightsTheMatchThenTheNextOlderOne) {
  Fill({{200, "de N0CALL k"}, {640, "xx n0call"}, {990, "CQ N0CALL"}});
  const std::string status_help = std::string(" HOME start  END end  PGUP  PGDWN  ") + '\x18' +
                                  " Scroll Up  " + '\x19' + " Scroll Dwn  F find  ESC return";
  const platform::ScreenImage before = screen.Image();
  std::string prompt;
  // What the status row shows while the prompt waits for its text.
  clock.At(clock.MonotonicMs() + 1400, [&] { prompt = screen.RowText(17); });
  const std::vector<platform::ScreenImage> shown = View({
      "F",         // asks
      "n0call\r",  // the newest: line 990
      "F",         // at once the next older: 640
      "f",         // 200
      "F",         // no older one
      "x",         // any key takes the notice away
  });
  ASSERT_EQ(shown.size(), 6u);
  EXPECT_EQ(prompt.substr(0, 8), "  Find: ");
  EXPECT_EQ(RowOf(shown[0], 17), "  Find:");

  struct Expect {
    std::string line;
    std::vector<int> highlighted;
  } finds[] = {
      {"CQ N0CALL", Columns(4, 9)}, {"xx n0call", Columns(4, 9)}, {"de N0CALL k", Columns(4, 9)}};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(finds[i].line);
    const platform::ScreenImage& img = shown[1 + i];
    const int row = RowShowing(img, finds[i].line);
    ASSERT_GT(row, 0) << "the found line is not shown";
    EXPECT_EQ(Highlighted(img, row), finds[i].highlighted);
    // Nothing else is highlighted, and the rest of the line keeps its colours.
    for (int r = 1; r <= 16; ++r) {
      if (r != row) {
        EXPECT_TRUE(Highlighted(img, r).empty()) << r;
      }
    }
    EXPECT_EQ(AttrOf(img, 1, row), 0x07);
    EXPECT_EQ(RowOf(img, 17), status_help);
  }
  EXPECT_EQ(RowOf(shown[4], 17), "  \"n0call\" not found");
  EXPECT_EQ(RowOf(shown[5], 17), status_help);
  EXPECT_EQ(screen.Image(), before);  // Esc puts the screen back
}

TEST_F(ScrollBackSearchTest, AskingAgainOffersTheLastTextAndAnotherTextStartsFromTheNewest) {
  Fill({{300, "73 de W1AW"}, {600, "W1AW qrz"}, {800, "qsl N0CALL"}, {900, "w1aw again"}});
  const std::vector<platform::ScreenImage> shown = View({
      "Fw1aw\r",                                 // 900
      std::string("\0", 1) + char(scan::kHome),  // another key: F asks again
      "F",                                       // offers "w1aw"
      "\r",                                      // Enter takes it: on from 900 to 600
      std::string("\0", 1) + char(scan::kEnd),
      "Fn0call\r",  // another text: from the newest, 800
      std::string("\0", 1) + char(scan::kEnd),
      "Fzzz\r",   // not found
      "F\r",      // Enter on the offered "zzz": still not found
      "F\x1b\r",  // Esc clears the offer, Enter on nothing: no search
  });
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_GT(RowShowing(shown[0], "w1aw again"), 0);
  EXPECT_EQ(RowShowing(shown[1], "L4 qrz"), 1);  // Home
  EXPECT_EQ(RowOf(shown[2], 17), "  Find: w1aw");
  const int row = RowShowing(shown[3], "W1AW qrz");
  ASSERT_GT(row, 0);
  EXPECT_EQ(Highlighted(shown[3], row), Columns(1, 4));
  EXPECT_GT(RowShowing(shown[5], "qsl N0CALL"), 0);
  EXPECT_EQ(RowOf(shown[7], 17), "  \"zzz\" not found");
  EXPECT_EQ(RowOf(shown[8], 17), "  \"zzz\" not found");
  EXPECT_EQ(RowOf(shown[9], 17).substr(0, 11), " HOME start");
}

}  // namespace
}  // namespace zol::terminal
