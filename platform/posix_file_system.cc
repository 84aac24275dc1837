#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/file_system.h"

namespace zol::platform {
namespace fs = std::filesystem;
namespace {

Status LastErrno() { return Status::Errno(errno); }

// close(2) releases the descriptor even when it fails; EINTR (a signal
// during the close) says nothing about the data, and every file whose
// content matters is flushed before it is closed.
Status CloseDescriptor(int fd) {
  if (::close(fd) != 0 && errno != EINTR) return LastErrno();
  return {};
}

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override {
    if (fd_ >= 0) CloseDescriptor(fd_).IgnoreError();
  }

  Result<size_t> ReadAt(int64_t offset, void* buf, size_t n) override {
    if (fd_ < 0) return Status::Errno(EBADF);
    size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pread(fd_, static_cast<char*>(buf) + done, n - done,
                                offset + static_cast<int64_t>(done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return LastErrno();
      }
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return done;
  }

  Status WriteAt(int64_t offset, const void* buf, size_t n) override {
    if (fd_ < 0) return Status::Errno(EBADF);
    size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pwrite(fd_, static_cast<const char*>(buf) + done, n - done,
                                 offset + static_cast<int64_t>(done));
      if (r < 0) {
        if (errno == EINTR) continue;
        return LastErrno();
      }
      // A write that takes nothing and says nothing: the device is full.
      if (r == 0) return Status::Errno(ENOSPC);
      done += static_cast<size_t>(r);
    }
    return {};
  }

  Result<int64_t> Size() override {
    struct stat st;
    if (fd_ < 0) return Status::Errno(EBADF);
    if (::fstat(fd_, &st) != 0) return LastErrno();
    return static_cast<int64_t>(st.st_size);
  }

  Status Truncate(int64_t size) override {
    if (fd_ < 0) return Status::Errno(EBADF);
    if (::ftruncate(fd_, size) != 0) return LastErrno();
    return {};
  }

  Status Sync() override {
    if (fd_ < 0) return Status::Errno(EBADF);
    if (::fdatasync(fd_) != 0) return LastErrno();
    return {};
  }

  void StartWriteBack(int64_t offset, size_t n) override {
    // Starts the writing of those dirty pages without waiting for it; a
    // file system that cannot do it just waits for the Sync.
    if (fd_ >= 0 && n > 0) {
      ::sync_file_range(fd_, offset, static_cast<off_t>(n), SYNC_FILE_RANGE_WRITE);
    }
  }

  Status Close() override {
    if (fd_ < 0) return Status::Errno(EBADF);
    const int fd = fd_;
    fd_ = -1;
    return CloseDescriptor(fd);
  }

 private:
  int fd_;
};

int OpenFlags(OpenMode mode) {
  // O_NONBLOCK: opening a pipe for reading must not wait for a writer
  // (regular files ignore the flag, and anything else is refused below).
  const int common = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  switch (mode) {
    case OpenMode::kRead:
      return common | O_RDONLY;
    case OpenMode::kReadWrite:
      return common | O_RDWR;
    case OpenMode::kCreateNew:
      return common | O_RDWR | O_CREAT | O_EXCL;
    case OpenMode::kCreateOrEmpty:
      return common | O_WRONLY | O_CREAT | O_TRUNC;
  }
  return common | O_RDONLY;
}

// Checks that `fd` is a regular file and takes it, or closes it.
Result<std::unique_ptr<File>> TakeRegular(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    const Status s = LastErrno();
    CloseDescriptor(fd).IgnoreError();
    return s;
  }
  if (!S_ISREG(st.st_mode)) {
    CloseDescriptor(fd).IgnoreError();
    return Status::Errno(S_ISDIR(st.st_mode) ? EISDIR : ENODEV);
  }
  return std::unique_ptr<File>(std::make_unique<PosixFile>(fd));
}

fs::path FolderOf(const fs::path& path) {
  const fs::path folder = path.parent_path();
  return folder.empty() ? fs::path(".") : folder;
}

// Characters of the temporaries' names: letters and digits, so that no
// name needs quoting.
constexpr char kNameChars[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
constexpr size_t kRandomChars = 8;

std::string RandomPart() {
  uint8_t raw[kRandomChars];
  if (::getrandom(raw, sizeof raw, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof raw)) {
    // Without the kernel's random bytes (very early at boot), the time and
    // the process: the exclusive create still refuses any existing name.
    struct timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    uint64_t x = static_cast<uint64_t>(ts.tv_nsec) ^ (static_cast<uint64_t>(ts.tv_sec) << 30) ^
                 (static_cast<uint64_t>(::getpid()) << 48);
    for (uint8_t& b : raw) {
      x = x * 6364136223846793005ULL + 1442695040888963407ULL;
      b = static_cast<uint8_t>(x >> 56);
    }
  }
  std::string out;
  for (uint8_t b : raw) out.push_back(kNameChars[b % (sizeof kNameChars - 1)]);
  return out;
}

}  // namespace

Result<std::unique_ptr<File>> PosixFileSystem::Open(const fs::path& path, OpenMode mode) {
  const int fd = ::open(path.c_str(), OpenFlags(mode), 0666);
  if (fd < 0) return LastErrno();
  return TakeRegular(fd);
}

Result<TemporaryFile> PosixFileSystem::CreateTemporary(const fs::path& target) {
  const fs::path folder = FolderOf(target);
  const std::string leaf = target.filename().string();
  struct stat old;
  const bool has_old = ::stat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path path = folder / ("." + leaf + "." + RandomPart());
    // 0666 less the umask, like any new file, unless the old file had its own.
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return LastErrno();
    }
    if (has_old && ::fchmod(fd, old.st_mode & 07777) != 0) {
      const Status s = LastErrno();
      CloseDescriptor(fd).IgnoreError();
      ::unlink(path.c_str());
      return s;
    }
    return TemporaryFile{std::make_unique<PosixFile>(fd), std::move(path)};
  }
  return Status::Errno(EEXIST);
}

Status PosixFileSystem::Rename(const fs::path& from, const fs::path& to) {
  if (::rename(from.c_str(), to.c_str()) != 0) return LastErrno();
  return {};
}

Status PosixFileSystem::Remove(const fs::path& path) {
  if (::unlink(path.c_str()) != 0) return LastErrno();
  return {};
}

FileKind PosixFileSystem::Kind(const fs::path& path) {
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return FileKind::kMissing;
  if (S_ISREG(st.st_mode)) return FileKind::kFile;
  if (S_ISDIR(st.st_mode)) return FileKind::kFolder;
  return FileKind::kOther;
}

Result<std::vector<std::string>> PosixFileSystem::List(const fs::path& folder) {
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  DIR* dir = ::opendir(where.c_str());
  if (dir == nullptr) return LastErrno();
  std::vector<std::string> names;
  errno = 0;
  while (const dirent* e = ::readdir(dir)) {
    if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
      names.emplace_back(e->d_name);
    }
    errno = 0;
  }
  const int read_error = errno;
  ::closedir(dir);
  if (read_error != 0) return Status::Errno(read_error);
  return names;
}

Status PosixFileSystem::SyncFolder(const fs::path& folder) {
  const fs::path where = folder.empty() ? fs::path(".") : folder;
  const int fd = ::open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return LastErrno();
  // EINVAL: a file system that keeps no folder state to flush.
  Status flushed;
  if (::fsync(fd) != 0 && errno != EINVAL) flushed = LastErrno();
  const Status closed = CloseDescriptor(fd);
  return flushed.Ok() ? closed : flushed;
}

PosixFileSystem::PosixFileSystem() = default;

PosixFileSystem::~PosixFileSystem() { WaitForDiscards(); }

void PosixFileSystem::Discard(std::unique_ptr<File> file) {
  if (!file) return;
  // A few at a time: whoever discards many waits for the earlier ones.
  constexpr size_t kMaxPending = 4;
  if (discards_.size() >= kMaxPending) WaitForDiscards();
  File* const f = file.get();
  try {
    discards_.emplace_back([f] { delete f; });
    file.release();
  } catch (const std::system_error&) {
    // No thread to be had: closed here and now.
  }
}

void PosixFileSystem::WaitForDiscards() {
  for (std::thread& t : discards_) t.join();
  discards_.clear();
}

fs::path PosixFileSystem::WriteTarget(const fs::path& path) {
  std::error_code ec;
  if (!fs::is_symlink(path, ec)) return path;
  const fs::path resolved = fs::weakly_canonical(path, ec);
  return ec ? path : resolved;
}

}  // namespace zol::platform
