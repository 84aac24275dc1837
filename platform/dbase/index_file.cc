#include "platform/dbase/index_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace zol::dbase {
namespace {

// A whole file is mirrored in memory up to this size; larger files are read
// node by node.
constexpr int64_t kMaxCachedBytes = 512LL << 20;
constexpr size_t kWriteChunk = 4u << 20;

}  // namespace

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
                                           bool cached, Place place, int32_t data_count,
                                           KitError* fault) {
  std::unique_ptr<IndexFile> ix(new IndexFile);
  ix->file_ = std::move(file);
  ix->name_ = std::move(name);
  ix->place_ = place;
  ix->cached_ = cached;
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
  // An index left behind in the middle of a change is rebuilt by the caller;
  // its tree may be half-way and is not looked at.
  if (ix->header_.change_marker != 0) return ix;
  if (ix->node_count_ < 2) {
    ix->Corrupted();
    return fail();
  }
  if (*size > kMaxCachedBytes) ix->cached_ = false;
  if (ix->cached_) {
    const size_t bytes = static_cast<size_t>(records) * ix->node_size_;
    std::vector<uint8_t> raw(bytes);
    const platform::Result<size_t> n = ix->file_->ReadAt(0, raw.data(), bytes);
    if (!n.Ok()) {
      ix->ReadFailure(n.GetStatus());
      return fail();
    }
    if (*n < bytes) {
      ix->Fail(kErrDiskRead, "Error reading index file: " + ix->name_);
      return fail();
    }
    const int L = ix->key_length_;
    ix->links_.resize(static_cast<size_t>(records));
    ix->keys_.resize(static_cast<size_t>(records) * static_cast<size_t>(L));
    for (int64_t i = 1; i < records; ++i) {
      const uint8_t* p = raw.data() + static_cast<size_t>(i) * ix->node_size_;
      ix->links_[static_cast<size_t>(i)] = DecodeIndexNodeLinks(p);
      std::memcpy(ix->keys_.data() + static_cast<size_t>(i) * static_cast<size_t>(L),
                  p + kNodeOffKey, static_cast<size_t>(L));
    }
    // The whole tree is in memory: check it once, so that every later walk
    // runs on a sound tree. (A count that differs from the data file's is
    // reported by the caller as such.)
    std::string why;
    if (ix->header_.record_count == data_count && !ix->CheckInvariants(data_count, &why)) {
      if (ix->fault_.number == 0) ix->Corrupted();
      return fail();
    }
  }
  if (!ix->RefreshEnds()) return fail();
  return ix;
}

bool IndexFile::Get(int32_t n, Node* out) {
  if (n == 0) {
    return Fail(kErrInternal, "Invalid Node Number (0) in DBF Area " + std::to_string(place_.area) +
                                  ", Order " + std::to_string(place_.order) +
                                  " (L:" + std::to_string(node_count_) + ")");
  }
  if (n < 0 || n >= node_count_) return Corrupted();
  const size_t L = static_cast<size_t>(key_length_);
  if (cached_) {
    out->l = links_[static_cast<size_t>(n)];
    std::memcpy(out->key, keys_.data() + static_cast<size_t>(n) * L, L);
    return true;
  }
  const platform::Result<size_t> got = file_->ReadAt(
      static_cast<int64_t>(n) * static_cast<int64_t>(node_size_), io_.data(), node_size_);
  if (!got.Ok()) return ReadFailure(got.GetStatus());
  if (*got < node_size_) {
    return Fail(kErrDiskRead, "Error reading index file: " + name_);
  }
  out->l = DecodeIndexNodeLinks(io_.data());
  std::memcpy(out->key, io_.data() + kNodeOffKey, L);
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
  if (cached_) {
    const size_t L = static_cast<size_t>(key_length_);
    if (links_.size() <= static_cast<size_t>(n)) {
      links_.resize(static_cast<size_t>(n) + 1);
      keys_.resize((static_cast<size_t>(n) + 1) * L);
    }
    links_[static_cast<size_t>(n)] = copy.l;
    std::memcpy(keys_.data() + static_cast<size_t>(n) * L, copy.key, L);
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
  auto prefix_cmp = [&](const Node& node) { return std::memcmp(t.data(), node.key, m); };
  int32_t n = 1;
  Node node;
  for (int32_t steps = 0;; ++steps) {
    if (steps > node_count_) return Corrupted(), -1;
    if (!Get(n, &node)) return -1;
    const int c = prefix_cmp(node);
    if (c == 0) break;
    n = c > 0 ? node.l.right : node.l.left;
    if (n == 0) return 0;
  }
  // Back to the first entry that begins with the text.
  for (int32_t steps = 0;; ++steps) {
    if (steps > node_count_) return Corrupted(), -1;
    const int32_t p = PrevNode(n);
    if (p < 0) return -1;
    if (p == 0) break;
    Node pn;
    if (!Get(p, &pn)) return -1;
    if (prefix_cmp(pn) != 0) break;
    n = p;
  }
  if (!Get(n, &node)) return -1;
  if (node.l.record == 0) {
    n = NextNode(n);
    if (n <= 0) return n;
    if (!Get(n, &node)) return -1;
    if (prefix_cmp(node) != 0) return 0;
  }
  return n;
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

bool IndexFile::CheckInvariants(int32_t data_count, std::string* why) {
  auto bad = [&](const std::string& text) {
    if (why) *why = text;
    return false;
  };
  if (header_.record_count != data_count) return bad("record count mismatch");
  if (node_count_ < 2) return bad("no nodes");
  const size_t L = static_cast<size_t>(key_length_);
  std::vector<uint8_t> seen_node(static_cast<size_t>(node_count_), 0);
  std::vector<uint8_t> seen_record(static_cast<size_t>(std::max(data_count, 0)) + 1, 0);
  // Each stack entry: node, the node whose key is the lower bound (keys >=
  // it), the node whose key is the upper bound (keys < it), expected parent.
  struct Item {
    int32_t node, lo, hi, parent;
  };
  std::vector<Item> stack{{1, 0, 0, 0}};
  std::vector<uint8_t> lo_key(L), hi_key(L);
  int32_t entries = 0;
  while (!stack.empty()) {
    const Item it = stack.back();
    stack.pop_back();
    if (it.node <= 0 || it.node >= node_count_) return bad("link past the end of the file");
    if (seen_node[static_cast<size_t>(it.node)]) return bad("link loop");
    seen_node[static_cast<size_t>(it.node)] = 1;
    Node n;
    if (!Get(it.node, &n)) return bad("unreadable node");
    if (n.l.parent != it.parent) return bad("parent link mismatch");
    if (n.l.node != it.node) return bad("node number mismatch");
    if (n.l.record != 0) {
      if (n.l.record < 0 || n.l.record > data_count) return bad("record number out of range");
      if (seen_record[static_cast<size_t>(n.l.record)]) return bad("record indexed twice");
      seen_record[static_cast<size_t>(n.l.record)] = 1;
      ++entries;
      Node b;
      if (it.lo != 0) {
        if (!Get(it.lo, &b)) return bad("unreadable node");
        if (std::memcmp(n.key, b.key, L) < 0) return bad("key order");
      }
      if (it.hi != 0) {
        if (!Get(it.hi, &b)) return bad("unreadable node");
        if (std::memcmp(n.key, b.key, L) >= 0) return bad("key order");
      }
    }
    if (n.l.left != 0) stack.push_back({n.l.left, it.lo, it.node, it.node});
    if (n.l.right != 0) stack.push_back({n.l.right, it.node, it.hi, it.node});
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

bool IndexFile::WriteBalanced(platform::File& file, int key_length,
                              const std::vector<uint8_t>& keys, const std::vector<int32_t>& records,
                              int32_t record_count, const std::string& name, KitError* fault) {
  const size_t L = static_cast<size_t>(key_length);
  const size_t node_size = IndexNodeSize(key_length);
  const int32_t N = static_cast<int32_t>(records.size());
  const size_t nodes = static_cast<size_t>(std::max(N, 1));
  std::vector<uint8_t> out;
  try {
    out.assign((nodes + 1) * node_size, 0);
  } catch (const std::bad_alloc&) {
    fault->number = kErrInsufficientMemory;
    fault->detail = "Insufficient memory to sort keys: " + name;
    return false;
  }
  auto key_at = [&](int32_t i) { return keys.data() + static_cast<size_t>(i) * L; };
  auto write_node = [&](int32_t n, const IndexNodeLinks& l, const uint8_t* key) {
    EncodeIndexNode(l, key, key_length, out.data() + static_cast<size_t>(n) * node_size);
  };
  IndexHeader h;
  h.key_length = key_length;
  h.record_count = record_count;
  if (N == 0) {
    std::vector<uint8_t> zeros(L, 0);
    write_node(1, {0, 1, 0, 0, 0}, zeros.data());
  } else if (N == 1) {
    write_node(1, {records[0], 1, 0, 0, 0}, key_at(0));
  } else {
    // The balanced procedure, with an explicit stack (a run of equal keys
    // makes the tree as deep as the run). Ranges are taken in the order the
    // recursive form takes them, so the node numbers come out the same.
    struct Range {
      int32_t lo, hi, n, p;
    };
    std::vector<Range> stack{{0, N - 1, 1, 0}};
    int32_t counter = 1;
    while (!stack.empty()) {
      const Range r = stack.back();
      stack.pop_back();
      if (r.lo > r.hi) continue;
      int32_t mid = r.lo + (r.hi - r.lo) / 2;
      while (mid > r.lo && std::memcmp(key_at(mid - 1), key_at(mid), L) == 0) --mid;
      const int32_t left = mid - 1 < r.lo ? 0 : ++counter;
      const int32_t right = mid + 1 > r.hi ? 0 : ++counter;
      write_node(r.n, {records[static_cast<size_t>(mid)], r.n, right, left, r.p}, key_at(mid));
      stack.push_back({mid + 1, r.hi, right, r.n});
      stack.push_back({r.lo, mid - 1, left, r.n});
    }
    h.first_record = records.front();
    h.last_record = records.back();
  }
  if (N == 1) h.first_record = h.last_record = records[0];
  h.at_start = h.first_record == 0 ? 1 : 0;
  h.at_end = h.last_record == 0 ? 1 : 0;
  EncodeIndexHeader(h, out.data());
  for (size_t off = 0; off < out.size(); off += kWriteChunk) {
    const size_t n = std::min(kWriteChunk, out.size() - off);
    if (const platform::Status s = file.WriteAt(static_cast<int64_t>(off), out.data() + off, n);
        !s.Ok()) {
      fault->number = DosErrorFromErrno(s.Code(), true);
      fault->detail = s.Code() == ENOSPC ? "Write error - disk full. [Index_On]"
                                         : "Error writing index file: " + name;
      return false;
    }
  }
  return true;
}

}  // namespace zol::dbase
