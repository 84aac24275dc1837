// ReceiveRing: the 4096-byte ring between the serial receive thread and the
// main loop. It holds at most 4095 bytes; a byte that finds it full is dropped.
//
// Single producer, single consumer: exactly one thread calls Store (the
// receive thread) and exactly one thread calls Available/Take (the main loop).
// The write index is written only by the producer and the read index only by
// the consumer, so the ring needs no lock; acquire/release ordering publishes
// the byte before the index that makes it visible.
#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace zol::platform {

class ReceiveRing {
 public:
  static constexpr size_t kSize = 4096;
  static constexpr size_t kCapacity = kSize - 1;

  // Producer: stores b; returns false (and drops b) when the ring is full.
  bool Store(uint8_t b) {
    const size_t w = write_.load(std::memory_order_relaxed);
    const size_t next = (w + 1) & (kSize - 1);
    if (next == read_.load(std::memory_order_acquire)) return false;
    bytes_[w] = b;
    write_.store(next, std::memory_order_release);
    return true;
  }

  // Producer: how many bytes Store would take now.
  size_t Room() const {
    const size_t w = write_.load(std::memory_order_relaxed);
    const size_t r = read_.load(std::memory_order_acquire);
    return kCapacity - ((w - r) & (kSize - 1));
  }

  // Consumer: true when at least one byte waits.
  bool Available() const {
    return write_.load(std::memory_order_acquire) != read_.load(std::memory_order_relaxed);
  }

  // Consumer: the oldest byte. REQUIRES: Available() returned true.
  uint8_t Take() {
    const size_t r = read_.load(std::memory_order_relaxed);
    const uint8_t b = bytes_[r];
    read_.store((r + 1) & (kSize - 1), std::memory_order_release);
    return b;
  }

  // Empties the ring. REQUIRES: no producer is running.
  void Clear() {
    write_.store(0);
    read_.store(0);
  }

 private:
  std::array<uint8_t, kSize> bytes_{};
  std::atomic<size_t> write_{0};
  std::atomic<size_t> read_{0};
};

}  // namespace zol::platform
