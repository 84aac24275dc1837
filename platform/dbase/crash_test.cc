// A process killed at any moment leaves files that open again without an
// error and with every record whose Append had returned.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <random>

#include "fakes/dbase_test_util.h"

namespace zol::dbase {
namespace {

using testutil::KitTest;
using testutil::Pad;

std::string NameFor(char tag, int32_t r) { return Pad(tag + std::to_string(r), 10); }

class CrashTest : public KitTest {
 protected:
  KeyMaker CountKey() {
    return [this] {
      char buf[8];
      std::snprintf(buf, sizeof buf, "%04d", p_.COUNT % 10000);
      return std::string(buf);
    };
  }
  void RunKilledAppends(int batch);
  void OpenWithIndexes() {
    ASSERT_TRUE(ws_->USE("PEOPLE", p_.Var()));
    ASSERT_TRUE(ws_->SET_INDEX_TO(1, "NAMES", NameKey()));
    ASSERT_TRUE(ws_->SET_INDEX_TO(2, "COUNTS", CountKey()));
  }
  // The child: appends records (and now and then renames an older one)
  // until it is killed, writing the record count to `fd` after each
  // accepted change: each Append, or with `batch` > 0 each commit of a batch
  // of that many Appends.
  [[noreturn]] void Child(int fd, unsigned seed, int batch) {
    try {
      NewWorkspace();
      OpenWithIndexes();
      std::mt19937 rng(seed);
      while (true) {
        if (batch > 0) ws_->BeginBatch();
        for (int i = 0; i < std::max(batch, 1); ++i) {
          ws_->ClearRecord();
          const int32_t r = ws_->RecCount() + 1;
          p_.NAME = NameFor('R', r);
          p_.COUNT = r % 10000;
          ws_->Append();
          if (batch == 0 && write(fd, &r, sizeof r) != sizeof r) _exit(3);
          if (rng() % 4 == 0) {
            const int32_t old = static_cast<int32_t>(1 + rng() % static_cast<unsigned>(r));
            ws_->GO(old);
            p_.NAME = NameFor(p_.NAME[0] == 'R' ? 'S' : 'R', old);
            ws_->Replace();
          }
        }
        if (batch > 0) {
          ws_->CommitBatch();
          const int32_t r = ws_->RecCount();
          if (write(fd, &r, sizeof r) != sizeof r) _exit(3);
        }
      }
    } catch (...) {
      _exit(2);
    }
  }
};

// Killed at any moment, one Append at a time or in batches: the files open
// again with every accepted record, and with a batch either all of its
// Appends or none.
TEST_F(CrashTest, KilledWhileAppendingLosesNoAcceptedRecord) {
  for (const int batch : {0, 25}) {
    SCOPED_TRACE("batch of " + std::to_string(batch));
    RunKilledAppends(batch);
  }
}

void CrashTest::RunKilledAppends(int batch) {
  NewWorkspace();
  MakePeople({});
  ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  ws_->CloseIndexes();
  ASSERT_TRUE(ws_->Index_On("COUNTS", CountKey()));
  ws_->CloseAll();
  std::mt19937 rng(42);
  int32_t accepted = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      Child(fds[1], static_cast<unsigned>(round), batch);
    }
    close(fds[1]);
    const int wait_for = (batch > 0 ? 2 : 20) + static_cast<int>(rng() % (batch > 0 ? 8 : 200));
    int32_t r = 0;
    for (int i = 0; i < wait_for && read(fds[0], &r, sizeof r) == sizeof r; ++i) accepted = r;
    // Let it run a moment more, so the kill lands anywhere in a call.
    usleep(static_cast<useconds_t>(rng() % 3000));
    kill(pid, SIGKILL);
    while (read(fds[0], &r, sizeof r) == sizeof r) accepted = r;
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "the child ended by itself: " << status;

    NewWorkspace();
    OpenWithIndexes();
    const int32_t count = ws_->RecCount();
    ASSERT_GE(count, accepted);
    if (batch > 0) {
      // The kill may land after the commit's header and before the report.
      ASSERT_TRUE(count == accepted || count == accepted + batch) << count << " " << accepted;
    }
    for (int32_t rec = 1; rec <= count; ++rec) {
      ASSERT_TRUE(ws_->GO(rec));
      ASSERT_TRUE(p_.NAME == NameFor('R', rec) || p_.NAME == NameFor('S', rec)) << p_.NAME;
      ASSERT_EQ(p_.COUNT, rec % 10000);
    }
    for (int order : {1, 2}) {
      std::string why;
      ASSERT_TRUE(ws_->IndexOf(order)->CheckInvariants(count, &why)) << why;
    }
    ASSERT_TRUE(ws_->GO(accepted));
    const std::string name = p_.NAME;
    ASSERT_TRUE(ws_->FIND(name));
    EXPECT_TRUE(ws_->Found());
    EXPECT_EQ(ws_->RecNo(), accepted);
    ws_->CloseAll();
  }
}

}  // namespace
}  // namespace zol::dbase
