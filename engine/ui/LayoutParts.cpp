/*
 * Resolves names and handlers against one layout root, turning a miss into an error log line
 * instead of a failure: lookups hand back null, while the two handler calls judge by a zero
 * result.
 */
#include "engine/ui/LayoutParts.h"

#include <spdlog/spdlog.h>

#include "engine/runtime/Transform.h"
#include "engine/ui/UiButtons.h"

namespace engine {

GameObject* LayoutParts::Object(std::string_view name) const {
  GameObject* object = root.FindChild(name);
  if (!object) spdlog::error("{}: no '{}' under '{}' in {}", who, name, root.Name(), file);
  return object;
}

Transform* LayoutParts::TransformOf(std::string_view name) const {
  GameObject* object = Object(name);
  // Object has already logged a miss, so the null passes on silently.
  return object ? &object->GetTransform() : nullptr;
}

void LayoutParts::Bind(std::string_view handler, std::function<void()> onClick) const {
  // onClick is moved from here, so the message below relies on the handler name alone.
  if (BindButton(root, handler, std::move(onClick)) == 0)
    spdlog::error("{}: no button calls '{}' in {}", who, handler, file);
}

void LayoutParts::Hold(std::string_view handler, std::function<bool()> held) const {
  if (HoldButton(root, handler, std::move(held)) == 0)
    spdlog::error("{}: no button calls '{}' in {}", who, handler, file);
}

// Get calls this only after Object succeeded, so one miss never logs twice.
void LayoutParts::MissingComponent(std::string_view name) const {
  spdlog::error("{}: '{}' in {} lacks the part it should show (an image, a label or a rectangle)", who, name,
                file);
}

}  // namespace engine
