/*
 * Checks that querying the running machine fills in its system, model, processor and memory, while
 * the graphics name stays empty.
 */
#include <gtest/gtest.h>

#include "engine/sdl/DeviceInfo.h"

namespace engine {
namespace {

TEST(DeviceInfo, DescribesThisMachine) {
  const DeviceInfo info = DeviceInfo::Query();
  EXPECT_FALSE(info.operatingSystem.empty());
  EXPECT_FALSE(info.deviceModel.empty());
  EXPECT_GE(info.processorCount, 1);
  EXPECT_FALSE(info.processorType.empty());
  EXPECT_GT(info.systemMemoryMb, 0);
  EXPECT_TRUE(info.graphicsDeviceName.empty());
}

}  // namespace
}  // namespace engine
