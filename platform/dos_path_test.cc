#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace zol::platform {
namespace {
namespace fs = std::filesystem;

class DosPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/zol-dospath-XXXXXX";
    dir_ = mkdtemp(tmpl);
    old_ = fs::current_path();
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
  fs::path dir_, old_;
};

TEST_F(DosPathTest, FindsNamesIgnoringCaseAndEmptyExtensions) {
  Touch("ZOL.IMG");
  Touch("message");
  fs::create_directory("Logs");
  Touch("Logs/ZUDADA.DBF");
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
    EXPECT_EQ(ResolveDosName(c.dos), fs::path(c.found)) << c.dos;
    EXPECT_TRUE(DosFileExists(c.dos)) << c.dos;
  }
}

TEST_F(DosPathTest, NewNamesKeepTheirCaseAndLoseAnEmptyExtension) {
  EXPECT_EQ(ResolveDosName("CAPTURE.TMP"), fs::path("CAPTURE.TMP"));
  EXPECT_EQ(ResolveDosName("NEWMSG."), fs::path("NEWMSG"));
  EXPECT_FALSE(DosFileExists("CAPTURE.TMP"));
  fs::create_directory("folder");
  EXPECT_FALSE(DosFileExists("FOLDER"));  // a folder is not a file
}

}  // namespace
}  // namespace zol::platform
