#include "platform/file_system.h"

#include <algorithm>
#include <limits>

namespace zol::platform {
namespace fs = std::filesystem;
namespace {

constexpr size_t kReadBlock = 64 * 1024;

}  // namespace

Result<std::string> ReadFileStart(FileSystem& fs, const fs::path& path, size_t max_bytes) {
  Result<std::unique_ptr<File>> opened = fs.Open(path, OpenMode::kRead);
  if (!opened.Ok()) return opened.GetStatus();
  File& file = **opened;
  std::string bytes;
  // Read to the end rather than to a size taken first: a file that grows
  // meanwhile is read as far as it went.
  while (bytes.size() < max_bytes) {
    const size_t have = bytes.size();
    const size_t want = std::min(kReadBlock, max_bytes - have);
    bytes.resize(have + want);
    const Result<size_t> got = file.ReadAt(static_cast<int64_t>(have), bytes.data() + have, want);
    if (!got.Ok()) return got.GetStatus();
    bytes.resize(have + *got);
    if (*got < want) break;
  }
  if (Status closed = file.Close(); !closed.Ok()) return closed;
  return bytes;
}

Result<std::string> ReadWholeFile(FileSystem& fs, const fs::path& path) {
  return ReadFileStart(fs, path, std::numeric_limits<size_t>::max());
}

Status ReplaceWholeFile(FileSystem& fs, const fs::path& path, std::string_view bytes) {
  const fs::path target = fs.WriteTarget(path);
  if (target.filename().empty()) return Status::Errno(EISDIR);
  const FileKind kind = fs.Kind(target);
  if (kind == FileKind::kFolder) return Status::Errno(EISDIR);
  if (kind == FileKind::kOther) return Status::Errno(ENODEV);
  Result<TemporaryFile> made = fs.CreateTemporary(target);
  if (!made.Ok()) return made.GetStatus();
  TemporaryFile& tmp = *made;
  Status s = tmp.file->WriteAt(0, bytes.data(), bytes.size());
  if (s.Ok()) s = tmp.file->Sync();
  // Closed in every case, so that the temporary can go; a failed close
  // after a good flush still means the content may not be kept.
  const Status closed = tmp.file->Close();
  if (s.Ok()) s = closed;
  if (s.Ok()) s = fs.Rename(tmp.path, target);
  if (!s.Ok()) {
    // The old file is untouched: only the temporary goes.
    fs.Remove(tmp.path).IgnoreError();
    return s;
  }
  return fs.SyncFolder(target.parent_path());
}

}  // namespace zol::platform
