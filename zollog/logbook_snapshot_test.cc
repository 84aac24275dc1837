#include "zollog/logbook_snapshot.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "fakes/fake_clock.h"
#include "fakes/memory_file_system.h"

namespace zol::zollog {
namespace {

// The files in memory, with a hook run after each opening of one of them:
// the stand-in for ZOL changing the logbook while zollog reads it.
class ChangingFiles final : public platform::FileSystem {
 public:
  testing::MemoryFileSystem mem;
  std::function<void(const std::string& path)> after_open;

  platform::Result<std::unique_ptr<platform::File>> Open(const std::filesystem::path& path,
                                                         platform::OpenMode mode) override {
    auto f = mem.Open(path, mode);
    if (after_open) after_open(path.string());
    return f;
  }
  platform::Result<platform::TemporaryFile> CreateTemporary(
      const std::filesystem::path& target) override {
    return mem.CreateTemporary(target);
  }
  platform::Status Rename(const std::filesystem::path& from,
                          const std::filesystem::path& to) override {
    return mem.Rename(from, to);
  }
  platform::Status Remove(const std::filesystem::path& path) override { return mem.Remove(path); }
  platform::FileKind Kind(const std::filesystem::path& path) override { return mem.Kind(path); }
  platform::Result<std::vector<std::string>> List(const std::filesystem::path& folder) override {
    return mem.List(folder);
  }
  platform::Status SyncFolder(const std::filesystem::path& folder) override {
    return mem.SyncFolder(folder);
  }
  std::filesystem::path WriteTarget(const std::filesystem::path& path) override {
    return mem.WriteTarget(path);
  }
};

TEST(ReadSnapshotTest, WaitsUntilTwoReadingsAgree) {
  ChangingFiles files;
  files.mem.PutText("ZUDADA.DBF", "v0");
  files.mem.PutText("zudada.dtm", "index");  // found in any case
  // The data file changes right after each of its first three readings, the
  // way an append lands between two reads.
  int opened = 0;
  files.after_open = [&](const std::string& path) {
    if (path.find("ZUDADA.DBF") == std::string::npos || ++opened > 3) return;
    files.mem.PutText("ZUDADA.DBF", "v" + std::to_string(opened));
  };
  testing::FakeClock clock;
  std::string why;
  const std::optional<LogbookSnapshot> s = ReadSnapshot(NamesOf(""), true, files, clock, &why);
  ASSERT_TRUE(s) << why;
  EXPECT_EQ(s->dbf.bytes, "v3");
  EXPECT_TRUE(s->dbf.exists);
  EXPECT_EQ(s->dtm.bytes, "index");
  EXPECT_FALSE(s->cll.exists);
  EXPECT_EQ(opened, 5);               // two readings of v3 after v0, v1, v2
  EXPECT_GT(clock.MonotonicMs(), 0);  // it waited between the tries
}

TEST(ReadSnapshotTest, GivesUpOnFilesThatKeepChanging) {
  ChangingFiles files;
  files.mem.PutText("ZUDADA.DBF", "v0");
  int opened = 0;
  files.after_open = [&](const std::string&) {
    files.mem.PutText("ZUDADA.DBF", "v" + std::to_string(++opened));
  };
  testing::FakeClock clock;
  std::string why;
  EXPECT_FALSE(ReadSnapshot(NamesOf(""), false, files, clock, &why));
  EXPECT_EQ(why, "the logbook kept changing while it was read; try again");
}

TEST(ReadSnapshotTest, TheLogbookNamedInTheConfiguration) {
  ChangingFiles files;
  files.mem.PutText("MYLOG.DBF", "mine");
  files.mem.PutText("ZUDADA.DBF", "not mine");
  testing::FakeClock clock;
  std::string why;
  const std::optional<LogbookSnapshot> s =
      ReadSnapshot(NamesOf("MYLOG"), false, files, clock, &why);
  ASSERT_TRUE(s) << why;
  EXPECT_EQ(s->dbf.bytes, "mine");
  EXPECT_FALSE(s->dtm.exists);
}

}  // namespace
}  // namespace zol::zollog
