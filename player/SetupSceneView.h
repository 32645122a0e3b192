// `SetupSceneView`: the set-up scene's builder behaviour. It lays out what the service set-up
// page's scene holds: the page's UI document (the page frame with the guided footer in its
// footer part) with its page panel, guided flow panel and backdrop, and the page transition
// overlay on its own document, both on one panel the size of the screen. The page starts the
// guided service set-up when no service is set up (or when asked again). Main thread only.
#pragma once

#include <memory>

#include "app/ui/pages/ServiceSetupPanel.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/ui/PanelSettings.h"

namespace appweave::player {

class SetupSceneView : public engine::MonoBehaviour {
 public:
  // Set for a run (--discovery-port): the set-up's discovery asks 127.0.0.1 on this port and
  // nothing else; 0 leaves it on the network's multicast DNS.
  static inline int DiscoveryPort = 0;

  engine::Ref<ui::ServiceSetupPanel> Page() const { return page_; }

 protected:
  void Awake() override;

 private:
  std::shared_ptr<engine::PanelSettings> settings_;
  engine::Ref<ui::ServiceSetupPanel> page_;
};

}  // namespace appweave::player
