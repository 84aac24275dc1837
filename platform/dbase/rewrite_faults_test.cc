// The kit's rewrites (a new data file, an index build, Pack) build the new
// file beside the old one and put it in place: a failed flush, close, rename
// or folder flush is reported as the kit's error, never taken as success;
// up to the rename the old file stays as it was and the temporary goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fakes/dbase_test_util.h"
#include "fakes/faulty_file_system.h"

namespace zol::dbase {
namespace {

namespace fs = std::filesystem;
using testutil::KitTest;
using testutil::ReadAll;
using Fault = testing::FaultyFileSystem::Fault;

class RewriteFaultTest : public KitTest {
 protected:
  void SetUp() override {
    KitTest::SetUp();
    MakePeople({"C", "A", "B"});
    ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
    ASSERT_TRUE(ws_->GO(2));
    ASSERT_TRUE(ws_->DeleteRec());
    ws_.reset();
    ws_ = std::make_unique<Workspace>(faulty_, clock_, halt_);
    ASSERT_TRUE(ws_->USE("PEOPLE", p_.Var()));
    ASSERT_TRUE(ws_->SET_INDEX_TO(1, "NAMES", NameKey()));
  }
  void TearDown() override {
    ws_.reset();  // before the file layer it uses
    KitTest::TearDown();
  }
  static std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(".")) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    return names;
  }
  testing::FaultyFileSystem faulty_;
};

TEST_F(RewriteFaultTest, EveryStepOfPuttingTheNewFileInPlaceIsChecked) {
  const struct Rewrite {
    const char* what;
    const char* file;  // the file it replaces
    const char* report;
    std::function<void(Workspace&)> run;
  } rewrites[] = {
      {"CreateDbf", "PEOPLE.DBF", "Error creating data file: OTHER.DBF",
       [](Workspace& ws) {
         ws.Select(2);
         ws.CreateDbf("OTHER", testutil::PersonFields());
       }},
      {"Index_On", "NAMES.IND", "Error creating index file: NAMES.IND",
       [this](Workspace& ws) { ws.Index_On("NAMES", NameKey()); }},
      {"Pack", "PEOPLE.DBF", "Error writing data file: PEOPLE.DBF",
       [](Workspace& ws) { ws.Pack({}); }},
  };
  const struct {
    Fault fault;
    bool replaced;  // the new file is in place when the failure is reported
  } faults[] = {
      {Fault::kSyncError, false},
      {Fault::kCloseError, false},
      {Fault::kRenameError, false},
      {Fault::kFolderSyncError, true},
  };
  const std::vector<std::string> names = Names();
  for (const Rewrite& r : rewrites) {
    for (const auto& f : faults) {
      SCOPED_TRACE(std::string(r.what) + " fault " + std::to_string(static_cast<int>(f.fault)));
      const auto before = ReadAll(r.file);
      // The kit's temporaries have a "$" in their names; the folder's flush
      // fails once, on the rewrite's own rename.
      if (f.fault == Fault::kFolderSyncError) {
        faulty_.Arm(f.fault, "", 1);
      } else {
        faulty_.Arm(f.fault, "$");
      }
      std::vector<std::string> lines;
      EXPECT_EQ(HaltNumber([&] { r.run(*ws_); }, &lines), kErrDiskWrite);
      faulty_.Heal();
      ASSERT_GE(lines.size(), 4u);
      // Index_On reports a failed flush of its new index as a write.
      const std::string report = std::string(r.what) == "Index_On" && f.fault == Fault::kSyncError
                                     ? "Error writing index file: NAMES.IND"
                                     : r.report;
      EXPECT_EQ(lines[3], report);
      if (std::string(r.what) == "CreateDbf") {
        EXPECT_EQ(fs::exists("OTHER.DBF"), f.replaced);
        if (f.replaced) fs::remove("OTHER.DBF");
      } else if (!f.replaced) {
        EXPECT_EQ(ReadAll(r.file), before);
      }
      EXPECT_EQ(Names(), names);  // no temporary left behind
      // Back to the state the next case starts from.
      ws_ = std::make_unique<Workspace>(faulty_, clock_, halt_);
      ASSERT_EQ(HaltNumber(
                    [&] {
                      ws_->USE("PEOPLE", p_.Var());
                      ws_->SET_INDEX_TO(1, "NAMES", NameKey());
                    },
                    &lines),
                0)
          << lines[3];
      // Pack's file is the packed one once it was renamed.
      if (std::string(r.what) == "Pack") {
        EXPECT_EQ(ws_->RecCount(), f.replaced ? 2 : 3);
      }
    }
  }
}

}  // namespace
}  // namespace zol::dbase
