// The index file through the kit: the bytes of a build, the invariants after
// random changes against a model, FIND with partial keys, walking.
#include "platform/dbase/index_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>

#include "fakes/dbase_test_util.h"
#include "fakes/memory_file_system.h"
#include "platform/dbase/coding.h"
#include "platform/dbase/index_build.h"

namespace zol::dbase {
namespace {

using testutil::KitTest;
using testutil::Pad;
using testutil::ReadAll;

struct NodeBytes {
  int32_t record, node, right, left, parent;
  std::string key;
};

NodeBytes NodeAt(const std::vector<uint8_t>& f, int L, int n) {
  const uint8_t* p = f.data() + static_cast<size_t>(n) * (L + 21);
  return {DecodeI32(p),
          DecodeI32(p + 4),
          DecodeI32(p + 8),
          DecodeI32(p + 12),
          DecodeI32(p + 16),
          std::string(reinterpret_cast<const char*>(p + 21), static_cast<size_t>(L))};
}

class IndexTest : public KitTest {
 protected:
  // The entries of the order's index, in key order, as (key, record).
  std::vector<std::pair<std::string, int32_t>> Walk(int order) {
    std::vector<std::pair<std::string, int32_t>> out;
    for (const IndexEntry& e : ws_->IndexOf(order)->Entries()) out.emplace_back(e.key, e.record);
    return out;
  }
  // The record numbers in the kit's SKIP order from the top.
  std::vector<int32_t> SkipOrder() {
    std::vector<int32_t> out;
    for (ws_->GoTop(); !ws_->Eof(); ws_->SKIP(1)) out.push_back(ws_->RecNo());
    return out;
  }
};

TEST_F(IndexTest, BuildWritesTheBalancedTree) {
  MakePeople({"B", "A", "C"});
  ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  const auto f = ReadAll("NAMES.IND");
  const int L = 10;
  ASSERT_EQ(f.size(), 4u * (L + 21));
  EXPECT_EQ(f[0], 0x31);
  EXPECT_EQ(f[1], 0x54);
  EXPECT_EQ(DecodeI32(&f[2]), 2);  // first record
  EXPECT_EQ(DecodeI32(&f[6]), 3);  // last record
  EXPECT_EQ(f[10], L);
  EXPECT_EQ(DecodeI32(&f[13]), 3);  // record count
  const NodeBytes n1 = NodeAt(f, L, 1), n2 = NodeAt(f, L, 2), n3 = NodeAt(f, L, 3);
  EXPECT_EQ(n1.record, 1);
  EXPECT_EQ(n1.key, Pad("B", 10));
  EXPECT_EQ(n1.left, 2);
  EXPECT_EQ(n1.right, 3);
  EXPECT_EQ(n1.parent, 0);
  EXPECT_EQ(n2.record, 2);
  EXPECT_EQ(n2.parent, 1);
  EXPECT_EQ(n3.record, 3);
  EXPECT_EQ(n3.key, Pad("C", 10));
  EXPECT_EQ(f[2 * (L + 21) + 20], L);  // each node carries the key length
  // Opening stands on the first record in key order.
  EXPECT_EQ(ws_->RecNo(), 2);
  EXPECT_EQ(SkipOrder(), (std::vector<int32_t>{2, 1, 3}));
}

// Equal keys never go into a left subtree; numbering follows the procedure.
TEST_F(IndexTest, BuildKeepsEqualKeysInRecordOrder) {
  MakePeople({"X", "A", "X", "X", "A", "B", "X"});
  ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  std::string why;
  EXPECT_TRUE(ws_->IndexOf(1)->CheckInvariants(7, &why)) << why;
  EXPECT_EQ(SkipOrder(), (std::vector<int32_t>{2, 5, 6, 1, 3, 4, 7}));
  // mid of 1..7 is 4 (an X), moved down to the first X of the run: entry 4.
  const auto f = ReadAll("NAMES.IND");
  EXPECT_EQ(NodeAt(f, 10, 1).record, 1);
  EXPECT_EQ(NodeAt(f, 10, 1).left, 2);
}

TEST_F(IndexTest, EmptyIndexThenFirstAppendStartsAfresh) {
  MakePeople({});
  ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  auto f = ReadAll("NAMES.IND");
  ASSERT_EQ(f.size(), 2u * 31);
  EXPECT_EQ(DecodeI32(&f[2]), 0);
  EXPECT_EQ(f[11], 1);  // at-start
  EXPECT_EQ(f[12], 1);  // at-end
  EXPECT_EQ(DecodeI32(&f[13]), 0);
  EXPECT_EQ(NodeAt(f, 10, 1).record, 0);
  EXPECT_EQ(NodeAt(f, 10, 1).node, 1);
  EXPECT_EQ(NodeAt(f, 10, 1).key, std::string(10, '\0'));
  EXPECT_TRUE(ws_->Eof());
  EXPECT_TRUE(ws_->Bof());
  ws_->ClearRecord();
  p_.NAME = Pad("K", 10);
  ASSERT_TRUE(ws_->Append());
  f = ReadAll("NAMES.IND");
  ASSERT_EQ(f.size(), 2u * 31);
  EXPECT_EQ(NodeAt(f, 10, 1).record, 1);
  EXPECT_EQ(NodeAt(f, 10, 1).key, Pad("K", 10));
  EXPECT_EQ(DecodeI32(&f[2]), 1);
  EXPECT_EQ(DecodeI32(&f[13]), 1);
}

TEST_F(IndexTest, AppendedEqualKeyBecomesLastOfItsGroup) {
  MakePeople({"B", "D"});
  ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  for (const char* n : {"B", "D", "A"}) {
    ws_->ClearRecord();
    p_.NAME = Pad(n, 10);
    ASSERT_TRUE(ws_->Append());
  }
  EXPECT_EQ(SkipOrder(), (std::vector<int32_t>{5, 1, 3, 2, 4}));
  const auto f = ReadAll("NAMES.IND");
  EXPECT_EQ(DecodeI32(&f[2]), 5);  // A is first
  EXPECT_EQ(DecodeI32(&f[6]), 4);  // the second D is last
  EXPECT_EQ(DecodeI32(&f[13]), 5);
}

// Replacing the root's key while the root has one child keeps the root in
// node 1 and all links consistent.
TEST_F(IndexTest, RootWithOneChildIsSwappedOnKeyChange) {
  for (bool right : {true, false}) {
    SCOPED_TRACE(right ? "right child" : "left child");
    NewWorkspace();
    MakePeople({"M"});
    ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
    for (const char* n : right ? std::vector<const char*>{"P", "N", "Q"}
                               : std::vector<const char*>{"G", "K", "C"}) {
      ws_->ClearRecord();
      p_.NAME = Pad(n, 10);
      ASSERT_TRUE(ws_->Append());
    }
    ASSERT_TRUE(ws_->GO(1));
    p_.NAME = Pad(right ? "A" : "Z", 10);
    ASSERT_TRUE(ws_->Replace());
    std::string why;
    EXPECT_TRUE(ws_->IndexOf(1)->CheckInvariants(4, &why)) << why;
    const auto f = ReadAll("NAMES.IND");
    EXPECT_EQ(NodeAt(f, 10, 1).parent, 0);
    EXPECT_NE(NodeAt(f, 10, 1).record, 0);
    EXPECT_EQ(SkipOrder(),
              right ? (std::vector<int32_t>{1, 3, 2, 4}) : (std::vector<int32_t>{4, 2, 3, 1}));
    ws_->CloseAll();
  }
}

// Random appends and key changes with many equal keys, against a model in
// which equal keys keep the order they were added in.
// With the node cache, without it, and with a cache so small that nearly
// every step evicts; FIND against the model too.
TEST_F(IndexTest, InvariantsHoldAfterRandomChanges) {
  struct Mode {
    const char* suffix;
    size_t cache_bytes;
  };
  for (const Mode m : {Mode{"", kDefaultIndexCacheBytes}, Mode{" NOCACHE", 0}, Mode{"", 1}}) {
    const char* mode = m.suffix;
    SCOPED_TRACE(std::string(mode) + " cache " + std::to_string(m.cache_bytes));
    NewWorkspace();
    ws_->SetIndexCacheBytes(m.cache_bytes);
    std::mt19937 rng(1234);
    auto random_key = [&] {
      return Pad(std::string(1, static_cast<char>('A' + rng() % 6)) +
                     std::string(1, static_cast<char>('a' + rng() % 3)),
                 10);
    };
    std::vector<std::string> initial;
    for (int i = 0; i < 20; ++i) initial.push_back(random_key());
    MakePeople(initial);
    ASSERT_TRUE(ws_->Index_On(std::string("NAMES") + mode, NameKey()));
    std::multimap<std::string, int32_t> model;
    std::vector<std::string> key_of(1);
    for (int i = 0; i < 20; ++i) {
      model.emplace(initial[static_cast<size_t>(i)], i + 1);
      key_of.push_back(initial[static_cast<size_t>(i)]);
    }
    for (int step = 0; step < 600; ++step) {
      if (rng() % 3 == 0) {
        ws_->ClearRecord();
        p_.NAME = random_key();
        ASSERT_TRUE(ws_->Append());
        model.emplace(p_.NAME, ws_->RecNo());
        key_of.push_back(p_.NAME);
      } else {
        const int32_t r = static_cast<int32_t>(1 + rng() % (key_of.size() - 1));
        ASSERT_TRUE(ws_->GO(r));
        const std::string k = random_key();
        p_.NAME = k;
        ASSERT_TRUE(ws_->Replace());
        if (k != key_of[static_cast<size_t>(r)]) {
          auto range = model.equal_range(key_of[static_cast<size_t>(r)]);
          for (auto it = range.first; it != range.second; ++it) {
            if (it->second == r) {
              model.erase(it);
              break;
            }
          }
          model.emplace(k, r);
          key_of[static_cast<size_t>(r)] = k;
        }
      }
      if (step % 50 == 0 || step == 599) {
        std::string why;
        ASSERT_TRUE(ws_->IndexOf(1)->CheckInvariants(ws_->RecCount(), &why))
            << why << " step " << step;
        ASSERT_EQ(Walk(1),
                  (std::vector<std::pair<std::string, int32_t>>(model.begin(), model.end())))
            << "step " << step;
        // FIND stands on the first entry in key order that begins with the text.
        const int32_t here = ws_->RecNo();
        for (const std::string text : {"A", "Ab", "C", "Cc", "F", "Fa", "G", "0"}) {
          auto first = model.lower_bound(text);
          const bool found = first != model.end() && first->first.starts_with(text);
          ASSERT_TRUE(ws_->FIND(text));
          ASSERT_EQ(ws_->Found(), found) << text << " step " << step;
          if (found) {
            ASSERT_EQ(ws_->RecNo(), first->second) << text << " step " << step;
          }
        }
        ASSERT_TRUE(ws_->GO(here));
      }
    }
    // The file opens again with the same order, and SKIP walks it both ways.
    const int32_t count = ws_->RecCount();
    NewWorkspace();
    ASSERT_TRUE(ws_->USE("PEOPLE", p_.Var()));
    ASSERT_TRUE(ws_->SET_INDEX_TO(1, std::string("NAMES") + mode, NameKey()));
    ASSERT_EQ(ws_->RecCount(), count);
    std::vector<int32_t> expect;
    for (const auto& [k, r] : model) expect.push_back(r);
    EXPECT_EQ(SkipOrder(), expect);
    std::vector<int32_t> backwards;
    for (ws_->GoBottom(); !ws_->Bof(); ws_->SKIP(-1)) backwards.push_back(ws_->RecNo());
    EXPECT_EQ(backwards, std::vector<int32_t>(expect.rbegin(), expect.rend()));
    ws_->CloseAll();
  }
}

// The balanced procedure as it reads: a recursive build over the keys
// sorted by key and record number, the oracle for IndexBuilder, which
// numbers the same nodes with an explicit stack, one window of the file at
// a time.
struct ReferenceBuild {
  int L;
  std::vector<std::pair<std::string, int32_t>> sorted;
  std::vector<uint8_t> out;
  int32_t counter = 1;
  void Node(int32_t lo, int32_t hi, int32_t n, int32_t p) {
    if (lo > hi) return;
    int32_t mid = (lo + hi) / 2;
    while (mid > lo && sorted[mid - 1].first == sorted[mid].first) --mid;
    const int32_t left = mid - 1 < lo ? 0 : ++counter;
    const int32_t right = mid + 1 > hi ? 0 : ++counter;
    uint8_t* q = out.data() + static_cast<size_t>(n) * (L + 21);
    EncodeI32(q, sorted[mid].second);
    EncodeI32(q + 4, n);
    EncodeI32(q + 8, right);
    EncodeI32(q + 12, left);
    EncodeI32(q + 16, p);
    q[20] = static_cast<uint8_t>(L);
    std::memcpy(q + 21, sorted[mid].first.data(), static_cast<size_t>(L));
    Node(lo, mid - 1, left, n);
    Node(mid + 1, hi, right, n);
  }
};

TEST(IndexBuilderTest, WritesTheBalancedProcedureInAnyWindow) {
  std::mt19937 rng(77);
  for (const bool in_runs : {false, true}) {
    for (const int L : {3, 9, 12, 13, 30}) {
      for (const int N : {0, 1, 2, 5, 700, 5000}) {
        SCOPED_TRACE("L " + std::to_string(L) + ", " + std::to_string(N) + " keys" +
                     (in_runs ? " in runs" : ""));
        // Few distinct letters: long runs of equal keys; in records order at
        // random, or in three runs each in key order (as a log in date/time
        // order gives), the last run shorter.
        std::vector<std::string> keys;
        for (int i = 0; i < N; ++i) {
          std::string k(static_cast<size_t>(L), ' ');
          for (char& c : k) c = static_cast<char>('A' + rng() % 3);
          keys.push_back(k);
        }
        if (in_runs) {
          const auto a = static_cast<std::ptrdiff_t>(N / 3);
          const auto b = std::min<std::ptrdiff_t>(N, 2 * a + 1);
          std::sort(keys.begin(), keys.begin() + a);
          std::sort(keys.begin() + a, keys.begin() + b);
          std::sort(keys.begin() + b, keys.end());
        }
        ReferenceBuild ref{L, {}, {}};
        for (int i = 0; i < N; ++i) ref.sorted.emplace_back(keys[static_cast<size_t>(i)], i + 1);
        std::sort(ref.sorted.begin(), ref.sorted.end());
        ref.out.assign(static_cast<size_t>(std::max(N, 1) + 1) * (L + 21), 0);
        IndexHeader h;
        h.key_length = L;
        h.record_count = N;
        if (N > 0) {
          h.first_record = ref.sorted.front().second;
          h.last_record = ref.sorted.back().second;
          ref.Node(0, N - 1, 1, 0);
        } else {
          EncodeI32(ref.out.data() + (L + 21) + 4, 1);
          ref.out[static_cast<size_t>(L + 21 + 20)] = static_cast<uint8_t>(L);
        }
        h.at_start = h.first_record == 0 ? 1 : 0;
        h.at_end = h.last_record == 0 ? 1 : 0;
        EncodeIndexHeader(h, ref.out.data());

        IndexBuilder b(L);
        ASSERT_TRUE(b.Reserve(keys.size()));
        for (const std::string& k : keys) b.Add(k.data());
        b.Sort();
        const size_t node = static_cast<size_t>(L) + 21;
        for (const size_t window : {size_t{1}, 5 * node, 64 * node, IndexBuilder::kWindowBytes}) {
          testing::MemoryFileSystem files;
          auto file = files.Open("X.IND", platform::OpenMode::kCreateNew);
          ASSERT_TRUE(file.Ok());
          KitError fault;
          ASSERT_TRUE(b.Write(**file, N, "X.IND", &fault, false, window)) << fault.detail;
          ASSERT_TRUE(files.Get("X.IND") != nullptr);
          EXPECT_EQ(*files.Get("X.IND"), ref.out) << "window " << window;
        }
      }
    }
  }
}

// Pack builds its indexes from the keys it takes while the records pass by,
// and writes the packed file beside the old one: with the flushes on, its
// three files hold exactly what the format gives for the records kept. The
// names come from few letters in random order (many runs, equal keys), the
// counts in record order (one run).
TEST_F(IndexTest, PackWritesTheFilesByteForByte) {
  std::mt19937 rng(5);
  std::vector<std::string> names;
  for (int i = 0; i < 3000; ++i) {
    std::string n(7 + rng() % 4, ' ');
    for (char& c : n) c = static_cast<char>('A' + rng() % 2);
    names.push_back(n);
  }
  MakePeople(names);
  // The count right-aligned, as the file stores it.
  auto count_key = [this] {
    const std::string n = std::to_string(p_.COUNT);
    return std::string(4 - n.size(), ' ') + n;
  };
  for (int32_t r = 1; r <= 3000; ++r) {
    ASSERT_TRUE(ws_->GO(r));
    p_.COUNT = r;
    ASSERT_TRUE(ws_->Replace());
    if (r % 3 == 0 || rng() % 5 == 0) {
      ASSERT_TRUE(ws_->DeleteRec());
    }
  }
  ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  ws_->CloseIndexes();
  ASSERT_TRUE(ws_->Index_On("COUNTS", count_key));
  ASSERT_TRUE(ws_->SET_INDEX_TO(1, "NAMES", NameKey()));
  ASSERT_TRUE(ws_->SET_INDEX_TO(2, "COUNTS", count_key));

  // The records kept, in file order, as bytes and as the two keys.
  const std::vector<uint8_t> before = ReadAll("PEOPLE.DBF");
  const size_t header = before[8] | (before[9] << 8);
  const size_t reclen = 30;
  std::vector<uint8_t> dbf(before.begin(), before.begin() + static_cast<std::ptrdiff_t>(header));
  ReferenceBuild by_name{10, {}, {}}, by_count{4, {}, {}};
  int32_t kept = 0;
  for (size_t r = 0; r < 3000; ++r) {
    const uint8_t* rec = before.data() + header + r * reclen;
    if (rec[0] == '*') continue;
    dbf.insert(dbf.end(), rec, rec + reclen);
    ++kept;
    by_name.sorted.emplace_back(std::string(reinterpret_cast<const char*>(rec + 1), 10), kept);
    by_count.sorted.emplace_back(std::string(reinterpret_cast<const char*>(rec + 26), 4), kept);
  }
  dbf.push_back(0x1A);
  // Updated 03/15/26, with the count kept.
  dbf[1] = 126;
  dbf[2] = 3;
  dbf[3] = 15;
  EncodeI32(dbf.data() + 4, kept);
  ASSERT_GT(kept, 1500);

  ws_->SetSyncWrites(true);
  ASSERT_TRUE(ws_->Pack());
  EXPECT_EQ(ws_->RecCount(), kept);
  EXPECT_EQ(ReadAll("PEOPLE.DBF"), dbf);
  for (ReferenceBuild* ref : {&by_name, &by_count}) {
    std::sort(ref->sorted.begin(), ref->sorted.end());
    ref->out.assign(static_cast<size_t>(kept + 1) * static_cast<size_t>(ref->L + 21), 0);
    IndexHeader h;
    h.key_length = ref->L;
    h.record_count = kept;
    h.first_record = ref->sorted.front().second;
    h.last_record = ref->sorted.back().second;
    h.at_start = h.at_end = 0;
    EncodeIndexHeader(h, ref->out.data());
    ref->Node(0, kept - 1, 1, 0);
  }
  EXPECT_EQ(ReadAll("NAMES.IND"), by_name.out);
  EXPECT_EQ(ReadAll("COUNTS.IND"), by_count.out);
  EXPECT_FALSE(std::filesystem::exists("PEOPLE.DBF.$PK"));
  EXPECT_FALSE(std::filesystem::exists("NAMES.IND.$IX"));
}

TEST_F(IndexTest, FindTakesPartialKeys) {
  MakePeople({"DL1ABC", "DK2XY", "DL1AB", "W1AW", "DL1ABD", "G3ZZ"});
  ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  struct Case {
    std::string text;
    bool found;
    int32_t record;
  } cases[] = {
      {"DL1AB", true, 3},  // the first in key order that begins with it
      {"DL1ABC", true, 1},
      {"DL", true, 3},
      {"D", true, 2},
      {"G", true, 6},
      {"W1AW      EXTRA", true, 4},  // longer than the key: cut to 10
      {"DL2", false, 7},
      {"A", false, 7},
      {"ZZ", false, 7},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(ws_->FIND(c.text));
    EXPECT_EQ(ws_->Found(), c.found) << c.text;
    EXPECT_EQ(ws_->RecNo(), c.record) << c.text;
    EXPECT_EQ(ws_->Eof(), !c.found) << c.text;
    if (!c.found) {
      EXPECT_EQ(p_.NAME, std::string(10, ' '));  // blank record in memory
    }
  }
  // After a find, SKIP goes on in key order.
  ASSERT_TRUE(ws_->FIND("DL1AB"));
  ASSERT_TRUE(ws_->SKIP(1));
  EXPECT_EQ(ws_->RecNo(), 1);
  // An empty text changes nothing.
  ASSERT_TRUE(ws_->FIND(""));
  EXPECT_EQ(ws_->RecNo(), 1);
}

TEST_F(IndexTest, SkipAndEndsInNaturalAndIndexOrder) {
  MakePeople({"C", "A", "B"});
  // Natural order.
  ASSERT_TRUE(ws_->GoTop());
  EXPECT_EQ(ws_->RecNo(), 1);
  ASSERT_TRUE(ws_->SKIP(-1));
  EXPECT_TRUE(ws_->Bof());
  EXPECT_EQ(ws_->RecNo(), 1);
  ASSERT_TRUE(ws_->GoBottom());
  ASSERT_TRUE(ws_->SKIP(1));
  EXPECT_TRUE(ws_->Eof());
  EXPECT_EQ(ws_->RecNo(), 4);
  ASSERT_TRUE(ws_->SKIP(-1));
  EXPECT_EQ(ws_->RecNo(), 3);
  ASSERT_TRUE(ws_->SKIP(5));
  EXPECT_TRUE(ws_->Eof());
  // Index order; SET_ORDER_TO keeps the current record.
  ASSERT_TRUE(ws_->Index_On("NAMES", NameKey()));
  EXPECT_EQ(ws_->RecNo(), 2);
  ASSERT_TRUE(ws_->GO(1));
  ASSERT_TRUE(ws_->SKIP(-1));
  EXPECT_EQ(ws_->RecNo(), 3);
  ASSERT_TRUE(ws_->SET_ORDER_TO(0));
  EXPECT_EQ(ws_->RecNo(), 3);
  ASSERT_TRUE(ws_->SKIP(-1));
  EXPECT_EQ(ws_->RecNo(), 2);
  ASSERT_TRUE(ws_->SET_ORDER_TO(1));
  ASSERT_TRUE(ws_->SKIP(2));
  EXPECT_EQ(ws_->RecNo(), 1);
  ASSERT_TRUE(ws_->SKIP(1));
  EXPECT_TRUE(ws_->Eof());
  ASSERT_TRUE(ws_->GoBottom());
  EXPECT_EQ(ws_->RecNo(), 1);
}

}  // namespace
}  // namespace zol::dbase
