// Little-endian encoding of the fixed-width integers that the data file and
// the index file store. Every byte layout of the kit goes through these, so
// the on-disk order never depends on the host. Pure functions, any thread.
#pragma once

#include <cstdint>

namespace zol::dbase {

inline void EncodeU16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}
inline void EncodeU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void EncodeI32(uint8_t* p, int32_t v) { EncodeU32(p, static_cast<uint32_t>(v)); }

inline uint16_t DecodeU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
inline uint32_t DecodeU32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline int32_t DecodeI32(const uint8_t* p) { return static_cast<int32_t>(DecodeU32(p)); }

}  // namespace zol::dbase
