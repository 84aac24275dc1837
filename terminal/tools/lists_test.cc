#include "terminal/tools/lists.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "databases/station_databases.h"
#include "fakes/fake_tnc.h"
#include "fakes/zol_fixture.h"
#include "platform/dbase/workspace.h"
#include "platform/file_system.h"
#include "platform/key_input.h"
#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/tool_hooks.h"
#include "terminal/session/transmit.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;

std::string Ext(uint8_t code) { return std::string{'\0', static_cast<char>(code)}; }
std::string Pad(std::string s, size_t width) {
  s.resize(width, ' ');
  return s;
}

const std::string kDown = Ext(scan::kDown);
const std::string kAltL = Ext(scan::kAltL);
const std::string kAltK = Ext(scan::kAltK);
const std::string kF9 = Ext(scan::kF9);

// The first key (an extended key is two bytes) is typed at once, the other
// bytes 1.5 s apart on the fake clock (longer than one wait for a key, so
// they come one at a time and none is pending early); the key handling runs until
// the first key's action has read them all.
void TypeSlowly(testing::ZolHarness& h, const std::string& bytes) {
  const size_t first = !bytes.empty() && bytes[0] == '\0' ? 2 : 1;
  h.keys.Type(bytes.substr(0, first));
  for (size_t i = first; i < bytes.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(bytes[i]);
    h.clock.After(static_cast<int64_t>(1500 * (i - first + 1)), [&h, b] { h.keys.Key(b); });
  }
  while (h.keys.Pending() > 0) PollKeyboard(h.z);
  // Every key was read by that action: none is still to come.
  h.clock.Advance(static_cast<int64_t>(1500 * bytes.size()));
  EXPECT_EQ(h.keys.Pending(), 0u) << "keys left unread";
}

// A Zol after start-up with the station databases open in files in memory:
// the call list holds its one blank record.
class CallListTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  void SetUp() override {
    db.SetSyncWrites(false);
    ASSERT_TRUE(databases::OpenStationDatabases(db, z.station, "ZUDADA", z.screen));
    AsAfterStartUp();
    ResetScreen(z);
  }
  // Appends stations to the call list and goes back to its first record.
  void AddStations(const std::vector<std::pair<std::string, std::string>>& stations) {
    ASSERT_TRUE(db.Select(databases::kCallListArea));
    for (const auto& [name, route] : stations) {
      db.ClearRecord();
      z.station.calls.NAME = Pad(name, 10);
      z.station.calls.ROUTING = Pad(route, 30);
      ASSERT_TRUE(db.Append());
    }
    db.GoTop();
  }
  // Types the keys into the terminal's key handling: the first key at once,
  // the others one by one, each after a wait in which the screen is shown.
  void Press(const std::string& bytes) { TypeSlowly(*this, bytes); }
  std::string StatusRowText() const { return screen.RowText(z.cfg.StatusLine); }

  testing::FakeTnc tnc{serial, clock};
};

TEST_F(CallListTest, TheRouteLeftOnBecomesTheConnectPathOnTheStatusLineAndInTheConnect) {
  const std::string route = "W1AW V KB2XYZ-1,N3DEF-2";
  AddStations({{"KB2XYZ", "KB2XYZ"}, {"W1AW", route}});
  ASSERT_TRUE(db.Select(databases::kLogbookArea));  // the logbook was used last
  display.watch_row = 1;
  platform::ScreenImage before;
  screen.Save(before);

  // The blank first record, then down two to W1AW's record, and Esc.
  Press(kAltL + kDown + kDown + "\x1b");
  EXPECT_EQ(z.ts.PacketCall, Pad(route, 30));
  EXPECT_EQ(StatusRowText().substr(29, 6 + route.size()), "Call: " + route);
  EXPECT_EQ(db.Selected(), databases::kCallListArea);
  // The table was shown in its double frame from the top left, and the
  // terminal screen is back as it was, but for the status line.
  bool framed = false;
  for (const std::string& row : display.shown) {
    framed = framed || (row.front() == '\xC9' && row.back() == '\xBB');
  }
  EXPECT_TRUE(framed) << "no double frame across row 1";
  platform::ScreenImage after;
  screen.Save(after);
  for (int row = 1; row <= platform::kScreenRows; ++row) {
    if (row == z.cfg.StatusLine) continue;
    for (int col = 1; col <= platform::kScreenCols; ++col) {
      const size_t at = 2 * platform::CellIndex(col, row);
      ASSERT_EQ(after[at], before[at]) << "col " << col << " row " << row;
      ASSERT_EQ(after[at + 1], before[at + 1]) << "col " << col << " row " << row;
    }
  }

  // The connect key sends the whole field, its trailing blanks included.
  tnc.ClearLog();
  Press(kAltK);
  EXPECT_NE(tnc.Sent().find("C " + Pad(route, 30) + "\r"), std::string::npos) << tnc.Sent();
}

TEST_F(CallListTest, EnterEndsTheTableAsEscDoesAndAnEditLeftWithEscIsDropped) {
  AddStations({{"N3DEF", "N3DEF V WIDE2-1"}});
  Press(kAltL + kDown + "\r");
  EXPECT_EQ(z.ts.PacketCall, Pad("N3DEF V WIDE2-1", 30));

  // F2 edits the row; Esc drops the change, a second Esc ends the table.
  const std::string edit = Ext(scan::kF2) + "\t\x19K9ZZZ";  // Ctrl-Y blanks the field
  Press(kAltL + edit + "\x1b" + "\x1b");
  EXPECT_EQ(z.ts.PacketCall, Pad("N3DEF V WIDE2-1", 30));
  db.GO(2);
  EXPECT_EQ(z.station.calls.ROUTING, Pad("N3DEF V WIDE2-1", 30));

  // Saved with Ctrl-W, the edited route is written and becomes the call.
  Press(kAltL + edit + "\x17" + "\x1b");
  EXPECT_EQ(z.ts.PacketCall, Pad("K9ZZZ", 30));
  db.GoTop();
  db.GO(2);
  EXPECT_EQ(z.station.calls.ROUTING, Pad("K9ZZZ", 30));
}

TEST_F(CallListTest, AFreshOrEmptiedCallListGivesThirtyBlanks) {
  Press(kAltL + "\x1b");
  EXPECT_EQ(z.ts.PacketCall, std::string(30, ' '));
  EXPECT_EQ(StatusRowText().substr(29, 6), "Call: ");

  // Every record deleted and packed in the table leaves the buffer blank.
  AddStations({{"W1AW", "W1AW"}});
  z.ts.PacketCall = "old";
  Press(kAltL + "\x15" + kDown + "\x15" + Ext(scan::kF4) + "\x1b");
  EXPECT_EQ(db.RecCount(), 0);
  EXPECT_EQ(z.ts.PacketCall, std::string(30, ' '));
  // Not empty, so the connect key still sends it.
  tnc.ClearLog();
  Press(kAltK);
  EXPECT_NE(tnc.Sent().find("C " + std::string(30, ' ') + "\r"), std::string::npos);
}

TEST_F(CallListTest, AControlCharacterInTheRouteCannotStartAnotherTncCommand) {
  // A file written by another program: a CR and a Ctrl-C inside the route.
  AddStations({{"W1AW", "W1AW\rD\x03X"}});
  Press(kAltL + kDown + "\x1b");
  EXPECT_EQ(z.ts.PacketCall, Pad("W1AW D X", 30));
}

TEST_F(CallListTest, WithoutTheCallListOpenNothingIsShownAndTheCallStays) {
  z.ts.PacketCall = "W1AW";
  db.CloseAll();
  BrowseCallList(z);
  EXPECT_EQ(z.ts.PacketCall, "W1AW");
  EXPECT_EQ(keys.Pending(), 0u);
}

class CountryListTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  CountryListTest() {
    AsAfterStartUp();
    ResetScreen(z);
  }
  // Where `text` stood in the first frame of the watched row that had it.
  size_t ShownAt(const std::string& text) const {
    for (const std::string& row : display.shown) {
      if (row.find(text) != std::string::npos) return row.find(text);
    }
    return std::string::npos;
  }
};

TEST_F(CountryListTest, LettersMoveToTheNextEntryStartingWithThemInEitherCase) {
  z.countries.Entries = {"Afghanistan YA", "Gabon TR",   "  germany DL",
                         "Ghana 9G",       "Bolivia CP", "guam KH2"};
  struct Case {
    const char* keys;
    int ends_on;
  };
  const std::vector<Case> cases = {
      {"\r", 1},  {"g\r", 2},  {"gg\r", 3}, {"ggg\r", 4}, {"gggg\r", 6}, {"ggggg\r", 2},
      {"G\r", 2}, {"gG\r", 3}, {"b\r", 5},  {"z\r", 1},   {"g\x1b", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    keys.Type(c.keys);
    EXPECT_EQ(ShowCountryList(z), c.ends_on);
    EXPECT_EQ(keys.Pending(), 0u);
  }
}

TEST_F(CountryListTest, F9ShowsTheListInItsWindowAndGivesTheScreenBack) {
  const std::string widest(36, 'W');
  z.countries.Entries = {widest, "Belgium ON"};
  z.ts.PacketCall = "W1AW";
  platform::ScreenImage before;
  screen.Save(before);
  const int col = screen.CursorCol(), row = screen.CursorRow();
  display.watch_row = 3;
  TypeSlowly(*this, kF9 + "\x1b");
  // The first entry fills the inside of the frame, columns 22-57.
  EXPECT_TRUE(display.Showed("\xBA" + widest + "\xBA"));
  EXPECT_EQ(ShownAt("\xBA" + widest), 20u);
  platform::ScreenImage after;
  screen.Save(after);
  EXPECT_EQ(after, before);
  EXPECT_EQ(screen.CursorCol(), col);
  EXPECT_EQ(screen.CursorRow(), row);
  EXPECT_EQ(z.ts.PacketCall, "W1AW");
}

TEST_F(CountryListTest, TitleAndAnEmptyList) {
  display.watch_row = 2;
  TypeSlowly(*this, kF9 + "\x1b");
  const size_t title = ShownAt("List of Countries");
  ASSERT_NE(title, std::string::npos);
  // Centred in the top border between columns 21 and 58.
  EXPECT_GT(title, 20u);
  EXPECT_LT(title + 17, 58u);
}

}  // namespace
}  // namespace zol::terminal
