/*
 * Checks the image loader and the folder search, first on made-up data and then on the ZOL.IMG
 * that the build produced. The made-up records each have their own fill byte, so a record that is
 * misplaced or half filled shows up. File access in those tests goes through an in-memory file
 * system wrapped by one that can inject faults. The BuiltImage tests load the real file afresh in
 * SetUp and compare fixed columns and rows with the places where values, letters and prompts are
 * expected.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "config/config_file.h"
#include "config/image_file.h"
#include "fakes/faulty_file_system.h"
#include "fakes/memory_file_system.h"
#include "fakes/real_files.h"
#include "fakes/temp_folder.h"

namespace zol::config {
namespace {
namespace fs = std::filesystem;
using platform::CellIndex;
using platform::ScreenImage;

// A file with no text to give comes back empty, which the size check in BuiltImage's SetUp then
// reports.
std::string Slurp(const fs::path& p) { return zol::testing::FileText(p).value_or(""); }

// Record r (0-3) of a test image: every byte is 'a' + r.
std::string Records(int count) {
  std::string bytes;
  // A count of 5 adds a record of 'e' beyond the four the store can hold.
  for (int r = 0; r < count; ++r) bytes.append(kImageRecordSize, static_cast<char>('a' + r));
  return bytes;
}

// The pointers are in file order and point into `s`, so they are valid only as long as it lives.
std::array<const ScreenImage*, 4> RecordsOf(const ImageStore& s) {
  return {&s.HelpPage[0], &s.HelpPage[1], &s.HelpPage[2], &s.ConfigForm};
}

// How many leading records hold their test bytes, checking the rest are all zero.
int WholeRecords(const ImageStore& s) {
  int whole = 0;
  for (int r = 0; r < 4; ++r) {
    const ScreenImage& img = *RecordsOf(s)[r];
    const auto want = static_cast<uint8_t>('a' + r);
    if (std::all_of(img.begin(), img.end(), [&](uint8_t b) { return b == want; })) {
      // `whole` equals `r` only while every earlier record matched: if record 0 is empty and
      // record 1 is whole, 0 is compared with 1 and the test fails.
      EXPECT_EQ(whole, r) << "record " << r << " after a missing one";
      ++whole;
    } else {
      EXPECT_TRUE(std::all_of(img.begin(), img.end(), [](uint8_t b) { return b == 0; }))
          << "record " << r << " is neither whole nor empty";
    }
  }
  return whole;
}

TEST(LoadImageBytes, TakesWholeRecordsAndEmptiesTheRest) {
  struct Case {
    size_t size;
    int whole;
  };
  // The sizes sit on and just below record boundaries: 3999 is one byte short of the first record,
  // 15999 loses only the form, and 20000 carries a fifth record to be ignored.
  for (const Case k : std::vector<Case>{
           {0, 0}, {3999, 0}, {4000, 1}, {9000, 2}, {15999, 3}, {16000, 4}, {20000, 4}}) {
    std::string bytes = Records(5).substr(0, k.size);
    ImageStore s;
    // A new store is already zero, so it is dirtied first; zeros seen afterwards must have been
    // written by the loader.
    for (ScreenImage* img : {&s.HelpPage[0], &s.HelpPage[1], &s.HelpPage[2], &s.ConfigForm}) {
      img->fill(0xEE);
    }
    LoadImageBytes(s, bytes);
    EXPECT_EQ(WholeRecords(s), k.whole) << k.size << " bytes";
  }
}

// The image file and the data folders in memory.
class ImageFileTest : public ::testing::Test {
 protected:
  // Returns the text of the file found, not its path, so the content put in each folder tells
  // which one won.
  std::string Found(const std::vector<fs::path>& dirs) {
    return memory_.Text(FindImageFile(files_, dirs)).value_or("(none)");
  }
  // Must be declared before `files_`, which is constructed from it.
  zol::testing::MemoryFileSystem memory_;
  zol::testing::FaultyFileSystem files_{memory_};
};

TEST_F(ImageFileTest, LoadFileShortMissingUnreadableOrNotAFile) {
  ImageStore s;
  // Two whole records and seven stray bytes: the third record must end up empty, not partly
  // filled.
  memory_.PutText("ZOL.IMG", Records(2) + "partial");
  ASSERT_TRUE(LoadImageFile(files_, s, "ZOL.IMG").Ok());
  EXPECT_EQ(WholeRecords(s), 2);

  // The load above left the form zero; 'z' differs from both zero and the form's test byte 'd', so
  // either a clearing or a load by the failing calls would show.
  s.ConfigForm.fill('z');
  EXPECT_EQ(LoadImageFile(files_, s, "NONE.IMG").Code(), ENOENT);
  memory_.MakeFolder("DIR.IMG");
  EXPECT_EQ(LoadImageFile(files_, s, "DIR.IMG").Code(), EISDIR);
  // The file is now complete, which leaves the armed read error as the only reason to fail.
  memory_.PutText("ZOL.IMG", Records(4));
  files_.Arm(zol::testing::FaultyFileSystem::Fault::kReadError);
  EXPECT_EQ(LoadImageFile(files_, s, "ZOL.IMG").Code(), EIO);
  EXPECT_EQ(s.ConfigForm[0], 'z');  // a failed load changes nothing
}

TEST_F(ImageFileTest, FindLooksInTheCurrentDirectoryFirstThenEachFolderInTurn) {
  const fs::path a = "/data/a", b = "/data/b";
  memory_.MakeFolder(a);
  memory_.MakeFolder(b);
  EXPECT_EQ(Found({a, b}), "(none)");

  // Files are added from the lowest priority to the highest, so each new one has to win over those
  // already there.
  memory_.PutText(b / "ZOL.IMG", "b");
  EXPECT_EQ(Found({a, b}), "b");
  memory_.PutText(a / "zol.img", "a");  // any case, as DOS names are found
  EXPECT_EQ(Found({a, b}), "a");
  memory_.PutText("Zol.Img", "cwd");
  EXPECT_EQ(Found({a, b}), "cwd");

  memory_.Remove("Zol.Img").IgnoreError();
  memory_.MakeFolder("ZOL.IMG");  // a folder of that name is no image
  EXPECT_EQ(Found({a, b}), "a");
}

TEST(ImageSearchDirs, TheDataFolderBesideTheProgramComesFirst) {
  const std::vector<fs::path> dirs = ImageSearchDirs();
  ASSERT_GE(dirs.size(), 1u);
  const fs::path exe = fs::read_symlink("/proc/self/exe");
  EXPECT_EQ(dirs[0], (exe.parent_path().parent_path() / "share" / "zol").lexically_normal());
  // The last entry is the installed folder if one was added, otherwise the first entry again.
  EXPECT_EQ(dirs.back().filename(), "zol");
}

// --- The ZOL.IMG the build makes ---------------------------------------------

class BuiltImage : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* data = std::getenv("ZOL_DATA_DIR");
    // A fatal failure here leaves SetUp before the null pointer can become a path, and the test
    // body is not run.
    ASSERT_NE(data, nullptr) << "run through ctest";
    path_ = fs::path(data) / kImageFileName;
    bytes_ = Slurp(path_);
    // The size is checked exactly because LoadImageBytes accepts any length, zeroing what is short
    // and ignoring what is extra.
    ASSERT_EQ(bytes_.size(), kImageRecordCount * kImageRecordSize) << path_;
    LoadImageBytes(images_, bytes_);
  }
  static uint8_t Char(const ScreenImage& img, int col, int row) {
    // Each cell is two bytes, the character first and its attribute after it; columns and rows
    // count from 1.
    return img[2 * CellIndex(col, row)];
  }
  static std::string Row(const ScreenImage& img, int row) {
    std::string s;
    // Column 1 lands at index 0, so a column is always one more than its index in this string.
    for (int col = 1; col <= 80; ++col) s += static_cast<char>(Char(img, col, row));
    return s;
  }
  fs::path path_;
  std::string bytes_;
  ImageStore images_;
};

// Where the configuration editor writes each value: letter, column, row, width.
struct ValuePlace {
  char letter;
  int col, row, width;
};
// G and H are listed twice because each has two values on its row.
const std::vector<ValuePlace> kValuePlaces = {
    {'G', 36, 5, 2},  {'G', 44, 5, 2},   {'H', 36, 7, 2},   {'H', 44, 7, 2},
    {'I', 36, 9, 2},  {'J', 36, 13, 2},  {'K', 74, 5, 4},   {'L', 74, 7, 4},
    {'M', 74, 9, 2},  {'N', 74, 11, 2},  {'O', 74, 13, 2},  {'P', 74, 15, 2},
    {'Q', 26, 17, 3}, {'R', 58, 17, 23}, {'S', 23, 19, 16}, {'T', 57, 19, 24},
};

TEST_F(BuiltImage, FormLeavesTheValuePlacesAndPromptLinesBlank) {
  std::vector<ValuePlace> places = kValuePlaces;
  places.push_back({'-', 5, 21, 71});  // the prompt line
  places.push_back({'-', 5, 24, 58});  // "Writing File" and the file-name prompt
  for (const ValuePlace& p : places) {
    // The end is exclusive: K, at column 74 with width 4, covers columns 74 to 77.
    for (int col = p.col; col < p.col + p.width; ++col) {
      EXPECT_EQ(Char(images_.ConfigForm, col, p.row), ' ')
          << p.letter << " at column " << col << " of row " << p.row;
    }
  }
}

TEST_F(BuiltImage, EachLetterStandsOnItsValuesRowBeforeIt) {
  std::vector<ValuePlace> places = kValuePlaces;
  for (char letter = 'A'; letter <= 'F'; ++letter) {
    // A falls on row 5, B on row 7 and so on to F on row 15.
    places.push_back({letter, 13, 5 + 2 * (letter - 'A'), 9});  // the colour samples
  }
  for (const ValuePlace& p : places) {
    const std::string row = Row(images_.ConfigForm, p.row);
    const std::string key = std::string(" ") + p.letter + " ";
    // Searches backwards from the value's column, so the nearest match to its left is taken. `at`
    // is the index of the blank before the letter.
    const size_t at = row.rfind(key, p.col - 1);
    ASSERT_NE(at, std::string::npos) << p.letter << " not on row " << p.row << ": " << row;
    // No other parameter's value lies between the letter and its own place.
    for (const ValuePlace& q : kValuePlaces) {
      // Values of the same letter are skipped, since G's place at column 36 rightly lies between
      // the letter and its second place at 44. For K at 74 on that row, the letter has to stand
      // after both.
      if (q.row == p.row && q.letter != p.letter) {
        EXPECT_FALSE(q.col > static_cast<int>(at) && q.col < p.col) << p.letter;
      }
    }
  }
  for (int row = 5; row <= 15; row += 2) {
    // Index 12 and length 9 are columns 13 to 21, the same cells as the samples added above.
    const std::string sample = Row(images_.ConfigForm, row).substr(12, 9);
    EXPECT_NE(sample, std::string(9, ' '))
        << "the colour sample of row " << row << " shows nothing";
  }
}

TEST_F(BuiltImage, FormCarriesItsOwnColoursWithValuesWhiteOnBlack) {
  // The + 1 picks the attribute byte; 0x0F is background 0 x 16 + foreground 15.
  EXPECT_EQ(images_.ConfigForm[2 * CellIndex(36, 5) + 1], 0x0F);
  EXPECT_EQ(images_.ConfigForm[2 * CellIndex(5, 21) + 1], 0x0F);
  EXPECT_NE(images_.ConfigForm[2 * CellIndex(3, 5) + 1], 0x0F);  // the letter A is coloured
}

TEST_F(BuiltImage, HelpPagesAreNumberedAndTellHowToLeave) {
  for (int page = 1; page <= 3; ++page) {
    const ScreenImage& img = images_.HelpPage[page - 1];
    EXPECT_NE(Row(img, 1).find(std::to_string(page) + " of 3"), std::string::npos) << page;
    bool leave = false;
    // The wording may stand on any of rows 20 to 24, as the pages differ in length.
    for (int row = 20; row <= 24; ++row) {
      leave = leave || Row(img, row).find("Press any key") != std::string::npos;
    }
    EXPECT_TRUE(leave) << "page " << page;
    EXPECT_EQ(Char(img, 40, 24), ' ') << "the cursor stands at column 40 of row 24";
  }
}

TEST_F(BuiltImage, HelpPagesNameTheSecondKeysOfTheLinuxConsole) {
  // The Linux text console keeps Alt-F5 for switching consoles: Alt-O stands
  // in for it, and the help names Alt-F beside F7 too.
  const struct {
    int page;
    std::string text;
  } cases[] = {
      {1, "Alt-F5    load a message file (Alt-O)"},
      {1, "F7        send a text file (or Alt-F)"},
      {3, "Shift-F5 save, Alt-F5/Alt-O load them"},
  };
  for (const auto& c : cases) {
    std::string page;
    // The line break after each row keeps a phrase from matching across the end of one row and the
    // start of the next.
    for (int row = 1; row <= 25; ++row) page += Row(images_.HelpPage[c.page - 1], row) + "\n";
    EXPECT_NE(page.find(c.text), std::string::npos) << "page " << c.page << ": " << c.text;
  }
}

TEST_F(BuiltImage, IsFoundBesideTheProgramFromAnyDirectory) {
  const fs::path old = fs::current_path();
  const fs::path elsewhere = zol::testing::MakeTempFolder("zol_img");
  // The current directory is searched first, so the test moves to a fresh folder to make the hit
  // come from the search list. It moves back before the assertions, which may leave the test
  // early.
  fs::current_path(elsewhere);
  platform::PosixFileSystem files;
  const fs::path found = FindImageFile(files, ImageSearchDirs());
  fs::current_path(old);
  fs::remove_all(elsewhere);
  ASSERT_FALSE(found.empty());
  // Compares the files themselves, as the two paths may be spelled differently.
  EXPECT_TRUE(fs::equivalent(found, path_));
}

}  // namespace
}  // namespace zol::config
