#pragma once
// The normal score at which each timed collectable kind appears next (0: not
// scheduled). Class-wide: the timed-collectable spawners write it whenever they
// schedule an appearance; the run reads it only to save an unfinished game.

#include <stdexcept>
#include <string>

namespace game {

class CollectableNextAppearanceData {
 public:
  static inline int nextAppearanceCollectable2 = 0;
  static inline int nextAppearanceCollectable3 = 0;
  static inline int nextAppearanceCollectable4 = 0;
  static inline int nextAppearanceCollectable5 = 0;

  // The entry of timed kind 2, 3, 4 or 5.
  [[nodiscard]] static int& OfKind(int kind) {
    switch (kind) {
      case 2:
        return nextAppearanceCollectable2;
      case 3:
        return nextAppearanceCollectable3;
      case 4:
        return nextAppearanceCollectable4;
      case 5:
        return nextAppearanceCollectable5;
      default:
        throw std::invalid_argument("no timed collectable kind " + std::to_string(kind));
    }
  }
};

}  // namespace game
