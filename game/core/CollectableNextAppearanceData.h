#pragma once
// The normal score at which each timed collectable kind appears next (0: not
// scheduled). Class-wide: the timed-collectable spawners write it whenever they
// schedule an appearance; the run reads it only to save an unfinished game.

namespace game {

class CollectableNextAppearanceData {
 public:
  static inline int nextAppearanceCollectable2 = 0;
  static inline int nextAppearanceCollectable3 = 0;
  static inline int nextAppearanceCollectable4 = 0;
  static inline int nextAppearanceCollectable5 = 0;
};

}  // namespace game
