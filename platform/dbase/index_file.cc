#include "platform/dbase/index_file.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <new>

namespace zol::dbase {
namespace {

// CheckInvariants reads the file in pieces of this size.
constexpr size_t kCheckChunk = 4u << 20;

}  // namespace

// The node cache: decoded nodes in sets of four slots, a node's set chosen
// by its number (eight neighbouring numbers in neighbouring sets, so that
// the nodes at the foot of a descent lie close together in memory as in
// the file). Each slot carries a mark that a hit sets; a newcomer takes an
// unmarked slot, and when all four are marked the marks of the set are
// cleared (not recently used). A slot is 32 bytes for keys of up to 12
// bytes, a set two cache lines. The table starts small and doubles
// whenever a set overflows, up to its budget, so a small index costs
// little and a large one at most the budget. Beside it, a few raw blocks
// of consecutive nodes: a miss reads a whole block, and the nodes the next
// steps of a descent need are mostly in it.
class IndexFile::NodeCache {
 public:
  NodeCache(int key_length, size_t node_size, size_t budget, int32_t node_count)
      : L_(static_cast<size_t>(key_length)),
        node_size_(node_size),
        stride_((sizeof(Head) + L_ + 31) / 32 * 32),
        block_nodes_(std::max<int32_t>(1, static_cast<int32_t>(kBlockBytes / node_size))) {
    max_bits_ = 0;
    while ((static_cast<size_t>(kWays) * stride_ << (max_bits_ + 1)) <= budget) ++max_bits_;
    int bits = 0;
    const int32_t start = std::min(node_count, kStartSlots);
    while ((kWays << bits) < start && bits < max_bits_) ++bits;
    Allocate(bits);
  }

  // Node n's links and key when the cache has them.
  bool Find(int32_t n, IndexNodeLinks* l, uint8_t* key) {
    uint8_t* set = SetOf(n);
    for (int w = 0; w < kWays; ++w) {
      Head* h = HeadAt(set, w);
      if ((h->tag & kNodeBits) != static_cast<uint32_t>(n)) continue;
      // Marked once; a hit on a marked slot writes nothing.
      if ((h->tag & kRecent) == 0) h->tag |= kRecent;
      *l = {h->record, n, h->right, h->left, h->parent};
      std::memcpy(key, KeyAt(set, w), L_);
      return true;
    }
    return false;
  }

  void Store(int32_t n, const IndexNodeLinks& l, const uint8_t* key) {
    uint8_t* set = SetOf(n);
    int way = -1;
    for (int w = 0; w < kWays && way < 0; ++w) {
      if ((HeadAt(set, w)->tag & kNodeBits) == static_cast<uint32_t>(n)) way = w;
    }
    for (int w = 0; w < kWays && way < 0; ++w) {
      if (HeadAt(set, w)->tag == 0) way = w;
    }
    if (way < 0 && !growing_ && bits_ < max_bits_) {
      Allocate(bits_ + 1);
      Store(n, l, key);
      return;
    }
    if (way < 0) {
      for (int w = 0; w < kWays && way < 0; ++w) {
        if ((HeadAt(set, w)->tag & kRecent) == 0) way = w;
      }
      if (way < 0) {
        for (int w = 0; w < kWays; ++w) HeadAt(set, w)->tag &= kNodeBits;
        way = 0;
      }
    }
    Head* h = HeadAt(set, way);
    *h = {static_cast<uint32_t>(n) | kRecent, l.record, l.right, l.left, l.parent};
    std::memcpy(KeyAt(set, way), key, L_);
  }

  // The raw bytes of node n when one of the blocks holds it.
  const uint8_t* BlockNode(int32_t n) {
    for (Block& b : blocks_) {
      if (b.first > 0 && n >= b.first && n < b.first + b.count) {
        b.used = ++block_clock_;
        return b.bytes.data() + static_cast<size_t>(n - b.first) * node_size_;
      }
    }
    return nullptr;
  }

  // Reads the block that holds node n into the least recently used block;
  // returns node n's bytes, or null: a read failure in *status, or a short
  // read with *status ok.
  const uint8_t* LoadBlock(platform::File& file, int32_t n, int32_t node_count,
                           platform::Status* status) {
    Block* b = &blocks_[0];
    for (Block& c : blocks_) {
      if (c.used < b->used) b = &c;
    }
    const int32_t first = std::max<int32_t>(1, n / block_nodes_ * block_nodes_);
    const int32_t want = std::min(block_nodes_, node_count - first);
    b->bytes.resize(static_cast<size_t>(want) * node_size_);
    b->first = 0;
    const platform::Result<size_t> got =
        file.ReadAt(static_cast<int64_t>(first) * static_cast<int64_t>(node_size_), b->bytes.data(),
                    b->bytes.size());
    if (!got.Ok()) {
      *status = got.GetStatus();
      return nullptr;
    }
    b->first = first;
    b->count = static_cast<int32_t>(*got / node_size_);
    b->used = ++block_clock_;
    if (n >= first + b->count) return nullptr;
    return b->bytes.data() + static_cast<size_t>(n - first) * node_size_;
  }

  // A node written to the file: the block that holds it follows.
  void Written(int32_t n, const uint8_t* raw) {
    for (Block& b : blocks_) {
      if (b.first <= 0 || n < b.first) continue;
      if (n < b.first + b.count) {
        std::memcpy(b.bytes.data() + static_cast<size_t>(n - b.first) * node_size_, raw,
                    node_size_);
      } else if (n < b.first + block_nodes_) {
        b.first = 0;  // the file grew inside this block's range
      }
    }
  }

 private:
  static constexpr int kWays = 4;
  static constexpr int32_t kStartSlots = 4096;
  static constexpr size_t kBlockBytes = 4096;
  static constexpr int kBlocks = 8;
  static constexpr uint32_t kRecent = 0x80000000u;  // used since the set's marks were cleared
  static constexpr uint32_t kNodeBits = 0x7FFFFFFFu;
  static constexpr std::align_val_t kLine{64};
  struct Head {
    uint32_t tag = 0;  // node number and kRecent; 0: empty
    int32_t record = 0;
    int32_t right = 0;
    int32_t left = 0;
    int32_t parent = 0;
  };
  struct Block {
    int32_t first = 0;  // 0: empty
    int32_t count = 0;
    uint32_t used = 0;
    std::vector<uint8_t> bytes;
  };
  struct Free {
    void operator()(uint8_t* p) const { ::operator delete[](p, kLine); }
  };

  uint8_t* SetOf(int32_t n) {
    const uint32_t u = static_cast<uint32_t>(n);
    size_t set;
    if (bits_ <= 3) {
      set = u & ((1u << bits_) - 1);
    } else {
      const uint64_t h = static_cast<uint64_t>(u >> 3) * 0x9E3779B97F4A7C15ull;
      set = (static_cast<size_t>(h >> (64 - (bits_ - 3))) << 3) | (u & 7);
    }
    return mem_.get() + set * kWays * stride_;
  }
  Head* HeadAt(uint8_t* set, int w) {
    return std::launder(reinterpret_cast<Head*>(set + static_cast<size_t>(w) * stride_));
  }
  uint8_t* KeyAt(uint8_t* set, int w) {
    return set + static_cast<size_t>(w) * stride_ + sizeof(Head);
  }

  // (Re)makes the table with 2^bits sets, keeping what it holds.
  void Allocate(int bits) {
    std::unique_ptr<uint8_t[], Free> old = std::move(mem_);
    const size_t old_slots = old ? static_cast<size_t>(kWays) << bits_ : 0;
    const size_t slots = static_cast<size_t>(kWays) << bits;
    mem_.reset(static_cast<uint8_t*>(::operator new[](slots* stride_, kLine)));
    for (size_t i = 0; i < slots; ++i) new (mem_.get() + i * stride_) Head();
    bits_ = bits;
    growing_ = true;
    for (size_t i = 0; i < old_slots; ++i) {
      uint8_t* slot = old.get() + i * stride_;
      const Head* h = std::launder(reinterpret_cast<Head*>(slot));
      if (h->tag == 0) continue;
      const auto n = static_cast<int32_t>(h->tag & kNodeBits);
      Store(n, {h->record, n, h->right, h->left, h->parent}, slot + sizeof(Head));
    }
    growing_ = false;
  }

  size_t L_;
  size_t node_size_;
  size_t stride_;
  int32_t block_nodes_;
  int bits_ = 0;
  int max_bits_ = 0;
  bool growing_ = false;
  uint32_t block_clock_ = 0;
  std::unique_ptr<uint8_t[], Free> mem_;
  std::array<Block, kBlocks> blocks_;
};

IndexFile::IndexFile() = default;
IndexFile::~IndexFile() = default;

bool IndexFile::Fail(int number, std::string detail) {
  fault_.number = number;
  fault_.detail = std::move(detail);
  return false;
}

bool IndexFile::Corrupted() { return Fail(kErrCorruptedIndex, "Index file corrupted: " + name_); }

bool IndexFile::ReadFailure(const platform::Status& s) {
  return Fail(DosErrorFromErrno(s.Code(), false), "Error reading index file: " + name_);
}

bool IndexFile::WriteFailure(const platform::Status& s) {
  return Fail(DosErrorFromErrno(s.Code(), true), "Error writing index file: " + name_);
}

std::unique_ptr<IndexFile> IndexFile::Open(std::unique_ptr<platform::File> file, std::string name,
                                           size_t cache_bytes, Place place, KitError* fault) {
  std::unique_ptr<IndexFile> ix(new IndexFile);
  ix->file_ = std::move(file);
  ix->name_ = std::move(name);
  ix->place_ = place;
  auto fail = [&]() -> std::unique_ptr<IndexFile> {
    *fault = ix->fault_;
    return nullptr;
  };
  uint8_t h[kIndexHeaderSize];
  const platform::Result<size_t> got = ix->file_->ReadAt(0, h, sizeof h);
  if (!got.Ok()) {
    ix->ReadFailure(got.GetStatus());
    return fail();
  }
  if (*got < sizeof h) {
    ix->Fail(kErrDiskRead, "Error reading index file: " + ix->name_);
    return fail();
  }
  ix->header_ = DecodeIndexHeader(h);
  if (!ix->header_.signature_ok) {
    ix->Fail(kErrIndexVersion, "Index file version mismatch: " + ix->name_);
    return fail();
  }
  ix->key_length_ = ix->header_.key_length;
  if (ix->key_length_ < 1 || ix->key_length_ > kIndexMaxKeyLength) {
    ix->Corrupted();
    return fail();
  }
  ix->node_size_ = IndexNodeSize(ix->key_length_);
  ix->io_.assign(ix->node_size_, 0);
  const platform::Result<int64_t> size = ix->file_->Size();
  if (!size.Ok()) {
    ix->ReadFailure(size.GetStatus());
    return fail();
  }
  const int64_t records = *size / static_cast<int64_t>(ix->node_size_);
  if (records > INT32_MAX) {
    ix->Corrupted();
    return fail();
  }
  ix->node_count_ = static_cast<int32_t>(records);
  ix->cache_budget_ = cache_bytes;
  if (cache_bytes > 0) {
    ix->cache_ =
        std::make_unique<NodeCache>(ix->key_length_, ix->node_size_, cache_bytes, ix->node_count_);
  }
  // An index left behind in the middle of a change is rebuilt by the caller;
  // its tree may be half-way and is not looked at.
  if (ix->header_.change_marker != 0) return ix;
  // What opening checks at any size: a root with no parent, a node for
  // every counted record, and the two ends of the tree (the left and right
  // edges, each node's number and links as they are read). The rest of the
  // tree is checked as it is read, and whole by CheckInvariants.
  if (ix->node_count_ < 2 || ix->node_count_ - 1 < ix->header_.record_count) {
    ix->Corrupted();
    return fail();
  }
  Node root;
  if (!ix->Get(1, &root)) return fail();
  if (root.l.parent != 0) {
    ix->Corrupted();
    return fail();
  }
  if (!ix->RefreshEnds()) return fail();
  return ix;
}

bool IndexFile::ReadNode(int32_t n, uint8_t* out) {
  platform::Status status;
  if (cache_) {
    const uint8_t* raw = cache_->BlockNode(n);
    if (!raw) raw = cache_->LoadBlock(*file_, n, node_count_, &status);
    if (raw) {
      std::memcpy(out, raw, node_size_);
      return true;
    }
  } else {
    const platform::Result<size_t> got =
        file_->ReadAt(static_cast<int64_t>(n) * static_cast<int64_t>(node_size_), out, node_size_);
    if (got.Ok() && *got == node_size_) return true;
    if (!got.Ok()) status = got.GetStatus();
  }
  if (!status.Ok()) return ReadFailure(status);
  return Fail(kErrDiskRead, "Error reading index file: " + name_);
}

bool IndexFile::Get(int32_t n, Node* out) {
  if (n == 0) {
    return Fail(kErrInternal, "Invalid Node Number (0) in DBF Area " + std::to_string(place_.area) +
                                  ", Order " + std::to_string(place_.order) +
                                  " (L:" + std::to_string(node_count_) + ")");
  }
  if (n < 0 || n >= node_count_) return Corrupted();
  if (cache_ && cache_->Find(n, &out->l, out->key)) return true;
  if (!ReadNode(n, io_.data())) return false;
  out->l = DecodeIndexNodeLinks(io_.data());
  if (out->l.node != n) return Corrupted();
  std::memcpy(out->key, io_.data() + kNodeOffKey, static_cast<size_t>(key_length_));
  if (cache_) cache_->Store(n, out->l, out->key);
  return true;
}

bool IndexFile::Put(int32_t n, const Node& node) {
  Node copy = node;
  copy.l.node = n;
  EncodeIndexNode(copy.l, copy.key, key_length_, io_.data());
  if (const platform::Status s = file_->WriteAt(
          static_cast<int64_t>(n) * static_cast<int64_t>(node_size_), io_.data(), node_size_);
      !s.Ok()) {
    return WriteFailure(s);
  }
  if (n >= node_count_) node_count_ = n + 1;
  if (cache_) {
    cache_->Store(n, copy.l, copy.key);
    cache_->Written(n, io_.data());
  }
  return true;
}

int IndexFile::Compare(const Node& node, const std::string& key) const {
  return std::memcmp(node.key, key.data(), static_cast<size_t>(key_length_));
}

bool IndexFile::WriteHeader() {
  uint8_t h[kIndexHeaderSize];
  EncodeIndexHeader(header_, h);
  if (const platform::Status s = file_->WriteAt(0, h, sizeof h); !s.Ok()) return WriteFailure(s);
  return true;
}

bool IndexFile::BeginChange(bool sync) {
  if (changing_) return true;
  header_.change_marker = 1;
  if (!WriteHeader() || (sync && !Sync())) return false;
  changing_ = true;
  return true;
}

bool IndexFile::EndChanges(bool sync) {
  if (!changing_) return true;
  // The tree on the device before the marker goes: a power loss must never
  // leave a cleared marker over nodes that did not reach it.
  if (sync && !Sync()) return false;
  header_.change_marker = 0;
  if (!WriteHeader() || (sync && !Sync())) return false;
  changing_ = false;
  return true;
}

void IndexFile::TrimCache() {
  if (cache_) cache_ = std::make_unique<NodeCache>(key_length_, node_size_, cache_budget_, 0);
}

void IndexFile::StartWriteBack() {
  file_->StartWriteBack(0, static_cast<size_t>(node_count_) * node_size_);
}

bool IndexFile::Sync() {
  if (const platform::Status s = file_->Sync(); !s.Ok()) return WriteFailure(s);
  return true;
}

int32_t IndexFile::RecordOf(int32_t node) {
  Node n;
  if (!Get(node, &n)) return -1;
  return n.l.record;
}

// The walks right and left are mirror images: `toward` names the link that
// leads to the larger keys (right: the next entry) or to the smaller (left:
// the previous), and the other link is the way back.
IndexFile::Link IndexFile::Opposite(Link toward) {
  return toward == &IndexNodeLinks::right ? &IndexNodeLinks::left : &IndexNodeLinks::right;
}

int32_t IndexFile::Outermost(int32_t from, Link toward, Node& out) {
  int32_t n = from;
  for (int32_t steps = 0;; ++steps) {
    if (steps > node_count_) return Corrupted(), -1;
    if (!Get(n, &out)) return -1;
    if (out.l.*toward == 0) return n;
    n = out.l.*toward;
  }
}

int32_t IndexFile::Neighbour(int32_t node, Link toward) {
  for (int32_t guard = 0; guard <= node_count_; ++guard) {
    Node n;
    if (!Get(node, &n)) return -1;
    int32_t next;
    if (n.l.*toward != 0) {
      Node c;
      next = Outermost(n.l.*toward, Opposite(toward), c);
      if (next < 0) return -1;
    } else {
      // Up until we come from the other side of a parent: that parent is next.
      int32_t cur = node;
      int32_t parent = n.l.parent;
      next = 0;
      for (int32_t steps = 0; parent != 0; ++steps) {
        if (steps > node_count_) return Corrupted(), -1;
        Node p;
        if (!Get(parent, &p)) return -1;
        if (p.l.*toward != cur) {
          next = parent;
          break;
        }
        cur = parent;
        parent = p.l.parent;
      }
    }
    if (next == 0) return 0;
    const int32_t rec = RecordOf(next);
    if (rec < 0) return -1;
    if (rec != 0) return next;
    node = next;  // an empty node is passed over
  }
  Corrupted();
  return -1;
}

int32_t IndexFile::End(Link toward) {
  if (node_count_ < 2) return Corrupted(), -1;
  Node node;
  const int32_t n = Outermost(1, toward, node);
  if (n < 0) return -1;
  return node.l.record != 0 ? n : Neighbour(n, Opposite(toward));
}

int32_t IndexFile::NextNode(int32_t node) { return Neighbour(node, &IndexNodeLinks::right); }
int32_t IndexFile::PrevNode(int32_t node) { return Neighbour(node, &IndexNodeLinks::left); }
int32_t IndexFile::FirstNode() { return End(&IndexNodeLinks::left); }
int32_t IndexFile::LastNode() { return End(&IndexNodeLinks::right); }

bool IndexFile::RefreshEnds() {
  const size_t L = static_cast<size_t>(key_length_);
  const int32_t f = FirstNode();
  if (f < 0) return false;
  const int32_t l = f == 0 ? 0 : LastNode();
  if (l < 0) return false;
  Node n;
  if (f == 0) {
    first_key_.assign(L, '\xFF');
    last_key_.assign(L, '\0');
    header_.first_record = header_.last_record = 0;
  } else {
    if (!Get(f, &n)) return false;
    first_key_.assign(reinterpret_cast<const char*>(n.key), L);
    header_.first_record = n.l.record;
    if (!Get(l, &n)) return false;
    last_key_.assign(reinterpret_cast<const char*>(n.key), L);
    header_.last_record = n.l.record;
  }
  first_node_ = f;
  last_node_ = l;
  header_.at_start = header_.first_record == 0 ? 1 : 0;
  header_.at_end = header_.last_record == 0 ? 1 : 0;
  return true;
}

int32_t IndexFile::Search(std::string_view text) {
  if (node_count_ < 2) return Fail(kErrCorruptedIndex, "Index file corrupted.  [FIND]"), -1;
  const std::string_view t = text.substr(0, static_cast<size_t>(key_length_));
  const size_t m = t.size();
  // One descent to the first entry whose key's first m bytes are not below
  // the text (left keys are less than a node's, right ones not less).
  int32_t n = 1;
  int32_t found = 0;
  Node node;
  for (int32_t steps = 0; n != 0; ++steps) {
    if (steps > node_count_) return Corrupted(), -1;
    if (!Get(n, &node)) return -1;
    if (std::memcmp(node.key, t.data(), m) >= 0) {
      found = n;
      n = node.l.left;
    } else {
      n = node.l.right;
    }
  }
  if (found == 0) return 0;
  if (!Get(found, &node)) return -1;
  if (node.l.record == 0) {
    found = NextNode(found);
    if (found <= 0) return found;
    if (!Get(found, &node)) return -1;
  }
  return std::memcmp(node.key, t.data(), m) == 0 ? found : 0;
}

int32_t IndexFile::FindEntry(const std::string& key, int32_t record) {
  auto not_found = [&]() {
    Fail(kErrInternal, "Stored Key " + key + " not found.");
    return -1;
  };
  if (node_count_ < 2) return Corrupted(), -1;
  int32_t n = 1;
  Node node;
  for (int32_t steps = 0;; ++steps) {
    if (steps > node_count_) return Corrupted(), -1;
    if (!Get(n, &node)) return -1;
    const int c = Compare(node, key);
    if (c == 0 && node.l.record != 0) break;
    n = c <= 0 ? node.l.right : node.l.left;
    if (n == 0) return not_found();
  }
  for (int32_t steps = 0;; ++steps) {
    if (steps > node_count_) return Corrupted(), -1;
    if (node.l.record == record) return n;
    const int32_t next = NextNode(n);
    if (next < 0) return -1;
    if (next == 0) break;
    if (!Get(next, &node)) return -1;
    if (Compare(node, key) != 0) break;
    n = next;
  }
  Fail(kErrInternal, "Record number " + std::to_string(record) + " not found in index.");
  return -1;
}

int32_t IndexFile::NewNodeNumber() {
  if (free_node_ != 0) {
    const int32_t n = free_node_;
    free_node_ = 0;
    return n;
  }
  return node_count_;
}

bool IndexFile::Insert(const std::string& key, int32_t record, int32_t data_count) {
  const size_t L = static_cast<size_t>(key_length_);
  if (data_count == 1) {
    // The first record starts the index afresh.
    Node root{};
    root.l = {record, 1, 0, 0, 0};
    std::memcpy(root.key, key.data(), L);
    if (!Put(1, root)) return false;
    free_node_ = 0;
    header_.record_count = 1;
    return RefreshEnds();
  }
  if (node_count_ < 2) return Corrupted();
  // Descend: less goes left, greater or equal goes right. A key at or past
  // either end ends at that end's node, which is found without the descent
  // (appends in date/time order would otherwise walk the whole right spine).
  int32_t parent = 0;
  bool go_left = false;
  Node end;
  if (last_node_ > 0 && std::memcmp(key.data(), last_key_.data(), L) >= 0) {
    if (!Get(last_node_, &end)) return false;
    if (end.l.right == 0) parent = last_node_;
  } else if (first_node_ > 0 && std::memcmp(key.data(), first_key_.data(), L) < 0) {
    if (!Get(first_node_, &end)) return false;
    if (end.l.left == 0) {
      parent = first_node_;
      go_left = true;
    }
  }
  if (parent == 0) {
    int32_t n = 1;
    Node node;
    for (int32_t steps = 0;; ++steps) {
      if (steps > node_count_) return Corrupted();
      if (!Get(n, &node)) return false;
      go_left = Compare(node, key) > 0;
      const int32_t next = go_left ? node.l.left : node.l.right;
      if (next == 0) break;
      n = next;
    }
    parent = n;
  }
  Node p;
  if (!Get(parent, &p)) return false;
  if ((go_left ? p.l.left : p.l.right) != 0) return Corrupted();
  const int32_t fresh = NewNodeNumber();
  Node node{};
  node.l = {record, fresh, 0, 0, parent};
  std::memcpy(node.key, key.data(), L);
  // The new node first: until its parent links to it, it is an unreachable
  // record that every reader ignores.
  if (!Put(fresh, node)) return false;
  (go_left ? p.l.left : p.l.right) = fresh;
  if (!Put(parent, p)) return false;
  if (std::memcmp(key.data(), last_key_.data(), L) >= 0 || last_node_ == 0) {
    header_.last_record = record;
    last_key_ = key;
    last_node_ = fresh;
  }
  if (std::memcmp(key.data(), first_key_.data(), L) < 0 || first_node_ == 0) {
    header_.first_record = record;
    first_key_ = key;
    first_node_ = fresh;
  }
  header_.at_start = header_.first_record == 0 ? 1 : 0;
  header_.at_end = header_.last_record == 0 ? 1 : 0;
  header_.record_count = data_count;
  return true;
}

bool IndexFile::DeleteNode(int32_t d) {
  Node D;
  if (!Get(d, &D)) return false;
  if (d == 1 && ((D.l.left == 0) != (D.l.right == 0))) {
    // The root keeps node 1: swap it with its only child, then delete it
    // from the child's old place.
    const bool child_right = D.l.right != 0;
    const int32_t c = child_right ? D.l.right : D.l.left;
    Node C;
    if (!Get(c, &C)) return false;
    const int32_t cl = C.l.left, cr = C.l.right;
    Node root = C;
    root.l.parent = 0;
    Node moved = D;
    moved.l.parent = 1;
    int32_t to_root, to_moved;  // grandchildren whose parent changes
    if (child_right) {
      root.l.left = c;
      root.l.right = cr;
      moved.l.left = 0;
      moved.l.right = cl;
      to_root = cr;
      to_moved = cl;
    } else {
      root.l.right = c;
      root.l.left = cl;
      moved.l.right = 0;
      moved.l.left = cr;
      to_root = cl;
      to_moved = cr;
    }
    if (!Put(1, root) || !Put(c, moved)) return false;
    Node g;
    if (to_root != 0) {
      if (!Get(to_root, &g)) return false;
      g.l.parent = 1;
      if (!Put(to_root, g)) return false;
    }
    if (to_moved != 0) {
      if (!Get(to_moved, &g)) return false;
      g.l.parent = c;
      if (!Put(to_moved, g)) return false;
    }
    d = c;
    if (!Get(d, &D)) return false;
  }
  // Unlinks node `x` that has at most one child.
  auto unlink = [&](int32_t x, const Node& X) -> bool {
    const int32_t child = X.l.left != 0 ? X.l.left : X.l.right;
    const int32_t parent = X.l.parent;
    if (parent == 0) return Corrupted();
    Node P;
    if (!Get(parent, &P)) return false;
    if (P.l.left == x) {
      P.l.left = child;
    } else if (P.l.right == x) {
      P.l.right = child;
    } else {
      return Corrupted();
    }
    if (!Put(parent, P)) return false;
    if (child != 0) {
      Node Ch;
      if (!Get(child, &Ch)) return false;
      Ch.l.parent = parent;
      if (!Put(child, Ch)) return false;
    }
    return true;
  };
  int32_t freed;
  if (D.l.left == 0 || D.l.right == 0) {
    if (!unlink(d, D)) return false;
    freed = d;
  } else {
    int32_t s = D.l.right;
    Node S;
    for (int32_t steps = 0;; ++steps) {
      if (steps > node_count_) return Corrupted();
      if (!Get(s, &S)) return false;
      if (S.l.left == 0) break;
      s = S.l.left;
    }
    if (!unlink(s, S)) return false;
    if (!Get(d, &D)) return false;  // the unlink may have changed D's right link
    D.l.record = S.l.record;
    std::memcpy(D.key, S.key, static_cast<size_t>(key_length_));
    if (!Put(d, D)) return false;
    freed = s;
  }
  free_node_ = freed;
  return RefreshEnds();
}

bool IndexFile::ChangeKey(const std::string& old_key, const std::string& new_key, int32_t record,
                          int32_t data_count) {
  if (old_key == new_key) return true;
  if (data_count == 1) {
    Node root;
    if (!Get(1, &root)) return false;
    root.l.record = record;
    std::memcpy(root.key, new_key.data(), static_cast<size_t>(key_length_));
    if (!Put(1, root)) return false;
    return RefreshEnds();
  }
  const int32_t d = FindEntry(old_key, record);
  if (d < 0) return false;
  if (!DeleteNode(d)) return false;
  // Insertion without the fresh start; the record count stays.
  return Insert(new_key, record, data_count);
}

bool IndexFile::CheckInvariants(int32_t data_count, std::string* why,
                                std::vector<uint8_t>* keys_by_record) {
  auto bad = [&](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  if (header_.record_count != data_count) return bad("record count mismatch");
  if (node_count_ < 2) return bad("no nodes");
  const size_t L = static_cast<size_t>(key_length_);
  const size_t count = static_cast<size_t>(node_count_);
  // The whole file, read once from start to end.
  std::vector<IndexNodeLinks> links;
  std::vector<uint8_t> keys, chunk;
  std::vector<uint8_t> seen_node, seen_record;
  try {
    links.resize(count);
    keys.resize(count * L);
    chunk.resize(std::min(count, std::max<size_t>(1, kCheckChunk / node_size_)) * node_size_);
    seen_node.assign(count, 0);
    seen_record.assign(static_cast<size_t>(std::max(data_count, 0)) + 1, 0);
    if (keys_by_record) keys_by_record->assign(static_cast<size_t>(std::max(data_count, 0)) * L, 0);
  } catch (const std::bad_alloc&) {
    Fail(kErrInsufficientMemory, "Insufficient memory to check index: " + name_);
    return bad("out of memory");
  }
  const size_t per_chunk = chunk.size() / node_size_;
  for (size_t first = 1; first < count; first += per_chunk) {
    const size_t n = std::min(per_chunk, count - first);
    const platform::Result<size_t> got =
        file_->ReadAt(static_cast<int64_t>(first * node_size_), chunk.data(), n * node_size_);
    if (!got.Ok() || *got < n * node_size_) {
      if (!got.Ok()) ReadFailure(got.GetStatus());
      return bad("unreadable node");
    }
    for (size_t i = 0; i < n; ++i) {
      const uint8_t* p = chunk.data() + i * node_size_;
      links[first + i] = DecodeIndexNodeLinks(p);
      std::memcpy(keys.data() + (first + i) * L, p + kNodeOffKey, L);
    }
  }
  auto key = [&](int32_t node) { return keys.data() + static_cast<size_t>(node) * L; };
  // Each stack entry: node, the node whose key is the lower bound (keys >=
  // it), the node whose key is the upper bound (keys < it), expected parent.
  struct Item {
    int32_t node, lo, hi, parent;
  };
  std::vector<Item> stack{{1, 0, 0, 0}};
  int32_t entries = 0;
  while (!stack.empty()) {
    const Item it = stack.back();
    stack.pop_back();
    if (it.node <= 0 || it.node >= node_count_) return bad("link past the end of the file");
    if (seen_node[static_cast<size_t>(it.node)]) return bad("link loop");
    seen_node[static_cast<size_t>(it.node)] = 1;
    const IndexNodeLinks& n = links[static_cast<size_t>(it.node)];
    if (n.parent != it.parent) return bad("parent link mismatch");
    if (n.node != it.node) return bad("node number mismatch");
    if (n.record != 0) {
      if (n.record < 0 || n.record > data_count) return bad("record number out of range");
      if (seen_record[static_cast<size_t>(n.record)]) return bad("record indexed twice");
      seen_record[static_cast<size_t>(n.record)] = 1;
      ++entries;
      if (it.lo != 0 && std::memcmp(key(it.node), key(it.lo), L) < 0) return bad("key order");
      if (it.hi != 0 && std::memcmp(key(it.node), key(it.hi), L) >= 0) return bad("key order");
      if (keys_by_record) {
        std::memcpy(keys_by_record->data() + static_cast<size_t>(n.record - 1) * L, key(it.node),
                    L);
      }
    }
    if (n.left != 0) stack.push_back({n.left, it.lo, it.node, it.node});
    if (n.right != 0) stack.push_back({n.right, it.node, it.hi, it.node});
  }
  if (entries != data_count) return bad("entry count differs from the record count");
  return true;
}

std::vector<IndexEntry> IndexFile::Entries() {
  std::vector<IndexEntry> out;
  for (int32_t n = FirstNode(); n > 0; n = NextNode(n)) {
    Node node;
    if (!Get(n, &node)) break;
    out.push_back(
        {std::string(reinterpret_cast<const char*>(node.key), static_cast<size_t>(key_length_)),
         node.l.record});
    if (out.size() > static_cast<size_t>(node_count_)) break;
  }
  return out;
}

}  // namespace zol::dbase
