// A file system in memory, for fuzz targets and tests that need no disk:
// files are byte vectors found by their path text ("./A" and "A" are the
// same file); a folder exists when it was made or when a file lies in it,
// and the current folder always exists. It counts the flushes it was asked
// for, so that tests can see that a rewrite was made durable. No symbolic
// links, no permissions. Used from one thread.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"

namespace zol::testing {

// Keeps whole files as shared byte vectors in a map keyed by normalised path text, and hands out
// file objects that read and write those vectors in place. Each path argument goes through Key
// before a lookup, so different spellings of one path meet in one entry. Folders are mostly
// implied: IsFolder finds them by prefix in the sorted keys, and only MakeFolder records one by
// name. An open file shares ownership of its bytes, so it goes on working after its entry is
// removed, renamed or replaced. It also counts flushes through a pointer into this object, which
// must therefore outlive any file that is still to be synced.
class MemoryFileSystem final : public platform::FileSystem {
 public:
  using Bytes = std::vector<uint8_t>;

  // Stores a new vector instead of overwriting the old one, so a file opened earlier still sees
  // the bytes it was opened on. The folder need not exist first: putting "D/A" makes "D" a folder.
  void Put(const std::filesystem::path& path, Bytes bytes) {
    files_[Key(path)] = std::make_shared<Bytes>(std::move(bytes));
  }
  void PutText(const std::filesystem::path& path, std::string_view text) {
    Put(path, Bytes(text.begin(), text.end()));
  }
  // Returns null when there is no such file. The pointer looks at the live bytes, so later writes
  // through an open file show in it; it must not be kept past a Put, Remove or re-creation of that
  // path, which can free the vector.
  const Bytes* Get(const std::filesystem::path& path) const {
    auto it = files_.find(Key(path));
    return it == files_.end() ? nullptr : it->second.get();
  }
  // The file's bytes as text; nothing when there is no such file.
  std::optional<std::string> Text(const std::filesystem::path& path) const {
    const Bytes* b = Get(path);
    if (!b) return std::nullopt;
    return std::string(b->begin(), b->end());
  }
  void MakeFolder(const std::filesystem::path& path) { folders_.insert(Key(path)); }
  // Every file's path, sorted.
  std::vector<std::string> Paths() const {
    std::vector<std::string> out;
    for (const auto& [k, v] : files_) out.push_back(k);
    return out;
  }
  int FileSyncs() const { return file_syncs_; }
  int FolderSyncs() const { return folder_syncs_; }

  platform::Result<std::unique_ptr<platform::File>> Open(const std::filesystem::path& path,
                                                         platform::OpenMode mode) override {
    using platform::OpenMode;
    using platform::Status;
    const std::string k = Key(path);
    // Folders are refused before the file lookup, since an implied folder has no entry in files_
    // and would otherwise be reported as missing.
    if (IsFolder(k)) return Status::Errno(mode == OpenMode::kCreateNew ? EEXIST : EISDIR);
    auto it = files_.find(k);
    if (mode == OpenMode::kCreateNew || mode == OpenMode::kCreateOrEmpty) {
      if (it != files_.end() && mode == OpenMode::kCreateNew) return Status::Errno(EEXIST);
      if (!IsFolder(Parent(k))) return Status::Errno(ENOENT);
      // Emptying an existing file also puts a fresh vector in the map; files already open on that
      // path keep the earlier contents.
      auto bytes = std::make_shared<Bytes>();
      files_[k] = bytes;
      return File(bytes, false);
    }
    if (it == files_.end()) return Status::Errno(ENOENT);
    // The vector is shared, not copied, so all files opened on this entry see each other's writes
    // at once.
    return File(it->second, mode == OpenMode::kRead);
  }
  platform::Result<platform::TemporaryFile> CreateTemporary(
      const std::filesystem::path& target) override {
    const std::string k = Key(target);
    const std::string parent = Parent(k);
    if (!IsFolder(parent)) return platform::Status::Errno(ENOENT);
    std::string leaf = std::filesystem::path(k).filename().string();
    std::string name;
    // The counter runs on across calls and names already taken are skipped. The first temporary
    // for "D/A" is "D/.A.1", in the target's own folder.
    do {
      name = (parent.empty() ? "" : parent + "/") + "." + leaf + "." + std::to_string(++temps_);
    } while (files_.count(name) > 0);
    auto bytes = std::make_shared<Bytes>();
    files_[name] = bytes;
    return platform::TemporaryFile{*File(bytes, false), name};
  }
  platform::Status Rename(const std::filesystem::path& from,
                          const std::filesystem::path& to) override {
    auto it = files_.find(Key(from));
    if (it == files_.end()) return platform::Status::Errno(ENOENT);
    if (IsFolder(Key(to))) return platform::Status::Errno(EISDIR);
    // The bytes are held here because the erase invalidates the iterator. An existing target file
    // is replaced, and files open on the source stay attached to the moved bytes.
    auto bytes = it->second;
    files_.erase(it);
    files_[Key(to)] = bytes;
    return {};
  }
  platform::Status Remove(const std::filesystem::path& path) override {
    if (files_.erase(Key(path)) == 0) return platform::Status::Errno(ENOENT);
    return {};
  }
  platform::FileKind Kind(const std::filesystem::path& path) override {
    const std::string k = Key(path);
    if (files_.count(k) > 0) return platform::FileKind::kFile;
    if (IsFolder(k)) return platform::FileKind::kFolder;
    return platform::FileKind::kMissing;
  }
  platform::Result<std::vector<std::string>> List(const std::filesystem::path& folder) override {
    const std::string k = Key(folder);
    if (!IsFolder(k)) return platform::Status::Errno(files_.count(k) ? ENOTDIR : ENOENT);
    // The set merges entries that share a first part: with "D/a", "D/s/x" and "D/s/y", listing "D"
    // gives "a" and "s".
    std::set<std::string> names;
    auto take = [&](const std::string& entry) {
      // The first part of the entry below the folder.
      if (!k.empty() && entry.compare(0, k.size() + 1, k + "/") != 0) return;
      const std::string rest = k.empty() ? entry : entry.substr(k.size() + 1);
      if (!rest.empty()) names.insert(rest.substr(0, rest.find('/')));
    };
    for (const auto& [entry, bytes] : files_) take(entry);
    for (const std::string& entry : folders_) take(entry);
    return std::vector<std::string>(names.begin(), names.end());
  }
  platform::Status SyncFolder(const std::filesystem::path&) override {
    ++folder_syncs_;
    return {};
  }
  std::filesystem::path WriteTarget(const std::filesystem::path& path) override { return path; }

 private:
  class MemoryFile final : public platform::File {
   public:
    MemoryFile(std::shared_ptr<Bytes> b, bool read_only, int* syncs)
        : b_(std::move(b)), read_only_(read_only), syncs_(syncs) {}
    platform::Result<size_t> ReadAt(int64_t off, void* buf, size_t n) override {
      if (closed_) return platform::Status::Errno(EBADF);
      if (off < 0) return platform::Status::Errno(EINVAL);
      if (static_cast<size_t>(off) >= b_->size()) return size_t{0};
      // A read across the end is cut short: 8 bytes asked for at offset 6 of a 10-byte file give
      // 4.
      const size_t k = std::min(n, b_->size() - static_cast<size_t>(off));
      std::memcpy(buf, b_->data() + off, k);
      return k;
    }
    platform::Status WriteAt(int64_t off, const void* buf, size_t n) override {
      if (closed_ || read_only_) return platform::Status::Errno(EBADF);
      // The end of a write may not pass 256 MiB, so a wild offset fails as a full disk instead of
      // exhausting memory.
      if (off < 0 || static_cast<uint64_t>(off) + n > (256u << 20)) {
        return platform::Status::Errno(ENOSPC);
      }
      // A gap before the offset is filled with zeros: 4 bytes written at 20 into a 10-byte file
      // make it 24 long, with 10 to 19 zero.
      if (b_->size() < static_cast<size_t>(off) + n) b_->resize(static_cast<size_t>(off) + n);
      if (n > 0) std::memcpy(b_->data() + off, buf, n);
      return {};
    }
    platform::Result<int64_t> Size() override {
      if (closed_) return platform::Status::Errno(EBADF);
      return static_cast<int64_t>(b_->size());
    }
    platform::Status Truncate(int64_t size) override {
      if (closed_ || read_only_) return platform::Status::Errno(EBADF);
      if (size < 0) return platform::Status::Errno(EINVAL);
      b_->resize(static_cast<size_t>(size));
      return {};
    }
    platform::Status Sync() override {
      if (closed_) return platform::Status::Errno(EBADF);
      ++*syncs_;
      return {};
    }
    platform::Status Close() override {
      if (closed_) return platform::Status::Errno(EBADF);
      closed_ = true;
      return {};
    }

   private:
    std::shared_ptr<Bytes> b_;
    bool read_only_;
    int* syncs_;
    bool closed_ = false;
  };

  platform::Result<std::unique_ptr<platform::File>> File(std::shared_ptr<Bytes> bytes,
                                                         bool read_only) {
    return std::unique_ptr<platform::File>(
        std::make_unique<MemoryFile>(std::move(bytes), read_only, &file_syncs_));
  }

  // The path's text as the map keeps it: "" for the current folder, no "./".
  static std::string Key(const std::filesystem::path& path) {
    std::string k = path.lexically_normal().string();
    while (k.size() >= 2 && k.compare(0, 2, "./") == 0) k.erase(0, 2);
    if (k == ".") k.clear();
    while (k.size() > 1 && k.back() == '/') k.pop_back();
    return k;
  }
  // "D/A" gives "D", "A" gives "" (the current folder) and "/A" gives "/", keeping the root's
  // slash.
  static std::string Parent(const std::string& key) {
    const size_t slash = key.rfind('/');
    return slash == std::string::npos ? std::string() : key.substr(0, slash == 0 ? 1 : slash);
  }
  bool IsFolder(const std::string& key) const {
    if (key.empty() || key == "/" || folders_.count(key) > 0) return true;
    const std::string below = key + "/";
    // Keys that start with "D/" lie together in sorted order, so the first key not below "D/"
    // settles whether any exists. The slash keeps "Dx/a" from counting as inside "D".
    auto file = files_.lower_bound(below);
    if (file != files_.end() && file->first.compare(0, below.size(), below) == 0) return true;
    auto folder = folders_.lower_bound(below);
    return folder != folders_.end() && folder->compare(0, below.size(), below) == 0;
  }

  std::map<std::string, std::shared_ptr<Bytes>> files_;
  std::set<std::string> folders_;
  int temps_ = 0;
  int file_syncs_ = 0;
  int folder_syncs_ = 0;
};

}  // namespace zol::testing
