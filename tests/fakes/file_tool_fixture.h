// A terminal over fakes and files in memory, for the tests of the file keys
// (message files, history save, capture, file transmit): key scripts
// through the key dispatch, files put and read back whole, faults armed on
// the file system (`files`), and snapshots of a row while a timed notice is
// up. Each test runs in a fresh temporary folder that must stay empty: a
// file that reached the real folder did not go through the file service.
// Tests only.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fakes/temp_folder.h"
#include "fakes/zol_fixture.h"
#include "platform/key_input.h"
#include "terminal/session/keyboard_dispatch.h"
#include "terminal/session/transmit.h"

namespace zol::terminal {

class FileToolTest : public testing::InTempFolderTest, protected testing::ZolHarness {
 protected:
  FileToolTest() { UseDistinctColours(); }
  void SetUp() override {
    InTempFolderTest::SetUp();
    Start(OperatingMode::Ascii, TrState::Receive);
  }
  void TearDown() override {
    EXPECT_TRUE(std::filesystem::is_empty(dir_)) << "a file went past the file service";
    InTempFolderTest::TearDown();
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
  void Put(const std::string& name, const std::string& bytes) { memory.PutText(name, bytes); }
  // The file's bytes; "" when there is none.
  std::string Slurp(const std::string& name) const { return memory.Text(name).value_or(""); }
  // Every file there is, sorted.
  std::vector<std::string> Files() const { return memory.Paths(); }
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
};

}  // namespace zol::terminal
