/*
 * Makes a click on a drop-down field open a MenuView in the host, with the menu built afresh on
 * each click so that it reflects the field's state at that moment.
 */
#include "platform/menukit/DropdownFieldMenu.h"

#include <utility>

#include "platform/menukit/MenuView.h"

namespace menukit {

engine::CallbackId AttachDropdownField(engine::DropdownField& field, engine::VisualElement& host,
                                       std::vector<std::shared_ptr<const engine::StyleSheet>> styleSheets) {
  // Held weakly because the callback can outlive the host; a click after that does nothing.
  std::weak_ptr<engine::VisualElement> hostAlive = host.weak_from_this();
  return field.RegisterCallback<engine::ClickEvent>([&field, hostAlive, styleSheets](engine::ClickEvent&) {
    const auto target = hostAlive.lock();
    if (!target || !field.enabledInHierarchy()) return;
    MenuRequest request;
    request.menu = field.BuildMenu();
    request.styleSheets = styleSheets;
    request.host = target.get();
    request.anchor = 0;
    // The field's lower left corner in host coordinates: with no scaling, a field 22 high at (10,
    // 40) gives (10, 62). Anchor 0 makes the menu unfold right and down from there.
    const engine::Rect below = field.ChangeCoordinatesTo(*target, engine::Rect(0, field.layout().height, 0, 0));
    request.position = engine::Vector2(below.x, below.y);
    const auto view = MenuView::Show(std::move(request));
    view->list().style().Set(engine::StyleProperty::Width,
                             engine::StyleData::FromLength(engine::Length::Pixels(field.layout().width)));
  });
}

}  // namespace menukit
