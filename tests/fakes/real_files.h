// Real files for tests that set up a folder or look at what a program left
// in it, through the file service like the program itself.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace zol::testing {

// Makes `bytes` the whole content of the file at `path`.
inline void PutFile(const std::filesystem::path& path, std::string_view bytes) {
  platform::PosixFileSystem files;
  const platform::Status s = platform::ReplaceWholeFile(files, path, bytes);
  ASSERT_TRUE(s.Ok()) << path << ": " << s.Text();
}

// The file's whole content; nothing when it cannot be read.
inline std::optional<std::string> FileText(const std::filesystem::path& path) {
  platform::PosixFileSystem files;
  platform::Result<std::string> r = platform::ReadWholeFile(files, path);
  if (!r.Ok()) return std::nullopt;
  return std::move(*r);
}

}  // namespace zol::testing
