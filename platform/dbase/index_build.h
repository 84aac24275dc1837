// IndexBuilder: the build of a whole index file (index_format.h) from the
// keys of all records. The keys are kept as 16-byte items (their first 12
// bytes as two integers, so that most comparisons never touch memory
// elsewhere, and the record number), sorted by key and then by record
// number, and the tree is written by the balanced procedure one window of
// node numbers at a time, so that the memory a build needs beyond the items
// is bounded. Used by the workspace's Index_On and Pack; main loop's thread
// only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/dbase/fatal_error.h"
#include "platform/file_system.h"

namespace zol::dbase {

class IndexBuilder {
 public:
  explicit IndexBuilder(int key_length);

  // Room for `n` entries; false when the memory is not there.
  bool Reserve(size_t n);
  // The key of the next record: records come as 1, 2, 3 ... `key` holds
  // key_length bytes.
  void Add(const char* key);
  size_t size() const { return items_.size(); }
  // By key, then by record number: a few runs already in order are merged,
  // anything else sorted (keys of up to 12 bytes by radix).
  void Sort();
  // Writes the whole file into `file` (which must be empty): the header
  // with `record_count`, then the tree, built in memory `window_bytes` of
  // the file at a time, each window started on its way to the device when
  // `write_back` (for a Sync after). False with the fault set.
  static constexpr size_t kWindowBytes = 4u << 20;
  bool Write(platform::File& file, int32_t record_count, const std::string& name, KitError* fault,
             bool write_back, size_t window_bytes = kWindowBytes) const;

 private:
  // Compared as two unsigned integers: key bytes 0-7, then key bytes 8-11
  // and the record number, so that for keys of up to 12 bytes the order of
  // the pair is the order of (key, record number).
  struct Item {
    uint64_t head;  // key bytes 0-7, big-endian, zeros past the key
    uint64_t rest;  // key bytes 8-11 big-endian, then the record number
    uint32_t next() const { return static_cast<uint32_t>(rest >> 32); }
    int32_t record() const { return static_cast<int32_t>(rest & 0xFFFFFFFFu); }
  };
  bool Less(const Item& a, const Item& b) const;
  // Sorts keys of up to 12 bytes by radix; false when the memory for it is
  // not there.
  bool RadixSort();
  bool SameKey(const Item& a, const Item& b) const;
  void KeyOf(const Item& it, uint8_t* out) const;
  const uint8_t* Tail(const Item& it) const;

  int L_;
  size_t tail_length_;  // key bytes past the first 12
  std::vector<Item> items_;
  std::vector<uint8_t> tails_;  // each record's tail, by record number
};

}  // namespace zol::dbase
