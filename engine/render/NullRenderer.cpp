/*
 * Sizes each gathered camera to its own target texture if it has one, otherwise to the screen, and
 * counts them.
 */
#include "engine/render/NullRenderer.h"

#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"

namespace engine {

void NullRenderer::Render(const Scene& scene, int screenWidth, int screenHeight) {
  // A null library makes Gather skip meshes and particles.
  queue.Gather(scene, nullptr);
  for (Camera* camera : queue.Cameras()) {
    if (camera->targetTexture)
      camera->SetPixelSize(camera->targetTexture->Width(), camera->targetTexture->Height());
    else
      camera->SetPixelSize(screenWidth, screenHeight);
  }
  stats = {.cameras = static_cast<int>(queue.Cameras().size())};
}

}  // namespace engine
