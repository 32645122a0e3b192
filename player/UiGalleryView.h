// `UiGalleryView`: the gallery scene's one behaviour. It shows the framework's controls in a page
// frame on a panel the size of the screen (the gallery document), binds the slider row (a twist
// angle from -90 to 90 degrees with its fill mark) and the on/off bar (the application settings'
// options), fills the row list and the list view with a few rows, binds the studio's playback
// bar, skeleton options and range graph (on the default body profile), the configuration editor
// and the joint set-up diagrams, and keeps the panel's size with the screen's. A script then
// clicks, drags and photographs the controls by name. Main thread only.
#pragma once

#include <array>
#include <memory>

#include "app/solver_gen1/StageKinematics.h"
#include "app/ui/framework/OnOffButtonBar.h"
#include "app/ui/framework/PlaybackBar.h"
#include "app/ui/framework/RangeGraphControl.h"
#include "app/ui/framework/RowListController.h"
#include "app/ui/framework/SkeletonOptionsView.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/ConfigEditorPanel.h"
#include "app/ui/studio/PropertyRowsPanel.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/ui/Panel.h"

namespace appweave::player {

class UiGalleryView : public engine::MonoBehaviour {
 public:
  static constexpr const char* kDocumentPath = "UI/Framework/UiGallery.xml";

  engine::Panel* panel() const { return panel_.get(); }

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void FillLists();
  // The slider row and the on/off bar, when the document has them.
  void BindFrameworkControls();
  void BindStudioControls();
  // The configuration editor on the default body profile and the three diagrams of a humanoid's
  // joint set-up, when the document has their hosts.
  void BindStudioEditor();

  std::unique_ptr<engine::Panel> panel_;
  std::unique_ptr<RowListController> rowList_;
  std::unique_ptr<ui::OnOffButtonBar> onOffBar_;
  std::unique_ptr<ui::PlaybackBar> playbackBar_;
  std::unique_ptr<ui::SkeletonOptionsView> optionsView_;
  std::unique_ptr<ui::RangeGraphControl> rangeGraph_;
  ScaledValueRef profile_;
  // Owns the options' slider bindings; disabled, as the gallery's panel has no document of its own.
  engine::Ref<ui::UiPanelBase> bindingOwner_;
  std::unique_ptr<ConfigEditorPanel> configEditor_;
  std::array<std::unique_ptr<PropertyRowsPanel>, 3> diagrams_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

}  // namespace appweave::player
