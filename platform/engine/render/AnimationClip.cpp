/*
 * Creates clips and poses a hierarchy from their curves. Sampling resolves each curve's path to a
 * transform, then lets KeyPair choose two keys and a fraction for each channel, which are blended
 * and written as local values.
 */
#include "platform/engine/render/AnimationClip.h"

#include <algorithm>
#include <utility>

#include "platform/engine/core/Transform.h"

namespace engine {

Ref<AnimationClip> AnimationClip::Create(std::string name) {
  auto clip = std::make_shared<AnimationClip>();
  clip->SetName(std::move(name));
  return Ref<AnimationClip>(std::move(clip));
}

namespace {

// The key pair around time and the blend fraction; false for a track that cannot be sampled.
template <class T>
bool KeyPair(const KeyTrack<T>& track, float time, size_t& k0, size_t& k1, float& t) {
  const size_t keys = track.times.size();
  if (keys == 0 || track.values.size() != keys) return false;
  // upper_bound finds the first key later than time: with keys at 0, 1 and 3, time 2 gives k1 = 2,
  // k0 = 1 and t = 0.5.
  const auto upper = std::upper_bound(track.times.begin(), track.times.end(), time);
  k1 = static_cast<size_t>(upper - track.times.begin());
  k0 = k1 == 0 ? 0 : k1 - 1;
  // At or past the last key both indices meet on it, and before the first key both are 0; the zero
  // span then makes t 0 instead of dividing by zero.
  if (k1 >= keys) k1 = keys - 1;
  const float span = track.times[k1] - track.times[k0];
  t = span > 0.0f ? (time - track.times[k0]) / span : 0.0f;
  return true;
}

}  // namespace

void AnimationClip::SampleAnimation(const Ref<GameObject>& root, float time) const {
  if (!root) return;
  for (const TransformCurve& curve : curves_) {
    const Ref<Transform> target = curve.path.empty() ? root->transform() : root->transform()->Find(curve.path);
    if (!target) continue;
    size_t k0 = 0;
    size_t k1 = 0;
    float t = 0.0f;
    if (KeyPair(curve.positions, time, k0, k1, t)) {
      target->SetLocalPosition(Vector3::Lerp(curve.positions.values[k0], curve.positions.values[k1], t));
    }
    if (KeyPair(curve.rotations, time, k0, k1, t)) {
      target->SetLocalRotation(Quaternion::Slerp(curve.rotations.values[k0], curve.rotations.values[k1], t));
    }
    if (KeyPair(curve.scales, time, k0, k1, t)) {
      target->SetLocalScale(Vector3::Lerp(curve.scales.values[k0], curve.scales.values[k1], t));
    }
  }
}

}  // namespace engine
