// The index file layout, as data: a file of fixed-size records of key length
// + 21 bytes; record 0 holds the 21-byte header, every later record one node
// of a binary search tree with node 1 as its root. Explicit little-endian
// encode and decode; doc/index_format.md describes the format and its
// invariants in prose. Used by index_file.h and the fuzz targets; pure
// functions, any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace zol::dbase {

inline constexpr uint8_t kIndexSignature0 = 0x31;  // "1T"
inline constexpr uint8_t kIndexSignature1 = 0x54;
inline constexpr int kIndexMaxKeyLength = 100;
inline constexpr size_t kIndexHeaderSize = 21;
inline constexpr size_t kIndexNodeOverhead = 21;  // node size = key length + 21

// Header offsets (record 0).
inline constexpr size_t kIdxOffSignature = 0;
inline constexpr size_t kIdxOffFirstRecord = 2;
inline constexpr size_t kIdxOffLastRecord = 6;
inline constexpr size_t kIdxOffKeyLength = 10;
inline constexpr size_t kIdxOffAtStart = 11;
inline constexpr size_t kIdxOffAtEnd = 12;
inline constexpr size_t kIdxOffRecordCount = 13;
// Bytes 17-20 carry no meaning for other readers ("reserved"). This kit keeps
// its change marker there: non-zero while a change of the tree is under way,
// so that an index left behind by a killed process is rebuilt on opening
// instead of being refused or trusted.
inline constexpr size_t kIdxOffChangeMarker = 17;

// Node offsets.
inline constexpr size_t kNodeOffRecord = 0;
inline constexpr size_t kNodeOffNode = 4;
inline constexpr size_t kNodeOffRight = 8;
inline constexpr size_t kNodeOffLeft = 12;
inline constexpr size_t kNodeOffParent = 16;
inline constexpr size_t kNodeOffKeyLength = 20;
inline constexpr size_t kNodeOffKey = 21;

struct IndexHeader {
  int32_t first_record = 0;
  int32_t last_record = 0;
  int key_length = 0;
  uint8_t at_start = 1;
  uint8_t at_end = 1;
  int32_t record_count = 0;
  uint32_t change_marker = 0;
  bool signature_ok = true;  // decode only
};

// The fixed part of a node; the key bytes follow it in the record.
struct IndexNodeLinks {
  int32_t record = 0;
  int32_t node = 0;
  int32_t right = 0;
  int32_t left = 0;
  int32_t parent = 0;
};

inline constexpr size_t IndexNodeSize(int key_length) {
  return static_cast<size_t>(key_length) + kIndexNodeOverhead;
}

// Writes the 21 header bytes (signature included).
void EncodeIndexHeader(const IndexHeader& h, uint8_t out[kIndexHeaderSize]);
IndexHeader DecodeIndexHeader(const uint8_t in[kIndexHeaderSize]);

// Writes one whole node record (IndexNodeSize(key_length) bytes).
void EncodeIndexNode(const IndexNodeLinks& links, const uint8_t* key, int key_length, uint8_t* out);
IndexNodeLinks DecodeIndexNodeLinks(const uint8_t* in);

}  // namespace zol::dbase
