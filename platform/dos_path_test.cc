#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "fakes/temp_folder.h"

namespace zol::platform {
namespace {
namespace fs = std::filesystem;

class DosPathTest : public zol::testing::InTempFolderTest {
 protected:
  static void Touch(const fs::path& p) { std::ofstream(p) << "x"; }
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
