// `BackdropCapture`: a page's blurred picture of the screen, shown behind the page's content when
// it opens. Panels are drawn by the UI rasteriser, not composited into the screen, so the capture
// draws the chosen panel over the screen's camera image, then shrinks and blurs the result with
// plain Blit passes on temporary render textures and reads it back into `texture`.
//
// Main thread only; the routine runs at the end of a frame, after the cameras rendered.
#pragma once

#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Texture2D.h"

namespace engine {
class Panel;
}  // namespace engine

namespace appweave {

class BackdropCapture : public engine::MonoBehaviour {
 public:
  // The last capture (missing before the first).
  engine::Ref<engine::Texture2D> texture;
  // The panel drawn over the camera image; none: the camera image alone. Not owned.
  engine::Panel* SourcePanel = nullptr;
  // Halvings of the screen size before blurring (0..8).
  int DownsampleSteps = 2;
  // Blur passes: each shrinks the picture to half and scales it back up with bilinear filtering.
  int BlurPasses = 2;

  // Unstarted routine: waits for the end of the frame, captures once into `texture`, ends.
  engine::IEnumerator CaptureRoutine();

  // The capture itself, at once (the routine's second step).
  void CaptureNow();

 private:
  static engine::IEnumerator CaptureSteps(engine::Ref<BackdropCapture> self);
  engine::Ref<engine::Material> blend_;
};

}  // namespace appweave
