#pragma once
// Turns a recipe into a clip. Pure and deterministic: the same recipe gives the
// same samples on every run (noise comes from a generator seeded by the recipe,
// never from the game's random source). Used once per sound at start-up.

#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/audio/SoundRecipe.h"

namespace engine {

class SoundSynthesizer {
 public:
  static constexpr float maxDuration = 10.0f;  // seconds: longer recipes are refused

  // The recipe's problems, each a sentence saying what to change; empty when it
  // can be rendered.
  [[nodiscard]] static std::vector<std::string> Validate(const SoundRecipe& recipe);

  // Renders a valid recipe; an invalid one renders as well as it can (numbers out
  // of range are brought into range) so that bad data never crashes the game.
  [[nodiscard]] static AudioClip Render(const SoundRecipe& recipe);
};

}  // namespace engine
