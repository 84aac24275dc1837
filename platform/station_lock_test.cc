#include "platform/station_lock.h"

#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <set>
#include <string>

#include "fakes/temp_folder.h"

namespace zol::platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

std::set<std::string> FolderNames(const fs::path& dir) {
  std::set<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
  return names;
}

// A second process that takes a folder's lock and holds it until it is
// killed. `raw`: it takes the flock() itself and writes nothing, as a holder
// caught between its lock and its holder text.
class LockHolderProcess {
 public:
  LockHolderProcess(const fs::path& folder, bool raw) {
    int ready[2];
    if (pipe(ready) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(ready[0]);
      bool held = false;
      // Kept alive until the process is killed, so the lock stays held.
      static std::optional<StationLockAttempt> attempt;
      if (raw) {
        const int fd = open((folder / "ZOL.LCK").c_str(), O_RDWR | O_CREAT, 0644);
        held = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
      } else {
        attempt.emplace(StationLock::TryTake(folder, "zolholder"));
        held = attempt->lock.has_value();
      }
      const char c = held ? 'y' : 'n';
      [[maybe_unused]] const ssize_t w = write(ready[1], &c, 1);
      for (;;) pause();
    }
    close(ready[1]);
    char c = 'n';
    held_ = pid_ > 0 && read(ready[0], &c, 1) == 1 && c == 'y';
    close(ready[0]);
  }
  ~LockHolderProcess() { Kill(); }

  bool Held() const { return held_; }
  pid_t Pid() const { return pid_; }
  // SIGKILL: the process gets no chance to give anything back itself.
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
  bool held_ = false;
};

class StationLockTest : public ::testing::Test {
 protected:
  void SetUp() override { dir_ = testing::MakeTempFolder("station_lock"); }
  void TearDown() override {
    std::error_code ec;
    fs::permissions(dir_, fs::perms::owner_all, ec);
    fs::remove_all(dir_, ec);
  }
  fs::path dir_;
};

TEST_F(StationLockTest, TakenInAnEmptyFolderNamesItsHolderAndIsGivenBackOnDestruction) {
  {
    StationLockAttempt first = StationLock::TryTake(dir_, "zol");
    ASSERT_TRUE(first.lock.has_value()) << first.error;
    EXPECT_FALSE(first.in_use);
    EXPECT_EQ(first.lock->LockedPath(), dir_ / "ZOL.LCK");
    EXPECT_EQ(ReadFile(dir_ / "ZOL.LCK"), std::to_string(getpid()) + " zol\n");
    EXPECT_THAT(FolderNames(dir_), ElementsAre("ZOL.LCK"));

    // The lock belongs to the open descriptor: even this process's second try is refused.
    StationLockAttempt second = StationLock::TryTake(dir_, "zollog");
    EXPECT_FALSE(second.lock.has_value());
    EXPECT_TRUE(second.in_use);
    EXPECT_EQ(second.holder.pid, getpid());
    EXPECT_EQ(second.holder.program, "zol");
    EXPECT_EQ(ReadFile(dir_ / "ZOL.LCK"), std::to_string(getpid()) + " zol\n");

    // Moved, the lock is still held.
    StationLock moved = std::move(*first.lock);
    first.lock.reset();
    EXPECT_TRUE(StationLock::TryTake(dir_, "zollog").in_use);
  }
  StationLockAttempt again = StationLock::TryTake(dir_, "zollog");
  ASSERT_TRUE(again.lock.has_value()) << again.error;
  EXPECT_EQ(ReadFile(dir_ / "ZOL.LCK"), std::to_string(getpid()) + " zollog\n");
}

TEST_F(StationLockTest, ASecondProcessIsRefusedAndTheLockGoesWithTheHolderWhenItIsKilled) {
  LockHolderProcess holder(dir_, /*raw=*/false);
  ASSERT_TRUE(holder.Held());
  const std::string text = ReadFile(dir_ / "ZOL.LCK");
  EXPECT_EQ(text, std::to_string(holder.Pid()) + " zolholder\n");

  StationLockAttempt refused = StationLock::TryTake(dir_, "zol");
  EXPECT_FALSE(refused.lock.has_value());
  EXPECT_TRUE(refused.in_use);
  EXPECT_EQ(refused.error, "");
  EXPECT_EQ(refused.holder.pid, holder.Pid());
  EXPECT_EQ(refused.holder.program, "zolholder");
  // The refused one touched nothing.
  EXPECT_EQ(ReadFile(dir_ / "ZOL.LCK"), text);
  EXPECT_THAT(FolderNames(dir_), ElementsAre("ZOL.LCK"));

  holder.Kill();
  StationLockAttempt taken = StationLock::TryTake(dir_, "zol");
  ASSERT_TRUE(taken.lock.has_value()) << taken.error;
  EXPECT_EQ(ReadFile(dir_ / "ZOL.LCK"), std::to_string(getpid()) + " zol\n");
}

TEST_F(StationLockTest, AHolderThatHasNotWrittenItsNameYetIsFoundInTheKernelsLockTable) {
  // The text an earlier run left behind names a process that is gone.
  {
    std::ofstream old(dir_ / "ZOL.LCK");
    old << "999999999 oldzol\n";
  }
  LockHolderProcess holder(dir_, /*raw=*/true);
  ASSERT_TRUE(holder.Held());
  StationLockAttempt refused = StationLock::TryTake(dir_, "zol");
  ASSERT_TRUE(refused.in_use);
  if (access("/proc/locks", R_OK) != 0) GTEST_SKIP() << "no /proc/locks here";
  EXPECT_EQ(refused.holder.pid, holder.Pid());
  // The forked holder is this test program.
  std::ifstream comm("/proc/self/comm");
  std::string self;
  std::getline(comm, self);
  EXPECT_EQ(refused.holder.program, self);
}

TEST_F(StationLockTest, AFolderThatIsNotThereIsAnErrorAndIsNotMade) {
  const fs::path missing = dir_ / "nowhere";
  StationLockAttempt a = StationLock::TryTake(missing, "zol");
  EXPECT_FALSE(a.lock.has_value());
  EXPECT_FALSE(a.in_use);
  EXPECT_EQ(a.error, missing.string() + " does not exist");
  EXPECT_FALSE(fs::exists(missing));

  std::ofstream(dir_ / "plain") << "x";
  EXPECT_EQ(StationLock::TryTake(dir_ / "plain", "zol").error,
            (dir_ / "plain").string() + " is not a folder");
}

TEST_F(StationLockTest, AReadOnlyFolderWithoutALockFileIsLockedItself) {
  // 0 when the folder itself was locked, nothing was made in it and a second
  // attempt was refused; otherwise which of those failed.
  const auto check = [this]() -> int {
    StationLockAttempt first = StationLock::TryTake(dir_, "zol");
    if (!first.lock.has_value()) return 10;
    if (first.lock->LockedPath() != dir_) return 11;
    if (!FolderNames(dir_).empty()) return 12;
    if (!StationLock::TryTake(dir_, "zol").in_use) return 13;
    return 0;
  };
  if (geteuid() != 0) {
    fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
    EXPECT_EQ(check(), 0);
    return;
  }
  // Root may write any folder: the check runs in a child that has given up
  // root for an ordinary user who owns the folder but may not write it.
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(chown(dir_.c_str(), kNobody, kNobody), 0);
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (setgid(kNobody) != 0 || setuid(kNobody) != 0) _exit(20);
    _exit(check());
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "10: not taken, 11: not the folder, 12: a file was made, "
                                       "13: a second attempt was not refused, 20: no user change";
  fs::permissions(dir_, fs::perms::owner_all);
}

TEST(StationInUseMessage, NamesTheFolderTheHolderAndWhatToDo) {
  const std::string advice =
      "Only one program at a time may work on a station's files: end the other one "
      "(Alt-X leaves ZOL), or work in another folder with --station DIR.";
  struct Case {
    StationLockHolder holder;
    std::string first_line;
  } cases[] = {
      {{1234, "zol"}, "The station folder /home/op/station is in use by process 1234 (zol)."},
      {{1234, ""}, "The station folder /home/op/station is in use by process 1234."},
      {{0, ""}, "The station folder /home/op/station is in use by another process."},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(StationInUseMessage("/home/op/station/", c.holder),
                ElementsAre(c.first_line, advice));
  }
  // A relative folder is shown where it really is.
  EXPECT_EQ(StationInUseMessage(".", {7, "zol"})[0],
            "The station folder " + fs::current_path().string() + " is in use by process 7 (zol).");
}

}  // namespace
}  // namespace zol::platform
