// One open index file: the binary search tree of the index format
// (index_format.h) with the operations the workspace runs on it: open with
// its checks, walking in key order, FIND with partial keys, insertion, key
// change and deletion. Every change is written to the file at once; the
// header is written after every change as well, so the file on disk always
// agrees with the data file once a kit call returns. Whole files are built
// by IndexBuilder (index_build.h).
//
// Nodes are read from the file when they are first needed and kept in a
// bounded cache (unless opened with " NOCACHE"): a set-associative cache of
// decoded nodes that keeps the most recently used ones (the top of the tree
// stays in it), and a few raw blocks of the file, since the nodes below a
// node lie close to it in a built file. Opening reads the header and the
// ends of the tree only, so it costs the same at any size; the whole tree
// is checked on demand (CheckInvariants). Every node read is checked for
// its number and every walk is bounded by the node count, so a damaged file
// is reported instead of followed. Owned by a work area of the Workspace;
// main loop's thread only.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/dbase/fatal_error.h"
#include "platform/dbase/index_format.h"
#include "platform/file_system.h"

namespace zol::dbase {

// A key and its record number, as the walk in key order lists them.
struct IndexEntry {
  std::string key;
  int32_t record = 0;
};

// The node cache's default size per open index.
inline constexpr size_t kDefaultIndexCacheBytes = 16u << 20;

class IndexFile {
 public:
  // Where the index is used, for the texts of error reports.
  struct Place {
    int area = 0;
    int order = 0;
  };

  ~IndexFile();

  // Opens an index file that `file` holds: reads and checks the header, the
  // root and the two ends of the tree, with a node cache of at most
  // `cache_bytes` (0: none, every node read from the file). `name` is the
  // name used in error texts. Returns null with the fault set in *fault. A
  // file with its change marker set is returned unchecked, for the caller to
  // rebuild.
  static std::unique_ptr<IndexFile> Open(std::unique_ptr<platform::File> file, std::string name,
                                         size_t cache_bytes, Place place, KitError* fault);

  const std::string& name() const { return name_; }
  int key_length() const { return key_length_; }
  const IndexHeader& header() const { return header_; }
  bool cached() const { return cache_ != nullptr; }
  int32_t node_count() const { return node_count_; }  // records of the file, header included
  const KitError& fault() const { return fault_; }
  void set_place(Place p) { place_ = p; }

  // Before the first change while open: sets the change marker in the
  // header (flushed to the device with `sync`), so that a process that dies
  // before EndChanges leaves an index that is rebuilt at its next opening.
  bool BeginChange(bool sync);
  // At closing: clears the marker again when it was set.
  bool EndChanges(bool sync);
  bool changing() const { return changing_; }
  // Gives the node cache's memory back (it fills again as nodes are read):
  // for work that needs the memory more, as Pack does.
  void TrimCache();
  bool WriteHeader();
  bool Sync();
  // Starts the whole file on its way to the device (File::StartWriteBack),
  // so that a Sync soon after has little left to wait for.
  void StartWriteBack();
  // Gives the file up without closing it; nothing else may be called after.
  // For an index replaced by a new build: the caller discards the file
  // (FileSystem::Discard) once the new one has taken its name.
  std::unique_ptr<platform::File> ReleaseFile() { return std::move(file_); }

  // Walking. Node 0 means none (an empty index, or past the end).
  int32_t FirstNode();
  int32_t LastNode();
  int32_t NextNode(int32_t node);
  int32_t PrevNode(int32_t node);
  int32_t RecordOf(int32_t node);
  // The node holding `key` with record number `record`; 0 with the fault set
  // (254 "Stored Key ... not found." or "Record number ... not found in index.").
  int32_t FindEntry(const std::string& key, int32_t record);
  // FIND: the first node whose key begins with `text` (cut to the key
  // length); 0 when there is none. Fails (returns -1) on a damaged file.
  int32_t Search(std::string_view text);

  // Upkeep. `data_count` is the data file's record count after the change.
  bool Insert(const std::string& key, int32_t record, int32_t data_count);
  bool ChangeKey(const std::string& old_key, const std::string& new_key, int32_t record,
                 int32_t data_count);

  // Checks the whole tree against every invariant of the format, reading the
  // file once from start to end: tree shape, parent links, node numbers,
  // key order, exactly one entry for each of the data file's `data_count`
  // records. When `keys_by_record` is given it receives each record's key
  // (record r at (r - 1) x key length), for a check against the data file.
  // The memory it takes is about the file's size, and is given back.
  bool CheckInvariants(int32_t data_count, std::string* why,
                       std::vector<uint8_t>* keys_by_record = nullptr);
  // All entries in key order (for tests).
  std::vector<IndexEntry> Entries();

  // The first and last entries' keys, as the header's first and last records.
  const std::string& first_key() const { return first_key_; }
  const std::string& last_key() const { return last_key_; }

 private:
  class NodeCache;
  struct Node {
    IndexNodeLinks l;
    uint8_t key[kIndexMaxKeyLength];
  };
  // A node's link to one side: &IndexNodeLinks::right or &IndexNodeLinks::left.
  using Link = int32_t IndexNodeLinks::*;

  IndexFile();
  bool Get(int32_t n, Node* out);
  // The raw bytes of node n, from the cache's blocks or the file.
  bool ReadNode(int32_t n, uint8_t* out);
  bool Put(int32_t n, const Node& node);
  int Compare(const Node& node, const std::string& key) const;
  bool Fail(int number, std::string detail);
  bool Corrupted();
  bool ReadFailure(const platform::Status& s);
  bool WriteFailure(const platform::Status& s);
  static Link Opposite(Link toward);
  // The node reached from `from` by following `toward` links to the end, read
  // into `out`; -1 on a fault.
  int32_t Outermost(int32_t from, Link toward, Node& out);
  // The in-order neighbour toward `toward` (right: next, left: previous),
  // record-0 nodes passed over; 0 = none, -1 = fault.
  int32_t Neighbour(int32_t node, Link toward);
  // The outermost entry toward `toward` (left: first, right: last).
  int32_t End(Link toward);
  // Recomputes first/last records, keys and nodes by walking.
  bool RefreshEnds();
  bool DeleteNode(int32_t d);
  int32_t NewNodeNumber();

  std::unique_ptr<platform::File> file_;
  std::string name_;
  Place place_;
  int key_length_ = 0;
  size_t node_size_ = 0;
  IndexHeader header_;
  int32_t node_count_ = 0;
  size_t cache_budget_ = 0;
  std::unique_ptr<NodeCache> cache_;
  std::vector<uint8_t> io_;  // one node record for reads and writes
  int32_t first_node_ = 0;
  int32_t last_node_ = 0;
  std::string first_key_;
  std::string last_key_;
  int32_t free_node_ = 0;  // the one free-node slot
  bool changing_ = false;  // the change marker is set on disk
  KitError fault_;
};

}  // namespace zol::dbase
