// Runs the real tncsim binary: the link, the prompt, the transcript, and the
// exit once the host has closed the port.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fakes/real_files.h"

// Each test spawns the simulator as a child process in a temporary directory of its own and talks
// to it, as a terminal host would, through the symlink the child creates there. The usual order is
// Start, OpenLink, then Write and ReadUntil in turn. The fixture shares the child's pid and the
// open descriptor, each -1 when there is none, so TearDown can clean up after a test that stopped
// halfway.
extern char** environ;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Liveness limit for every wait below; the simulator answers in milliseconds.
constexpr auto kPatience = 60s;

std::string ReadWholeFile(const std::string& path) {
  return zol::testing::FileText(path).value_or("");
}

// lstat looks at the link itself, so a link whose target is gone still counts.
bool IsLink(const std::string& path) {
  struct stat st {};
  return lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

template <typename Pred>
bool WaitUntil(Pred pred) {
  const auto end = Clock::now() + kPatience;
  while (Clock::now() < end) {
    if (pred()) return true;
    std::this_thread::sleep_for(10ms);
  }
  // One last try, for a condition that came true during the final sleep.
  return pred();
}

class TncsimProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* bin = std::getenv("ZOL_BIN_DIR");
    ASSERT_NE(bin, nullptr) << "ZOL_BIN_DIR is not set";
    binary_ = std::string(bin) + "/tncsim";
    // mkdtemp writes the chosen name over the X's, so this must be a writable array.
    char templ[] = "/tmp/tncsim_test.XXXXXX";
    ASSERT_NE(mkdtemp(templ), nullptr);
    dir_ = templ;
    link_ = dir_ + "/tnc";
  }
  void TearDown() override {
    // The guard matters: kill with pid -1 would signal every process this user may signal.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (fd_ >= 0) close(fd_);
    std::string cmd = "rm -rf '" + dir_ + "'";
    if (!dir_.empty()) (void)std::system(cmd.c_str());
  }

  void Start(std::vector<std::string> extra) {
    std::vector<std::string> args = {binary_, "--link", link_};
    args.insert(args.end(), extra.begin(), extra.end());
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so they are taken after the last insert, which
    // could move them.
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ASSERT_EQ(posix_spawn(&pid_, binary_.c_str(), nullptr, nullptr, argv.data(), environ), 0);
  }

  // The exit status, or nothing when the process is still running at the limit.
  std::optional<int> WaitExit() {
    int status = 0;
    // With WNOHANG waitpid returns 0 while the child runs and its pid once it has been reaped.
    const bool ended = WaitUntil([&] { return waitpid(pid_, &status, WNOHANG) == pid_; });
    if (!ended) return std::nullopt;
    // The pid is free for reuse after reaping, so TearDown must not signal it.
    pid_ = -1;
    // Death by a signal is kept apart from an exit code: SIGTERM, 15, would give 143.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  void OpenLink() {
    ASSERT_TRUE(WaitUntil([&] { return IsLink(link_); })) << "no link at " << link_;
    // O_NOCTTY keeps the port from becoming the test's controlling terminal.
    fd_ = open(link_.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd_, 0);
  }

  void Write(std::string_view bytes) {
    ASSERT_EQ(write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // Everything received until `until` has arrived (or the limit passed).
  std::string ReadUntil(std::string_view until) {
    std::string got;
    const auto end = Clock::now() + kPatience;
    // The search covers all text so far, so a marker split over two reads is found. Bytes read
    // beyond the marker are returned too and not kept for the next call.
    while (got.find(until) == std::string::npos && Clock::now() < end) {
      pollfd p = {fd_, POLLIN, 0};
      if (poll(&p, 1, 50) <= 0) continue;
      char buf[512];
      const ssize_t n = read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      got.append(buf, static_cast<size_t>(n));
    }
    return got;
  }

  std::string binary_, dir_, link_;
  pid_t pid_ = -1;
  int fd_ = -1;
};

TEST_F(TncsimProcessTest, AnswersCommandsKeepsTheTranscriptAndEndsWhenTheHostCloses) {
  const std::string transcript = dir_ + "/transcript.bin";
  Start({"--transcript", transcript});
  OpenLink();
  termios tio{};
  ASSERT_EQ(tcgetattr(fd_, &tio), 0);
  // With ECHO set, the terminal would send the simulator's own output back to it as input.
  EXPECT_EQ(tio.c_lflag & (ICANON | ECHO), 0u) << "the port is not raw";

  Write("BK OFF\r");
  EXPECT_EQ(ReadUntil("cmd:"), "BK OFF\r\nBKONDEL was ON\r\ncmd:");
  Write("\x03");
  // The pause parts the 0x03 from the R, which is then echoed like typed text; the X sent right
  // behind the next 0x03 is not echoed.
  std::this_thread::sleep_for(200ms);
  Write("R\r\x03X");
  EXPECT_EQ(ReadUntil("cmd:"), "R\r\n\r\ncmd:");
  Write("CW 18\r");
  EXPECT_EQ(ReadUntil("\n"), "CW 18\r\n");
  Write("\x03R");
  EXPECT_EQ(ReadUntil("-WPM18-"), "-WPM18-");

  // The host's close is what ends the process, so it comes before WaitExit.
  close(fd_);
  fd_ = -1;
  EXPECT_EQ(WaitExit(), std::optional<int>(0));
  EXPECT_FALSE(IsLink(link_)) << "the link was left behind";
  // The transcript holds the host's bytes alone, without echoes or replies.
  EXPECT_EQ(ReadWholeFile(transcript), "BK OFF\r\x03R\r\x03XCW 18\r\x03R");
}

TEST_F(TncsimProcessTest, PulledOutAndPluggedInAgainTheTncKeepsItsState) {
  Start({});
  OpenLink();
  Write("MARK 2100\r");
  EXPECT_NE(ReadUntil("cmd:").find("MARK was"), std::string::npos);

  // Pulled: the host's device hangs up, the link goes, and tncsim waits.
  kill(pid_, SIGUSR2);
  // Signals are handled asynchronously; without this wait, OpenLink below could find the old link.
  ASSERT_TRUE(WaitUntil([&] { return !IsLink(link_); }));
  pollfd p = {fd_, POLLIN, 0};
  ASSERT_EQ(poll(&p, 1, 5000), 1);
  // poll reports POLLHUP even though only POLLIN was asked for.
  EXPECT_NE(p.revents & POLLHUP, 0) << "the host's device did not hang up";
  close(fd_);
  fd_ = -1;

  // Plugged in again: a new port behind the link, the TNC as it was.
  kill(pid_, SIGUSR2);
  OpenLink();
  Write("MARK\r");
  EXPECT_NE(ReadUntil("cmd:").find("MARK 2100"), std::string::npos);
  close(fd_);
  fd_ = -1;
  EXPECT_EQ(WaitExit(), std::optional<int>(0));
}

TEST_F(TncsimProcessTest, ReplacesAStaleLinkAndRemovesItOnSigterm) {
  ASSERT_EQ(symlink("/nonexistent/tty", link_.c_str()), 0);
  Start({});
  // IsLink would be true at once because of the stale link, so the target is checked instead.
  ASSERT_TRUE(WaitUntil([&] {
    char buf[256] = {};
    return readlink(link_.c_str(), buf, sizeof buf - 1) > 0 &&
           std::string(buf).rfind("/dev/pts/", 0) == 0;
  }));
  kill(pid_, SIGTERM);
  EXPECT_EQ(WaitExit(), std::optional<int>(0));
  EXPECT_FALSE(IsLink(link_));
}

TEST_F(TncsimProcessTest, RefusesToReplaceAFileThatIsNotALink) {
  zol::testing::PutFile(link_, "keep me");
  Start({});
  EXPECT_EQ(WaitExit(), std::optional<int>(1));
  EXPECT_EQ(ReadWholeFile(link_), "keep me");
}

TEST_F(TncsimProcessTest, FactoryFreshTncWaitsForTheAutobaudCharacter) {
  Start({"--abaud"});
  OpenLink();
  const std::string text = ReadUntil("RATE");
  EXPECT_NE(text.find("PRESS"), std::string::npos) << text;
  Write("*");
  EXPECT_NE(ReadUntil("cmd:").find("cmd:"), std::string::npos);
  Write("ABAUD 9600\r");
  EXPECT_NE(ReadUntil("cmd:").find("ABAUD was 0"), std::string::npos);
  // Switched off and on without PERM: the power-on text again.
  kill(pid_, SIGUSR1);
  // The descriptor stays open across SIGUSR1, so the text arrives without a new OpenLink.
  EXPECT_NE(ReadUntil("RATE").find("PRESS"), std::string::npos);
}

}  // namespace
