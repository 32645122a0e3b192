// The hand input controller as an engine behaviour: at start it makes sure the discovery
// responder announces the hand port, every frame it follows the hand source setting and processes
// the queued frames on real time, and when disabled or destroyed it stops the receiver.
#pragma once

#include "app/tracking/HandInputController.h"
#include "platform/engine/core/MonoBehaviour.h"

namespace appweave {

class HandInputComponent : public engine::MonoBehaviour {
 public:
  HandInputComponent() = default;
  HandInputController& Controller() { return controller_; }

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  HandInputController controller_;
};

}  // namespace appweave
