#pragma once
// The request record of the dialog screen: what the dialog is for and, for sharing
// a screenshot, the picture to show. Passed by value with ShowNewScreen and
// PrepareDialogScreen; the picture is shared, not copied.

#include <memory>

#include "engine/runtime/Bitmap.h"

namespace game {

struct DialogData {
  std::shared_ptr<const engine::Bitmap> texture;  // the captured screenshot; empty otherwise
  int typeOfAction = 0;                           // a Constants::TypeOfActionsForDialogUI value
};

}  // namespace game
