#include "platform/receive_ring.h"

#include <gtest/gtest.h>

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

}  // namespace
}  // namespace zol::platform
