// `StudioViewsLayout`: the studio opening's element tree, built in code: a title and heading, the
// joint view and the preview view side by side (each filling its half), the clip message and the
// apply and cancel buttons, named as StudioViewTexts gives. Main thread only.
#pragma once

#include <memory>

#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class StudioViewsLayout {
 public:
  StudioViewsLayout() = delete;
  static std::shared_ptr<engine::VisualElement> Build();
};

}  // namespace appweave
