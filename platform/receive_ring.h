// ReceiveRing: the 4096-byte ring between the serial receive thread and the
// main loop. It holds at most 4095 bytes; a byte that finds it full is dropped.
//
// Single producer, single consumer: exactly one thread stores (the receive
// thread: Store, StoreSome, Room) and exactly one thread takes (the main loop:
// Available, Take, Waiting, Consume). The write index is written only by the
// producer and the read index only by the consumer, so the ring needs no lock;
// acquire/release ordering publishes the bytes before the index that makes
// them visible. The two indexes live on cache lines of their own, so that the
// two threads do not take the line from each other on every byte.
//
// A flood moves in whole runs: StoreSome stores a whole read with one release,
// and the consumer looks at the waiting bytes in place (Waiting) and gives
// back as many as it has dealt with (Consume), again with one release.
#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

namespace zol::platform {

class ReceiveRing {
 public:
  static constexpr size_t kSize = 4096;
  static constexpr size_t kCapacity = kSize - 1;

  // Producer: stores b; returns false (and drops b) when the ring is full.
  bool Store(uint8_t b) { return StoreSome(std::span<const uint8_t>(&b, 1)) == 1; }

  // Producer: stores the first Room() bytes of `bytes`, in order, and drops
  // the rest; returns how many it stored.
  size_t StoreSome(std::span<const uint8_t> bytes) {
    const size_t w = write_.load(std::memory_order_relaxed);
    const size_t r = read_.load(std::memory_order_acquire);
    const size_t n = std::min(bytes.size(), kCapacity - ((w - r) & (kSize - 1)));
    if (n == 0) return 0;
    const size_t first = std::min(n, kSize - w);
    std::memcpy(&bytes_[w], bytes.data(), first);
    std::memcpy(&bytes_[0], bytes.data() + first, n - first);
    write_.store((w + n) & (kSize - 1), std::memory_order_release);
    return n;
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

  // Consumer: the oldest waiting bytes, in place, as far as they run without
  // wrapping round the end of the ring (the rest follow once these are
  // consumed). Empty when nothing waits. Valid until the next Consume or Take.
  std::span<const uint8_t> Waiting() const {
    const size_t w = write_.load(std::memory_order_acquire);
    const size_t r = read_.load(std::memory_order_relaxed);
    return {&bytes_[r], w >= r ? w - r : kSize - r};
  }

  // Consumer: takes the first n bytes of Waiting() out of the ring.
  // REQUIRES: n <= Waiting().size().
  void Consume(size_t n) {
    const size_t r = read_.load(std::memory_order_relaxed);
    read_.store((r + n) & (kSize - 1), std::memory_order_release);
  }

  // Empties the ring. REQUIRES: no producer is running.
  void Clear() {
    write_.store(0);
    read_.store(0);
  }

 private:
  static constexpr size_t kCacheLine = 64;
  std::array<uint8_t, kSize> bytes_{};
  alignas(kCacheLine) std::atomic<size_t> write_{0};
  alignas(kCacheLine) std::atomic<size_t> read_{0};
};

}  // namespace zol::platform
