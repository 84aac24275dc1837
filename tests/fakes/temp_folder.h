// A fresh, empty folder under the system's temporary folder for one test,
// named after the test and made unique, so that test processes running side
// by side (and builds testing at the same time) never share one.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>

namespace zol::testing {

inline std::filesystem::path MakeTempFolder(std::string_view prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    (std::string(prefix) + "_" + (info ? info->name() : "test") +
                                     "_" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace zol::testing
