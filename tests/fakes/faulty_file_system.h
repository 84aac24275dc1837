// A file system for tests that fails on demand, over the real files or over
// another file system (a MemoryFileSystem): once a fault is armed, the
// operations it names fail on the files whose path contains the chosen text
// ("" for every file), as a full disk, a bad device or a file system that
// loses a rename would fail them. FailGrowth is the database kit's full disk,
// matched on the end of the path. Heal disarms everything. Used from one
// thread.
#pragma once

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zol::testing {

class FaultyFileSystem final : public platform::FileSystem {
 public:
  enum class Fault {
    kOpenError,        // opening or creating fails (EACCES)
    kReadError,        // every read fails (EIO)
    kDiskFull,         // a write that would make the file grow fails whole (ENOSPC)
    kShortWrite,       // a write that would make the file grow writes half, then fails (ENOSPC)
    kWriteError,       // every write fails, nothing written (EIO)
    kSyncError,        // flushing the file fails (EIO)
    kCloseError,       // closing fails (EIO); the file is closed all the same
    kRenameError,      // a rename from or to the file fails (EIO)
    kFolderSyncError,  // flushing a folder whose path contains the text fails (EIO)
  };

  FaultyFileSystem() : inner_(own_) {}
  explicit FaultyFileSystem(platform::FileSystem& inner) : inner_(inner) {}

  // `times`: how many operations fail before the fault disarms itself (-1: all).
  void Arm(Fault fault, std::string path_part = "", int times = -1) {
    armed_.push_back({fault, std::move(path_part), false, times});
  }
  // Files whose path ends with `suffix` cannot grow from now on.
  void FailGrowth(std::string suffix) {
    armed_.push_back({Fault::kDiskFull, std::move(suffix), true, -1});
  }
  void Heal() { armed_.clear(); }

  platform::Result<std::unique_ptr<platform::File>> Open(const std::filesystem::path& path,
                                                         platform::OpenMode mode) override {
    if (Armed(Fault::kOpenError, path.string())) return platform::Status::Errno(EACCES);
    auto inner = inner_.Open(path, mode);
    if (!inner.Ok()) return inner.GetStatus();
    return Wrap(std::move(*inner), path.string());
  }
  platform::Result<platform::TemporaryFile> CreateTemporary(
      const std::filesystem::path& target) override {
    if (Armed(Fault::kOpenError, target.string())) return platform::Status::Errno(EACCES);
    auto made = inner_.CreateTemporary(target);
    if (!made.Ok()) return made.GetStatus();
    const std::string name = made->path.string();
    return platform::TemporaryFile{*Wrap(std::move(made->file), name), made->path};
  }
  platform::Status Rename(const std::filesystem::path& from,
                          const std::filesystem::path& to) override {
    if (Armed(Fault::kRenameError, from.string()) || Armed(Fault::kRenameError, to.string())) {
      return platform::Status::Errno(EIO);
    }
    return inner_.Rename(from, to);
  }
  platform::Status Remove(const std::filesystem::path& path) override {
    return inner_.Remove(path);
  }
  platform::FileKind Kind(const std::filesystem::path& path) override { return inner_.Kind(path); }
  platform::Result<std::vector<std::string>> List(const std::filesystem::path& folder) override {
    return inner_.List(folder);
  }
  platform::Status SyncFolder(const std::filesystem::path& folder) override {
    if (Armed(Fault::kFolderSyncError, folder.string())) return platform::Status::Errno(EIO);
    return inner_.SyncFolder(folder);
  }
  std::filesystem::path WriteTarget(const std::filesystem::path& path) override {
    return inner_.WriteTarget(path);
  }

 private:
  struct Rule {
    Fault fault;
    std::string part;
    bool suffix;  // `part` must end the path (else: anywhere in it)
    int times;    // failures left; -1: no end
  };

  bool Armed(Fault fault, const std::string& path) {
    for (Rule& a : armed_) {
      if (a.fault != fault || a.times == 0) continue;
      if (a.suffix ? path.size() >= a.part.size() &&
                         path.compare(path.size() - a.part.size(), a.part.size(), a.part) == 0
                   : path.find(a.part) != std::string::npos) {
        if (a.times > 0) --a.times;
        return true;
      }
    }
    return false;
  }

  class FaultyFile final : public platform::File {
   public:
    FaultyFile(std::unique_ptr<platform::File> inner, std::string path, FaultyFileSystem* owner)
        : inner_(std::move(inner)), path_(std::move(path)), owner_(owner) {}
    platform::Result<size_t> ReadAt(int64_t off, void* buf, size_t n) override {
      if (owner_->Armed(Fault::kReadError, path_)) return platform::Status::Errno(EIO);
      return inner_->ReadAt(off, buf, n);
    }
    platform::Status WriteAt(int64_t off, const void* buf, size_t n) override {
      if (owner_->Armed(Fault::kWriteError, path_)) return platform::Status::Errno(EIO);
      const platform::Result<int64_t> size = inner_->Size();
      const bool grows = size.Ok() && off + static_cast<int64_t>(n) > *size;
      if (grows && owner_->Armed(Fault::kDiskFull, path_)) return platform::Status::Errno(ENOSPC);
      if (grows && owner_->Armed(Fault::kShortWrite, path_)) {
        inner_->WriteAt(off, buf, n / 2).IgnoreError();
        return platform::Status::Errno(ENOSPC);
      }
      return inner_->WriteAt(off, buf, n);
    }
    platform::Result<int64_t> Size() override { return inner_->Size(); }
    platform::Status Truncate(int64_t size) override { return inner_->Truncate(size); }
    platform::Status Sync() override {
      if (owner_->Armed(Fault::kSyncError, path_)) return platform::Status::Errno(EIO);
      return inner_->Sync();
    }
    platform::Status Close() override {
      const platform::Status s = inner_->Close();
      if (owner_->Armed(Fault::kCloseError, path_)) return platform::Status::Errno(EIO);
      return s;
    }

   private:
    std::unique_ptr<platform::File> inner_;
    std::string path_;
    FaultyFileSystem* owner_;
  };

  platform::Result<std::unique_ptr<platform::File>> Wrap(std::unique_ptr<platform::File> inner,
                                                         std::string path) {
    return std::unique_ptr<platform::File>(
        std::make_unique<FaultyFile>(std::move(inner), std::move(path), this));
  }

  platform::PosixFileSystem own_;
  platform::FileSystem& inner_;
  std::vector<Rule> armed_;
};

}  // namespace zol::testing
