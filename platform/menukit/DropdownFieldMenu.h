// Drop-down fields open their menu through the kit: every click on the field shows the field's
// menu (DropdownField::BuildMenu, the current choice ticked) just below it in the host element,
// as wide as the field. Returns the id of the registered click callback. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "platform/engine/ui/DropdownField.h"
#include "platform/engine/ui/StyleSheet.h"
#include "platform/engine/ui/VisualElement.h"

namespace menukit {

engine::CallbackId AttachDropdownField(engine::DropdownField& field, engine::VisualElement& host,
                                       std::vector<std::shared_ptr<const engine::StyleSheet>> styleSheets = {});

}  // namespace menukit
