// The file layer under the database kit: positioned reads and writes, size,
// truncation, flushing to the device, rename and remove. The workspace does
// all its file access through an injected FileSystem, so that tests can put
// a failing layer (a full disk, a read error) under it. PosixFileSystem is
// the real one. Main loop's thread only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>

namespace zol::dbase {

class File {
 public:
  virtual ~File() = default;
  // Reads up to n bytes at offset. Returns the bytes read (fewer at the end
  // of the file), or -1 on failure with the errno value in LastError().
  virtual int64_t ReadAt(int64_t offset, void* buf, size_t n) = 0;
  // Writes all n bytes at offset, or returns false (LastError() says why).
  virtual bool WriteAt(int64_t offset, const void* buf, size_t n) = 0;
  virtual int64_t Size() = 0;  // -1 on failure
  virtual bool Truncate(int64_t size) = 0;
  // Flushes the file's data to the device.
  virtual bool Sync() = 0;
  virtual int LastError() const = 0;
};

enum class OpenMode {
  kReadWrite,  // existing file
  kCreate,     // new or emptied file, read-write
};

class FileSystem {
 public:
  virtual ~FileSystem() = default;
  // Opens `path`; on failure returns null with the errno value in *err.
  virtual std::unique_ptr<File> Open(const std::filesystem::path& path, OpenMode mode,
                                     int* err) = 0;
  // Replaces `to` by `from` in one step.
  virtual bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
                      int* err) = 0;
  virtual bool Remove(const std::filesystem::path& path) = 0;
  virtual bool Exists(const std::filesystem::path& path) = 0;
  // Makes a rename in the folder durable.
  virtual void SyncFolder(const std::filesystem::path& folder) = 0;
};

class PosixFileSystem final : public FileSystem {
 public:
  std::unique_ptr<File> Open(const std::filesystem::path& path, OpenMode mode, int* err) override;
  bool Rename(const std::filesystem::path& from, const std::filesystem::path& to,
              int* err) override;
  bool Remove(const std::filesystem::path& path) override;
  bool Exists(const std::filesystem::path& path) override;
  void SyncFolder(const std::filesystem::path& folder) override;
};

}  // namespace zol::dbase
