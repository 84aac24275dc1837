/*
 * Drives the pick list, the wildcard match and the file picker, feeding keys through a fake
 * console. Key sequences are checked by the number or name they pick, the layout by reading the
 * screen while the list is still open. The picker tests work on real files in a temporary folder,
 * which is built before each test and removed after it.
 */
#include "platform/forms/pick_list.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "fakes/fake_console.h"
#include "fakes/real_files.h"
#include "fakes/temp_folder.h"
#include "platform/forms/pick_file.h"
#include "platform/key_input.h"

namespace zol::forms {
namespace {

namespace scan = platform::scan;
namespace fs = std::filesystem;

// The console is declared before the kit because members are built in that order and the kit takes
// the console.
class PickTest : public ::testing::Test {
 protected:
  testing::FakeConsole fc;
  FormKit kit{fc.console};
};

// Shared first letters and one entry with leading blanks serve the letter jumps. Eight entries in
// three rows make PgDn go 1, 4, 7 and then stop short at 8.
const std::vector<std::string> kStates = {"Alabama", "Alaska",   "Arizona", "Nebraska",
                                          "Nevada",  "New York", "  ohio",  "Oregon"};

TEST_F(PickTest, KeysMoveThroughTheList) {
  struct Case {
    const char* name;
    std::string keys;  // bytes; 0 starts an extended key
    int start;
    int picked;
  };
  // Brace lists keep the leading 0 byte, which would end the string if it were built from a plain
  // literal.
  const std::string up{0, static_cast<char>(scan::kUp)}, down{0, static_cast<char>(scan::kDown)},
      pgdn{0, static_cast<char>(scan::kPgDn)}, pgup{0, static_cast<char>(scan::kPgUp)},
      home{0, static_cast<char>(scan::kHome)}, end{0, static_cast<char>(scan::kEnd)};
  const std::vector<Case> cases = {
      {"Enter on the start", "\r", 1, 1},
      {"start elsewhere", "\r", 5, 5},
      {"Down twice", down + down + "\r", 1, 3},
      {"Up stops at the top", up + up + "\r", 2, 1},
      {"Down stops at the bottom", down + down + "\r", 8, 8},
      {"PgDn moves a window (3 rows)", pgdn + "\r", 1, 4},
      {"PgDn stops at the last", pgdn + pgdn + pgdn + "\r", 1, 8},
      {"PgUp moves a window back", pgup + "\r", 7, 4},
      {"End and Home", end + "\r", 1, 8},
      {"Home", end + home + "\r", 3, 1},
      {"Esc picks nothing", down + "\x1b", 1, 0},
      {"letter goes to the next with it", "N\r", 1, 4},
      {"same letter again goes on", "NN\r", 1, 5},
      {"either case", "Nn\r", 1, 5},
      {"letters wrap round to the top", "NNNN\r", 1, 4},
      {"a from Alabama is Alaska", "a\r", 1, 2},
      {"leading blanks are passed over", "o\r", 1, 7},
      {"a letter with no entry stays", "Z\r", 3, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each key string ends in the Enter or Esc that closes the list, and the check for no pending
    // keys shows that all of it was read.
    fc.keys.Type(c.keys);
    // Rows 5 to 9 are five in all; the double frame takes two, leaving the three that the PgDn and
    // PgUp cases count on.
    EXPECT_EQ(PickList(kit, {20, 5, 40, 9, Frame::Double, "Select State"}, kStates, c.start),
              c.picked);
    EXPECT_EQ(fc.keys.Pending(), 0u);
  }
}

TEST_F(PickTest, WindowLayoutHighlightAndRestore) {
  kit.SetColours({{14, 1}, {4, 7}, {7, 4}});
  fc.screen.GotoXY(3, 3);
  fc.screen.Write("terminal text under the window");
  const platform::ScreenImage before = fc.screen.Image();
  kit.SetPickWindow({10, 5, 25, 9, Frame::Single, "Files"});
  std::vector<std::string> rows;
  fc.keys.Extended(scan::kDown);
  // The window must be read while the list waits, since it is gone once PickList returns. The
  // Enter sent from here then ends the list.
  fc.WhenWaiting([&] {
    for (int r = 5; r <= 9; ++r) rows.push_back(fc.Text(r, 10, 25));
    fc.keys.Key(13);
  });
  // Columns 10 to 25 leave 14 inside the frame, so the long name is cut after "a-rather-long-".
  // The fourth entry has no row to appear in.
  EXPECT_EQ(PickList(kit, {"..", "logs/", "a-rather-long-file-name.txt", "b"}), 2);
  // One row is split into two literals because the "a" after \xB3 would otherwise be read as a
  // further hex digit.
  EXPECT_EQ(rows, (std::vector<std::string>{
                      "\xDA\xC4\xC4\xC4 Files \xC4\xC4\xC4\xC4\xBF",
                      "\xB3..            \xB3",
                      "\xB3logs/         \xB3",
                      "\xB3"
                      "a-rather-long-\xB3",
                      "\xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9",
                  }));
  EXPECT_EQ(fc.screen.Image(), before);
}

TEST_F(PickTest, ScrollsToKeepTheCurrentEntryShown) {
  std::vector<std::string> many;
  for (int i = 1; i <= 30; ++i) many.push_back("entry " + std::to_string(i));
  std::string shown;
  fc.keys.Extended(scan::kEnd);
  fc.WhenWaiting([&] {
    // The inner rows are 2 to 4, so after End entry 30 stands on row 4, the last, with entry 29
    // above it.
    shown = fc.Text(3, 2, 9) + "|" + fc.Text(4, 2, 9);
    fc.keys.Key(27);
  });
  EXPECT_EQ(PickList(kit, {1, 1, 20, 5, Frame::Double, ""}, many), 0);
  EXPECT_EQ(shown, "entry 29|entry 30");
}

TEST_F(PickTest, EmptyListPicksNothing) {
  // With no entries the letter has nothing to move to, and Enter gives 0 rather than the number of
  // a first entry.
  fc.keys.Type("a\r");
  EXPECT_EQ(PickList(kit, {}), 0);
}

TEST(MaskTest, DosWildcards) {
  struct Case {
    const char* name;
    const char* mask;
    bool match;
  };
  const std::vector<Case> cases = {
      {"ZOL.CFG", "*.*", true},      {"MESSAGE", "*.*", true},    {"a.txt", "*.TXT", true},
      {"a.txt.bak", "*.TXT", false}, {"MSG12", "MSG*.*", true},   {"MSG12", "MSG??", true},
      {"MSG123", "MSG??", false},    {"zol.cfg", "Z?L.C*", true}, {"readme", "*.TXT", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesMask(c.name, c.mask), c.match) << c.name << " " << c.mask;
  }
}

// The names mix upper and lower case so that the tests can tell a sort that ignores case from a
// plain byte sort.
class PickFileTest : public PickTest {
 protected:
  void SetUp() override {
    root = testing::MakeTempFolder("zol_pickfile");
    fs::create_directories(root / "logs");
    fs::create_directories(root / "Archive");
    for (const char* f : {"b.txt", "A.TXT", "zol.cfg", ".hidden", "logs/x.log"}) {
      testing::PutFile(root / f, "x");
    }
  }
  void TearDown() override { fs::remove_all(root); }
  platform::PosixFileSystem files;
  fs::path root;
};

TEST_F(PickFileTest, ListsFoldersFirstThenMatchingFilesSorted) {
  // Neither a pipe nor a link that leads nowhere is a file to pick.
  ASSERT_EQ(::mkfifo((root / "pipe.txt").c_str(), 0600), 0);
  fs::create_symlink(root / "gone.txt", root / "link.txt");
  std::vector<std::string> shown;
  for (const FolderEntry& e : ListFolder(files, root, "*.*")) shown.push_back(e.Shown());
  EXPECT_EQ(shown,
            (std::vector<std::string>{"..", "Archive/", "logs/", "A.TXT", "b.txt", "zol.cfg"}));
  shown.clear();
  // "pipe.txt" and "link.txt" fit this mask as well, so it is their kind that keeps them out. The
  // folders appear whatever the mask is.
  for (const FolderEntry& e : ListFolder(files, root, "*.txt")) shown.push_back(e.Shown());
  EXPECT_EQ(shown, (std::vector<std::string>{"..", "Archive/", "logs/", "A.TXT", "b.txt"}));
  EXPECT_EQ(ListFolder(files, root / "missing", "*.*").size(), 1u);  // only ".."
}

TEST_F(PickFileTest, PicksWalksIntoFoldersAndBackUp) {
  const std::string down{0, static_cast<char>(platform::scan::kDown)};
  fc.keys.Type("z\r");
  PickedFile f = PickFile(kit, files, "*.*", root);
  EXPECT_EQ(f.Directory, "");
  EXPECT_EQ(f.Name, "zol.cfg");

  // Into logs/, pick x.log.
  fc.keys.Type("l\r" + down + "\r");
  // The list of logs/ holds ".." and then x.log, so one Down reaches the file.
  f = PickFile(kit, files, "*.*", root);
  EXPECT_EQ(f.Path(), "logs/x.log");

  // Into logs/, back up with "..", then A.TXT.
  fc.keys.Type("l\r\r" + down + down + down + "\r");
  // After going back up, the list starts at ".." again; three Downs pass Archive/ and logs/ to
  // reach A.TXT.
  f = PickFile(kit, files, "*.*", root);
  EXPECT_EQ(f.Path(), "A.TXT");

  // Up out of the start folder: the name carries "../".
  fc.keys.Type("\r");
  // Enter goes up to the parent and Esc leaves from there; the name is still empty although a
  // folder was walked into.
  fc.keys.Key(27);
  f = PickFile(kit, files, "*.*", root / "logs");
  EXPECT_EQ(f.Name, "");
  fc.keys.Type("\rz\r");
  f = PickFile(kit, files, "*.*", root / "logs");
  // In the parent the letter z jumps to zol.cfg, and the path counts from logs/, where the picker
  // started.
  EXPECT_EQ(f.Path(), "../zol.cfg");

  fc.keys.Key(27);
  EXPECT_EQ(PickFile(kit, files, "*.*", root).Path(), "");
}

}  // namespace
}  // namespace zol::forms
