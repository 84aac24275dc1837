/*
 * Implements the file interface on POSIX calls. Open hands out a PosixFile that owns its
 * descriptor and closes it on destruction. Reads and writes carry their own offsets, so they share
 * no file position. PosixFile methods report failure by return value and keep errno for LastError,
 * which a later success does not reset. Sync covers a file's contents, while a created or renamed
 * entry needs SyncFolder on its folder.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/dbase/file_system.h"

namespace zol::dbase {
namespace {

class PosixFile final : public File {
 public:
  explicit PosixFile(int fd) : fd_(fd) {}
  ~PosixFile() override { ::close(fd_); }

  int64_t ReadAt(int64_t offset, void* buf, size_t n) override {
    size_t done = 0;
    while (done < n) {
      const ssize_t r = ::pread(fd_, static_cast<char*>(buf) + done, n - done, offset + done);
      if (r < 0) {
        if (errno == EINTR) continue;
        err_ = errno;
        return -1;
      }
      // End of file is not an error: the caller gets a short count, such as 30 when 50 bytes were
      // asked for and 30 remained.
      if (r == 0) break;
      done += static_cast<size_t>(r);
    }
    return static_cast<int64_t>(done);
  }

  bool WriteAt(int64_t offset, const void* buf, size_t n) override {
    size_t done = 0;
    while (done < n) {
      const ssize_t r =
          ::pwrite(fd_, static_cast<const char*>(buf) + done, n - done, offset + done);
      if (r < 0) {
        if (errno == EINTR) continue;
        err_ = errno;
        return false;
      }
      // Without this exit, a write that makes no progress would loop forever.
      if (r == 0) {
        err_ = ENOSPC;
        return false;
      }
      done += static_cast<size_t>(r);
    }
    return true;
  }

  int64_t Size() override {
    struct stat st;
    if (::fstat(fd_, &st) != 0) {
      err_ = errno;
      return -1;
    }
    return st.st_size;
  }

  bool Truncate(int64_t size) override {
    if (::ftruncate(fd_, size) != 0) {
      err_ = errno;
      return false;
    }
    return true;
  }

  bool Sync() override {
    if (::fdatasync(fd_) != 0) {
      err_ = errno;
      return false;
    }
    return true;
  }

  int LastError() const override { return err_; }

 private:
  int fd_;
  int err_ = 0;
};

}  // namespace

std::unique_ptr<File> PosixFileSystem::Open(const std::filesystem::path& path, OpenMode mode,
                                            int* err) {
  // kCreate empties an existing file; in the other case a missing file is an error.
  const int flags = O_RDWR | O_CLOEXEC | (mode == OpenMode::kCreate ? O_CREAT | O_TRUNC : 0);
  const int fd = ::open(path.c_str(), flags, 0644);
  if (fd < 0) {
    if (err) *err = errno;
    return nullptr;
  }
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    if (err) *err = EISDIR;
    return nullptr;
  }
  return std::make_unique<PosixFile>(fd);
}

bool PosixFileSystem::Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                             int* err) {
  if (::rename(from.c_str(), to.c_str()) != 0) {
    if (err) *err = errno;
    return false;
  }
  return true;
}

bool PosixFileSystem::Remove(const std::filesystem::path& path) {
  return ::unlink(path.c_str()) == 0;
}

bool PosixFileSystem::Exists(const std::filesystem::path& path) {
  struct stat st;
  // A folder or device at this path counts as absent.
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

void PosixFileSystem::SyncFolder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent path, which open would reject, so it stands for the
  // current folder.
  const std::filesystem::path dir = folder.empty() ? std::filesystem::path(".") : folder;
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace zol::dbase
