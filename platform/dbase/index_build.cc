#include "platform/dbase/index_build.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>
#include <utility>

#include "platform/dbase/index_format.h"

namespace zol::dbase {
namespace {

constexpr size_t kHeadBytes = 8;
constexpr size_t kInlineBytes = 12;

}  // namespace

IndexBuilder::IndexBuilder(int key_length)
    : L_(key_length),
      tail_length_(static_cast<size_t>(key_length) > kInlineBytes
                       ? static_cast<size_t>(key_length) - kInlineBytes
                       : 0) {}

bool IndexBuilder::Reserve(size_t n) {
  try {
    items_.reserve(n);
    tails_.reserve(n * tail_length_);
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

void IndexBuilder::Add(const char* key) {
  const auto* k = reinterpret_cast<const uint8_t*>(key);
  const size_t L = static_cast<size_t>(L_);
  // The first 12 key bytes, zeros past the key, read as big-endian integers.
  uint8_t inline_bytes[kInlineBytes] = {};
  std::memcpy(inline_bytes, k, std::min(L, kInlineBytes));
  uint64_t head = 0;
  uint64_t next = 0;
  for (size_t b = 0; b < kHeadBytes; ++b) head = (head << 8) | inline_bytes[b];
  for (size_t b = kHeadBytes; b < kInlineBytes; ++b) next = (next << 8) | inline_bytes[b];
  items_.push_back({head, (next << 32) | static_cast<uint64_t>(items_.size() + 1)});
  if (tail_length_ > 0) tails_.insert(tails_.end(), k + kInlineBytes, k + L);
}

const uint8_t* IndexBuilder::Tail(const Item& it) const {
  return tails_.data() + static_cast<size_t>(it.record() - 1) * tail_length_;
}

bool IndexBuilder::SameKey(const Item& a, const Item& b) const {
  return a.head == b.head && a.next() == b.next() &&
         (tail_length_ == 0 || std::memcmp(Tail(a), Tail(b), tail_length_) == 0);
}

bool IndexBuilder::Less(const Item& a, const Item& b) const {
  if (a.head != b.head) return a.head < b.head;
  if (tail_length_ == 0) return a.rest < b.rest;
  if (a.next() != b.next()) return a.next() < b.next();
  const int c = std::memcmp(Tail(a), Tail(b), tail_length_);
  if (c != 0) return c < 0;
  return a.record() < b.record();
}

void IndexBuilder::KeyOf(const Item& it, uint8_t* out) const {
  const size_t L = static_cast<size_t>(L_);
  // All 12 inline bytes (fixed shifts the compiler turns into byte swaps),
  // then those of the key.
  uint8_t inline_bytes[kInlineBytes];
  for (size_t b = 0; b < kHeadBytes; ++b) {
    inline_bytes[b] = static_cast<uint8_t>(it.head >> (8 * (kHeadBytes - 1 - b)));
  }
  for (size_t b = kHeadBytes; b < kInlineBytes; ++b) {
    inline_bytes[b] = static_cast<uint8_t>(it.next() >> (8 * (kInlineBytes - 1 - b)));
  }
  std::memcpy(out, inline_bytes, std::min(L, kInlineBytes));
  if (tail_length_ > 0) std::memcpy(out + kInlineBytes, Tail(it), tail_length_);
}

namespace {

// Sorts by `less`, taking advantage of a few runs already in order (a log
// kept in date/time order gives its date/time keys in one run, or in two
// where the two-digit year passes 99): those are merged, anything else is
// sorted.
// False, with nothing done, when there are too many runs and `sort_else`
// is off.
template <typename Item, typename Less>
bool SortRuns(std::vector<Item>& items, Less less, bool sort_else = true) {
  constexpr size_t kMaxRuns = 32;
  std::vector<size_t> starts{0};
  for (size_t i = 1; i < items.size() && starts.size() <= kMaxRuns; ++i) {
    if (less(items[i], items[i - 1])) starts.push_back(i);
  }
  if (starts.size() > kMaxRuns) {
    if (!sort_else) return false;
    std::sort(items.begin(), items.end(), less);
    return true;
  }
  // Neighbouring runs merged, pair by pair, until one is left.
  starts.push_back(items.size());
  auto at = [&](size_t i) { return items.begin() + static_cast<std::ptrdiff_t>(i); };
  while (starts.size() > 2) {
    std::vector<size_t> next;
    size_t r = 0;
    for (; r + 2 < starts.size(); r += 2) {
      std::inplace_merge(at(starts[r]), at(starts[r + 1]), at(starts[r + 2]), less);
      next.push_back(starts[r]);
    }
    for (; r < starts.size(); ++r) next.push_back(starts[r]);
    starts = std::move(next);
  }
  return true;
}

}  // namespace

bool IndexBuilder::RadixSort() {
  // Stable, from the last key byte to the first, one byte at a time: the
  // items come in record order, so equal keys keep it, and the order is
  // that of (key, record number). A byte that is the same in every item
  // is passed over.
  const size_t n = items_.size();
  const size_t L = std::min(static_cast<size_t>(L_), kInlineBytes);
  std::vector<Item> other;
  try {
    other.resize(n);
  } catch (const std::bad_alloc&) {
    return false;
  }
  auto byte_at = [](const Item& it, size_t b) {
    return b < kHeadBytes ? static_cast<uint8_t>(it.head >> (8 * (kHeadBytes - 1 - b)))
                          : static_cast<uint8_t>(it.rest >> (32 + 8 * (kInlineBytes - 1 - b)));
  };
  std::vector<std::array<size_t, 256>> counts(L);
  for (auto& c : counts) c.fill(0);
  for (const Item& it : items_) {
    for (size_t b = 0; b < L; ++b) ++counts[b][byte_at(it, b)];
  }
  Item* from = items_.data();
  Item* to = other.data();
  for (size_t b = L; b-- > 0;) {
    std::array<size_t, 256>& c = counts[b];
    if (std::find(c.begin(), c.end(), n) != c.end()) continue;
    size_t at = 0;
    for (size_t& k : c) at += std::exchange(k, at);
    for (size_t i = 0; i < n; ++i) to[c[byte_at(from[i], b)]++] = from[i];
    std::swap(from, to);
  }
  if (from != items_.data()) items_.swap(other);
  return true;
}

void IndexBuilder::Sort() {
  if (tail_length_ == 0) {
    // Keys of up to 12 bytes: the pair of integers is the whole order.
    auto less = [](const Item& a, const Item& b) {
      return a.head != b.head ? a.head < b.head : a.rest < b.rest;
    };
    if (!SortRuns(items_, less, false) && !RadixSort()) {
      std::sort(items_.begin(), items_.end(), less);
    }
  } else {
    SortRuns(items_, [this](const Item& a, const Item& b) { return Less(a, b); });
  }
}

bool IndexBuilder::Write(platform::File& file, int32_t record_count, const std::string& name,
                         KitError* fault, bool write_back, size_t window_bytes) const {
  const size_t node_size = IndexNodeSize(L_);
  const int32_t N = static_cast<int32_t>(items_.size());
  // Records 0 (the header) to the last node.
  const int64_t records = static_cast<int64_t>(std::max(N, 1)) + 1;
  const int64_t window = std::max<int64_t>(2, static_cast<int64_t>(window_bytes / node_size));
  std::vector<uint8_t> buf;
  uint8_t key[kIndexMaxKeyLength] = {};

  IndexHeader h;
  h.key_length = L_;
  h.record_count = record_count;
  if (N > 0) {
    h.first_record = items_.front().record();
    h.last_record = items_.back().record();
  }
  h.at_start = h.first_record == 0 ? 1 : 0;
  h.at_end = h.last_record == 0 ? 1 : 0;

  // The balanced procedure: for a range lo..hi of the sorted entries with
  // node number n and parent p, the entry at mid = (lo + hi) div 2, moved
  // down while the entry before it has the same key, goes into node n; the
  // left child, then the right child, take the next numbers of a counter
  // that starts at 1; then the left range, then the right range. The
  // descendants of a range are numbered one after the other while it is
  // worked off, so a range whose descendants all fall outside the window is
  // passed over with the counter moved on by their number.
  struct Range {
    int32_t lo, hi, n, p;
  };
  std::vector<Range> stack;
  for (int64_t first = 0; first < records; first += window) {
    const int64_t last = std::min(records, first + window);  // past the end
    try {
      buf.assign(static_cast<size_t>(last - first) * node_size, 0);
    } catch (const std::bad_alloc&) {
      fault->number = kErrInsufficientMemory;
      fault->detail = "Insufficient memory to sort keys: " + name;
      return false;
    }
    auto put = [&](int32_t n, const IndexNodeLinks& l, const uint8_t* k) {
      if (n < first || n >= last) return;
      EncodeIndexNode(l, k, L_, buf.data() + static_cast<size_t>(n - first) * node_size);
    };
    if (first == 0) EncodeIndexHeader(h, buf.data());
    if (N == 0) {
      std::memset(key, 0, sizeof key);
      put(1, {0, 1, 0, 0, 0}, key);
    } else {
      int64_t counter = 1;
      stack.assign(1, {0, N - 1, 1, 0});
      while (!stack.empty()) {
        const Range r = stack.back();
        stack.pop_back();
        if (r.lo > r.hi) continue;
        // The first entry of mid's run of equal keys, at or after lo.
        int32_t mid = r.lo + (r.hi - r.lo) / 2;
        if (mid > r.lo &&
            SameKey(items_[static_cast<size_t>(mid - 1)], items_[static_cast<size_t>(mid)])) {
          const Item& m = items_[static_cast<size_t>(mid)];
          mid =
              static_cast<int32_t>(std::lower_bound(items_.begin() + r.lo, items_.begin() + mid, m,
                                                    [this](const Item& a, const Item& b) {
                                                      return !SameKey(a, b) && Less(a, b);
                                                    }) -
                                   items_.begin());
        }
        const int64_t before = counter;
        const int32_t left = mid - 1 < r.lo ? 0 : static_cast<int32_t>(++counter);
        const int32_t right = mid + 1 > r.hi ? 0 : static_cast<int32_t>(++counter);
        if (r.n >= first && r.n < last) {
          const Item& it = items_[static_cast<size_t>(mid)];
          KeyOf(it, key);
          put(r.n, {it.record(), r.n, right, left, r.p}, key);
        }
        // The descendants take the numbers before+1 .. before+(hi-lo).
        const int64_t descendants = r.hi - r.lo;
        if (before + descendants < first || before + 1 >= last) {
          counter = before + descendants;
          continue;
        }
        stack.push_back({mid + 1, r.hi, right, r.n});
        stack.push_back({r.lo, mid - 1, left, r.n});
      }
    }
    if (const platform::Status s =
            file.WriteAt(first * static_cast<int64_t>(node_size), buf.data(), buf.size());
        !s.Ok()) {
      fault->number = DosErrorFromErrno(s.Code(), true);
      fault->detail = s.Code() == ENOSPC ? "Write error - disk full. [Index_On]"
                                         : "Error writing index file: " + name;
      return false;
    }
    if (write_back) file.StartWriteBack(first * static_cast<int64_t>(node_size), buf.size());
  }
  return true;
}

}  // namespace zol::dbase
