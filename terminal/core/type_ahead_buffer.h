// TypeAheadBuffer: what the operator has typed and the TNC has not yet sent.
// A 2048-byte ring with index mask 7FFh; storing advances the write index and
// then stores, taking advances the read index and then takes, so the ring is
// empty when the indices are equal and holds at most 2047 characters.
// Main loop's thread only.
#pragma once

#include <array>
#include <cstdint>

namespace zol::terminal {

class TypeAheadBuffer {
 public:
  static constexpr uint16_t kMask = 0x7FF;
  static constexpr int kCapacity = 2047;

  bool Empty() const { return write_ == read_; }
  bool Full() const { return ((write_ + 1) & kMask) == read_; }
  int Count() const { return (write_ - read_) & kMask; }

  // Stores c; returns false (storing nothing) when 2047 characters wait.
  bool Store(uint8_t c) {
    if (Full()) return false;
    write_ = (write_ + 1) & kMask;
    bytes_[write_] = c;
    return true;
  }
  // REQUIRES: !Empty().
  uint8_t Take() {
    read_ = (read_ + 1) & kMask;
    return bytes_[read_];
  }
  // Puts the character the last Take returned back in front, as if it had
  // not been taken (the line refused it). REQUIRES: nothing stored or taken
  // since that Take, so its slot still holds it.
  void UndoTake() { read_ = (read_ - 1) & kMask; }
  // Takes back the last unsent character. REQUIRES: !Empty().
  void TakeBackLast() { write_ = (write_ - 1) & kMask; }
  // Discards all unsent text.
  void DiscardUnsent() { write_ = read_; }
  void Reset() { write_ = read_ = 0; }

 private:
  std::array<uint8_t, kMask + 1> bytes_{};
  uint16_t write_ = 0;
  uint16_t read_ = 0;
};

}  // namespace zol::terminal
