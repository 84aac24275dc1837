#include "platform/station_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/process_info.h"

namespace zol::platform {
namespace {

namespace fs = std::filesystem;

// The holder's line in the lock file: "PID PROGRAM\n".
constexpr size_t kMaxHolderText = 256;

std::string Printable(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7f) out.push_back(c);
  }
  return out;
}

StationLockHolder ReadHolderText(int fd) {
  StationLockHolder holder;
  char buf[kMaxHolderText + 1];
  const ssize_t n = pread(fd, buf, kMaxHolderText, 0);
  if (n <= 0) return holder;
  buf[n] = '\0';
  char* end = nullptr;
  const long pid = std::strtol(buf, &end, 10);
  if (end == buf || pid <= 0 || *end != ' ') return holder;
  std::string_view rest(end + 1);
  rest = rest.substr(0, rest.find('\n'));
  holder.pid = static_cast<pid_t>(pid);
  holder.program = Printable(rest);
  return holder;
}

// Who holds the lock on `fd`'s file. The kernel's lock table is the truth
// about the PID; the file's own text gives the program's name as it called
// itself, and stands in when /proc cannot be read.
StationLockHolder FindHolder(int fd) {
  StationLockHolder written = ReadHolderText(fd);
  struct stat st {};
  const pid_t locker = fstat(fd, &st) == 0 ? FlockHolder(st) : 0;
  if (locker == 0 || locker == written.pid) return written;
  // The file is from an earlier run (the holder has not written it yet).
  return StationLockHolder{locker, ProcessName(locker)};
}

void WriteHolderText(int fd, std::string_view program) {
  const std::string text = std::to_string(getpid()) + " " + Printable(program) + "\n";
  // The text only helps the message of a refused program; a full disk must
  // not stop ZOL from running, so failures here are ignored.
  if (ftruncate(fd, 0) != 0) return;
  [[maybe_unused]] const ssize_t n = pwrite(fd, text.data(), text.size(), 0);
}

// Opens the lock file, or the folder when the file can be neither made nor
// opened. -1 with errno set when neither opens.
int OpenLockTarget(const fs::path& folder, fs::path& locked, bool& writable) {
  locked = folder / kStationLockFileName;
  writable = true;
  int fd = open(locked.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY, 0644);
  if (fd >= 0 || (errno != EACCES && errno != EROFS && errno != EPERM)) return fd;
  writable = false;
  fd = open(locked.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY);
  if (fd >= 0 || errno != ENOENT) return fd;
  locked = folder;
  return open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

}  // namespace

StationLockAttempt StationLock::TryTake(const fs::path& folder, std::string_view program) {
  StationLockAttempt attempt;
  std::error_code ec;
  const fs::file_status status = fs::status(folder, ec);
  if (status.type() == fs::file_type::not_found) {
    attempt.error = folder.string() + " does not exist";
    return attempt;
  }
  if (ec) {
    attempt.error = "cannot reach " + folder.string() + ": " + ec.message();
    return attempt;
  }
  if (status.type() != fs::file_type::directory) {
    attempt.error = folder.string() + " is not a folder";
    return attempt;
  }
  fs::path locked;
  bool writable = false;
  const int fd = OpenLockTarget(folder, locked, writable);
  if (fd < 0) {
    attempt.error = "cannot open " + locked.string() + ": " + std::strerror(errno);
    return attempt;
  }
  int rc;
  do {
    rc = flock(fd, LOCK_EX | LOCK_NB);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    const int err = errno;
    if (err == EWOULDBLOCK) {
      attempt.in_use = true;
      attempt.holder = FindHolder(fd);
    } else {
      attempt.error = "cannot lock " + locked.string() + ": " + std::strerror(err);
    }
    close(fd);
    return attempt;
  }
  if (writable) WriteHolderText(fd, program);
  attempt.lock.emplace(StationLock(fd, std::move(locked)));
  return attempt;
}

StationLock::StationLock(StationLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), path_(std::move(other.path_)) {}

StationLock& StationLock::operator=(StationLock&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    fd_ = std::exchange(other.fd_, -1);
    path_ = std::move(other.path_);
  }
  return *this;
}

StationLock::~StationLock() {
  // Closing the descriptor releases the lock. The holder's text stays: the
  // next holder overwrites it, and a refused program trusts the kernel's
  // lock table over it.
  if (fd_ >= 0) close(fd_);
}

std::vector<std::string> StationInUseMessage(const fs::path& folder,
                                             const StationLockHolder& holder) {
  std::error_code ec;
  fs::path shown = fs::absolute(folder, ec);
  if (ec) shown = folder;
  shown = shown.lexically_normal();
  if (shown.has_relative_path() && !shown.has_filename()) shown = shown.parent_path();
  std::string who = "another process";
  if (holder.pid > 0) {
    who = "process " + std::to_string(holder.pid);
    if (!holder.program.empty()) who += " (" + holder.program + ")";
  }
  return {
      "The station folder " + shown.string() + " is in use by " + who + ".",
      "Only one program at a time may work on a station's files: end the other one "
      "(Alt-X leaves ZOL), or work in another folder with --station DIR.",
  };
}

}  // namespace zol::platform
