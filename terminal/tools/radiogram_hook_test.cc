/*
 * Opens the radiogram viewer over a known screen and checks that the form appears and the screen
 * comes back. A callback on the fake clock reads a row of the form and types q while the viewer is
 * running inside the call.
 */
#include <gtest/gtest.h>

#include "databases/radiogram_record.h"
#include "fakes/zol_fixture.h"
#include "platform/dbase/workspace.h"
#include "terminal/session/tool_hooks.h"

namespace zol::terminal {
namespace {

// The radiogram file in files in memory.
class RadiogramHookTest : public ::testing::Test, protected testing::ZolHarness {};

TEST_F(RadiogramHookTest, AltNShowsTheRadiogramsAndPutsTheTerminalBack) {
  AsAfterStartUp();
  for (int cell = 0; cell < platform::kScreenCells; ++cell) screen.SetCell(cell, '.', 0x07);
  const platform::ScreenImage before = screen.Image();

  dbase::Workspace& ws = db;
  ws.SetSyncWrites(false);
  z.cfg.NtsDatabaseFile.clear();
  ASSERT_TRUE(databases::OpenRadiogramFile(ws, z.radiograms, z.cfg.NtsDatabaseFile, screen, z.kit));
  EXPECT_EQ(z.cfg.NtsDatabaseFile, "DAVIZIR.DBF");
  screen.Restore(before);
  // Area 1 is selected first, so finding area 3 afterwards shows that the call changed the
  // selection.
  ws.Select(1);

  std::string form_row;
  clock.After(5000, [&] {
    form_row = RowFrom(3, 6, 10);
    keys.Type("q");
  });
  OpenRadiogramViewer(z);
  EXPECT_EQ(form_row, "\xBA  Nbr  P ");
  EXPECT_EQ(screen.Image(), before);
  EXPECT_EQ(ws.Selected(), 3);
  EXPECT_TRUE(memory.Exists("DAVIZIR.DBF"));
}

}  // namespace
}  // namespace zol::terminal
