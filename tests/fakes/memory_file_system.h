// A file layer in memory, for fuzz targets and tests that need no disk:
// files are byte vectors found by their path text.
#pragma once

#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbase/file_system.h"

namespace zol::testing {

class MemoryFileSystem final : public dbase::FileSystem {
 public:
  using Bytes = std::vector<uint8_t>;

  void Put(const std::string& path, Bytes bytes) {
    files_[path] = std::make_shared<Bytes>(std::move(bytes));
  }
  const Bytes* Get(const std::string& path) const {
    auto it = files_.find(path);
    return it == files_.end() ? nullptr : it->second.get();
  }

  std::unique_ptr<dbase::File> Open(const std::filesystem::path& path, dbase::OpenMode mode,
                                    int* err) override {
    auto it = files_.find(path.string());
    if (mode == dbase::OpenMode::kCreate) {
      auto bytes = std::make_shared<Bytes>();
      files_[path.string()] = bytes;
      return std::make_unique<MemoryFile>(bytes);
    }
    if (it == files_.end()) {
      if (err) *err = ENOENT;
      return nullptr;
    }
    return std::make_unique<MemoryFile>(it->second);
  }
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
              int* err) override {
    auto it = files_.find(from.string());
    if (it == files_.end()) {
      if (err) *err = ENOENT;
      return false;
    }
    auto bytes = it->second;
    files_.erase(it);
    files_[to.string()] = bytes;
    return true;
  }
  bool Remove(const std::filesystem::path& path) override {
    return files_.erase(path.string()) > 0;
  }
  bool Exists(const std::filesystem::path& path) override {
    return files_.count(path.string()) > 0;
  }
  void SyncFolder(const std::filesystem::path&) override {}

 private:
  class MemoryFile final : public dbase::File {
   public:
    explicit MemoryFile(std::shared_ptr<Bytes> b) : b_(std::move(b)) {}
    int64_t ReadAt(int64_t off, void* buf, size_t n) override {
      if (off < 0) return -1;
      if (static_cast<size_t>(off) >= b_->size()) return 0;
      const size_t k = std::min(n, b_->size() - static_cast<size_t>(off));
      std::memcpy(buf, b_->data() + off, k);
      return static_cast<int64_t>(k);
    }
    bool WriteAt(int64_t off, const void* buf, size_t n) override {
      if (off < 0 || static_cast<uint64_t>(off) + n > (256u << 20)) {
        err_ = ENOSPC;
        return false;
      }
      if (b_->size() < static_cast<size_t>(off) + n) b_->resize(static_cast<size_t>(off) + n);
      std::memcpy(b_->data() + off, buf, n);
      return true;
    }
    int64_t Size() override { return static_cast<int64_t>(b_->size()); }
    bool Truncate(int64_t size) override {
      b_->resize(static_cast<size_t>(size));
      return true;
    }
    bool Sync() override { return true; }
    int LastError() const override { return err_; }

   private:
    std::shared_ptr<Bytes> b_;
    int err_ = 0;
  };

  std::map<std::string, std::shared_ptr<Bytes>> files_;
};

}  // namespace zol::testing
