// The UI's part of a steady window frame must not touch the heap: this program counts
// every operator new. The GL driver's own allocations (malloc) are not counted.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "../../support/AllocationCounter.h"
#include "../ui/UiTestSupport.h"
#include "UiGlTestSupport.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiLayout.h"
#include "engine/ui_gl/GlUiRenderer.h"

namespace engine {
namespace {

const std::filesystem::path kContent = std::filesystem::path(FH_SOURCE_DIR) / "data/ui";

using UiGlAllocation = test::UiGlTest;

// The home screen and the in-play HUD on one canvas, drawn as a window draws them each
// frame, with the best-score number counting up as it does on arrival: after the first
// frames, nothing is allocated, whether or not a label's text changes.
TEST_F(UiGlAllocation, TheHomeScreenAndTheHudDrawWithoutTheHeapWhileANumberCounts) {
  GlUiRenderer renderer(kContent / "pictures.toml");
  Scene scene;
  GameObject& canvas = test::MakeCanvas(scene);
  canvas.GetComponent<Canvas>()->SetScreenSize(kWidth, kHeight);
  for (const char* file : {"home.toml", "game.toml"}) {
    const LayoutResult layout = LoadLayout(scene, kContent / file, &canvas);
    ASSERT_TRUE(layout.root) << file << ": " << layout.error;
    layout.root->SetActive(true);
  }
  GameObject* bestObject = scene.FindObject("txtBest");
  ASSERT_NE(bestObject, nullptr) << "the home screen's best-score number";
  Label* best = bestObject->GetComponent<Label>();
  ASSERT_NE(best, nullptr);
  best->text.reserve(16);
  for (int frame = 0; frame < 3; ++frame) renderer.Render(scene, kWidth, kHeight);

  const long before = heap_test::allocations.load();
  char number[16];
  for (int frame = 0; frame < 30; ++frame) {
    std::snprintf(number, sizeof number, "%d", 1000 + frame * 37);
    best->text.assign(number);
    renderer.Render(scene, kWidth, kHeight);
  }
  EXPECT_EQ(heap_test::allocations.load(), before);
  EXPECT_GT(renderer.DrawCalls(), 0);
}

}  // namespace
}  // namespace engine
