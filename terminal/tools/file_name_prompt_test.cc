// The file-name prompt through the file tools that ask for a name: the first
// printable key typed replaces the offered name, a cursor or editing key
// first edits it instead.
#include "terminal/tools/file_name_prompt.h"

#include <gtest/gtest.h>

#include <string>

#include "fakes/file_tool_fixture.h"

namespace zol::terminal {
namespace {

namespace scan = platform::scan;

class FileNamePromptTest : public FileToolTest {
 protected:
  // The name a tool took: the file it made, or the name it keeps.
  std::string NameTaken(uint8_t key) {
    switch (key) {
      case scan::kAltC:
        return z.ts.CaptureOn ? z.capture.Name : "";
      case scan::kShiftF5:
      case scan::kAltF5:
        return z.message_file;
      default:
        return "";
    }
  }
};

// The extended keys End and Right, as the keyboard gives them.
constexpr std::string_view kEnd("\0O", 2), kRight("\0M", 2);

TEST_F(FileNamePromptTest, TheFirstKeyReplacesTheOfferedNameACursorKeyEditsIt) {
  struct Case {
    const char* tool;
    uint8_t key;
    std::string typed;
    std::string file;  // the file that exists afterwards
  };
  const Case cases[] = {
      {"capture", scan::kAltC, "qso.txt\r", "qso.txt"},
      {"capture", scan::kAltC, std::string(kEnd) + "X\r", "CAPTURE.TMPX"},
      {"capture", scan::kAltC, std::string(kEnd) + "\b\b\bLOG\r", "CAPTURE.LOG"},
      {"history", scan::kF6, "hist.txt\r", "hist.txt"},
      {"history", scan::kF6, std::string(kRight) + "Z\r", "RZVBUFFR.TXT"},
      {"message file save", scan::kShiftF5, "new.msg\r", "new.msg"},
      {"message file save", scan::kShiftF5, std::string(kEnd) + "MSG\r", "MESSAGE.MSG"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tool) + " typed " + ::testing::PrintToString(c.typed));
    memory = testing::MemoryFileSystem();
    z.ts.CaptureOn = false;
    z.message_file = "MESSAGE.";
    Run(c.key, c.typed);
    EXPECT_EQ(keys.Pending(), 0u);
    EXPECT_TRUE(memory.Exists(c.file)) << c.file;
    if (c.key == scan::kAltC) {
      EXPECT_EQ(NameTaken(c.key), c.file);
      Run(scan::kAltC);  // capture off again
    }
    if (c.key == scan::kShiftF5) {
      EXPECT_EQ(NameTaken(c.key), c.file);
    }
  }
}

TEST_F(FileNamePromptTest, ALoadedMessageFileAndASentFileAreNamedByWhatIsTyped) {
  Put("other.msg", "o1\r\no2\r\n");
  Put("text.txt", "hi");
  z.message_file = "MESSAGE.";
  Run(scan::kAltF5, "other.msg\r");
  EXPECT_EQ(z.message_file, "other.msg");
  EXPECT_EQ(z.messages[0], "o1");
  // F7 offers no name; what is typed names the file that goes out.
  serial.TakeSent();
  Run(scan::kF7, "text.txt\r");
  std::string waiting;
  while (!z.typeahead.Empty()) waiting.push_back(static_cast<char>(z.typeahead.Take()));
  EXPECT_EQ(serial.TakeSent() + waiting, "hi");
}

}  // namespace
}  // namespace zol::terminal
