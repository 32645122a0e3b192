// What a page uses of the support page beyond the stream sections (which it builds itself): the
// link popup of a remote notice on a button. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class ISupportSections {
 public:
  virtual ~ISupportSections() = default;
  // The button shows a popup of the given kind with the notice's heading and its two texts, all
  // shown as plain text.
  virtual void ShowLinkPopup(engine::VisualElement& button, int kind, const std::string& heading,
                             const std::string& first, const std::string& second) = 0;
};

}  // namespace appweave::ui
