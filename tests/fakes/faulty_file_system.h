// A file layer for tests that runs on the real files but can run out of
// space: once armed, a write that would make a file whose name ends with the
// chosen suffix grow past its size at arming time fails with ENOSPC (a full
// disk). Short writes are not simulated; the write fails whole.
#pragma once

#include <cerrno>
#include <memory>
#include <string>

#include "platform/dbase/file_system.h"

namespace zol::testing {

class FaultyFileSystem final : public dbase::FileSystem {
 public:
  // Files whose path ends with `suffix` cannot grow from now on.
  void FailGrowth(std::string suffix) { suffix_ = std::move(suffix); }
  void Heal() { suffix_.clear(); }

  std::unique_ptr<dbase::File> Open(const std::filesystem::path& path, dbase::OpenMode mode,
                                    int* err) override {
    auto inner = real_.Open(path, mode, err);
    if (!inner) return nullptr;
    return std::make_unique<FaultyFile>(std::move(inner), path.string(), this);
  }
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
              int* err) override {
    return real_.Rename(from, to, err);
  }
  bool Remove(const std::filesystem::path& path) override { return real_.Remove(path); }
  bool Exists(const std::filesystem::path& path) override { return real_.Exists(path); }
  void SyncFolder(const std::filesystem::path& folder) override { real_.SyncFolder(folder); }

 private:
  class FaultyFile final : public dbase::File {
   public:
    FaultyFile(std::unique_ptr<dbase::File> inner, std::string path, FaultyFileSystem* owner)
        : inner_(std::move(inner)), path_(std::move(path)), owner_(owner) {}
    int64_t ReadAt(int64_t off, void* buf, size_t n) override {
      return inner_->ReadAt(off, buf, n);
    }
    bool WriteAt(int64_t off, const void* buf, size_t n) override {
      const std::string& s = owner_->suffix_;
      if (!s.empty() && path_.size() >= s.size() &&
          path_.compare(path_.size() - s.size(), s.size(), s) == 0 &&
          off + static_cast<int64_t>(n) > inner_->Size()) {
        err_ = ENOSPC;
        return false;
      }
      return inner_->WriteAt(off, buf, n);
    }
    int64_t Size() override { return inner_->Size(); }
    bool Truncate(int64_t size) override { return inner_->Truncate(size); }
    bool Sync() override { return inner_->Sync(); }
    int LastError() const override { return err_ ? err_ : inner_->LastError(); }

   private:
    std::unique_ptr<dbase::File> inner_;
    std::string path_;
    FaultyFileSystem* owner_;
    int err_ = 0;
  };

  dbase::PosixFileSystem real_;
  std::string suffix_;
};

}  // namespace zol::testing
