// The TNC's serial device goes away while the real zol runs and comes back:
// tncsim pulls its port out (the pseudo-terminal closed, the link gone) and
// plugs a new one in behind the same link. zol shows the loss on its status
// row, lets go of the device's lock, keeps what is typed, and when the
// device is back carries on: the typed text goes out, received text shows,
// and no set-up is sent again. With the device gone the exit still works.
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/pty_program.h"
#include "e2e/station.h"
#include "fakes/real_files.h"

namespace zol::e2e {
namespace {

constexpr int kStatusRow = 17;  // with the default configuration
constexpr std::string_view kNotice = "COM1 LOST - waiting for the serial device to come back";
constexpr std::string_view kStartUpTail = "[A\r\r";

class LineLossE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Monitored packets, 0.2 s apart, for received text after the return.
    std::string traffic;
    for (int i = 10; i < 99; ++i) traffic += "[MON] N0CALL>CQ <UI>: m" + std::to_string(i) + "\n";
    zol::testing::PutFile(station_.Dir() + "/traffic.txt", traffic);
    ASSERT_TRUE(
        station_.StartSimulator({"--traffic", station_.Dir() + "/traffic.txt", "--speedup", "10"}));
    tnc_ = station_.Simulator();
    ASSERT_TRUE(station_.StartZol());
    zol_ = station_.Zol();
    ASSERT_TRUE(Until([&] { return station_.Transcript().ends_with(kStartUpTail); }))
        << station_.Transcript();
    ASSERT_TRUE(Until([&] { return zol_->RowText(25).starts_with(" ALT <D>is<K>onnect"); }))
        << zol_->ScreenText();
    lock_files_ = access(kUucpLockDir, W_OK) == 0;
    if (lock_files_) {
      ASSERT_EQ(station_.ZolLocks().size(), 1u);
    }
  }

  bool Until(const std::function<bool()>& done) { return station_.WaitUntil(done); }
  std::string StatusRow() const { return zol_->RowText(kStatusRow); }

  // tncsim pulls its port out; zol notices and lets the device go.
  void PullThePort() {
    tnc_->Signal(SIGUSR2);
    ASSERT_TRUE(Until([&] { return StatusRow().starts_with(kNotice); })) << zol_->ScreenText();
    if (lock_files_) {
      ASSERT_TRUE(Until([&] { return station_.ZolLocks().empty(); }))
          << "the lock is kept while the device is gone";
    }
  }

  Station station_;
  PtyProgram* tnc_ = nullptr;
  PtyProgram* zol_ = nullptr;
  bool lock_files_ = false;
};

TEST_F(LineLossE2eTest, TheDeviceComesBackAndEverythingCarriesOnWhereItWas) {
  const std::string healthy = StatusRow();
  PullThePort();
  const size_t sent_before = station_.Transcript().size();

  // Typed while the device is gone: shown in the transmit window, kept.
  zol_->Send("hello\r");
  ASSERT_TRUE(Until([&] { return zol_->RowText(18).starts_with("hello"); })) << zol_->ScreenText();
  EXPECT_TRUE(StatusRow().starts_with(kNotice));

  // Back: the notice goes, the lock is taken again, the typed text goes out
  // and nothing else does.
  tnc_->Signal(SIGUSR2);
  ASSERT_TRUE(Until([&] { return StatusRow().substr(0, 65) == healthy.substr(0, 65); }))
      << zol_->ScreenText();
  if (lock_files_) {
    EXPECT_EQ(station_.ZolLocks().size(), 1u);
  }
  ASSERT_TRUE(Until([&] { return station_.Transcript().size() >= sent_before + 6; }));
  EXPECT_EQ(station_.Transcript().substr(sent_before), "hello\r");

  // Received text shows again: monitored packets keep coming.
  const std::string screen = zol_->ScreenText();
  ASSERT_TRUE(Until([&] {
    const std::string now = zol_->ScreenText();
    return now != screen && now.find("N0CALL>CQ") != std::string::npos;
  })) << zol_->ScreenText();
}

TEST_F(LineLossE2eTest, WhileAToolIsOpenTheDeviceIsGivenUpAndTakenAgain) {
  if (!lock_files_) GTEST_SKIP() << "the lock file shows what zol holds; " << kUucpLockDir;
  const std::string healthy = StatusRow();
  zol_->Send(keys::kF1);  // the help page, waiting for a key
  ASSERT_TRUE(Until([&] {
    return zol_->ScreenText().find("ZOL help 1 of 3") != std::string::npos;
  })) << zol_->ScreenText();
  tnc_->Signal(SIGUSR2);
  ASSERT_TRUE(Until([&] { return station_.ZolLocks().empty(); }))
      << "the lock is kept while the help page is open";
  tnc_->Signal(SIGUSR2);
  ASSERT_TRUE(Until([&] { return station_.ZolLocks().size() == 1; }))
      << "the device is not taken again while the help page is open";
  EXPECT_NE(zol_->ScreenText().find("ZOL help 1 of 3"), std::string::npos) << zol_->ScreenText();

  zol_->SendEsc();  // closes the page
  ASSERT_TRUE(Until([&] { return StatusRow().substr(0, 65) == healthy.substr(0, 65); }))
      << zol_->ScreenText();
  const size_t sent_before = station_.Transcript().size();
  zol_->Send("after\r");
  ASSERT_TRUE(Until([&] { return station_.Transcript().size() >= sent_before + 6; }));
  EXPECT_EQ(station_.Transcript().substr(sent_before), "after\r");
}

TEST_F(LineLossE2eTest, WithTheDeviceGoneTheExitSkipsTheExitSettingsAndGivesTheTerminalBack) {
  PullThePort();
  const size_t sent_before = station_.Transcript().size();
  zol_->Send(keys::Alt('x'));
  ASSERT_TRUE(Until([&] {
    return zol_->ScreenText().find("Exit to DOS <Y/N>") != std::string::npos;
  })) << zol_->ScreenText();
  zol_->Send("Y");
  const ExitStatus st = zol_->WaitExit(kPatienceMs);
  EXPECT_TRUE(st.exited);
  EXPECT_EQ(st.code, 0);
  EXPECT_EQ(CompareSettings(zol_->InitialSettings(), zol_->Settings()), "");
  EXPECT_TRUE(
      zol_->WaitForText("COM1 was gone at the end: the TNC did not get ZOL's exit", kPatienceMs))
      << zol_->ScreenText();
  EXPECT_EQ(station_.Transcript().size(), sent_before) << "something was sent to nothing";
  if (lock_files_) {
    EXPECT_EQ(station_.ZolLocks(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace zol::e2e
