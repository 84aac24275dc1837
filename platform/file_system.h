// The file service: every file ZOL reads or writes goes through an injected
// FileSystem (the station's databases, ZOL.CFG, ZOL.IMG, the message files,
// the capture, the saved receive lines, the files sent, the radiograms, the
// country list), so that tests can run the tools on a file system in memory
// (tests/fakes/memory_file_system.h) or on one that fails like a full disk
// or a bad device (tests/fakes/faulty_file_system.h). PosixFileSystem is the
// real one.
//
// Every operation that can fail returns a Status or a Result (status.h)
// carrying the errno value; callers turn it into their own error texts.
// ReplaceWholeFile is the one way to rewrite a file whole. Main loop's
// thread only; the receive thread never touches a file. The one exception
// is Discard: the real file system closes discarded files on short-lived
// threads of its own, which touch nothing else.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/status.h"

namespace zol::platform {

class File {
 public:
  // Closes a file that Close() has not closed; that close's result is lost,
  // so call Close() wherever it matters.
  virtual ~File() = default;
  // Reads up to n bytes at offset: the count read, fewer than n only at the
  // end of the file.
  virtual Result<size_t> ReadAt(int64_t offset, void* buf, size_t n) = 0;
  // Writes all n bytes at offset. A failure may leave some of them written
  // (a disk that filled during the write).
  virtual Status WriteAt(int64_t offset, const void* buf, size_t n) = 0;
  virtual Result<int64_t> Size() = 0;
  virtual Status Truncate(int64_t size) = 0;
  // Flushes the file's data to the device.
  virtual Status Sync() = 0;
  // Asks for n bytes at offset, already written, to start on their way to
  // the device now, without waiting for them, so that a later Sync has less
  // left to wait for while the caller goes on computing. Only a hint: it
  // makes nothing durable and reports nothing.
  virtual void StartWriteBack(int64_t /*offset*/, size_t /*n*/) {}
  // Closes the file: a failure says that what was written may not be kept.
  // After it only the destructor may be called.
  virtual Status Close() = 0;
};

enum class OpenMode {
  kRead,           // an existing file, for reading only
  kReadWrite,      // an existing file
  kCreateNew,      // a new file, read-write; EEXIST when the name is taken,
                   // also by a symbolic link (which is never followed)
  kCreateOrEmpty,  // a file the user named, created or emptied, for writing
};

enum class FileKind {
  kMissing,  // nothing of that name (or nothing that can be looked at)
  kFile,     // a regular file (also through a symbolic link)
  kFolder,
  kOther,  // a device, a pipe, a socket
};

// A file made by CreateTemporary, with the path it was made at.
struct TemporaryFile {
  std::unique_ptr<File> file;
  std::filesystem::path path;
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens a regular file; anything else (a folder, a device) fails with
  // EISDIR or ENODEV, and opening never waits on a pipe.
  virtual Result<std::unique_ptr<File>> Open(const std::filesystem::path& path, OpenMode mode) = 0;
  // Makes a new, empty file in the folder of `target`, under a name nobody
  // can know beforehand, created exclusively (never an existing name or
  // link), with the permissions `target` has when it exists.
  virtual Result<TemporaryFile> CreateTemporary(const std::filesystem::path& target) = 0;
  // Replaces `to` by `from` in one step.
  virtual Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) = 0;
  // ENOENT when there is no such file.
  virtual Status Remove(const std::filesystem::path& path) = 0;
  // What `path` names, following symbolic links.
  virtual FileKind Kind(const std::filesystem::path& path) = 0;
  // The names in `folder` (empty: the current folder), "." and ".." left out.
  virtual Result<std::vector<std::string>> List(const std::filesystem::path& folder) = 0;
  // Makes the creations, renames and removals in `folder` durable.
  virtual Status SyncFolder(const std::filesystem::path& folder) = 0;
  // The file a write through `path` should replace: `path` itself, or, when
  // `path` is a symbolic link, the path it leads to (which may not exist yet).
  virtual std::filesystem::path WriteTarget(const std::filesystem::path& path) = 0;

  // True when `path` names a regular file.
  bool Exists(const std::filesystem::path& path) { return Kind(path) == FileKind::kFile; }

  // Closes a file nobody needs any more and whose close cannot matter (one
  // only read, or renamed over: its name already leads to the new file),
  // perhaps on a thread of its own: closing the last hold of a large file
  // frees its storage, which can take the device a while. WaitForDiscards
  // returns once every file discarded so far is closed. Here: closed at
  // once.
  virtual void Discard(std::unique_ptr<File> file) { file.reset(); }
  virtual void WaitForDiscards() {}
};

// The whole content of a regular file.
Result<std::string> ReadWholeFile(FileSystem& fs, const std::filesystem::path& path);
// The first `max_bytes` bytes of a regular file (all of it when it is
// shorter): for text files of which only the beginning counts, so that a
// huge file given by mistake costs no more memory than that.
Result<std::string> ReadFileStart(FileSystem& fs, const std::filesystem::path& path,
                                  size_t max_bytes);

// What the text files of a few lines (ZOL.CFG, a message file, country.lst)
// are read up to: far more than any of them holds.
inline constexpr size_t kTextFileReadLimit = 1 << 20;

// Makes `bytes` the whole content of the file at `path` (through a symbolic
// link, the file it leads to), so that a crash or power loss at any moment
// leaves either the old content or the new one under that name, never a
// mixture: a temporary is made beside it (CreateTemporary), written, flushed
// and closed, renamed over it, and the folder flushed. Every step's result
// is checked; on a failure before the rename the old file is untouched and
// the temporary removed. A failure of the last flush is reported although
// the new content is in place: it may not survive a power loss.
Status ReplaceWholeFile(FileSystem& fs, const std::filesystem::path& path, std::string_view bytes);

// The real file system. Discard closes each file on a thread of its own,
// which only closes it; the destructor waits for them.
class PosixFileSystem final : public FileSystem {
 public:
  PosixFileSystem();
  ~PosixFileSystem() override;
  PosixFileSystem(const PosixFileSystem&) = delete;
  PosixFileSystem& operator=(const PosixFileSystem&) = delete;
  Result<std::unique_ptr<File>> Open(const std::filesystem::path& path, OpenMode mode) override;
  Result<TemporaryFile> CreateTemporary(const std::filesystem::path& target) override;
  Status Rename(const std::filesystem::path& from, const std::filesystem::path& to) override;
  Status Remove(const std::filesystem::path& path) override;
  FileKind Kind(const std::filesystem::path& path) override;
  Result<std::vector<std::string>> List(const std::filesystem::path& folder) override;
  Status SyncFolder(const std::filesystem::path& folder) override;
  std::filesystem::path WriteTarget(const std::filesystem::path& path) override;
  void Discard(std::unique_ptr<File> file) override;
  void WaitForDiscards() override;

 private:
  std::vector<std::thread> discards_;
};

}  // namespace zol::platform
