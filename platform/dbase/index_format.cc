/*
 * Turns index headers and nodes into their on-disk bytes and back, one field at a time at fixed
 * offsets, so struct padding never reaches the file. No state is kept and no size is checked;
 * callers supply buffers that are large enough. A wrong signature does not stop decoding: it only
 * clears signature_ok, which the caller has to test.
 */
#include "platform/dbase/index_format.h"

#include <cstring>

#include "platform/dbase/coding.h"

namespace zol::dbase {

void EncodeIndexHeader(const IndexHeader& h, uint8_t out[kIndexHeaderSize]) {
  std::memset(out, 0, kIndexHeaderSize);
  out[kIdxOffSignature] = kIndexSignature0;
  out[kIdxOffSignature + 1] = kIndexSignature1;
  EncodeI32(out + kIdxOffFirstRecord, h.first_record);
  EncodeI32(out + kIdxOffLastRecord, h.last_record);
  // The length gets a single byte, so 300 would be stored as 44.
  out[kIdxOffKeyLength] = static_cast<uint8_t>(h.key_length);
  out[kIdxOffAtStart] = h.at_start;
  out[kIdxOffAtEnd] = h.at_end;
  EncodeI32(out + kIdxOffRecordCount, h.record_count);
  EncodeU32(out + kIdxOffChangeMarker, h.change_marker);
}

IndexHeader DecodeIndexHeader(const uint8_t in[kIndexHeaderSize]) {
  IndexHeader h;
  h.signature_ok =
      in[kIdxOffSignature] == kIndexSignature0 && in[kIdxOffSignature + 1] == kIndexSignature1;
  h.first_record = DecodeI32(in + kIdxOffFirstRecord);
  h.last_record = DecodeI32(in + kIdxOffLastRecord);
  h.key_length = in[kIdxOffKeyLength];
  h.at_start = in[kIdxOffAtStart];
  h.at_end = in[kIdxOffAtEnd];
  h.record_count = DecodeI32(in + kIdxOffRecordCount);
  h.change_marker = DecodeU32(in + kIdxOffChangeMarker);
  return h;
}

// Fills key_length + 21 bytes of out: a 10-byte key takes bytes 21 to 30 of a 31-byte record.
void EncodeIndexNode(const IndexNodeLinks& links, const uint8_t* key, int key_length,
                     uint8_t* out) {
  EncodeI32(out + kNodeOffRecord, links.record);
  EncodeI32(out + kNodeOffNode, links.node);
  EncodeI32(out + kNodeOffRight, links.right);
  EncodeI32(out + kNodeOffLeft, links.left);
  EncodeI32(out + kNodeOffParent, links.parent);
  out[kNodeOffKeyLength] = static_cast<uint8_t>(key_length);
  std::memcpy(out + kNodeOffKey, key, static_cast<size_t>(key_length));
}

// Reads the first 20 bytes only; the length byte and key stay with the caller.
IndexNodeLinks DecodeIndexNodeLinks(const uint8_t* in) {
  IndexNodeLinks l;
  l.record = DecodeI32(in + kNodeOffRecord);
  l.node = DecodeI32(in + kNodeOffNode);
  l.right = DecodeI32(in + kNodeOffRight);
  l.left = DecodeI32(in + kNodeOffLeft);
  l.parent = DecodeI32(in + kNodeOffParent);
  return l;
}

}  // namespace zol::dbase
