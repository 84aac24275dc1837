// Batches: many changes under one commit; Appends all or nothing, whether
// the batch is committed, abandoned, closed or broken by a failed write.
#include <gtest/gtest.h>

#include <functional>

#include "fakes/dbase_test_util.h"
#include "fakes/faulty_file_system.h"
#include "platform/dbase/coding.h"

namespace zol::dbase {
namespace {

using testutil::KitTest;
using testutil::Pad;
using testutil::ReadAll;

class BatchTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    MakePeople({"MAY", "ADA", "KIM"});
    ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  }
  static uint32_t CountOnDisk() { return DecodeU32(&ReadAll("PEOPLE.DBF")[4]); }
  void AppendNames(const std::vector<std::string>& names) {
    for (const std::string& n : names) {
      ws_->ClearRecord();
      p_.NAME = Pad(n, 10);
      ASSERT_TRUE(ws_->Append()) << n;
    }
  }
  // Opens the files again in a new workspace and returns the names in
  // index order, after checking the index against the data file.
  std::vector<std::string> ReopenedNames(int32_t expect_count) {
    NewWorkspace();
    EXPECT_TRUE(ws_->USE("PEOPLE", p_.Var()));
    EXPECT_TRUE(ws_->SET_INDEX_TO(1, "NAMES", NameKey()));
    EXPECT_EQ(ws_->RecCount(), expect_count);
    std::string why;
    EXPECT_TRUE(ws_->IndexOf(1)->CheckInvariants(ws_->RecCount(), &why)) << why;
    std::vector<std::string> names;
    for (ws_->GoTop(); !ws_->Eof(); ws_->SKIP(1)) names.push_back(p_.NAME.substr(0, 3));
    return names;
  }
};

TEST_F(BatchTest, AppendsReachTheHeaderOnlyAtTheCommit) {
  ASSERT_TRUE(ws_->BeginBatch());
  EXPECT_TRUE(ws_->InBatch());
  AppendNames({"BOB", "ZOE", "EVE"});
  // The batch's records are seen through the kit, but not counted on disk.
  EXPECT_EQ(ws_->RecCount(), 6);
  EXPECT_EQ(CountOnDisk(), 3u);
  ASSERT_TRUE(ws_->FIND("ZOE"));
  EXPECT_EQ(ws_->RecNo(), 5);
  ASSERT_TRUE(ws_->GO(1));
  p_.NAME = Pad("AMY", 10);
  ASSERT_TRUE(ws_->Replace());
  ASSERT_TRUE(ws_->CommitBatch());
  EXPECT_FALSE(ws_->InBatch());
  EXPECT_EQ(CountOnDisk(), 6u);
  EXPECT_EQ(ReadAll("PEOPLE.DBF").back(), 0x1A);
  EXPECT_EQ(ReopenedNames(6), (std::vector<std::string>{"ADA", "AMY", "BOB", "EVE", "KIM", "ZOE"}));
  // Without a batch, CommitBatch and AbandonBatch do nothing.
  EXPECT_TRUE(ws_->CommitBatch());
  EXPECT_TRUE(ws_->AbandonBatch());
}

// Every way a batch can end without its commit leaves the Appends out and
// keeps the in-place changes made in it.
TEST_F(BatchTest, AnUncommittedBatchLeavesItsAppendsOut) {
  const auto before = ReadAll("PEOPLE.DBF");
  struct Case {
    const char* name;
    std::function<void()> end;
  };
  const std::vector<Case> cases = {
      {"abandoned", [&] { ASSERT_TRUE(ws_->AbandonBatch()); }},
      {"area closed", [&] { ws_->CloseArea(); }},
      {"other file used", [&] { ASSERT_TRUE(ws_->USE("", RecordVar())); }},
      {"workspace gone", [&] { ws_.reset(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewWorkspace();
    ASSERT_TRUE(ws_->USE("PEOPLE", p_.Var()));
    ASSERT_TRUE(ws_->SET_INDEX_TO(1, "NAMES", NameKey()));
    ASSERT_TRUE(ws_->BeginBatch());
    AppendNames({"BOB", "ZOE"});
    ASSERT_TRUE(ws_->GO(2));
    ASSERT_TRUE(ws_->DeleteRec());
    c.end();
    if (std::string(c.name) == "abandoned") {
      // Still open: back on the first record in index order, file as before
      // but for the mark.
      EXPECT_FALSE(ws_->InBatch());
      EXPECT_EQ(ws_->RecCount(), 3);
      EXPECT_EQ(p_.NAME, Pad("ADA", 10));
      std::string why;
      EXPECT_TRUE(ws_->IndexOf(1)->CheckInvariants(3, &why)) << why;
      EXPECT_FALSE(ws_->FIND("BOB") && ws_->Found());
    }
    auto expect = before;
    expect[161 + 30] = '*';  // record 2's deletion byte
    EXPECT_EQ(ReadAll("PEOPLE.DBF"), expect);
    EXPECT_EQ(CountOnDisk(), 3u);
    EXPECT_EQ(ReopenedNames(3), (std::vector<std::string>{"ADA", "KIM", "MAY"}));
    ASSERT_TRUE(ws_->GO(2));
    EXPECT_TRUE(ws_->Deleted());
    ASSERT_TRUE(ws_->RecallRec());
  }
}

TEST_F(BatchTest, WhatABatchRefuses) {
  ASSERT_TRUE(ws_->BeginBatch());
  struct Case {
    const char* name;
    std::function<void()> call;
  };
  const std::vector<Case> cases = {
      {"BeginBatch", [&] { ws_->BeginBatch(); }},
      {"Index_On", [&] { ws_->Index_On("OTHER", NameKey()); }},
      {"SET_INDEX_TO", [&] { ws_->SET_INDEX_TO(2, "NAMES", NameKey()); }},
      {"Pack", [&] { ws_->Pack(); }},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines;
    EXPECT_EQ(HaltNumber(c.call, &lines), kErrInternal) << c.name;
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[3], std::string(c.name) + ": a batch is open in work area 1 (PEOPLE.DBF)");
  }
  EXPECT_FALSE(std::filesystem::exists("OTHER.IND"));
  // Another work area has no batch of its own.
  ASSERT_TRUE(ws_->Select(2));
  EXPECT_FALSE(ws_->InBatch());
  ASSERT_TRUE(ws_->Select(1));
  EXPECT_TRUE(ws_->InBatch());
  ASSERT_TRUE(ws_->CommitBatch());
}

TEST_F(BatchTest, AFailedWriteBreaksTheBatch) {
  testing::FaultyFileSystem faulty;
  ws_ = std::make_unique<Workspace>(faulty, clock_, halt_);
  ws_->SetSyncWrites(false);
  ASSERT_TRUE(ws_->USE("PEOPLE", p_.Var()));
  ASSERT_TRUE(ws_->SET_INDEX_TO(1, "NAMES", NameKey()));
  const auto before = ReadAll("PEOPLE.DBF");
  for (const char* full : {".DBF", ".IND"}) {
    SCOPED_TRACE(full);
    ASSERT_TRUE(ws_->BeginBatch());
    AppendNames({"BOB"});
    faulty.FailGrowth(full);
    ws_->ClearRecord();
    p_.NAME = Pad("ZOE", 10);
    EXPECT_EQ(HaltNumber([&] { ws_->Append(); }), kErrDiskWrite);
    faulty.Heal();
    // Nothing more goes into the broken batch, and it cannot be committed.
    std::vector<std::string> lines;
    EXPECT_EQ(HaltNumber([&] { ws_->Append(); }, &lines), kErrInternal);
    EXPECT_EQ(lines[3],
              "Append: a change of the batch in work area 1 (PEOPLE.DBF) failed; it can only be "
              "abandoned");
    EXPECT_EQ(HaltNumber([&] { ws_->CommitBatch(); }), kErrInternal);
    EXPECT_EQ(HaltNumber([&] { ws_->DeleteRec(); }), kErrInternal);
    ASSERT_TRUE(ws_->AbandonBatch());
    EXPECT_EQ(ReadAll("PEOPLE.DBF"), before);
    EXPECT_EQ(ws_->RecCount(), 3);
    std::string why;
    EXPECT_TRUE(ws_->IndexOf(1)->CheckInvariants(3, &why)) << why;
    // The next change works as ever.
    AppendNames({"EVE"});
    ASSERT_TRUE(ws_->GO(4));
    ASSERT_TRUE(ws_->DeleteRec());
    ASSERT_TRUE(ws_->Pack());
    EXPECT_EQ(ReadAll("PEOPLE.DBF"), before);
  }
  ws_.reset();  // before the file layer it uses
}

}  // namespace
}  // namespace zol::dbase
