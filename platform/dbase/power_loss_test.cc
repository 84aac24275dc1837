// Every change cut at each of its steps, by a kill or by a power loss that
// keeps any part of what was not yet flushed: the files always open again
// (never refused for the cut change), hold the state from before the change
// or after it, and their indexes agree with them; a change is on the device
// once it has returned; a file that had to be put right is told about once.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "fakes/dbase_test_util.h"
#include "fakes/fake_clock.h"
#include "fakes/power_loss_file_system.h"
#include "fakes/temp_folder.h"
#include "fakes/throwing_halt.h"

namespace zol::dbase {
namespace {

using testing::PowerLossFileSystem;
using testutil::Pad;
using testutil::Person;
using Image = PowerLossFileSystem::Image;
// The records in file order, each as its deletion mark and trimmed name.
using State = std::vector<std::string>;

std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

class PowerLossTest : public zol::testing::InTempFolderTest {
 protected:
  using Step = std::function<void(Workspace&, Person&)>;

  KeyMaker NameKey() {
    return [this] { return p_.NAME; };
  }
  KeyMaker CountKey() {
    return [this] { return Pad(std::to_string(p_.COUNT), 4); };
  }
  void Open(Workspace& ws) {
    ws.USE("PEOPLE", p_.Var());
    ws.SET_INDEX_TO(1, "NAMES", NameKey());
    ws.SET_INDEX_TO(2, "COUNTS", CountKey());
  }
  static void Add(Workspace& ws, Person& p, const std::string& name, int count) {
    ws.ClearRecord();
    p.NAME = Pad(name, 10);
    p.COUNT = count;
    ws.Append();
  }

  // PEOPLE.DBF with these records (a leading '*' marks one deleted) and its
  // two indexes, all on the device.
  Image Scene(const State& records) {
    PowerLossFileSystem fs;
    Workspace ws(fs, clock_, halt_);
    EXPECT_TRUE(ws.CreateDbf("PEOPLE", testutil::PersonFields()));
    EXPECT_TRUE(ws.USE("PEOPLE", p_.Var()));
    int count = 0;
    for (const std::string& r : records) {
      Add(ws, p_, r.substr(1), ++count);
      if (r[0] == '*') {
        EXPECT_TRUE(ws.DeleteRec());
      }
    }
    EXPECT_TRUE(ws.Index_On("NAMES", NameKey()));
    ws.CloseIndexes();
    EXPECT_TRUE(ws.Index_On("COUNTS", CountKey()));
    ws.CloseAll();
    return fs.Live();
  }

  // Opens the files as start-up would and returns their state, after
  // checking both indexes against the records; sets *told when the kit
  // left a notice. Fails the test when the files are refused.
  State Reopen(PowerLossFileSystem& fs, bool* told) {
    Workspace ws(fs, clock_, halt_);
    State st;
    try {
      Open(ws);
      *told = !ws.TakeNotices().empty();
      std::vector<IndexEntry> by_name, by_count;
      for (int32_t r = 1; r <= ws.RecCount(); ++r) {
        ws.GO(r);
        st.push_back((ws.Deleted() ? "*" : " ") + Trim(p_.NAME));
        by_name.push_back({p_.NAME, r});
        by_count.push_back({Pad(std::to_string(p_.COUNT), 4), r});
      }
      auto by_key = [](const IndexEntry& a, const IndexEntry& b) {
        return std::tie(a.key, a.record) < std::tie(b.key, b.record);
      };
      std::sort(by_name.begin(), by_name.end(), by_key);
      std::sort(by_count.begin(), by_count.end(), by_key);
      for (int order : {1, 2}) {
        std::string why;
        EXPECT_TRUE(ws.IndexOf(order)->CheckInvariants(ws.RecCount(), &why)) << why;
        const auto& expect = order == 1 ? by_name : by_count;
        const std::vector<IndexEntry> got = ws.IndexOf(order)->Entries();
        EXPECT_TRUE(std::equal(got.begin(), got.end(), expect.begin(), expect.end(),
                               [](const IndexEntry& a, const IndexEntry& b) {
                                 return a.key == b.key && a.record == b.record;
                               }))
            << "index " << order << " does not match the records";
      }
      ws.CloseAll();
    } catch (const testing::KitHalted& h) {
      ADD_FAILURE() << "refused: " << h.Text();
    }
    return st;
  }

  // Checks one image of the files: it opens with one of the allowed states,
  // and a second opening has nothing to tell.
  void CheckImage(const Image& image, const std::vector<State>& allowed, const std::string& what) {
    SCOPED_TRACE(what);
    PowerLossFileSystem fs(image);
    bool told = false;
    const State st = Reopen(fs, &told);
    EXPECT_NE(std::find(allowed.begin(), allowed.end(), st), allowed.end())
        << "state: " << ::testing::PrintToString(st);
    bool told_again = false;
    Reopen(fs, &told_again);
    EXPECT_FALSE(told_again);
  }

  // The images a cut leaves: as a killed process leaves the files, and as
  // power losses keep none, all, each one alone, all but each one, and some
  // random choices of the pieces not yet on the device, with each number of
  // the folder changes not yet on the device.
  void CheckCut(const PowerLossFileSystem& fs, const std::vector<State>& allowed,
                const std::string& what) {
    CheckImage(fs.Live(), allowed, what + ", killed");
    const size_t pieces = fs.PendingPieces();
    const size_t folder = fs.PendingFolderChanges();
    std::vector<std::vector<bool>> choices = {std::vector<bool>(pieces, false),
                                              std::vector<bool>(pieces, true)};
    for (size_t i = 0; i < pieces; ++i) {
      choices.push_back(std::vector<bool>(pieces, false));
      choices.back()[i] = true;
      choices.push_back(std::vector<bool>(pieces, true));
      choices.back()[i] = false;
    }
    std::mt19937 rng(static_cast<unsigned>(pieces * 31 + folder));
    for (int i = 0; i < 8 && pieces > 1; ++i) {
      choices.emplace_back();
      for (size_t k = 0; k < pieces; ++k) choices.back().push_back(rng() % 2 == 0);
    }
    for (size_t c = 0; c < choices.size(); ++c) {
      for (size_t f = 0; f <= folder; ++f) {
        CheckImage(fs.AfterPowerLoss(choices[c], f), allowed,
                   what + ", power lost (choice " + std::to_string(c) + ", folder changes " +
                       std::to_string(f) + " of " + std::to_string(folder) + ")");
      }
    }
  }

  // Runs `change` on the files opened from `start`, cut at every step of
  // the opening, the change and the closing; and once whole, checking that
  // the files on the device hold `after` as soon as the change returned.
  void CheckEveryStep(const Image& start, const Step& change, const std::vector<State>& allowed,
                      const State& after) {
    auto run = [&](PowerLossFileSystem& fs, bool close) {
      Workspace ws(fs, clock_, halt_);
      ws.SetHaltOnError(false);
      Open(ws);
      change(ws, p_);
      if (close) ws.CloseAll();
    };
    {
      PowerLossFileSystem fs(start);
      run(fs, false);
      PowerLossFileSystem flushed(fs.AfterPowerLoss({}, 0));
      bool told = false;
      EXPECT_EQ(Reopen(flushed, &told), after) << "the returned change is not on the device";
    }
    PowerLossFileSystem whole(start);
    run(whole, true);
    const int steps = whole.steps();
    ASSERT_GT(steps, 0);
    for (int cut = 1; cut <= steps; ++cut) {
      PowerLossFileSystem fs(start);
      fs.CutAt(cut);
      run(fs, true);
      CheckCut(fs, allowed, "cut at step " + std::to_string(cut) + " of " + std::to_string(steps));
      if (::testing::Test::HasFailure()) return;
    }
  }

  zol::testing::FakeClock clock_{{2026, 3, 15, 14, 5, 0, 0}};
  zol::testing::ThrowingHalt halt_;
  Person p_;
};

TEST_F(PowerLossTest, EveryStepOfEachChange) {
  const State four = {" ADA", " BOB", " CAT", " DAN"};
  const Image start = Scene(four);
  struct Case {
    const char* name;
    Step change;
    std::vector<State> allowed;  // the last one is the state after the change
    Image start;
  };
  auto with = [&](State s, size_t i, std::string r) {
    s[i] = std::move(r);
    return s;
  };
  auto plus = [&](State s, std::vector<std::string> more) {
    s.insert(s.end(), more.begin(), more.end());
    return s;
  };
  const std::vector<Case> cases = {
      {"Append",
       [](Workspace& ws, Person& p) { Add(ws, p, "EVE", 5); },
       {four, plus(four, {" EVE"})},
       start},
      {"two Appends",
       [](Workspace& ws, Person& p) {
         Add(ws, p, "EVE", 5);
         Add(ws, p, "ABE", 6);
       },
       {four, plus(four, {" EVE"}), plus(four, {" EVE", " ABE"})},
       start},
      {"Replace with a new key",
       [](Workspace& ws, Person& p) {
         ws.GO(2);
         p.NAME = Pad("ZED", 10);
         ws.Replace();
       },
       {four, with(four, 1, " ZED")},
       start},
      {"DeleteRec",
       [](Workspace& ws, Person&) {
         ws.GO(3);
         ws.DeleteRec();
       },
       {four, with(four, 2, "*CAT")},
       start},
      {"batch",
       [](Workspace& ws, Person& p) {
         ws.BeginBatch();
         Add(ws, p, "EVE", 5);
         ws.GO(1);
         p.NAME = Pad("AMY", 10);
         ws.Replace();
         Add(ws, p, "ABE", 6);
         Add(ws, p, "FAY", 7);
         ws.CommitBatch();
       },
       {four, with(four, 0, " AMY"), plus(with(four, 0, " AMY"), {" EVE", " ABE", " FAY"})},
       start},
      {"Pack",
       [](Workspace& ws, Person&) { ws.Pack(); },
       {{" ADA", "*BOB", " CAT", "*DAN"}, {" ADA", " CAT"}},
       Scene({" ADA", "*BOB", " CAT", "*DAN"})},
      {"Index_On", [&](Workspace& ws, Person&) { ws.Index_On("NAMES", NameKey()); }, {four}, start},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CheckEveryStep(c.start, c.change, c.allowed, c.allowed.back());
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace zol::dbase
