#pragma once
// A transform animation as plain data: per animated transform (named by its path below the
// animated object, "" for the object itself) and per channel (local position, rotation, scale)
// key times in seconds with one value per key; a channel without keys is not animated.
// SampleAnimation poses a hierarchy at a time. Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Object.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

template <class T>
struct KeyTrack {
  std::vector<float> times;  // seconds, ascending
  std::vector<T> values;     // one per time

  bool empty() const { return times.empty(); }
};

struct TransformCurve {
  std::string path;  // '/'-separated child names from the animated object
  KeyTrack<Vector3> positions;
  KeyTrack<Quaternion> rotations;
  KeyTrack<Vector3> scales;
};

class AnimationClip final : public Object {
 public:
  AnimationClip() = default;
  AnimationClip(const AnimationClip& other) = default;
  ~AnimationClip() override = default;

  static Ref<AnimationClip> Create(std::string name);

  float length() const { return length_; }  // seconds
  void SetLength(float seconds) { length_ = seconds; }
  float frameRate() const { return frameRate_; }  // keys per second the clip was made at
  void SetFrameRate(float value) { frameRate_ = value; }
  const std::vector<TransformCurve>& curves() const { return curves_; }
  void SetCurves(std::vector<TransformCurve> curves) { curves_ = std::move(curves); }

  // Poses every animated transform found below root at time (clamped to each track's keys):
  // positions and scales blend linearly, rotations spherically between the two keys around
  // time. Curves whose path names no transform, and tracks whose value count differs from their
  // key count, are skipped.
  void SampleAnimation(const Ref<GameObject>& root, float time) const;

 private:
  float length_ = 0.0f;
  float frameRate_ = 60.0f;
  std::vector<TransformCurve> curves_;
};

}  // namespace engine
