#include "app/core/PreviewProfileWatch.h"

#include <exception>
#include <string>

#include "app/core/MainController.h"
#include "app/core/TakeDetails.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/core/Object.h"

namespace appweave {

bool PreviewProfileWatch::IsCalibrating() const { return Controller->Mode == 2; }

void PreviewProfileWatch::Apply() {
  for (const auto& object : PreviewObjects) {
    if (object) engine::Object::Destroy(object);
  }
  PreviewObjects.clear();
  if (Controller->Mode == 2) {
    TakeDetails profile;
    profile.Name = kProfileName;
    // The preview only decorates calibration: a character that cannot be built is logged, and the
    // watch goes on so that the next calibration tries again.
    try {
      const CharacterParts preview = Controller->BuildProfileCharacter(profile);
      if (preview.Object) PreviewObjects.push_back(preview.Object);
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string("Could not build the calibration preview: ") + e.what());
    }
  }
  Controller->UpdateOverlayTargets();
}

}  // namespace appweave
