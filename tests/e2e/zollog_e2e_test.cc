// The real zollog beside the real zol and tncsim: zol starts on what zollog
// imported and its logbook viewer finds the contacts in both orders; a
// zollog that would write while zol runs in the folder is refused and the
// logbook is left untouched, while reading goes on; zol's report of a
// damaged index names the way out, and zollog's reindex is that way.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "e2e/pty_program.h"
#include "e2e/station.h"
#include "fakes/real_files.h"

namespace zol::e2e {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPacketHelp = " ALT <D>is<K>onnect  <L>calllist";

std::string ReadBytes(const fs::path& p) { return zol::testing::FileText(p).value_or(""); }

std::string Fixture(const char* name) {
  const char* src = std::getenv("ZOL_SOURCE_DIR");
  return std::string(src ? src : ".") + "/zollog/testdata/" + name;
}

class ZollogE2eTest : public ::testing::Test {
 protected:
  // Runs zollog in the station folder; its exit status, and what it wrote
  // (its pseudo-terminal's screen).
  struct Run {
    ExitStatus status;
    std::string screen;
  };
  Run Zollog(const std::vector<std::string>& args) {
    LaunchOptions launch;
    launch.path = station_.BinDir() + "/zollog";
    launch.args = args;
    launch.cwd = station_.Dir();
    launch.rows = 60;
    launch.cols = 200;
    std::string error;
    std::unique_ptr<PtyProgram> p = PtyProgram::Start(launch, error);
    EXPECT_TRUE(p) << error;
    if (!p) return {};
    Run r;
    r.status = p->WaitExit();
    r.screen = p->ScreenText();
    return r;
  }
  void StartZol() {
    zol::testing::PutFile(station_.Dir() + "/traffic.txt", "# nothing\n");
    ASSERT_TRUE(station_.StartSimulator({"--traffic", station_.Dir() + "/traffic.txt"}));
    ASSERT_TRUE(station_.StartZol());
    zol_ = station_.Zol();
    ASSERT_TRUE(station_.WaitUntil([&] { return zol_->RowText(25).find(kPacketHelp) == 0; }))
        << zol_->ScreenText();
  }
  // The callsign of the record the logbook viewer shows.
  std::string ShownCall() const {
    std::string call;
    for (int col = 12; col <= 20; ++col) {
      const char32_t g = zol_->Cell(col, 18).glyph;
      call.push_back(g < 0x80 ? static_cast<char>(g) : '?');
    }
    return call;
  }
  // Goes to the first record of the order in force, then on with N: the
  // viewer must show these callsigns one after the other.
  ::testing::AssertionResult Walks(const std::vector<std::string>& calls) {
    for (size_t i = 0; i < calls.size(); ++i) {
      zol_->Send(i == 0 ? "T" : "N");
      if (!station_.WaitUntil([&] { return ShownCall() == calls[i]; })) {
        return ::testing::AssertionFailure() << "record " << i + 1 << " of the order shows \""
                                             << ShownCall() << "\", not \"" << calls[i] << "\"\n"
                                             << zol_->ScreenText();
      }
    }
    return ::testing::AssertionSuccess();
  }

  Station station_;
  PtyProgram* zol_ = nullptr;
};

TEST_F(ZollogE2eTest, ZolStartsOnTheImportAndFindsTheContactsInBothOrders) {
  const Run import = Zollog({"import", Fixture("fixture.adi"), "--utc-offset=+2"});
  ASSERT_TRUE(import.status.exited) << import.screen;
  EXPECT_EQ(import.status.code, 1) << import.screen;  // three records rejected
  EXPECT_NE(import.screen.find("ZUDADA.DBF: 17 contacts added"), std::string::npos)
      << import.screen;

  StartZol();
  EXPECT_EQ(zol_->ScreenText().find("Program halted"), std::string::npos);
  zol_->Send(keys::kF10);
  ASSERT_TRUE(station_.WaitUntil([&] {
    return zol_->RowText(15).find("DATETIME") != std::string::npos;
  })) << zol_->ScreenText();
  const std::vector<std::string> by_time = {
      "         ", "ON4AB    ", "W1AW     ", "DL1AB    ", "G3XYZ    ", "PA3AB    ",
      "OH2AB    ", "N0CALL   ", "VK2AB    ", "K1AB     ", "F5ABC    ", "I2ABC    ",
      "EA3AB    ", "JA1AB    ", "SM5ABC   ", "HB9AB    ", "DK2AB    ", "W2ABC    "};
  EXPECT_TRUE(Walks(by_time));
  zol_->Send("I");
  ASSERT_TRUE(
      station_.WaitUntil([&] { return zol_->RowText(15).find("CALLSIGN") != std::string::npos; }));
  const std::vector<std::string> by_call = {
      "         ", "DK2AB    ", "DL1AB    ", "EA3AB    ", "F5ABC    ", "G3XYZ    ",
      "HB9AB    ", "I2ABC    ", "JA1AB    ", "K1AB     ", "N0CALL   ", "OH2AB    ",
      "ON4AB    ", "PA3AB    ", "SM5ABC   ", "VK2AB    ", "W1AW     ", "W2ABC    "};
  EXPECT_TRUE(Walks(by_call));
  // The midnight crossing as the viewer shows it: the next day, 01:30.
  zol_->Send("F");
  ASSERT_TRUE(station_.WaitUntil(
      [&] { return zol_->ScreenText().find("Enter CALLSIGN") != std::string::npos; }));
  zol_->Send("SM5\r");
  ASSERT_TRUE(station_.WaitUntil([&] { return ShownCall() == "SM5ABC   "; })) << zol_->ScreenText();
  EXPECT_NE(zol_->RowText(18).find("01/16/24"), std::string::npos) << zol_->RowText(18);
  EXPECT_NE(zol_->RowText(18).find("01:30"), std::string::npos) << zol_->RowText(18);
}

TEST_F(ZollogE2eTest, WhileZolRunsWritersAreRefusedAndReadersGoOn) {
  ASSERT_EQ(Zollog({"import", Fixture("fixture.adi"), "--utc-offset=+2"}).status.code, 1);
  const Run before = Zollog({"export", "--utc-offset=+2", "-o", "before.adi"});
  ASSERT_EQ(before.status.code, 0) << before.screen;
  StartZol();
  const fs::path dir = station_.Dir();
  const std::string files =
      ReadBytes(dir / "ZUDADA.DBF") + ReadBytes(dir / "ZUDADA.DTM") + ReadBytes(dir / "ZUDADA.CLL");
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"import", Fixture("fixture.adi"), "--stored-utc"},
        std::vector<std::string>{"reindex"}}) {
    const Run r = Zollog(args);
    ASSERT_TRUE(r.status.exited) << args[0];
    EXPECT_EQ(r.status.code, 3) << args[0] << "\n" << r.screen;
    EXPECT_NE(r.screen.find("zol"), std::string::npos) << r.screen;
  }
  EXPECT_EQ(
      ReadBytes(dir / "ZUDADA.DBF") + ReadBytes(dir / "ZUDADA.DTM") + ReadBytes(dir / "ZUDADA.CLL"),
      files);
  const Run during = Zollog({"export", "--utc-offset=+2", "-o", "during.adi"});
  EXPECT_EQ(during.status.code, 0) << during.screen;
  const std::string a = ReadBytes(dir / "before.adi"), b = ReadBytes(dir / "during.adi");
  EXPECT_EQ(b.substr(b.find("<EOH>")), a.substr(a.find("<EOH>")));
  const Run check = Zollog({"check"});
  EXPECT_EQ(check.status.code, 0) << check.screen;
  EXPECT_NE(check.screen.find("no faults found"), std::string::npos) << check.screen;
}

TEST_F(ZollogE2eTest, ZolsReportOfADamagedIndexNamesReindexWhichMendsIt) {
  ASSERT_EQ(Zollog({"import", Fixture("fixture.adi"), "--utc-offset=+2"}).status.code, 1);
  // The callsign index counts one record less than the data file.
  const fs::path cll = fs::path(station_.Dir()) / "ZUDADA.CLL";
  std::string bytes = ReadBytes(cll);
  bytes[13] = 17;
  zol::testing::PutFile(cll, bytes);

  zol::testing::PutFile(station_.Dir() + "/traffic.txt", "# nothing\n");
  ASSERT_TRUE(station_.StartSimulator({"--traffic", station_.Dir() + "/traffic.txt"}));
  ASSERT_TRUE(station_.StartZol());
  zol_ = station_.Zol();
  const ExitStatus halted = zol_->WaitExit();
  ASSERT_TRUE(halted.exited);
  EXPECT_EQ(halted.code, 222);
  const std::string report = zol_->ScreenText();
  EXPECT_NE(report.find("Program halted."), std::string::npos) << report;
  EXPECT_NE(report.find("Run \"zollog reindex\" in the station folder to build the indexes "
                        "afresh."),
            std::string::npos)
      << report;
  station_.StopZol();

  EXPECT_EQ(Zollog({"check"}).status.code, 1);
  const Run reindex = Zollog({"reindex"});
  EXPECT_EQ(reindex.status.code, 0) << reindex.screen;
  EXPECT_EQ(Zollog({"check"}).status.code, 0);
  StartZol();
  EXPECT_EQ(zol_->ScreenText().find("Program halted"), std::string::npos);
}

}  // namespace
}  // namespace zol::e2e
