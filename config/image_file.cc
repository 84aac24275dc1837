/*
 * Takes a search list to a path, and a path to four filled screens. LoadImageFile reads the bytes
 * and passes them to LoadImageBytes, which does the splitting. The store belongs to the caller and
 * is written only after open, read and close have all succeeded.
 */
#include "config/image_file.h"

#include <algorithm>
#include <array>
#include <system_error>

#include "platform/dos_path.h"

namespace zol::config {
namespace fs = std::filesystem;

std::vector<fs::path> ImageSearchDirs() {
  std::vector<fs::path> dirs;
  std::error_code ec;
  // On Linux this link names the running binary; if it cannot be read, the error code prevents a
  // throw and the folder is left out.
  const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (!ec && exe.has_parent_path()) {
    // A program at /opt/bin/zol gives /opt/share/zol.
    dirs.push_back((exe.parent_path() / ".." / "share" / "zol").lexically_normal());
  }
#ifdef ZOL_INSTALLED_DATA_DIR
  const fs::path installed(ZOL_INSTALLED_DATA_DIR);
  if (std::find(dirs.begin(), dirs.end(), installed.lexically_normal()) == dirs.end()) {
    dirs.push_back(installed);
  }
#endif
  return dirs;
}

fs::path FindImageFile(platform::FileSystem& files, const std::vector<fs::path>& dirs) {
  return platform::FindDataFile(files, kImageFileName, dirs);
}

void LoadImageBytes(ImageStore& images, std::string_view bytes) {
  std::array<platform::ScreenImage*, kImageRecordCount> records = {
      &images.HelpPage[0], &images.HelpPage[1], &images.HelpPage[2], &images.ConfigForm};
  for (int i = 0; i < kImageRecordCount; ++i) {
    platform::ScreenImage& rec = *records[i];
    const size_t at = static_cast<size_t>(i) * kImageRecordSize;
    // With 9000 bytes, records 0 and 1 end at 4000 and 8000; record 2 would need 12000, so it is
    // zeroed.
    if (bytes.size() >= at + kImageRecordSize) {
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), kImageRecordSize, rec.begin());
    } else {
      rec.fill(0);
    }
  }
}

platform::Status LoadImageFile(platform::FileSystem& files, ImageStore& images,
                               const fs::path& path) {
  platform::Result<std::unique_ptr<platform::File>> file =
      files.Open(path, platform::OpenMode::kRead);
  if (!file.Ok()) return file.GetStatus();
  // The four records only: whatever follows them is not read.
  std::string bytes(kImageRecordCount * kImageRecordSize, '\0');
  const platform::Result<size_t> got = (*file)->ReadAt(0, bytes.data(), bytes.size());
  if (!got.Ok()) return got.GetStatus();
  // A short file must shrink the buffer, or its zero padding would pass for record data and a
  // partial record would be kept.
  bytes.resize(*got);
  if (platform::Status closed = (*file)->Close(); !closed.Ok()) return closed;
  LoadImageBytes(images, bytes);
  return {};
}

}  // namespace zol::config
