/*
 * Runs the same DOS name lookups on real files and on the file system in memory, chosen by the
 * boolean test parameter. The fixture's helpers hide that choice, so one table of expected paths
 * holds for both and a difference between the two file systems shows up as a failure.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "fakes/memory_file_system.h"
#include "fakes/real_files.h"
#include "fakes/temp_folder.h"

namespace zol::platform {
namespace {
namespace fs = std::filesystem;

// The same lookups on the real files and on the file system in memory.
class DosPathTest : public testing::InTempFolderTest, public ::testing::WithParamInterface<bool> {
 protected:
  void SetUp() override {
    testing::InTempFolderTest::SetUp();
    if (GetParam()) {
      files_ = std::make_unique<PosixFileSystem>();
    } else {
      files_ = std::make_unique<testing::MemoryFileSystem>();
    }
  }
  void Touch(const fs::path& p) {
    if (GetParam()) {
      testing::PutFile(p, "x");
    } else {
      // The cast holds because SetUp builds a MemoryFileSystem exactly when the parameter is
      // false.
      static_cast<testing::MemoryFileSystem&>(*files_).PutText(p, "x");
    }
  }
  void MakeFolder(const fs::path& p) {
    if (GetParam()) {
      fs::create_directory(p);
    } else {
      static_cast<testing::MemoryFileSystem&>(*files_).MakeFolder(p);
    }
  }
  std::unique_ptr<FileSystem> files_;
};

TEST_P(DosPathTest, FindsNamesIgnoringCaseAndEmptyExtensions) {
  Touch("ZOL.IMG");
  Touch("message");
  MakeFolder("Logs");
  Touch("Logs/ZUDADA.DBF");
  // "MESSAGE." takes the longest way: no exact match, no match ignoring case with the dot, no
  // exact "MESSAGE", then "message" by the second scan. "message." already matches exactly once
  // the dot is gone.
  struct Case {
    const char* dos;
    const char* found;
  } cases[] = {
      {"ZOL.IMG", "ZOL.IMG"},
      {"zol.img", "ZOL.IMG"},
      {"MESSAGE.", "message"},
      {"message.", "message"},
      {"Logs\\zudada.dbf", "Logs/ZUDADA.DBF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ResolveDosName(*files_, c.dos), fs::path(c.found)) << c.dos;
    EXPECT_TRUE(DosFileExists(*files_, c.dos)) << c.dos;
  }
}

TEST_P(DosPathTest, NewNamesKeepTheirCaseAndLoseAnEmptyExtension) {
  EXPECT_EQ(ResolveDosName(*files_, "CAPTURE.TMP"), fs::path("CAPTURE.TMP"));
  EXPECT_EQ(ResolveDosName(*files_, "NEWMSG."), fs::path("NEWMSG"));
  // A folder that cannot be listed counts as no match, so the path comes back with just its slash
  // turned.
  EXPECT_EQ(ResolveDosName(*files_, "NODIR\\NEW.TXT"), fs::path("NODIR/NEW.TXT"));
  EXPECT_FALSE(DosFileExists(*files_, "CAPTURE.TMP"));
  MakeFolder("folder");
  EXPECT_EQ(ResolveDosName(*files_, "FOLDER"), fs::path("folder"));
  EXPECT_FALSE(DosFileExists(*files_, "FOLDER"));  // a folder is not a file
}

INSTANTIATE_TEST_SUITE_P(Files, DosPathTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? "RealFiles" : "InMemory";
                         });

}  // namespace
}  // namespace zol::platform
