// The display hook of contextual menus: the manipulator fills a menu through the elements under
// a secondary press (ContextualMenuPopulateEvent) and hands it to the presenter, which decides
// where and how it shows (usually with MenuView::Show). Main thread only.
#pragma once

#include "platform/engine/math/Vector2.h"
#include "platform/engine/ui/DropdownMenu.h"

namespace menukit {

class MenuPresenterBase {
 public:
  virtual ~MenuPresenterBase() = default;
  // menu: filled by the elements under the press; panelPosition: where the press was, in panel
  // coordinates.
  virtual void DisplayMenu(engine::DropdownMenu& menu, engine::Vector2 panelPosition) = 0;
};

}  // namespace menukit
