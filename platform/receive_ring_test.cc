#include "platform/receive_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <thread>
#include <vector>

namespace zol::platform {
namespace {

TEST(ReceiveRing, Keeps4095BytesInOrderAndDropsThe4096th) {
  ReceiveRing ring;
  for (int i = 0; i < 4095; ++i) EXPECT_TRUE(ring.Store(static_cast<uint8_t>(i)));
  EXPECT_EQ(ring.Room(), 0u);
  EXPECT_FALSE(ring.Store(0xAA));
  for (int i = 0; i < 4095; ++i) {
    ASSERT_TRUE(ring.Available());
    EXPECT_EQ(ring.Take(), static_cast<uint8_t>(i));
  }
  EXPECT_FALSE(ring.Available());
  EXPECT_EQ(ring.Room(), 4095u);
}

TEST(ReceiveRing, ProducerAndConsumerThreadsLoseAndReorderNothingWhileThereIsRoom) {
  ReceiveRing ring;
  constexpr int kBytes = 1 << 20;
  std::thread producer([&] {
    for (int i = 0; i < kBytes;) {
      if (ring.Room() > 0 && ring.Store(static_cast<uint8_t>(i * 7))) ++i;
    }
  });
  int errors = 0;
  for (int i = 0; i < kBytes;) {
    if (!ring.Available()) continue;
    if (ring.Take() != static_cast<uint8_t>(i * 7)) ++errors;
    ++i;
  }
  producer.join();
  EXPECT_EQ(errors, 0);
  EXPECT_FALSE(ring.Available());
}

// Takes n bytes through Waiting/Consume, checking they are expected, expected + 1...
void ConsumeInOrder(ReceiveRing& ring, size_t n, uint8_t& expected) {
  while (n > 0) {
    const std::span<const uint8_t> run = ring.Waiting();
    ASSERT_FALSE(run.empty());
    const size_t k = std::min(n, run.size());
    for (size_t i = 0; i < k; ++i) ASSERT_EQ(run[i], expected++) << i;
    ring.Consume(k);
    n -= k;
  }
}

TEST(ReceiveRing, WholeRunsGoInAndComeOutInOrderAcrossTheEnd) {
  ReceiveRing ring;
  uint8_t next_in = 0, next_out = 0;
  auto store = [&](size_t n) {
    std::vector<uint8_t> bytes(n);
    for (uint8_t& b : bytes) b = next_in++;
    return ring.StoreSome(bytes);
  };
  EXPECT_TRUE(ring.Waiting().empty());
  EXPECT_EQ(store(4000), 4000u);
  EXPECT_EQ(ring.Waiting().size(), 4000u);
  ConsumeInOrder(ring, 4000, next_out);
  EXPECT_TRUE(ring.Waiting().empty());
  EXPECT_FALSE(ring.Available());

  // A run that goes round the end: it is looked at up to the end first.
  EXPECT_EQ(store(200), 200u);
  EXPECT_EQ(ring.Waiting().size(), 96u);
  ring.Consume(0);  // taking nothing changes nothing
  EXPECT_EQ(ring.Waiting().size(), 96u);
  ConsumeInOrder(ring, 96, next_out);
  EXPECT_EQ(ring.Waiting().size(), 104u);
  EXPECT_EQ(ring.Take(), next_out++);  // byte by byte and in runs, in one order

  // Only the room is stored; the rest of the run is dropped.
  EXPECT_EQ(ring.Room(), 4095u - 103u);
  EXPECT_EQ(store(5000), 4095u - 103u);
  EXPECT_EQ(ring.Room(), 0u);
  EXPECT_EQ(store(1), 0u);
  EXPECT_FALSE(ring.Store(0xAA));
  ConsumeInOrder(ring, 4095, next_out);
  EXPECT_FALSE(ring.Available());
  EXPECT_EQ(ring.Room(), 4095u);
}

TEST(ReceiveRing, RunsBetweenTwoThreadsLoseAndReorderNothing) {
  ReceiveRing ring;
  constexpr size_t kBytes = 1 << 22;
  std::thread producer([&] {
    std::vector<uint8_t> chunk;
    size_t sent = 0, size = 1;
    while (sent < kBytes) {
      size = size % 5000 + 1 + size / 3;  // runs of many sizes, some larger than the ring
      chunk.resize(std::min(size, kBytes - sent));
      for (size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<uint8_t>((sent + i) * 7);
      sent += ring.StoreSome(chunk);  // what did not fit is sent again
    }
  });
  size_t received = 0, errors = 0, take = 1;
  while (received < kBytes) {
    const std::span<const uint8_t> run = ring.Waiting();
    take = take % 3000 + 1;
    const size_t k = std::min(run.size(), take);
    for (size_t i = 0; i < k; ++i) {
      if (run[i] != static_cast<uint8_t>((received + i) * 7)) ++errors;
    }
    ring.Consume(k);
    received += k;
  }
  producer.join();
  EXPECT_EQ(errors, 0u);
  EXPECT_FALSE(ring.Available());
}

}  // namespace
}  // namespace zol::platform
