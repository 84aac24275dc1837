// Test support for the kit's tests: a temporary current folder, a workspace
// on the real file layer with a fake clock and a throwing error handler, and
// a small record type.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "fakes/fake_clock.h"
#include "fakes/real_files.h"
#include "fakes/temp_folder.h"
#include "fakes/throwing_halt.h"
#include "platform/dbase/workspace.h"

namespace zol::dbase::testutil {

namespace fs = std::filesystem;

// Name C 10, Born D, Weight N 7.2, Count N 4: record length 30.
struct Person {
  bool Deleted = false;
  std::string NAME = std::string(10, ' ');
  std::string BORN = "  /  /  ";
  double WEIGHT = 0;
  int32_t COUNT = 0;
  RecordVar Var() {
    RecordVar v(&Deleted);
    v.Text(&NAME, 10).Date(&BORN).Float(&WEIGHT).Integer(&COUNT);
    return v;
  }
};

inline std::vector<FieldDef> PersonFields() {
  return {{"NAME", 'C', 10, 0}, {"BORN", 'D', 0, 0}, {"WEIGHT", 'N', 7, 2}, {"COUNT", 'N', 4, 0}};
}

inline std::string Pad(std::string s, size_t w) {
  s.resize(w, ' ');
  return s;
}

// The file's bytes; none when it cannot be read.
inline std::vector<uint8_t> ReadAll(const fs::path& p) {
  const std::string text = zol::testing::FileText(p).value_or("");
  return {text.begin(), text.end()};
}

inline void WriteAll(const fs::path& p, const std::vector<uint8_t>& bytes) {
  zol::testing::PutFile(p, std::string(bytes.begin(), bytes.end()));
}

class KitTest : public zol::testing::InTempFolderTest {
 protected:
  void SetUp() override {
    InTempFolderTest::SetUp();
    NewWorkspace();
  }
  void TearDown() override {
    ws_.reset();
    InTempFolderTest::TearDown();
  }
  void NewWorkspace() {
    ws_.reset();
    ws_ = std::make_unique<Workspace>(files_, clock_, halt_);
    ws_->SetSyncWrites(false);
  }
  // Runs `fn` and returns the error number the kit halted with (0: none).
  template <typename Fn>
  int HaltNumber(Fn fn, std::vector<std::string>* lines = nullptr) {
    try {
      fn();
    } catch (const testing::KitHalted& h) {
      if (lines) *lines = h.lines;
      return h.number;
    }
    return 0;
  }
  // Makes PEOPLE.DBF with the given names (record i+1 = names[i]) and USEs it.
  void MakePeople(const std::vector<std::string>& names) {
    ASSERT_TRUE(ws_->CreateDbf("PEOPLE", PersonFields()));
    ASSERT_TRUE(ws_->USE("PEOPLE", p_.Var()));
    for (const std::string& n : names) {
      ws_->ClearRecord();
      p_.NAME = Pad(n, 10);
      ASSERT_TRUE(ws_->Append());
    }
  }
  KeyMaker NameKey() {
    return [this] { return p_.NAME; };
  }

  platform::PosixFileSystem files_;
  zol::testing::FakeClock clock_{{2026, 3, 15, 14, 5, 0, 0}};
  zol::testing::ThrowingHalt halt_;
  std::unique_ptr<Workspace> ws_;
  Person p_;
};

}  // namespace zol::dbase::testutil
