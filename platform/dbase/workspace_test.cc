// The kit's data-file operations and its error reports.
#include "platform/dbase/workspace.h"

#include <gtest/gtest.h>

#include "fakes/dbase_test_util.h"
#include "fakes/faulty_file_system.h"
#include "platform/dbase/coding.h"

namespace zol::dbase {
namespace {

using testutil::KitTest;
using testutil::Pad;
using testutil::Person;
using testutil::ReadAll;
using testutil::WriteAll;

// The report comes back as one string per line: the bell, the halt line, the number line, then the
// detail split at its CR LF. The blank before that break is kept.
TEST(ErrorReportTest, FormatsNumberTextAndDetailLines) {
  const auto lines = FormatErrorReport(
      222, "Index file corrupted. \r\nRecord count mismatch between A.DTM and A.DBF");
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "\a", "Program halted.", "Error # 222 (Corrupted index file)",
                       "Index file corrupted. ", "Record count mismatch between A.DTM and A.DBF"}));
  // The number is right-aligned in three columns, so 2 is printed with two more blanks before it
  // than 222 has.
  EXPECT_EQ(FormatErrorReport(2, "Unable to open index: X.IND")[2], "Error #   2 (File not found)");
  EXPECT_EQ(FormatErrorReport(254, "x")[2], "Error # 254 (Topaz internal error)");
}

using WorkspaceTest = KitTest;

TEST_F(WorkspaceTest, WritesThePublishedFileLayout) {
  MakePeople({"ADA"});
  p_.BORN = "12/10/15";
  p_.WEIGHT = 61.5;
  p_.COUNT = 7;
  ASSERT_TRUE(ws_->Replace());
  const auto f = ReadAll("PEOPLE.DBF");
  // The header is 32 bytes, four field descriptors of 32 bytes and the closing 0x0D, 161 in all. A
  // record is the delete mark and fields of 10, 8, 7 and 4 bytes, 30 in all. The later tests use
  // 161 and 30 as plain numbers, so a change of the test fields has to reach them too.
  const size_t header = 32 + 4 * 32 + 1, reclen = 1 + 10 + 8 + 7 + 4;
  // The last byte is the end-of-file mark 0x1A: 161 + 30 + 1 = 192 bytes.
  ASSERT_EQ(f.size(), header + reclen + 1);
  EXPECT_EQ(f[0], 0x03);
  // The date of last update is stored as the year less 1900, the month and the day, so 15 March
  // 2026 on the test clock gives 126, 3, 15.
  EXPECT_EQ(f[1], 126);
  EXPECT_EQ(f[2], 3);
  EXPECT_EQ(f[3], 15);
  EXPECT_EQ(DecodeU32(&f[4]), 1u);
  EXPECT_EQ(DecodeU16(&f[8]), header);
  EXPECT_EQ(DecodeU16(&f[10]), reclen);
  EXPECT_EQ(f[header - 1], 0x0D);
  // The leading blank is the mark of a record that is not deleted. The date 12/10/15 is stored
  // year first as 20151210, and numbers are right-aligned: 61.5 in width 7 with two decimals
  // becomes two blanks and 61.50.
  EXPECT_EQ(std::string(f.begin() + header, f.begin() + header + reclen),
            " ADA       20151210  61.50   7");
  EXPECT_EQ(f.back(), 0x1A);
  EXPECT_TRUE(ws_->FullName().ends_with("/PEOPLE.DBF"));
  EXPECT_EQ(ws_->LastUpdateText(), "03/15/26");
  EXPECT_EQ(p_.BORN, "12/10/15");  // read back as stored
}

// The file has text of 10, a date, a decimal number and a whole number. Each case departs from
// that in one place, so a refusal can be put down to that one difference.
TEST_F(WorkspaceTest, UseRefusesARecordVariableThatDoesNotFit) {
  MakePeople({"A"});
  ws_->CloseAll();
  struct Case {
    const char* name;
    RecordVar var;
  };
  std::string s10, s9, date;
  double d;
  int32_t i;
  std::vector<Case> cases;
  cases.push_back({"too few", RecordVar().Text(&s10, 10).Date(&date).Float(&d)});
  cases.push_back({"narrow text", RecordVar().Text(&s9, 9).Date(&date).Float(&d).Integer(&i)});
  // The text is 8 wide, just as the date column is, so the widths agree and the type has to be
  // compared as well.
  cases.push_back({"text for date", RecordVar().Text(&s10, 10).Text(&s9, 8).Float(&d).Integer(&i)});
  cases.push_back(
      {"integer for decimals", RecordVar().Text(&s10, 10).Date(&date).Integer(&i).Integer(&i)});
  cases.push_back(
      {"float for integer", RecordVar().Text(&s10, 10).Date(&date).Float(&d).Float(&d)});
  for (Case& c : cases) {
    std::vector<std::string> lines;
    EXPECT_EQ(HaltNumber([&] { ws_->USE("people", c.var); }, &lines), kErrInvalidSize) << c.name;
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[2], "Error # 216 (Invalid size)");
    // The message gives the name as the caller typed it, lower case included, with the added
    // extension.
    EXPECT_TRUE(lines[3].starts_with("Record variable does not fit people.DBF")) << lines[3];
  }
  EXPECT_TRUE(ws_->USE("people", p_.Var()));  // case-insensitive name, ".DBF" added
}

TEST_F(WorkspaceTest, UseRefusesFilesThatAreNotDataFiles) {
  MakePeople({"A", "B"});
  ws_->CloseAll();
  const auto good = ReadAll("PEOPLE.DBF");
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int error;
  };
  std::vector<Case> cases;
  cases.push_back({"text file", {'h', 'e', 'l', 'l', 'o'}, kErrNotDbaseFile});
  auto v = good;
  v[0] = 0x8B;
  cases.push_back({"other version", v, kErrNotDbaseFile});
  v = good;
  // Offset 10 holds the record length. The four fields and the mark make 30, so 31 contradicts the
  // field list.
  EncodeU16(&v[10], 31);
  cases.push_back({"record length", v, kErrCorruptedDataFile});
  v = good;
  // 40 bytes end inside the first field descriptor, although the header itself claims 161 bytes.
  v.resize(40);
  cases.push_back({"truncated header", v, kErrCorruptedDataFile});
  for (const Case& c : cases) {
    WriteAll("BAD.DBF", c.bytes);
    EXPECT_EQ(HaltNumber([&] { ws_->USE("BAD", p_.Var()); }), c.error) << c.name;
  }
  EXPECT_EQ(HaltNumber([&] { ws_->USE("MISSING", p_.Var()); }), kErrFileNotFound);
  // A longer file (a record written past the count by a process that was
  // killed) opens with the header's count.
  v = good;
  // 30 bytes are exactly one record, put in before the closing 0x1A, so the file has room for
  // three records while its header counts two.
  v.insert(v.end() - 1, 30, 'x');
  WriteAll("LONG.DBF", v);
  ASSERT_TRUE(ws_->USE("LONG", p_.Var()));
  EXPECT_EQ(ws_->RecCount(), 2);
}

// A file whose header counts records it does not hold (the header reached
// the device, the record did not) opens with the records it holds, is put
// right on the disk, and is told about once; the indexes opened with it are
// rebuilt.
TEST_F(WorkspaceTest, ACutFileOpensWithTheRecordsItHolds) {
  MakePeople({"ADA", "BOB", "CAT"});
  ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  ws_->CloseAll();
  const auto three = ReadAll("PEOPLE.DBF");
  const auto index = ReadAll("NAMES.IND");  // over the three records
  const size_t header = 161, reclen = 30;
  // The file expected after the repair: the header with a count of 2, two whole records and the
  // end-of-file mark, 222 bytes.
  std::vector<uint8_t> two(three.begin(), three.begin() + header + 2 * reclen);
  two.push_back(0x1A);
  EncodeU32(&two[4], 2);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    uint32_t claimed;
  };
  std::vector<Case> cases;
  auto v = three;
  // This is the size of a sound file of two records, but the last byte is the third record's
  // delete mark and not 0x1A. The repair therefore has to put the end right and not just the
  // count.
  v.resize(header + 2 * reclen + 1);
  cases.push_back({"last record missing", v, 3});
  v = three;
  // Leaves 17 of the third record's 30 bytes; a part of a record does not count as held.
  v.resize(header + 2 * reclen + 17);
  cases.push_back({"last record cut", v, 3});
  v = three;
  // The length is still right for three records, so the size alone does not show the loss. The
  // content of the last record has to be looked at, as a zero byte is no delete mark.
  std::fill(v.begin() + header + 2 * reclen, v.end(), 0);
  cases.push_back({"last record zeros", v, 3});
  v = three;
  v.resize(header + 2 * reclen + 1);
  EncodeU32(&v[4], 900000);
  cases.push_back({"count far past the end", v, 900000});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteAll("PEOPLE.DBF", c.bytes);
    // The previous case left this index rebuilt and with DAN added, so the one over three records
    // is put back along with the data file.
    WriteAll("NAMES.IND", index);
    NewWorkspace();
    ASSERT_TRUE(ws_->USE("PEOPLE", p_.Var()));
    EXPECT_EQ(ws_->RecCount(), 2);
    EXPECT_EQ(
        ws_->TakeNotices(),
        (std::vector<std::string>{"PEOPLE.DBF was cut off in a change: its header counted " +
                                  std::to_string(c.claimed) +
                                  " records, the file holds 2; it is opened with those and its "
                                  "indexes are rebuilt."}));
    // The first call handed the notice over, so a second one finds nothing.
    EXPECT_TRUE(ws_->TakeNotices().empty());
    // The index counting three is built again over the two.
    ASSERT_TRUE(ws_->SET_INDEX_TO(1, "NAMES", NameKey()));
    std::string why;
    EXPECT_TRUE(ws_->IndexOf(1)->CheckInvariants(2, &why)) << why;
    ASSERT_TRUE(ws_->FIND("BOB"));
    EXPECT_EQ(ws_->RecNo(), 2);
    EXPECT_EQ(ReadAll("PEOPLE.DBF"), two);
    // Put right: the next opening has nothing to tell.
    NewWorkspace();
    ASSERT_TRUE(ws_->USE("PEOPLE", p_.Var()));
    ASSERT_TRUE(ws_->SET_INDEX_TO(1, "NAMES", NameKey()));
    EXPECT_TRUE(ws_->TakeNotices().empty());
    // The next Append takes record 3's place.
    ws_->ClearRecord();
    p_.NAME = Pad("DAN", 10);
    ASSERT_TRUE(ws_->Append());
    EXPECT_EQ(ws_->RecCount(), 3);
    EXPECT_TRUE(ws_->IndexOf(1)->CheckInvariants(3, &why)) << why;
    ws_->CloseAll();
  }
}

// When the file cannot be put right (here: it cannot grow back by its
// end-of-file byte), it still opens, and the notice says so each time.
TEST_F(WorkspaceTest, ACutFileThatCannotBePutRightStillOpens) {
  MakePeople({"ADA", "BOB"});
  ws_->CloseAll();
  auto v = ReadAll("PEOPLE.DBF");
  // The two records are whole; the count of 3 is the one thing wrong with the file.
  EncodeU32(&v[4], 3);
  WriteAll("PEOPLE.DBF", v);
  testing::FaultyFileSystem faulty;
  // The first opening could not correct the header, so the second meets the count of 3 again and
  // has to give the same notice.
  for (int opening = 0; opening < 2; ++opening) {
    ws_ = std::make_unique<Workspace>(faulty, clock_, halt_);
    faulty.FailGrowth(".DBF");
    ASSERT_TRUE(ws_->USE("PEOPLE", p_.Var()));
    // The fault is meant for USE alone; closing the work area below runs on a working disk.
    faulty.Heal();
    EXPECT_EQ(ws_->RecCount(), 2);
    EXPECT_EQ(ws_->TakeNotices(),
              (std::vector<std::string>{
                  "PEOPLE.DBF was cut off in a change: its header counted 3 records, the file "
                  "holds 2; it is opened with those and its indexes are rebuilt. The file could "
                  "not be put right on the disk (Disk write error)."}));
    // The workspace is a member of the fixture and would outlive the local file system, yet its
    // destructor still closes files through it.
    ws_.reset();  // before the file layer it uses
  }
}

TEST_F(WorkspaceTest, SameFileInTwoWorkAreasIsRefused) {
  MakePeople({"A"});
  ASSERT_TRUE(ws_->Select(2));
  Person other;
  EXPECT_EQ(HaltNumber([&] { ws_->USE("PEOPLE.DBF", other.Var()); }), kErrFileAlreadyOpen);
  EXPECT_EQ(HaltNumber([&] { ws_->Select(11); }), kErrInvalidWorkArea);
  ASSERT_TRUE(ws_->Select(1));
  // With one record the valid range is 1 to 1, so 2 and 0 are the nearest numbers outside it at
  // either end.
  EXPECT_EQ(HaltNumber([&] { ws_->GO(2); }), kErrRecordOutOfRange);
  EXPECT_EQ(HaltNumber([&] { ws_->GO(0); }), kErrRecordOutOfRange);
  ASSERT_TRUE(ws_->Select(3));
  // An area number in range but without an open file gives the same error number as area 11.
  EXPECT_EQ(HaltNumber([&] { ws_->Append(); }), kErrInvalidWorkArea);
}

TEST_F(WorkspaceTest, WorkAreasKeepTheirOwnPosition) {
  MakePeople({"A", "B", "C"});
  ASSERT_TRUE(ws_->GO(2));
  ASSERT_TRUE(ws_->Select(2));
  // Each area fills its own record variable. With a separate one for area 2, opening the empty
  // file there cannot disturb the name that area 1 holds in p_.
  Person q;
  ASSERT_TRUE(ws_->CreateDbf("OTHER", testutil::PersonFields()));
  ASSERT_TRUE(ws_->USE("OTHER", q.Var()));
  EXPECT_TRUE(ws_->Eof());
  EXPECT_EQ(ws_->RecCount(), 0);
  ASSERT_TRUE(ws_->Select(1));
  EXPECT_EQ(ws_->RecNo(), 2);
  EXPECT_EQ(p_.NAME, Pad("B", 10));
}

TEST_F(WorkspaceTest, DeleteRecallAndPack) {
  testutil::WriteAll("PEOPLE.DBF.$PK", {1, 2, 3});  // left by a Pack that was killed
  MakePeople({"A", "B", "C", "D", "E"});
  // Checked before any Pack runs: the leftover was removed while the data file was being set up.
  EXPECT_FALSE(std::filesystem::exists("PEOPLE.DBF.$PK"));
  // Records 2, 4 and 5 are marked and 5 is recalled below, so Pack removes B and D and leaves A, C
  // and E as records 1 to 3.
  for (int32_t r : {2, 4, 5}) {
    ASSERT_TRUE(ws_->GO(r));
    ASSERT_TRUE(ws_->DeleteRec());
    EXPECT_TRUE(ws_->Deleted());
    EXPECT_TRUE(p_.Deleted);
  }
  ASSERT_TRUE(ws_->GO(5));
  ASSERT_TRUE(ws_->RecallRec());
  EXPECT_FALSE(ws_->Deleted());
  ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  std::vector<std::pair<int32_t, int32_t>> progress;
  ws_->SetPackProgress(true);
  PackHooks hooks;
  hooks.progress = [&](int32_t done, int32_t total) { progress.emplace_back(done, total); };
  ASSERT_TRUE(ws_->Pack(hooks));
  // Progress counts the records looked at, so the last call says 5 of 5 although three are kept.
  EXPECT_EQ(progress.back(), (std::pair<int32_t, int32_t>{5, 5}));
  EXPECT_EQ(ws_->RecCount(), 3);
  EXPECT_EQ(ws_->RecNo(), 1);
  std::vector<std::string> names;
  for (ws_->GoTop(); !ws_->Eof(); ws_->SKIP(1)) names.push_back(p_.NAME.substr(0, 1));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "C", "E"}));
  // The index was rebuilt with the file.
  std::string why;
  EXPECT_TRUE(ws_->IndexOf(1)->CheckInvariants(3, &why)) << why;
  ASSERT_TRUE(ws_->FIND("E"));
  EXPECT_EQ(ws_->RecNo(), 3);
  const auto f = ReadAll("PEOPLE.DBF");
  EXPECT_EQ(f.size(), 161u + 3 * 30 + 1);
  EXPECT_EQ(f.back(), 0x1A);
  EXPECT_FALSE(std::filesystem::exists("PEOPLE.DBF.$PK"));
}

TEST_F(WorkspaceTest, StoppedPackLeavesTheFileAsItWas) {
  std::vector<std::string> many;
  for (int i = 0; i < 1000; ++i) many.push_back("N" + std::to_string(i));
  MakePeople(many);
  // Marks 1, 4, 7 and so on up to 1000, which is 334 records; 1000 - 334 leaves the 666 expected
  // at the end.
  for (int32_t r = 1; r <= 1000; r += 3) {
    ASSERT_TRUE(ws_->GO(r));
    ASSERT_TRUE(ws_->DeleteRec());
  }
  const auto before = ReadAll("PEOPLE.DBF");
  int asked = 0;
  PackHooks hooks;
  // Pack asks every 256 records, so the second question comes after 512, when the packed file is
  // already partly built and has to be thrown away.
  hooks.abort_requested = [&] { return ++asked == 2; };
  EXPECT_FALSE(ws_->Pack(hooks));
  EXPECT_EQ(ReadAll("PEOPLE.DBF"), before);
  EXPECT_EQ(ws_->RecNo(), 1000);  // on the last record
  EXPECT_FALSE(std::filesystem::exists("PEOPLE.DBF.$PK"));
  // The question, when on, can refuse the Pack as well.
  std::string question;
  hooks = {};
  hooks.confirm = [&](const std::string& q) {
    question = q;
    return false;
  };
  EXPECT_FALSE(ws_->Pack(hooks));
  EXPECT_EQ(question, "Pack PEOPLE.DBF ?  [y/n] ");
  // The hook that answers no is still set; with the question off it is not asked, and the Pack
  // goes through.
  ws_->SetPackQuestion(false);
  EXPECT_TRUE(ws_->Pack(hooks));
  EXPECT_EQ(ws_->RecCount(), 666);
}

TEST_F(WorkspaceTest, FullDiskDuringAppendLeavesTheFilesAsBefore) {
  testing::FaultyFileSystem faulty;
  ws_ = std::make_unique<Workspace>(faulty, clock_, halt_);
  ws_->SetSyncWrites(false);
  MakePeople({"A", "B"});
  ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  const auto dbf = ReadAll("PEOPLE.DBF");
  // The first pass stops the data file from growing, the second the index. An index node holds one
  // name here, so a third name needs a new node and the index has to grow too.
  for (const char* full : {".DBF", ".IND"}) {
    SCOPED_TRACE(full);
    faulty.FailGrowth(full);
    ws_->ClearRecord();
    p_.NAME = Pad("C", 10);
    std::vector<std::string> lines;
    EXPECT_EQ(HaltNumber([&] { ws_->Append(); }, &lines), kErrDiskWrite);
    EXPECT_EQ(lines[2], "Error # 101 (Disk write error)");
    faulty.Heal();
    // This holds in the index pass as well: when the key cannot be stored, the data file must show
    // no trace of the new record.
    EXPECT_EQ(ReadAll("PEOPLE.DBF"), dbf);
    // A new start finds both files in order, and the index is complete.
    ws_ = std::make_unique<Workspace>(faulty, clock_, halt_);
    ws_->SetSyncWrites(false);
    ASSERT_TRUE(ws_->USE("PEOPLE", p_.Var()));
    ASSERT_TRUE(ws_->SET_INDEX_TO(1, "NAMES", NameKey()));
    EXPECT_EQ(ws_->RecCount(), 2);
    std::string why;
    EXPECT_TRUE(ws_->IndexOf(1)->CheckInvariants(2, &why)) << why;
  }
  ws_.reset();  // before the file layer it uses
}

// Keeps the bytes of a sound index over six records, which the tests copy, damage in one place and
// open as X.IND against the same data file.
class SetIndexTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    MakePeople({"A", "B", "C", "D", "E", "F"});
    ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
    // Closing clears the change marker before the bytes are read. With the marker set, opening
    // would rebuild the index and so wipe out the damage the tests put in.
    ws_->CloseIndexes();
    good_ = ReadAll("NAMES.IND");
  }
  std::vector<uint8_t> good_;
};

TEST_F(SetIndexTest, EveryCheckHasItsErrorNumber) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    KeyMaker maker;
    int error;
    std::vector<std::string> detail;
  };
  std::vector<Case> cases;
  // Four bytes do not fill the header, so this is reported as a failed read and not as a corrupted
  // index.
  cases.push_back({"short header",
                   {0x31, 0x54, 0, 0},
                   NameKey(),
                   kErrDiskRead,
                   {"Error reading index file: X.IND"}});
  auto v = good_;
  v[1] = 'X';
  cases.push_back(
      {"signature", v, NameKey(), kErrIndexVersion, {"Index file version mismatch: X.IND"}});
  v = good_;
  EncodeI32(&v[13], 5);
  cases.push_back(
      {"count 5 for 6 records",
       v,
       NameKey(),
       kErrCorruptedIndex,
       {"Index file corrupted. ", "Record count mismatch between X.IND and PEOPLE.DBF"}});
  cases.push_back({"key length",
                   good_,
                   [] { return std::string("ABC"); },
                   kErrInvalidSize,
                   {"Incorrect keylength returned by user defined key maker.",
                    "Expected Length=  10", "Key= [ABC]"}});
  v = good_;
  // 31 bytes are the header alone. With a key of 10 a node also takes 31 bytes, so node n starts
  // at n * 31, which the offsets below rely on.
  v.resize(31);
  cases.push_back({"no nodes", v, NameKey(), kErrCorruptedIndex, {"Index file corrupted: X.IND"}});
  v = good_;
  EncodeI32(&v[31 + 8], 99);  // node 1's right link past the end
  cases.push_back(
      {"link past the end", v, NameKey(), kErrCorruptedIndex, {"Index file corrupted: X.IND"}});
  v = good_;
  // Node 2 hangs below the root, so following this link leads round in a circle. Opening has to
  // notice that instead of walking on without end.
  EncodeI32(&v[2 * 31 + 12], 1);  // node 2 links back to the root
  cases.push_back({"link loop", v, NameKey(), kErrCorruptedIndex, {"Index file corrupted: X.IND"}});
  v = good_;
  v[10] = 0;
  cases.push_back(
      {"key length 0", v, NameKey(), kErrCorruptedIndex, {"Index file corrupted: X.IND"}});
  for (Case& c : cases) {
    WriteAll("X.IND", c.bytes);
    std::vector<std::string> lines;
    EXPECT_EQ(HaltNumber([&] { ws_->SET_INDEX_TO(1, "X", c.maker); }, &lines), c.error) << c.name;
    ASSERT_GE(lines.size(), 3u) << c.name;
    // The first three lines are the bell, the halt line and the number line; the detail starts at
    // the fourth.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 3, lines.end()), c.detail) << c.name;
    // A refused index leaves the natural order in force and nothing open for the next case.
    EXPECT_EQ(ws_->Order(), 0) << c.name;
  }
  std::vector<std::string> lines;
  EXPECT_EQ(HaltNumber([&] { ws_->SET_INDEX_TO(1, "NONE.IND", NameKey()); }, &lines),
            kErrFileNotFound);
  EXPECT_EQ(lines[3], "Unable to open index: NONE.IND");
  // The good file opens, also without the cache.
  WriteAll("X.IND", good_);
  // The lower-case name finds X.IND, and the suffix is taken off before the file is looked up.
  EXPECT_TRUE(ws_->SET_INDEX_TO(1, "x NOCACHE", NameKey()));
  EXPECT_FALSE(ws_->IndexOf(1)->cached());
  EXPECT_EQ(ws_->RecNo(), 1);
  EXPECT_TRUE(ws_->SET_INDEX_TO(1, "", NameKey()));  // closes the order
  EXPECT_EQ(ws_->IndexOf(1), nullptr);
}

// Opening checks the header, the root and the two edges of the tree; the
// rest is read on demand, where a fault is reported as it is met, and
// CheckIndex looks at all of it, keys against the records included. The
// six names make node 1 C, 2 A, 3 E, 4 B, 5 D and 6 F.
TEST_F(SetIndexTest, WhatOpeningLeavesToTheWholeCheck) {
  ASSERT_TRUE(ws_->SET_INDEX_TO(1, "NAMES", NameKey()));
  std::string why;
  EXPECT_TRUE(ws_->CheckIndex(1, &why)) << why;
  EXPECT_FALSE(ws_->CheckIndex(2, &why));
  EXPECT_EQ(why, "no index open as order 2");
  struct Case {
    const char* name;
    size_t offset;  // of the changed bytes
    std::vector<uint8_t> bytes;
    const char* why;
    bool walk_fails;  // SKIP through the whole order meets the fault
  };
  // Node 4 holds B, its key starting at byte 21 of the node, so byte 22 turns it into BB. That
  // still sorts between A and C, and the tree stays in order; comparing with record 2 shows the
  // fault. Node 5, D, is the left child of E and lies on neither the path C, A nor the path C, E,
  // F that opening checks.
  const Case cases[] = {
      {"a key that is not its record's",
       4 * 31 + 22,
       {'B'},
       "record 2 has the key [B         ] but the index holds [BB        ]",
       false},
      {"a wrong node number off the edges", 5 * 31 + 4, {9, 0, 0, 0}, "node number mismatch", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ws_->CloseIndexes();
    auto v = good_;
    std::copy(c.bytes.begin(), c.bytes.end(), v.begin() + static_cast<std::ptrdiff_t>(c.offset));
    WriteAll("X.IND", v);
    ASSERT_TRUE(ws_->SET_INDEX_TO(1, "X", NameKey()));
    // CheckIndex reads the whole data file, so it starts from a record in the middle to show that
    // position and record variable are both put back.
    ASSERT_TRUE(ws_->GO(4));
    EXPECT_FALSE(ws_->CheckIndex(1, &why));
    EXPECT_EQ(why, c.why);
    // The current record is kept.
    EXPECT_EQ(ws_->RecNo(), 4);
    EXPECT_EQ(p_.NAME, Pad("D", 10));
    const int halted = HaltNumber([&] {
      for (ws_->GoTop(); !ws_->Eof(); ws_->SKIP(1)) {
      }
    });
    // HaltNumber gives 0 when nothing was reported: the walk passes over the wrong key but stops
    // at the wrong node number.
    EXPECT_EQ(halted, c.walk_fails ? kErrCorruptedIndex : 0);
  }
}

TEST_F(SetIndexTest, HaltOffReportsThroughLastError) {
  ws_->SetHaltOnError(false);
  EXPECT_FALSE(ws_->SET_INDEX_TO(1, "NONE", NameKey()));
  EXPECT_EQ(ws_->LastError().number, kErrFileNotFound);
  // The failed opening left no index in force, so FIND has nothing to search, and its own error
  // replaces the earlier one.
  EXPECT_FALSE(ws_->FIND("A"));
  EXPECT_EQ(ws_->LastError().number, kErrNoIndex);
}

}  // namespace
}  // namespace zol::dbase
