// StationLock: one program at a time works on a station folder's files.
//
// ZOL takes it at start-up, before it opens or creates any file of the
// station, and holds it for the whole run; every tool that writes the
// station's files takes the same lock, so two writers can never interleave
// their changes to the logbook and its indexes. The lock is an advisory
// flock() on the lock file ZOL.LCK in the folder, held by the open
// descriptor: it goes with the process however that ends (exit, signal,
// crash), so there is never a stale lock to clear by hand. The file stays in
// the folder between runs; while the lock is held it names the holder (PID
// and program name) for whoever is refused. Nothing else in the folder is
// opened, read or written here.
//
// Where the lock file can neither be created nor opened (a folder the user
// may only read, with no lock file in it yet), the folder itself is locked
// instead, with the same flock().
//
// Called from the main thread, at start-up; the descriptor is close-on-exec.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zol::platform {

inline constexpr const char* kStationLockFileName = "ZOL.LCK";

// Who holds a station lock. pid 0: the holder could not be told (the lock
// was taken a moment ago and its file is not written yet, or /proc hides
// it); program empty: its name could not be told.
struct StationLockHolder {
  pid_t pid = 0;
  std::string program;
};

struct StationLockAttempt;

class StationLock {
 public:
  // Takes the lock of `folder` without waiting. `program` ("zol",
  // "zollog") is written into the lock file for the message of a program
  // refused later. See StationLockAttempt for the three outcomes.
  static StationLockAttempt TryTake(const std::filesystem::path& folder, std::string_view program);

  StationLock(StationLock&& other) noexcept;
  StationLock& operator=(StationLock&& other) noexcept;
  StationLock(const StationLock&) = delete;
  StationLock& operator=(const StationLock&) = delete;
  // Gives the lock up (the lock file stays).
  ~StationLock();

  // The file (or, see above, the folder) the lock is held on.
  const std::filesystem::path& LockedPath() const { return path_; }

 private:
  StationLock(int fd, std::filesystem::path path) : fd_(fd), path_(std::move(path)) {}
  int fd_ = -1;
  std::filesystem::path path_;
};

struct StationLockAttempt {
  // Set when the lock was taken: hold it as long as the station's files are used.
  std::optional<StationLock> lock;
  // Another process holds the lock; `holder` says which, as far as it can be told.
  bool in_use = false;
  StationLockHolder holder;
  // Neither: why the lock could not be taken (the folder does not exist, ...).
  std::string error;
};

// The message for a program refused because `holder` works in `folder`
// (shown as an absolute path): which folder, which process, what to do.
// Two lines, without line ends.
std::vector<std::string> StationInUseMessage(const std::filesystem::path& folder,
                                             const StationLockHolder& holder);

}  // namespace zol::platform
