/*
 * Checks the radiogram text line by line and then the way it is stored. The layout tests change a
 * few fields of a record and compare the lines from RadiogramLines, while the file tests write
 * through WriteRadiogram into a file system in memory. A second file system wrapped around that
 * one makes writes fail, so that the old contents can be checked afterwards.
 */
#include "databases/radiogram_writer.h"

#include <gtest/gtest.h>

#include "fakes/dbase_test_util.h"
#include "fakes/faulty_file_system.h"
#include "fakes/memory_file_system.h"

namespace zol::databases {
namespace {

using dbase::testutil::Pad;

// Fields are given at their full width, as in the file. ADDR2, TEXT_2, SIGN_ADR1 and the
// signature's city fields stay blank, and SIGN_PHN holds just its empty mask, so one record covers
// both printed and skipped lines.
RadiogramRecord Sample() {
  RadiogramRecord r;
  r.MSG_NBR = "12  ";
  r.PRECEDENCE = "R";
  r.HANDLING = "A";
  r.HANDL_EXT = "30   ";
  r.STATION = "W1AW      ";
  r.ORIGIN = Pad("NEWINGTON CT", 15);
  r.FILE_TIME = "1432";
  r.FILE_MONTH = "DEC";
  r.FILE_DAY = "20";
  r.ADDRESSEE = Pad("JOHN SMITH", 25);
  r.ADDR1 = Pad("12 MAIN ST", 25);
  r.CITY = Pad("LAKEPORT", 25);
  r.STATE = "NJ";
  r.ZIP = "08701";
  r.PHONE = "(201)555-0123";
  r.TEXT_1 = Pad("HAPPY BIRTHDAY  ", 65);
  r.TEXT_3 = Pad("73", 65);
  r.SIGN = Pad("MARY", 25);
  r.SIGN_ADR2 = Pad("BOX 7", 25);
  r.SIGN_PHN = "(   )   -    ";
  return r;
}

class RadiogramWriterTest : public ::testing::Test {
 protected:
  zol::testing::MemoryFileSystem files_;
};

TEST_F(RadiogramWriterTest, WritesTheNtsLayoutWithCrLf) {
  ASSERT_TRUE(WriteRadiogram(files_, Sample(), 3).Ok());
  // The blank TEXT_2 leaves no gap between the two text lines. The last, empty line is the
  // signature's city line, which is written even with nothing in it.
  const std::string expected =
      "12   R HXA 30    W1AW         3 NEWINGTON CT    1432 DEC 20\r\n"
      "\r\n"
      "JOHN SMITH               \r\n"
      "12 MAIN ST\r\n"
      "LAKEPORT NJ 08701\r\n"
      "(201)555-0123\r\n"
      "\r\n"
      "HAPPY BIRTHDAY\r\n"
      "73\r\n"
      "\r\n"
      "MARY\r\n"
      "BOX 7\r\n"
      "\r\n";
  EXPECT_EQ(files_.Text("MSG12"), expected);

  // An existing file is replaced, and nothing else is left.
  RadiogramRecord shorter;
  shorter.MSG_NBR = "12  ";
  ASSERT_TRUE(WriteRadiogram(files_, shorter, 0).Ok());
  // The preamble has 50 characters and the untrimmed addressee 25; eight line ends of two bytes
  // add 16, which makes 91.
  EXPECT_EQ(files_.Get("MSG12")->size(), 91u);  // 8 lines, 75 characters
  // One path in the list also shows that no temporary file stays behind.
  EXPECT_EQ(files_.Paths(), std::vector<std::string>{"MSG12"});
}

TEST(RadiogramPreambleTest, HandlingAndExtensionOnlyWhenGiven) {
  struct Case {
    const char* handling;
    const char* ext;
    const char* preamble;
  } cases[] = {
      {" ", "     ", "12   R  W1AW         3 NEWINGTON CT    1432 DEC 20"},
      {"C", "     ", "12   R HXC W1AW         3 NEWINGTON CT    1432 DEC 20"},
      {"A", "30   ", "12   R HXA 30    W1AW         3 NEWINGTON CT    1432 DEC 20"},
      {" ", "30   ", "12   R  30    W1AW         3 NEWINGTON CT    1432 DEC 20"},
  };
  // With both fields blank, two blanks stand between "R" and the station: one ends the precedence,
  // one starts the station. An extension without handling brings its own blank and has no "HX"
  // before it.
  for (const Case& c : cases) {
    RadiogramRecord r = Sample();
    r.HANDLING = c.handling;
    r.HANDL_EXT = c.ext;
    EXPECT_EQ(RadiogramLines(r, 3)[0], c.preamble);
  }
}

TEST(RadiogramPreambleTest, BlockLinesFollowWhatIsFilledIn) {
  RadiogramRecord r;  // all blank
  const std::vector<std::string> blank = RadiogramLines(r, 0);
  // Besides the preamble and the 25 blanks of the addressee, the empty lines are the separators,
  // the city line and the signature with its own city line.
  const std::vector<std::string> expected = {std::string(4, ' ') + "    " + std::string(10, ' ') +
                                                 "   0" + std::string(16, ' ') + "     " + "    " +
                                                 "   ",
                                             "",
                                             std::string(25, ' '),
                                             "",
                                             "",
                                             "",
                                             "",
                                             ""};
  EXPECT_EQ(blank, expected);
  r.STATE = "NY";  // no city: the state still follows a blank
  r.SIGN_PHN = "(212)        ";
  r.PHONE = "(   )5  -    ";
  // Without ADDR1 and ADDR2 the city line is number 3 and the phone number 4. One digit after the
  // area code is enough for a phone line.
  const std::vector<std::string> lines = RadiogramLines(r, 0);
  EXPECT_EQ(lines[3], " NY");
  EXPECT_EQ(lines[4], "(   )5  -    ");
  EXPECT_EQ(lines.back(), "");  // area code only: no phone line
}

TEST(RadiogramPreambleTest, FileNameTakesOnlyTheDigits) {
  struct Case {
    const char* number;
    const char* name;
  } cases[] = {{"12  ", "MSG12"}, {"    ", "MSG"},   {"  12", "MSG12"},
               {"../x", "MSG"},   {"1/2 ", "MSG12"}, {"9999", "MSG9999"}};
  // "../x" has no digit and gives plain "MSG", the same as a blank number; in "1/2 " the slash is
  // dropped and the digits join.
  for (const Case& c : cases) {
    RadiogramRecord r;
    r.MSG_NBR = c.number;
    EXPECT_EQ(RadiogramTextFileName(r), c.name) << c.number;
  }
}

TEST_F(RadiogramWriterTest, AFailedWriteLeavesTheOldFileWhole) {
  using Fault = zol::testing::FaultyFileSystem::Fault;
  files_.PutText("MSG12", "the radiogram written before\r\n");
  zol::testing::FaultyFileSystem faulty(files_);
  for (const Fault f : {Fault::kDiskFull, Fault::kShortWrite, Fault::kWriteError}) {
    // Heal comes before Arm so that a round starts without the fault of the round before.
    faulty.Heal();
    faulty.Arm(f);
    EXPECT_FALSE(WriteRadiogram(faulty, Sample(), 3).Ok());
    EXPECT_EQ(files_.Text("MSG12"), "the radiogram written before\r\n");
    // A failed write must not leave a partly written second file either.
    EXPECT_EQ(files_.Paths(), std::vector<std::string>{"MSG12"});
  }
  // A folder of that name is not written over.
  files_.MakeFolder("MSG5");
  RadiogramRecord r;
  r.MSG_NBR = "5   ";
  // This write goes to the file system without faults, so the error comes from the folder alone.
  EXPECT_EQ(WriteRadiogram(files_, r, 0).Code(), EISDIR);
}

}  // namespace
}  // namespace zol::databases
