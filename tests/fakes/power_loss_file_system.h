// A file layer in memory that knows what has reached the device, for tests
// that cut a change at each of its steps. Every operation that changes a
// file or a folder is a step; CutAt(n) makes step n and every later one
// fail with EIO and change nothing, as if the machine stopped there. The
// files can then be taken as a killed process leaves them (Live: every write
// done, the page cache survives) or as a power loss leaves them
// (AfterPowerLoss: what was flushed, plus any chosen part of what was not).
//
// The device model: a file's writes and truncations since its last Sync are
// pending, each write in pieces of 512-byte sectors that reach the device
// independently and in any order (so a write can be torn, and a file can
// grow with zeros where an earlier write did not arrive); Sync makes the
// file's bytes and size durable. Creating, renaming and removing names are
// pending folder changes that reach the device in order (a journal), and all
// of them with SyncFolder. Opening with kCreateOrEmpty empties an existing
// file in place, as O_TRUNC does; closing is no step. One folder only: names
// are path texts. Tests only; one thread.
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/file_system.h"

namespace zol::testing {

class PowerLossFileSystem final : public platform::FileSystem {
 public:
  using Bytes = std::vector<uint8_t>;
  using Image = std::map<std::string, Bytes>;  // name -> bytes

  static constexpr int64_t kSector = 512;

  // Starts with these files, all on the device.
  explicit PowerLossFileSystem(const Image& files = {}) {
    for (const auto& [name, bytes] : files) {
      auto node = std::make_shared<Node>();
      node->id = next_id_++;
      node->live = node->durable = bytes;
      live_[name] = durable_[name] = node;
    }
  }

  // Steps taken so far (operations that change a file or a folder).
  int steps() const { return steps_; }
  // Step `step` (1-based) and every later one fail; 0: none.
  void CutAt(int step) { cut_at_ = step; }

  Image Live() const {
    Image out;
    for (const auto& [name, node] : live_) out[name] = node->live;
    return out;
  }

  // The unflushed sector pieces of file data, and the unflushed folder
  // changes, that a power loss now may or may not keep.
  size_t PendingPieces() const { return Pieces().size(); }
  size_t PendingFolderChanges() const { return folder_ops_.size(); }

  // The files after a power loss now: what was flushed, the pieces with
  // keep[i] true (missing entries: false), and the first `folder_changes`
  // unflushed folder changes.
  Image AfterPowerLoss(const std::vector<bool>& keep, size_t folder_changes) const {
    std::map<std::string, std::shared_ptr<Node>> names = durable_;
    for (size_t i = 0; i < folder_changes && i < folder_ops_.size(); ++i) {
      const FolderOp& op = folder_ops_[i];
      if (op.kind == FolderOp::kLink) {
        names[op.name] = op.node;
      } else if (op.kind == FolderOp::kUnlink) {
        names.erase(op.name);
      } else if (auto it = names.find(op.name); it != names.end()) {
        auto node = it->second;
        names.erase(it);
        names[op.to] = node;
      }
    }
    std::map<const Node*, Bytes> content;
    for (const auto& [name, node] : names) content.emplace(node.get(), node->durable);
    const std::vector<Piece> pieces = Pieces();
    for (size_t i = 0; i < pieces.size(); ++i) {
      if (i >= keep.size() || !keep[i]) continue;
      auto it = content.find(pieces[i].node);
      if (it == content.end()) continue;
      Bytes& b = it->second;
      const Op& op = pieces[i].node->pending[pieces[i].op];
      if (op.truncate) {
        b.resize(static_cast<size_t>(op.offset));
        continue;
      }
      const size_t from = static_cast<size_t>(pieces[i].from);
      const size_t to = static_cast<size_t>(pieces[i].to);
      if (b.size() < to) b.resize(to);
      std::memcpy(b.data() + from, op.data.data() + (from - static_cast<size_t>(op.offset)),
                  to - from);
    }
    Image out;
    for (const auto& [name, node] : names) out[name] = content[node.get()];
    return out;
  }

  platform::Result<std::unique_ptr<platform::File>> Open(const std::filesystem::path& path,
                                                         platform::OpenMode mode) override {
    using platform::OpenMode;
    using platform::Status;
    const std::string name = path.string();
    auto it = live_.find(name);
    if (mode == OpenMode::kCreateNew && it != live_.end()) return Status::Errno(EEXIST);
    if (mode == OpenMode::kCreateNew || mode == OpenMode::kCreateOrEmpty) {
      if (!Step()) return Status::Errno(EIO);
      if (it != live_.end()) {
        it->second->Change(Op{true, 0, {}});
        return FileOn(it->second, false);
      }
      return FileOn(Link(name), false);
    }
    if (it == live_.end()) return Status::Errno(ENOENT);
    return FileOn(it->second, mode == OpenMode::kRead);
  }
  platform::Result<platform::TemporaryFile> CreateTemporary(
      const std::filesystem::path& target) override {
    std::string name;
    do {
      name = "." + target.string() + "." + std::to_string(next_id_++);
    } while (live_.count(name) > 0);
    if (!Step()) return platform::Status::Errno(EIO);
    return platform::TemporaryFile{*FileOn(Link(name), false), name};
  }
  platform::Status Rename(const std::filesystem::path& from,
                          const std::filesystem::path& to) override {
    auto it = live_.find(from.string());
    if (it == live_.end()) return platform::Status::Errno(ENOENT);
    if (!Step()) return platform::Status::Errno(EIO);
    auto node = it->second;
    live_.erase(it);
    live_[to.string()] = node;
    folder_ops_.push_back({FolderOp::kRename, from.string(), to.string(), node});
    return {};
  }
  platform::Status Remove(const std::filesystem::path& path) override {
    auto it = live_.find(path.string());
    if (it == live_.end()) return platform::Status::Errno(ENOENT);
    if (!Step()) return platform::Status::Errno(EIO);
    live_.erase(it);
    folder_ops_.push_back({FolderOp::kUnlink, path.string(), {}, {}});
    return {};
  }
  platform::FileKind Kind(const std::filesystem::path& path) override {
    if (live_.count(path.string()) > 0) return platform::FileKind::kFile;
    return path.empty() || path == "." ? platform::FileKind::kFolder : platform::FileKind::kMissing;
  }
  platform::Result<std::vector<std::string>> List(const std::filesystem::path& folder) override {
    if (!folder.empty() && folder != ".") return platform::Status::Errno(ENOENT);
    std::vector<std::string> names;
    for (const auto& [name, node] : live_) names.push_back(name);
    return names;
  }
  platform::Status SyncFolder(const std::filesystem::path&) override {
    if (!Step()) return platform::Status::Errno(EIO);
    durable_ = live_;
    folder_ops_.clear();
    return {};
  }
  std::filesystem::path WriteTarget(const std::filesystem::path& path) override { return path; }

 private:
  struct Op {
    bool truncate = false;
    int64_t offset = 0;  // a write's offset; a truncation's new size
    Bytes data;
  };
  struct Node {
    int id = 0;
    Bytes live;
    Bytes durable;
    std::vector<Op> pending;
    void Change(Op op) {
      if (op.truncate) {
        live.resize(static_cast<size_t>(op.offset));
      } else {
        const size_t end = static_cast<size_t>(op.offset) + op.data.size();
        if (live.size() < end) live.resize(end);
        std::copy(op.data.begin(), op.data.end(), live.begin() + op.offset);
      }
      pending.push_back(std::move(op));
    }
  };
  struct FolderOp {
    enum Kind { kLink, kUnlink, kRename } kind;
    std::string name;
    std::string to;
    std::shared_ptr<Node> node;
  };
  // One sector's part of a pending write, or a whole truncation.
  struct Piece {
    const Node* node;
    size_t op;
    int64_t from, to;
  };

  class NodeFile final : public platform::File {
   public:
    NodeFile(std::shared_ptr<Node> node, PowerLossFileSystem* owner, bool read_only)
        : node_(std::move(node)), owner_(owner), read_only_(read_only) {}
    platform::Result<size_t> ReadAt(int64_t off, void* buf, size_t n) override {
      const Bytes& b = node_->live;
      if (closed_) return platform::Status::Errno(EBADF);
      if (off < 0) return platform::Status::Errno(EINVAL);
      if (static_cast<size_t>(off) >= b.size()) return size_t{0};
      const size_t k = std::min(n, b.size() - static_cast<size_t>(off));
      std::memcpy(buf, b.data() + off, k);
      return k;
    }
    platform::Status WriteAt(int64_t off, const void* buf, size_t n) override {
      if (closed_ || read_only_) return platform::Status::Errno(EBADF);
      if (!owner_->Step()) return platform::Status::Errno(EIO);
      const auto* p = static_cast<const uint8_t*>(buf);
      node_->Change(Op{false, off, Bytes(p, p + n)});
      return {};
    }
    platform::Result<int64_t> Size() override {
      if (closed_) return platform::Status::Errno(EBADF);
      return static_cast<int64_t>(node_->live.size());
    }
    platform::Status Truncate(int64_t size) override {
      if (closed_ || read_only_) return platform::Status::Errno(EBADF);
      if (!owner_->Step()) return platform::Status::Errno(EIO);
      node_->Change(Op{true, size, {}});
      return {};
    }
    platform::Status Sync() override {
      if (closed_) return platform::Status::Errno(EBADF);
      if (!owner_->Step()) return platform::Status::Errno(EIO);
      node_->durable = node_->live;
      node_->pending.clear();
      return {};
    }
    platform::Status Close() override {
      if (closed_) return platform::Status::Errno(EBADF);
      closed_ = true;
      return {};
    }

   private:
    std::shared_ptr<Node> node_;
    PowerLossFileSystem* owner_;
    bool read_only_;
    bool closed_ = false;
  };

  // A new name in the folder, for a new empty file.
  std::shared_ptr<Node> Link(const std::string& name) {
    auto node = std::make_shared<Node>();
    node->id = next_id_++;
    live_[name] = node;
    folder_ops_.push_back({FolderOp::kLink, name, {}, node});
    return node;
  }
  platform::Result<std::unique_ptr<platform::File>> FileOn(std::shared_ptr<Node> node,
                                                           bool read_only) {
    return std::unique_ptr<platform::File>(
        std::make_unique<NodeFile>(std::move(node), this, read_only));
  }

  // Counts a step; false once the cut is reached.
  bool Step() {
    ++steps_;
    return cut_at_ == 0 || steps_ < cut_at_;
  }

  std::vector<Piece> Pieces() const {
    std::vector<const Node*> nodes;
    for (const auto& [name, node] : live_) nodes.push_back(node.get());
    for (const auto& [name, node] : durable_) nodes.push_back(node.get());
    for (const FolderOp& op : folder_ops_) {
      if (op.node) nodes.push_back(op.node.get());
    }
    std::sort(nodes.begin(), nodes.end(),
              [](const Node* a, const Node* b) { return a->id < b->id; });
    nodes.erase(std::unique(nodes.begin(), nodes.end()), nodes.end());
    std::vector<Piece> out;
    for (const Node* node : nodes) {
      for (size_t i = 0; i < node->pending.size(); ++i) {
        const Op& op = node->pending[i];
        if (op.truncate) {
          out.push_back({node, i, op.offset, op.offset});
          continue;
        }
        const int64_t end = op.offset + static_cast<int64_t>(op.data.size());
        for (int64_t from = op.offset; from < end;) {
          const int64_t to = std::min(end, (from / kSector + 1) * kSector);
          out.push_back({node, i, from, to});
          from = to;
        }
      }
    }
    return out;
  }

  std::map<std::string, std::shared_ptr<Node>> live_;
  std::map<std::string, std::shared_ptr<Node>> durable_;
  std::vector<FolderOp> folder_ops_;
  int next_id_ = 1;
  int steps_ = 0;
  int cut_at_ = 0;
};

}  // namespace zol::testing
