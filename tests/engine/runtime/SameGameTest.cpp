// The arithmetic the game's logic rests on gives the same bits on every machine
// (x86-64 and arm64): each operation rounds on its own, and the trigonometry does not
// come from the C library's float functions, whose last bits differ between machines.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/runtime/Math.h"

// Values are read through volatile so the compiler computes them at run time, as the game
// does, with the flags the game is built with.
TEST(SameGame, AMultiplyThenAddRoundsTwice) {
  volatile float a = 0x1.000002p+0f;   // 1 + 2^-23
  volatile float c = -0x1.000004p+0f;  // -(1 + 2^-22)
  // a*a is 1 + 2^-22 + 2^-46: rounded on its own the 2^-46 is lost and the sum is 0; a
  // fused multiply-add keeps it. A build that lets the compiler fuse them fails here.
  const float x = a, y = c;
  EXPECT_EQ(x * x + y, 0.0f);
  volatile double d = 0x1.0000000000001p+0;
  volatile double e = -0x1.0000000000002p+0;
  const double p = d, q = e;
  EXPECT_EQ(p * p + q, 0.0);
}

TEST(SameGame, TrigonometryGivesTheSameBitsAsOnEveryMachine) {
  // Inputs where the C library's float functions miss the nearest float (tan's on arm64
  // only): the game's own functions give the value below on every machine.
  struct Case {
    const char* name;
    float got, expected;
  };
  volatile float in[] = {-0x1.fffa06p-1f, -0x1.ffeb1ep-1f, -0x1.fffcd4p-1f, -0x1.fffc32p-1f,
                         -0x1.7ff978p+0f, -0x1.7feab2p+0f, -0x1.7fffe4p+1f, 0x1.b3332p+0f};
  const Case cases[] = {
      {"acos", engine::Acos(in[0]), 0x1.90e6cap+1f},
      {"acos", engine::Acos(in[1]), 0x1.8fd6c6p+1f},
      {"asin", engine::Asin(in[2]), -0x1.9057c6p+0f},
      {"asin", engine::Asin(in[3]), -0x1.902c5ep+0f},
      {"tan", engine::Tan(in[4]), -0x1.c29be8p+3f},
      {"tan", engine::Tan(in[5]), -0x1.c12d0cp+3f},
      {"atan2", engine::Atan2(in[6], in[7]), -0x1.0e24aep+0f},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.name;
}
