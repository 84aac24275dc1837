// A terminal over fakes in a fresh temporary folder, for the tests of the
// file keys (message files, history save, capture, file transmit): key
// scripts through the key dispatch, files read back whole, and snapshots of
// a row while a timed notice is up. Tests only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

#include "fakes/temp_folder.h"
#include "fakes/zol_fixture.h"
#include "platform/key_input.h"
#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/transmit.h"

namespace zol::terminal {

class FileToolTest : public ::testing::Test, protected testing::ZolHarness {
 protected:
  FileToolTest() { UseDistinctColours(); }
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = testing::MakeTempFolder("zol_files");
    std::filesystem::current_path(dir_);
    Start(OperatingMode::Ascii, TrState::Receive);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void Start(OperatingMode mode, TrState tr) {
    z.ts.Mode = mode;
    z.ts.Tr = TrState::Receive;
    ResetScreen(z);
    z.ts.Tr = tr;
    serial.TakeSent();
  }
  // An extended key with the keys that answer its prompts, run to its end.
  void Run(uint8_t scan, std::string_view answer = "") {
    keys.Extended(scan);
    keys.Type(answer);
    PollKeyboard(z);
  }
  // The answer to a file-name prompt that replaces the offered name.
  static std::string Answer(std::string_view name) {
    return std::string(1, '\x19') + std::string(name) + "\r";  // Ctrl-Y empties the field
  }
  static void Put(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Slurp(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
  }
  // Columns from..80 of a row as it is `after_ms` from now (a notice that is
  // shown during a wait and taken away afterwards).
  void SnapshotRow(int row, int from_col, int64_t after_ms = 1) {
    clock.After(after_ms,
                [this, row, from_col] { snapshot = screen.RowText(row).substr(from_col - 1); });
  }
  // Text with trailing blanks removed.
  static std::string Trim(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  std::string snapshot;
  std::filesystem::path dir_;

 private:
  std::filesystem::path old_;
};

}  // namespace zol::terminal
