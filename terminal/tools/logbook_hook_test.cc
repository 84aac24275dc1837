/*
 * Drives the logbook viewer through the terminal's key handling and checks that the terminal gets
 * its screen back. The fixture opens the databases in memory and fills 25 rows with known text.
 * The test queues F10 and the viewer's keys together, so a single dispatch of F10 consumes them
 * inside the viewer, and then compares screen, cursor and log record.
 */
#include <gtest/gtest.h>

#include <string>

#include "databases/station_databases.h"
#include "fakes/zol_fixture.h"
#include "platform/dbase/workspace.h"
#include "platform/key_input.h"
#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/tool_hooks.h"
#include "terminal/session/transmit.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;

// The station's databases in files in memory.
class LogbookHookTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  void SetUp() override {
    AsAfterStartUp();
    db.SetSyncWrites(false);
    ASSERT_TRUE(databases::OpenStationDatabases(db, z.station, "ZUDADA", z.screen));
    z.screen.FullScreenWindow();
    z.screen.ClrScr();
    for (int row = 1; row <= 25; ++row) {
      z.screen.GotoXY(1, row);
      z.screen.Write("terminal row " + std::to_string(row));
    }
    // The cursor is expected back at this column and row, 7 and 5, after the viewer.
    z.ts.ReceiveCursor = {7, 5};
  }
};

TEST_F(LogbookHookTest, F10RunsTheViewerAndGivesTheTerminalScreenBack) {
  TurnToReceive(z);  // as F10 does first: it repaints the status line
  platform::ScreenImage before;
  z.screen.Save(before);
  keys.Extended(scan::kF10);
  keys.Type("A");
  keys.Type("w1aw\r\x17");  // a contact, accepted
  keys.Type("Q");
  while (keys.Pending() > 0) PollKeyboard(z);
  EXPECT_TRUE(z.screen.Image() == before);
  EXPECT_EQ(z.screen.CursorCol(), 7);
  EXPECT_EQ(z.screen.CursorRow(), 5);
  EXPECT_TRUE(z.screen.CursorVisible());
  ASSERT_TRUE(db.Select(databases::kLogbookArea));
  // The accepted contact is record 2, with its call in upper case and padded to nine characters.
  EXPECT_EQ(db.RecCount(), 2);
  ASSERT_TRUE(db.GO(2));
  EXPECT_EQ(z.station.log.CALLSIGN, "W1AW     ");
}

}  // namespace
}  // namespace zol::terminal
