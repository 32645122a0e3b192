// `PreviewProfileWatch`: shows a character of the default body proportions while an actor profile
// is being calibrated (controller mode 2), and removes it when the mode changes. Main thread only.
#pragma once

#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Ref.h"

namespace appweave {

class MainController;

class PreviewProfileWatch {
 public:
  // Name of the preview's profile.
  static constexpr const char* kProfileName = "Calibration preview";

  explicit PreviewProfileWatch(engine::Ref<MainController> controller) : Controller(std::move(controller)) {}

  engine::Ref<MainController> Controller;
  std::vector<engine::Ref<engine::GameObject>> PreviewObjects;

  // The watched value: the controller calibrates.
  bool IsCalibrating() const;
  // The reaction: destroys the previous preview; in calibration builds a new one (a failed build is
  // logged and leaves no preview); then refreshes the bone overlay's targets.
  void Apply();
};

}  // namespace appweave
