// What a caller hands the kit to show a menu: where (a point in the host's local coordinates),
// what (the filled menu), with which style sheets (none: the kit's own), in which element, and
// in which quadrant of the screen the request was made (0 upper left, 1 lower left, 2 upper
// right, 3 lower right): the menu unfolds away from the screen's nearer edges.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/math/Vector2.h"
#include "platform/engine/ui/DropdownMenu.h"
#include "platform/engine/ui/StyleSheet.h"
#include "platform/engine/ui/VisualElement.h"

namespace menukit {

struct MenuRequest {
  engine::Vector2 position;
  engine::DropdownMenu menu;
  std::vector<std::shared_ptr<const engine::StyleSheet>> styleSheets;
  engine::VisualElement* host = nullptr;
  int anchor = 0;
};

}  // namespace menukit
