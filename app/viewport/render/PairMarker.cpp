/*
 * Turns a pair of ground points and a pair of confidences into the position and visibility of two
 * coloured copies of one template. Start fills Markers, and SetPoses needs that done first because
 * it dereferences both transforms.
 */
#include "app/viewport/render/PairMarker.h"

#include "app/foundation/CommonExtensionsTransform.h"
#include "app/foundation/TransformUtil.h"
#include "app/foundation/VectorExt.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/render/Renderer.h"

namespace appweave {

namespace {

engine::Ref<engine::Transform> CopyInColour(const engine::Ref<engine::GameObject>& templ,
                                            const engine::Ref<engine::Transform>& parent, const engine::Color& colour) {
  const engine::Ref<engine::GameObject> copy = engine::Object::Instantiate(templ, parent, false);
  // The renderer's own material instance, so the two copies differ.
  copy->GetComponent<engine::Renderer>()->material()->SetColor(colour);
  return copy->transform();
}

}  // namespace

void PairMarker::Start() {
  const engine::Ref<engine::Transform> self = transform();
  Markers = {CopyInColour(Template, self, ColorA), CopyInColour(Template, self, ColorB)};
  // Comes last, so both copies are taken from the template as it was set up.
  Template->SetActive(false);
}

// x drives the first marker and y the second: (0.7, 0.5) shows only the first. A NaN fails the
// comparison and hides its marker.
void PairMarker::SetVisibleByConfidence(engine::Vector2 confidence) {
  TransformUtil::SetActive(Markers.first, confidence.x >= kVisibleConfidence);
  TransformUtil::SetActive(Markers.second, confidence.y >= kVisibleConfidence);
}

void PairMarker::PlaceOnGround(const engine::Ref<engine::Transform>& t, const engine::Vector3& p) {
  t->SetPosition(VectorExt::WithY(p, 0.0f));
  // Rotation and scale are rewritten on every call, so a parent turned or rescaled since the last
  // one is compensated for.
  t->SetRotation(engine::Quaternion::identity);
  CommonExtensions::SetWorldScale(t, engine::Vector3::one);
}

void PairMarker::SetPoses(const engine::Vector3& first, const engine::Vector3& second) {
  PlaceOnGround(Markers.first, first);
  PlaceOnGround(Markers.second, second);
}

}  // namespace appweave
