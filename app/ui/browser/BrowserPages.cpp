/*
 * Looks up the page's elements and sibling components afresh on each call, and starts its one-time
 * build. Document readiness leads through OnDocumentReady and BuildPage to SetUpPage. A missing
 * document or library area yields null.
 */
#include "app/ui/browser/BrowserPages.h"

#include <string>

#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/RadioButtonGroup.h"

namespace appweave::browser {

// With these distances the linear shrink gives 0.75 at 4.5, halfway between full size and
// FarScale.
BrowserPages::BrowserPages() : LabelHeight(0.2f), NearDistance(3.0f), FarDistance(6.0f), FarScale(0.5f) {}

engine::VisualElement* BrowserPages::GetLibraryArea() const {
  const engine::Ref<engine::UIDocument> document = GetDocument(*this);
  if (!document) return nullptr;
  return document->rootVisualElement()->Q(BrowserTexts::kLibraryArea);
}

LibraryTab BrowserPages::GetSelectedLibraryTab() const {
  engine::VisualElement* area = GetLibraryArea();
  auto* selector = area != nullptr ? area->Q<engine::RadioButtonGroup>(BrowserTexts::kTabSelector) : nullptr;
  return selector != nullptr ? static_cast<LibraryTab>(selector->value()) : LibraryTab::Descriptions;
}

StoredString BrowserPages::GetImportFolderPreference() {
  return StoredString(std::string(BrowserTexts::kImportFolderKey), "");
}

engine::Ref<ContextMenuPanel> BrowserPages::GetContextMenuPanel() const {
  return gameObject()->GetComponent<ContextMenuPanel>();
}

void BrowserPages::OnDocumentReady() { BuildPage(); }

void BrowserPages::BuildPage() {
  if (built_) return;
  // Set before the build, so a call made while SetUpPage is still running returns at once instead
  // of building sections twice.
  built_ = true;
  SetUpPage();
}

}  // namespace appweave::browser
