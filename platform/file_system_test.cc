/*
 * Checks the rewriting of whole files and the behaviour of the real file system beneath it. The
 * rewrite tests use files in memory behind a wrapper that raises a chosen fault, then look at the
 * memory directly to see what was left. The real-file tests use relative names in a temporary
 * folder, where permissions, links and pipes have their true effect. The last test covers Status
 * and Result, whose error codes the other tests compare.
 */
#include "platform/file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "fakes/faulty_file_system.h"
#include "fakes/memory_file_system.h"
#include "fakes/real_files.h"
#include "fakes/temp_folder.h"

namespace zol::platform {
namespace {
namespace fs = std::filesystem;
using testing::FaultyFileSystem;
using Fault = FaultyFileSystem::Fault;

// ---------------------------------------------------------------- rewrites

class ReplaceWholeFileTest : public ::testing::Test {
 protected:
  testing::MemoryFileSystem memory_;
  // Wraps memory_, so it must be declared after it; what is written through the wrapper is read
  // back from memory_.
  FaultyFileSystem faulty_{memory_};
};

TEST_F(ReplaceWholeFileTest, ReplacesTheContentFlushesAndLeavesNothingElse) {
  // Longer than its replacement, so that a rewrite in place without truncation would leave a
  // visible tail.
  memory_.PutText("ZOL.CFG", "old content that is longer\r\n");
  ASSERT_TRUE(ReplaceWholeFile(faulty_, "ZOL.CFG", "new\r\n").Ok());
  EXPECT_EQ(memory_.Text("ZOL.CFG"), "new\r\n");
  EXPECT_EQ(memory_.Paths(), std::vector<std::string>{"ZOL.CFG"});
  EXPECT_EQ(memory_.FileSyncs(), 1);
  EXPECT_EQ(memory_.FolderSyncs(), 1);
  // A new file in a folder is made the same way.
  memory_.MakeFolder("logs");
  // Empty content is a valid rewrite and still takes the full course; the folder flush count is a
  // running total, hence 2 below.
  ASSERT_TRUE(ReplaceWholeFile(faulty_, "logs/MSG1", "").Ok());
  EXPECT_EQ(memory_.Text("logs/MSG1"), "");
  EXPECT_EQ(memory_.FolderSyncs(), 2);
}

TEST_F(ReplaceWholeFileTest, AFailureBeforeTheRenameLeavesTheOldFileAndNoTemporary) {
  // The faults follow the order of the steps in ReplaceWholeFile: making the temporary, writing,
  // flushing, closing, renaming. The close fault matters because the flush before it succeeded,
  // and the rename must still not happen.
  const struct {
    Fault fault;
    int code;
  } cases[] = {
      {Fault::kOpenError, EACCES}, {Fault::kDiskFull, ENOSPC}, {Fault::kShortWrite, ENOSPC},
      {Fault::kWriteError, EIO},   {Fault::kSyncError, EIO},   {Fault::kCloseError, EIO},
      {Fault::kRenameError, EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.fault));
    for (const bool existed : {true, false}) {
      // Assigned in place, so faulty_ still wraps the same object while nothing from the previous
      // round remains. The round without an old file shows that a failed rewrite does not create
      // the name either.
      memory_ = testing::MemoryFileSystem();
      if (existed) memory_.PutText("MSG12", "kept\r\n");
      faulty_.Heal();
      faulty_.Arm(c.fault, "MSG12");
      const Status s = ReplaceWholeFile(faulty_, "MSG12", "a new radiogram text\r\n");
      EXPECT_EQ(s.Code(), c.code);
      EXPECT_EQ(memory_.Paths(),
                existed ? std::vector<std::string>{"MSG12"} : std::vector<std::string>{});
      if (existed) {
        EXPECT_EQ(memory_.Text("MSG12"), "kept\r\n");
      }
    }
  }
}

TEST_F(ReplaceWholeFileTest, AFailedFolderFlushIsReportedWithTheNewContentInPlace) {
  memory_.PutText("ZOL.CFG", "old\r\n");
  faulty_.Arm(Fault::kFolderSyncError);
  // The rename is done by the time the folder is flushed, so a caller that gets an error here may
  // not assume that the old text is still there.
  EXPECT_EQ(ReplaceWholeFile(faulty_, "ZOL.CFG", "new\r\n").Code(), EIO);
  EXPECT_EQ(memory_.Text("ZOL.CFG"), "new\r\n");
  EXPECT_EQ(memory_.Paths(), std::vector<std::string>{"ZOL.CFG"});
}

TEST_F(ReplaceWholeFileTest, AFolderOrAMissingFolderIsNoFileToReplace) {
  memory_.MakeFolder("ZOL.CFG");
  EXPECT_EQ(ReplaceWholeFile(faulty_, "ZOL.CFG", "x").Code(), EISDIR);
  // The three refusals come from different places: a folder is caught by its kind, a missing
  // folder only when the temporary is made in it, and an empty path by having no file name.
  EXPECT_EQ(ReplaceWholeFile(faulty_, "NODIR/ZOL.CFG", "x").Code(), ENOENT);
  EXPECT_EQ(ReplaceWholeFile(faulty_, "", "x").Code(), EISDIR);
  // Paths lists files and not folders, so the folder made above does not appear.
  EXPECT_EQ(memory_.Paths(), std::vector<std::string>{});
}

// ------------------------------------------------------- the real files

class PosixFileSystemTest : public testing::InTempFolderTest {
 protected:
  std::vector<std::string> Names() {
    Result<std::vector<std::string>> names = files_.List("");
    EXPECT_TRUE(names.Ok());
    // A folder is listed in no fixed order; sorting by byte value puts "real" after the upper-case
    // names.
    std::sort(names->begin(), names->end());
    return *names;
  }
  static mode_t Mode(const char* path) {
    struct stat st;
    EXPECT_EQ(::stat(path, &st), 0) << path;
    // Drops the file type bits, so that the result compares directly with a value such as 0600.
    return st.st_mode & 07777;
  }
  PosixFileSystem files_;
};

TEST_F(PosixFileSystemTest, ReplaceKeepsPermissionsAndLinksAndLeavesNoTemporary) {
  testing::PutFile("ZOL.CFG", "old\r\n");
  ASSERT_EQ(::chmod("ZOL.CFG", 0600), 0);
  ASSERT_TRUE(ReplaceWholeFile(files_, "ZOL.CFG", "new\r\n").Ok());
  EXPECT_EQ(testing::FileText("ZOL.CFG"), "new\r\n");
  EXPECT_EQ(Mode("ZOL.CFG"), 0600u);
  // A new file has the permissions any new file gets here.
  const mode_t mask = ::umask(022);
  ::umask(mask);
  // A umask can be read only by setting another, hence the two calls above. With a mask of 022 the
  // new file gets 0644.
  ASSERT_TRUE(ReplaceWholeFile(files_, "NEW.TXT", "x").Ok());
  EXPECT_EQ(Mode("NEW.TXT"), 0666u & ~mask);
  // Through a link, the file it leads to is replaced and the link stays.
  fs::create_directory("real");
  testing::PutFile("real/station.cfg", "linked\r\n");
  fs::create_symlink("real/station.cfg", "LINK.CFG");
  // Renaming over the name itself would turn the link into a regular file; the rewrite avoids this
  // by asking WriteTarget first.
  ASSERT_TRUE(ReplaceWholeFile(files_, "LINK.CFG", "through\r\n").Ok());
  EXPECT_TRUE(fs::is_symlink("LINK.CFG"));
  EXPECT_EQ(testing::FileText("real/station.cfg"), "through\r\n");
  EXPECT_EQ(Names(), (std::vector<std::string>{"LINK.CFG", "NEW.TXT", "ZOL.CFG", "real"}));
  // A folder is refused and stays.
  fs::create_directory("DIR.CFG");
  EXPECT_EQ(ReplaceWholeFile(files_, "DIR.CFG", "x").Code(), EISDIR);
  EXPECT_TRUE(fs::is_directory("DIR.CFG"));
}

TEST_F(PosixFileSystemTest, OpenModesRefuseWhatTheyMust) {
  testing::PutFile("HERE", "abc");
  fs::create_directory("FOLDER");
  fs::create_symlink("ELSEWHERE", "DANGLING");
  ASSERT_EQ(::mkfifo("PIPE", 0600), 0);
  // The pipe fails differently by mode: a non-blocking open for reading succeeds at once and the
  // file type is then refused, while one for writing fails by itself when nobody reads.
  const struct {
    const char* path;
    OpenMode mode;
    int code;  // 0: opens
  } cases[] = {
      {"HERE", OpenMode::kRead, 0},
      {"HERE", OpenMode::kReadWrite, 0},
      {"HERE", OpenMode::kCreateNew, EEXIST},
      {"DANGLING", OpenMode::kCreateNew, EEXIST},  // never followed
      {"MISSING", OpenMode::kRead, ENOENT},
      {"MISSING", OpenMode::kReadWrite, ENOENT},
      {"FOLDER", OpenMode::kRead, EISDIR},
      {"FOLDER", OpenMode::kCreateOrEmpty, EISDIR},
      {"PIPE", OpenMode::kRead, ENODEV},          // and without waiting for a writer
      {"PIPE", OpenMode::kCreateOrEmpty, ENXIO},  // no reader: refused at once
  };
  for (const auto& c : cases) {
    Result<std::unique_ptr<File>> f = files_.Open(c.path, c.mode);
    EXPECT_EQ(f.GetStatus().Code(), c.code) << c.path << " mode " << static_cast<int>(c.mode);
  }
  // Creating through the dangling link would have made this file.
  EXPECT_FALSE(fs::exists("ELSEWHERE"));
  EXPECT_EQ(testing::FileText("HERE"), "abc");
  // Emptying opens for writing only.
  Result<std::unique_ptr<File>> f = files_.Open("HERE", OpenMode::kCreateOrEmpty);
  ASSERT_TRUE(f.Ok());
  char c;
  EXPECT_EQ((*f)->ReadAt(0, &c, 1).GetStatus().Code(), EBADF);
  EXPECT_TRUE((*f)->WriteAt(0, "xy", 2).Ok());
  EXPECT_TRUE((*f)->Close().Ok());
  // A second close must report an error and not close the old descriptor number again, which may
  // by then belong to another file.
  EXPECT_EQ((*f)->Close().Code(), EBADF);
  EXPECT_EQ((*f)->WriteAt(0, "z", 1).Code(), EBADF);
  // Without the emptying, writing two bytes over "abc" would have left "xyc".
  EXPECT_EQ(testing::FileText("HERE"), "xy");
}

TEST_F(PosixFileSystemTest, TemporariesAreNewFilesBesideTheTargetUnderUnlikeNames) {
  fs::create_directory("logs");
  Result<TemporaryFile> a = files_.CreateTemporary("logs/ZUDADA.DBF");
  // Both temporaries exist at once for the same target, so a name derived from the target alone
  // would collide.
  Result<TemporaryFile> b = files_.CreateTemporary("logs/ZUDADA.DBF");
  ASSERT_TRUE(a.Ok() && b.Ok());
  EXPECT_NE(a->path, b->path);
  for (const fs::path& p : {a->path, b->path}) {
    EXPECT_EQ(p.parent_path(), fs::path("logs"));
    EXPECT_TRUE(fs::is_regular_file(p));
    EXPECT_EQ(fs::file_size(p), 0u);
    EXPECT_NE(p.filename(), fs::path("ZUDADA.DBF"));
  }
  EXPECT_EQ(files_.CreateTemporary("NODIR/X").GetStatus().Code(), ENOENT);
}

TEST_F(PosixFileSystemTest, KindsListsAndFolderFlushes) {
  testing::PutFile("A.TXT", "a");
  fs::create_directory("SUB");
  fs::create_symlink("A.TXT", "LINK");
  EXPECT_EQ(files_.Kind("A.TXT"), FileKind::kFile);
  EXPECT_EQ(files_.Kind("LINK"), FileKind::kFile);
  EXPECT_EQ(files_.Kind("SUB"), FileKind::kFolder);
  EXPECT_EQ(files_.Kind("/dev/null"), FileKind::kOther);
  EXPECT_EQ(files_.Kind("NONE"), FileKind::kMissing);
  // An empty path is no file to Kind, although List and SyncFolder take it as the current folder.
  EXPECT_EQ(files_.Kind(""), FileKind::kMissing);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A.TXT", "LINK", "SUB"}));
  EXPECT_EQ(files_.List("NONE").GetStatus().Code(), ENOENT);
  // ReplaceWholeFile depends on this: the parent path of a bare name such as "ZOL.CFG" is empty.
  EXPECT_TRUE(files_.SyncFolder("").Ok());
  EXPECT_TRUE(files_.SyncFolder("SUB").Ok());
  EXPECT_EQ(files_.SyncFolder("NONE").Code(), ENOENT);
  EXPECT_EQ(files_.Remove("NONE").Code(), ENOENT);
  // Removes the link itself; the file it leads to stays.
  EXPECT_TRUE(files_.Remove("LINK").Ok());
  EXPECT_TRUE(fs::exists("A.TXT"));
}

TEST_F(PosixFileSystemTest, ReadWholeFileReadsPastOneBlockAndReportsWhatIsMissing) {
  std::string big;
  // This makes 228890 bytes: with 64 KiB blocks, three full reads and a short one of 32282 bytes
  // that ends the loop.
  for (int i = 0; i < 20000; ++i) big += "line " + std::to_string(i) + "\r\n";
  testing::PutFile("BIG.TXT", big);
  Result<std::string> got = ReadWholeFile(files_, "BIG.TXT");
  ASSERT_TRUE(got.Ok());
  EXPECT_EQ(*got, big);
  EXPECT_EQ(ReadWholeFile(files_, "NONE").GetStatus().Code(), ENOENT);
  EXPECT_EQ(ReadWholeFile(files_, ".").GetStatus().Code(), EISDIR);
}

TEST(StatusTest, AFailureNeverReadsAsSuccess) {
  EXPECT_TRUE(Status().Ok());
  EXPECT_EQ(Status().Text(), "OK");
  // An errno of 0 after a failed call would otherwise look like success, so it becomes EIO.
  EXPECT_EQ(Status::Errno(0).Code(), EIO);
  EXPECT_EQ(Status::Errno(ENOSPC).Text(), "No space left on device");
  // An OK status brings no value with it, so a Result made from one must count as failed, or a
  // caller would read a value that is not there.
  const Result<int> failed(Status{});
  EXPECT_FALSE(failed.Ok());
  const Result<int> value(7);
  EXPECT_TRUE(value.Ok());
  EXPECT_EQ(*value, 7);
}

}  // namespace
}  // namespace zol::platform
