// The main studio panel on its document: the document set-up (the footer's spinners), the footer
// parts, the hosts of the studio's controls and the controls built over them.
#include <memory>

#include "app/ik/ProfilePresets.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/framework/SkeletonOptionsView.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/studio/ConfigEditorPanel.h"
#include "app/ui/studio/MainStudioPanel.h"
#include "app/ui/studio/PropertyRowsPanel.h"
#include "app/ui/studio/StudioTexts.h"

namespace appweave {
namespace {

// Where the footer parts are: the page's footer, or the studio document itself.
engine::VisualElement& FooterScope(const MainStudioPanel& panel) {
  // The page panel is looked for on every call, so the answer follows whatever sits on the panel's
  // object at that moment. Callers should not assume that the footer lies inside the studio's own
  // document.
  if (const auto page = panel.GetComponent<ui::UiPagePanel>()) return page->GetPageFooter();
  return ui::UiPanelBase::GetRootElement(panel);
}

}  // namespace

engine::VisualElement& MainStudioPanel::GetFooterPartA(const MainStudioPanel& panel) {
  return ui::ElementQuery::Require(FooterScope(panel), StudioTexts::kFooterPartA);
}

engine::VisualElement& MainStudioPanel::GetFooterPartB(const MainStudioPanel& panel) {
  return ui::ElementQuery::Require(FooterScope(panel), StudioTexts::kFooterPartB);
}

// The count goes up before the footer parts are looked up, so it also covers a preparation whose
// lookup does not return. StartSpinners schedules anew on each run, hence one run per prepared
// document.
void MainStudioPanel::OnDocumentReady() {
  ++preparations_;
  StartSpinners(GetFooterPartA(*this), GetFooterPartB(*this));
}

engine::VisualElement& MainStudioPanel::Host(const char* name) const {
  return ui::ElementQuery::Require(GetRootElement(*this), name);
}

std::unique_ptr<ConfigEditorPanel> MainStudioPanel::CreateConfigEditor(
    const SolverDataC& data,
    std::function<engine::IEnumerator(const std::string&, const std::string&, std::shared_ptr<ui::DialogButton>,
                                      std::shared_ptr<ui::DialogButton>)>
        choice) {
  // Without a profile in data, the editor starts from a default-constructed curve set. This is a
  // local value, so the editor has to copy it rather than keep a reference past this call.
  const ProfileCurveSet primary = data.Profile ? *data.Profile : ProfileCurveSet{};
  return std::make_unique<ConfigEditorPanel>(Host(StudioTexts::kConfigHost), primary, *ProfilePresets::CreateAlternate(),
                                             ConfigOptionValues::From(data), *this, std::move(choice));
}

std::unique_ptr<PropertyRowsPanel> MainStudioPanel::CreateDiagram(int kind, std::vector<std::string> objectNames) const {
  // Kinds 0 and 1 pick the hosts of the same index and any other value picks host 2, so the index
  // never passes 2. The panel itself receives kind unchanged.
  return std::make_unique<PropertyRowsPanel>(Host(StudioTexts::kDiagramHosts[kind == 0 ? 0 : kind == 1 ? 1 : 2]), kind,
                                             settings, std::move(objectNames));
}

std::unique_ptr<ui::PlaybackBar> MainStudioPanel::CreatePlaybackBar() const {
  return std::make_unique<ui::PlaybackBar>(Host(StudioTexts::kPlaybackHost));
}

std::unique_ptr<ui::SkeletonOptionsView> MainStudioPanel::CreateOptionsView(const SkeletonOptions& source) {
  auto view = std::make_unique<ui::SkeletonOptionsView>();
  // Building comes before the return, so the caller never holds a view without its host. The view
  // is given this panel as well, which ties its use to the panel's lifetime.
  view->Build(Host(StudioTexts::kOptionsHost), source, *this);
  return view;
}

}  // namespace appweave
