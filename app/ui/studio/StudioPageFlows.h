// The studio page's flows over its secondary area (the second element of the page's content
// section): showing it, showing it with a count, showing the issue page of items that could not
// be opened and waiting for the user's choice, and hiding it. Each is an unstarted routine that
// holds the page and the area it was given. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {
namespace ui {
class UiPagePanel;
}

namespace StudioPageFlows {

struct IssuePair {
  std::string text;
  std::optional<std::vector<std::string>> detail;  // lines
};

// Shows the area once the page content shows, then runs the page's routine over it.
engine::IEnumerator ShowSecondaryAreaRoutine(engine::Ref<ui::UiPagePanel> page, std::shared_ptr<engine::VisualElement> area);
// Hides the area at once (a routine yielding it waits no frame).
engine::IEnumerator HideSecondaryAreaRoutine(std::shared_ptr<engine::VisualElement> area);
// Shows the count in the area's count label, marks the area, then shows it.
engine::IEnumerator ShowCountRoutine(engine::Ref<ui::UiPagePanel> page, std::shared_ptr<engine::VisualElement> area,
                                     std::int32_t count);
// The issue page: heading and body, one error message per pair, the area shown; waits for one of
// its two buttons, reports the choice and hides the area; the second button runs continuation.
engine::IEnumerator IssuePageRoutine(engine::Ref<ui::UiPagePanel> page, std::shared_ptr<engine::VisualElement> area,
                                     std::vector<IssuePair> pairs, std::int32_t count, std::function<void()> continuation);

}  // namespace StudioPageFlows
}  // namespace appweave
