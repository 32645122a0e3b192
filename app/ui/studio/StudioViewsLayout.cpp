/*
 * Builds the studio's element tree directly in code. Build makes every element through Named,
 * which sets its name and inline styles, and nests them into one column. The order of the Add
 * calls is the order on screen.
 */
#include "app/ui/studio/StudioViewsLayout.h"

#include <string>
#include <string_view>
#include <vector>

#include "app/ui/studio/StudioViewTexts.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave {

namespace {

// Parses the declarations and copies them one by one into the element's inline style. Whatever the
// parser puts into `images` is dropped here.
template <class T>
std::shared_ptr<T> Named(const char* name, std::string_view css) {
  auto element = std::make_shared<T>();
  element->SetName(name);
  std::vector<std::string> images;
  const engine::StyleRule rule = engine::StyleSheetParser::ParseDeclarations(css, "inline", images);
  for (const auto& d : rule.declarations) element->style().Set(d.property, d.value);
  return element;
}

}  // namespace

std::shared_ptr<engine::VisualElement> StudioViewsLayout::Build() {
  namespace T = StudioViewTexts;
  auto root = Named<engine::VisualElement>(T::kEditorRoot, "flex-grow: 1; flex-direction: column");
  root->AddToClassList(T::kBusyHostClass);
  root->Add(Named<engine::Label>(T::kTitle, "height: 20px"));
  root->Add(Named<engine::Label>(T::kHeading, "height: 20px"));
  auto views = Named<engine::VisualElement>("studio-views", "flex-grow: 1; flex-direction: row");
  // A basis of 0 with equal growth gives both views the same width, whatever they contain.
  views->Add(Named<engine::VisualElement>(T::kJointView, "flex-grow: 1; flex-basis: 0px"));
  views->Add(Named<engine::VisualElement>(T::kPreviewView, "flex-grow: 1; flex-basis: 0px"));
  root->Add(views);
  // Starts hidden, and with display none it takes no space in the column until shown.
  root->Add(Named<engine::Label>(T::kClipMessage, "height: 20px; display: none"));
  auto buttons = Named<engine::VisualElement>("studio-buttons", "height: 28px; flex-direction: row");
  auto apply = Named<engine::Button>(T::kApplyButton, "width: 120px");
  auto cancel = Named<engine::Button>(T::kCancelButton, "width: 120px");
  cancel->SetText(T::kCancelCaption);
  buttons->Add(apply);
  buttons->Add(cancel);
  root->Add(buttons);
  return root;
}

}  // namespace appweave
