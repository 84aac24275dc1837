#include <gtest/gtest.h>

#include "databases/radiogram_record.h"
#include "fakes/temp_folder.h"
#include "fakes/throwing_halt.h"
#include "fakes/zol_fixture.h"
#include "platform/dbase/workspace.h"
#include "platform/file_system.h"
#include "terminal/session/tool_hooks.h"

namespace zol::terminal {
namespace {

class RadiogramHookTest : public zol::testing::InTempFolderTest, protected testing::ZolHarness {};

TEST_F(RadiogramHookTest, AltNShowsTheRadiogramsAndPutsTheTerminalBack) {
  AsAfterStartUp();
  for (int cell = 0; cell < platform::kScreenCells; ++cell) screen.SetCell(cell, '.', 0x07);
  const platform::ScreenImage before = screen.Image();

  OpenRadiogramViewer(z);  // no databases in this run: nothing happens
  EXPECT_EQ(screen.Image(), before);
  EXPECT_EQ(keys.Pending(), 0u);

  platform::PosixFileSystem files;
  testing::ThrowingHalt halt;
  dbase::Workspace ws(files, clock, halt);
  ws.SetSyncWrites(false);
  z.db = &ws;
  z.cfg.NtsDatabaseFile.clear();
  ASSERT_TRUE(databases::OpenRadiogramFile(ws, z.radiograms, z.cfg.NtsDatabaseFile, screen, z.kit));
  EXPECT_EQ(z.cfg.NtsDatabaseFile, "DAVIZIR.DBF");
  screen.Restore(before);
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
  z.db = nullptr;
}

}  // namespace
}  // namespace zol::terminal
