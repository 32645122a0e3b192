// `ThumbnailCapture`: turns the finished screen image into a small texture 512 pixels wide. A
// capture grabs the whole screen at the end of the frame, scales it down, runs it `iterations`
// times through `filterMaterial` (each pass copied back) and reads the result into `thumbnail`,
// a readable Texture2D kept and reused while its size still fits. Main thread only.
#pragma once

#include <cstdint>

#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/Texture2D.h"

namespace appweave {

class ThumbnailCapture : public engine::MonoBehaviour {
 public:
  static constexpr int kThumbnailWidth = 512;

  ThumbnailCapture() = default;
  ThumbnailCapture(const ThumbnailCapture& other) = default;

  // Applied in every filter repetition; required (set in the scene).
  engine::Ref<engine::Material> filterMaterial;
  // The last result; replaced only when the thumbnail height changes. Owned by the component.
  engine::Ref<engine::Texture2D> thumbnail;
  // Filter repetitions; 0 or fewer reads the scaled screen unfiltered.
  int32_t iterations = 5;

  // A new capture routine of two steps: the first takes a temporary texture of screen size and
  // waits for the end of the frame; the second grabs, scales, filters and reads back. Run it as
  // a coroutine (or yield it from one); when it ends, `thumbnail` holds the new image. Captures
  // may overlap, each with its own temporaries. Without a filter material the second step
  // releases its temporaries and fails with the engine's null-reference error, `thumbnail` kept.
  // A routine that is stopped or fails returns its temporaries to the pool as well.
  engine::IEnumerator Capture();

  // The thumbnail height for a screen: 512 x ceil(height / width), the division in float32.
  static int ThumbnailHeight(int screenWidth, int screenHeight);

 protected:
  void OnDestroy() override;
};

}  // namespace appweave
