// The real zolinit on a pseudo-terminal against the real tncsim playing a TNC
// that waits for its baud rate: what reaches the TNC, byte for byte (from the
// transcript tncsim keeps of everything the host sent), what the user sees,
// and that the terminal and the port are given back on every way out.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "config/config_file.h"
#include "config/station_config.h"
#include "e2e/pty_program.h"
#include "fakes/real_files.h"
#include "platform/file_system.h"

namespace zol::e2e {
namespace {

namespace fs = std::filesystem;

// Liveness limit for each wait; everything normally takes a second or two.
constexpr int kPatienceMs = PtyProgram::kWaitLimitMs;

class ZolinitE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char templ[] = "/tmp/zolinit_e2e.XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    link_ = dir_ + "/tnc";
    transcript_ = dir_ + "/transcript.bin";
    config::StationConfig cfg;
    cfg.TransmitPort = 2;
    cfg.InterfaceBaudRate = 4800;
    platform::PosixFileSystem real_files;
    ASSERT_TRUE(config::WriteConfigText(real_files, cfg, dir_ + "/ZOL.CFG").Ok());
  }
  void TearDown() override {
    zolinit_.reset();
    tnc_.reset();
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // tncsim on its own terminal; `abaud`: as a TNC waiting for its baud rate.
  void StartTnc(bool abaud) {
    LaunchOptions launch;
    launch.path = ProgramPath("tncsim");
    launch.args = {"--link", link_, "--transcript", transcript_};
    if (abaud) launch.args.push_back("--abaud");
    std::string error;
    tnc_ = PtyProgram::Start(launch, error);
    ASSERT_NE(tnc_, nullptr) << error;
    ASSERT_TRUE(tnc_->WaitUntil([&] {
      struct stat st {};
      return lstat(link_.c_str(), &st) == 0;
    })) << "tncsim made no link";
  }
  void StartZolinit(const std::vector<std::string>& args = {},
                    std::vector<std::pair<std::string, std::string>> env = {}) {
    LaunchOptions launch;
    launch.path = ProgramPath("zolinit");
    launch.args = args;
    launch.cwd = dir_;
    launch.env = env.empty() ? std::vector<std::pair<std::string, std::string>>{{"ZOL_COM2", link_}}
                             : std::move(env);
    std::string error;
    zolinit_ = PtyProgram::Start(launch, error);
    ASSERT_NE(zolinit_, nullptr) << error;
  }
  bool WaitForText(std::string_view text) {
    return zolinit_->WaitUntil(
        [&] {
          tnc_->Pump(0);
          return zolinit_->ScreenText().find(text) != std::string::npos;
        },
        kPatienceMs);
  }
  // zolinit has ended with exit code 0, the terminal as it found it, and
  // the port closed (tncsim ends once its port has been closed for 500 ms).
  void ExpectOrderlyEnd() {
    const ExitStatus status = zolinit_->WaitExit(kPatienceMs);
    EXPECT_TRUE(status.exited) << zolinit_->ScreenText();
    EXPECT_EQ(status.code, 0);
    EXPECT_EQ(CompareSettings(zolinit_->InitialSettings(), zolinit_->Settings()), "");
    const ExitStatus tnc = tnc_->WaitExit(kPatienceMs);
    EXPECT_TRUE(tnc.exited) << "the port was not closed";
  }
  std::string Transcript() const { return zol::testing::FileText(transcript_).value_or(""); }

  std::string dir_, link_, transcript_;
  std::unique_ptr<PtyProgram> tnc_, zolinit_;
};

TEST_F(ZolinitE2eTest, SetsTheTncToTheConfiguredRate) {
  StartTnc(true);
  StartZolinit();
  ASSERT_TRUE(WaitForText("Do you wish to continue? <y/n>")) << zolinit_->ScreenText();
  // The screen was cleared first.
  EXPECT_EQ(zolinit_->RowText(1), "For use with ZOL.EXE version 6.00");
  EXPECT_EQ(zolinit_->RowText(5), "a ROM update.");
  zolinit_->Send("y");
  ASSERT_TRUE(WaitForText("Press any key to continue...")) << zolinit_->ScreenText();
  zolinit_->Send(keys::kUp);  // an extended key continues, and is not taken for an abort
  ASSERT_TRUE(WaitForText("ZOL has been permanently set to 4800")) << zolinit_->ScreenText();
  ExpectOrderlyEnd();
  EXPECT_EQ(Transcript(), "*ABAUD 4800\rXFLOW OFF\rPERM\r");
  EXPECT_EQ(zolinit_->RowText(9), "Attempting to set ZOL via com port 2 to baud rate 4800");
  EXPECT_EQ(zolinit_->RowText(13), "PRESS * TO SET THE BAUD RATE");
  EXPECT_EQ(zolinit_->RowText(14), "ZOL has been permanently set to 4800");
}

// The station folder, the port's device and the speed from the command line
// or the environment; the folder it runs in has a ZOL.CFG that must not count.
TEST_F(ZolinitE2eTest, StationPortAndSpeedFromTheCommandLine) {
  const std::string nowhere = dir_ + "/no-such-device";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    const char* cfg;  // the station's ZOL.CFG: "port/speed", or none
    std::string attempt, sent;
  } cases[] = {
      {"--station, --com1 over ZOL_COM1, --baud without a ZOL.CFG",
       {"--station", dir_ + "/st", "--com1", link_, "--baud", "9600"},
       {{"ZOL_COM1", nowhere}, {"ZOL_COM2", nowhere}},
       nullptr,
       "Attempting to set ZOL via com port 1 to baud rate 9600",
       "*ABAUD 9600\rXFLOW OFF\rPERM\r"},
      {"ZOL_STATION and --com2, the station's ZOL.CFG's port and speed",
       {"--com2", link_},
       {{"ZOL_STATION", dir_ + "/st"}, {"ZOL_COM1", nowhere}, {"ZOL_COM2", nowhere}},
       "2/2400",
       "Attempting to set ZOL via com port 2 to baud rate 2400",
       "*ABAUD 2400\rXFLOW OFF\rPERM\r"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(dir_ + "/st");
    fs::create_directory(dir_ + "/st");
    if (c.cfg) {
      config::StationConfig cfg;
      cfg.TransmitPort = c.cfg[0] - '0';
      cfg.InterfaceBaudRate = std::stoi(c.cfg + 2);
      platform::PosixFileSystem real_files;
      ASSERT_TRUE(config::WriteConfigText(real_files, cfg, dir_ + "/st/ZOL.CFG").Ok());
    }
    fs::remove(transcript_);
    StartTnc(true);
    StartZolinit(c.args, c.env);
    ASSERT_TRUE(WaitForText("Do you wish to continue? <y/n>")) << zolinit_->ScreenText();
    zolinit_->Send("y");
    ASSERT_TRUE(WaitForText("Press any key to continue...")) << zolinit_->ScreenText();
    zolinit_->Send(" ");
    ASSERT_TRUE(WaitForText("ZOL has been permanently set to")) << zolinit_->ScreenText();
    ExpectOrderlyEnd();
    EXPECT_EQ(zolinit_->RowText(9), c.attempt);
    EXPECT_EQ(Transcript(), c.sent);
    // zolinit writes no file in the station folder.
    std::vector<std::string> files;
    for (const auto& e : fs::directory_iterator(dir_ + "/st")) {
      files.push_back(e.path().filename().string());
    }
    EXPECT_EQ(files, c.cfg ? std::vector<std::string>{"ZOL.CFG"} : std::vector<std::string>{});
    zolinit_.reset();
    tnc_.reset();
  }
}

// A TNC that has its rate already says nothing when the port opens: a key
// ends the watch, and so does Ctrl-C.
TEST_F(ZolinitE2eTest, AKeyOrCtrlCAbortsTheWatch) {
  for (const std::string key : {"x", "\x03"}) {
    SCOPED_TRACE(key == "x" ? "key" : "Ctrl-C");
    StartTnc(false);
    StartZolinit();
    ASSERT_TRUE(WaitForText("Do you wish to continue? <y/n>")) << zolinit_->ScreenText();
    zolinit_->Send("Y");
    ASSERT_TRUE(WaitForText("Press any key to continue...")) << zolinit_->ScreenText();
    zolinit_->Send(" ");
    ASSERT_TRUE(WaitForText("Press any key to abort.")) << zolinit_->ScreenText();
    zolinit_->Send(key);
    ASSERT_TRUE(WaitForText("Aborted")) << zolinit_->ScreenText();
    ExpectOrderlyEnd();
    EXPECT_EQ(Transcript(), "");
    zolinit_.reset();
    tnc_.reset();
  }
}

}  // namespace
}  // namespace zol::e2e
