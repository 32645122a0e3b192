// What a page uses of the support page's header sections (the pages library builds them): the
// feature section, a switch in the page header whose changes the page stores, and the check
// section, a status button over a host element that shows the page's active output text; and the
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
  using TextSource = std::function<std::optional<std::string>()>;
  virtual ~ISupportSections() = default;
  virtual void BuildFeatureSection(engine::MonoBehaviour& page, engine::VisualElement& header, bool flagA, bool flagB,
                                   std::function<void(engine::VisualElement&, bool)> onChanged) = 0;
  virtual void BuildCheckSection(engine::MonoBehaviour& page, engine::VisualElement& host,
                                 engine::VisualElement& headerContainer, bool flagA, bool flagB,
                                 std::function<bool()> available, TextSource text) = 0;
  // The button shows a popup of the given kind with the notice's heading and its two texts, all
  // shown as plain text.
  virtual void ShowLinkPopup(engine::VisualElement& button, int kind, const std::string& heading,
                             const std::string& first, const std::string& second) = 0;
};

}  // namespace appweave::ui
