// `StartPageView`: the start scene. It lays the start page into a page frame's header layer on a
// panel the size of the screen (the frame's footer, with the announcements, above it), with the
// page message presenter above them, and puts the web client, the start page and its
// announcements on the page's object; the start page then runs its chain against the
// web service that STUDIO_WEB_BASE_URL names. A script clicks, types and photographs it by name.
// Main thread only.
#pragma once

#include <memory>

#include "app/ui/pages/StartPagePanel.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/ui/PanelSettings.h"

namespace appweave::player {

class StartPageView : public engine::MonoBehaviour {
 public:
  static constexpr const char* kFrameDocument = "UI/Pages/StartScene.xml";

  engine::Ref<ui::StartPagePanel> page() const { return page_; }

 protected:
  void Awake() override;

 private:
  std::shared_ptr<engine::PanelSettings> settings_;
  engine::Ref<ui::StartPagePanel> page_;
};

}  // namespace appweave::player
