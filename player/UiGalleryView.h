// `UiGalleryView`: the gallery scene's one behaviour. It shows the framework's controls in a page
// frame on a panel the size of the screen (the gallery document), fills the row list and the
// list view with a few rows, and keeps the panel's size with the screen's. A script then clicks,
// drags and photographs the controls by name. Main thread only.
#pragma once

#include <memory>

#include "app/ui/framework/RowListController.h"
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

  std::unique_ptr<engine::Panel> panel_;
  std::unique_ptr<RowListController> rowList_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
};

}  // namespace appweave::player
