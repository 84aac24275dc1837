// A fresh, empty folder under the system's temporary folder for one test,
// named after the test and made unique, so that test processes running side
// by side (and builds testing at the same time) never share one; and a
// fixture that runs each test with such a folder as the current folder.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <system_error>

namespace zol::testing {

inline std::filesystem::path MakeTempFolder(std::string_view prefix) {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // A parameterised test's name holds "/", which would make the folder a
  // subfolder of one that is never removed.
  std::string name = info ? info->name() : "test";
  for (char& c : name) {
    if (c == '/') c = '_';
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() /
      (std::string(prefix) + "_" + name + "_" + std::to_string(std::random_device{}()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

// Each test runs in a fresh temporary folder as the current folder (for code
// that opens its files by bare names); afterwards the test's own current
// folder is back and the temporary one is gone.
class InTempFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = MakeTempFolder("zol");
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  std::filesystem::path dir_;  // the current folder while the test runs

 private:
  std::filesystem::path old_;
};

}  // namespace zol::testing
