#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "databases/station_databases.h"
#include "fakes/temp_folder.h"
#include "fakes/throwing_halt.h"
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

class LogbookHookTest : public testing::InTempFolderTest, protected testing::ZolHarness {
 protected:
  void SetUp() override {
    InTempFolderTest::SetUp();
    AsAfterStartUp();
    ws_ = std::make_unique<dbase::Workspace>(files_, clock, halt_);
    ws_->SetSyncWrites(false);
    ASSERT_TRUE(databases::OpenStationDatabases(*ws_, z.station, "ZUDADA", z.screen));
    z.screen.FullScreenWindow();
    z.screen.ClrScr();
    for (int row = 1; row <= 25; ++row) {
      z.screen.GotoXY(1, row);
      z.screen.Write("terminal row " + std::to_string(row));
    }
    z.ts.ReceiveCursor = {7, 5};
  }
  void TearDown() override {
    ws_.reset();
    InTempFolderTest::TearDown();
  }

  platform::PosixFileSystem files_;
  testing::ThrowingHalt halt_;
  std::unique_ptr<dbase::Workspace> ws_;
};

TEST_F(LogbookHookTest, F10RunsTheViewerAndGivesTheTerminalScreenBack) {
  z.db = ws_.get();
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
  ASSERT_TRUE(ws_->Select(databases::kLogbookArea));
  EXPECT_EQ(ws_->RecCount(), 2);
  ASSERT_TRUE(ws_->GO(2));
  EXPECT_EQ(z.station.log.CALLSIGN, "W1AW     ");
}

TEST_F(LogbookHookTest, WithoutDatabasesF10IsQuiet) {
  platform::ScreenImage before;
  z.screen.Save(before);
  keys.Type("Q");
  OpenLogbook(z);
  EXPECT_EQ(keys.Pending(), 1u);
  EXPECT_TRUE(z.screen.Image() == before);
}

}  // namespace
}  // namespace zol::terminal
