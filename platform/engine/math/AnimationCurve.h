#pragma once
// A curve of keyframes with tangents, evaluated piecewise: cubic Hermite between keys (or a cubic
// Bezier in time and value where a key is weighted), held before the first and after the last key
// unless a wrap mode repeats it.

#include <initializer_list>
#include <span>
#include <vector>

namespace engine {

// How a curve continues before its first and after its last key. Default, Once, Clamp and
// ClampForever all hold the end value.
enum class WrapMode { Default = 0, Once = 1, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

// Which tangent sides of a key use their weight (otherwise the weight is taken as 1/3, which makes
// the segment the plain Hermite cubic).
enum class WeightedMode { None = 0, In = 1, Out = 2, Both = 3 };

// One key: time (seconds or any unit), value, tangents as value per time unit on each side, and
// tangent weights (fractions of the segment length) used only where weightedMode says so.
// An infinite tangent makes the segment it bounds a step (the earlier key's value).
struct Keyframe {
  float time = 0.0f;
  float value = 0.0f;
  float inTangent = 0.0f;
  float outTangent = 0.0f;
  float inWeight = 0.0f;
  float outWeight = 0.0f;
  WeightedMode weightedMode = WeightedMode::None;

  constexpr Keyframe() = default;
  constexpr Keyframe(float timeIn, float valueIn) : time(timeIn), value(valueIn) {}
  constexpr Keyframe(float timeIn, float valueIn, float inTangentIn, float outTangentIn)
      : time(timeIn), value(valueIn), inTangent(inTangentIn), outTangent(outTangentIn) {}
  constexpr Keyframe(float timeIn, float valueIn, float inTangentIn, float outTangentIn, float inWeightIn,
                     float outWeightIn)
      : time(timeIn), value(valueIn), inTangent(inTangentIn), outTangent(outTangentIn),
        inWeight(inWeightIn), outWeight(outWeightIn), weightedMode(WeightedMode::Both) {}
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  // Keys in any order; they are sorted by time (stable for equal times).
  explicit AnimationCurve(std::vector<Keyframe> keys);
  AnimationCurve(std::initializer_list<Keyframe> keys) : AnimationCurve(std::vector<Keyframe>(keys)) {}

  // Straight line through (timeStart, valueStart) and (timeEnd, valueEnd); with timeStart ==
  // timeEnd a single key at (timeStart, valueStart).
  static AnimationCurve Linear(float timeStart, float valueStart, float timeEnd, float valueEnd);
  // Flat curve of value between the two times.
  static AnimationCurve Constant(float timeStart, float timeEnd, float value);
  // S-curve with zero tangents at both ends (a single key when the times are equal).
  static AnimationCurve EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd);

  // Value at time. No keys give 0, one key gives its value. Times outside the keys follow the
  // wrap modes (held by default).
  float Evaluate(float time) const;

  std::span<const Keyframe> keys() const { return keys_; }
  // Replaces all keys (sorted by time as in the constructor).
  void SetKeys(std::vector<Keyframe> keys);
  int length() const { return static_cast<int>(keys_.size()); }
  // Key by index; out-of-range indices throw std::out_of_range.
  const Keyframe& operator[](int index) const;

  // Inserts key in time order and returns its index, or -1 when a key already has that time.
  int AddKey(const Keyframe& key);
  // The same for a key at (time, value) whose in and out tangents are made smooth (equal) from
  // its neighbours at insertion: the mean of the slopes to the previous and next key between two
  // keys, the slope to the one neighbour at either end, flat when it is the only key. The
  // neighbours' own tangents are left as they are.
  int AddKey(float time, float value);
  // Replaces key index with key (re-sorted) and returns its new index. When another key already
  // has key.time, the moved key keeps its old time instead. Out-of-range indices throw
  // std::out_of_range.
  int MoveKey(int index, const Keyframe& key);
  // Out-of-range indices throw std::out_of_range.
  void RemoveKey(int index);

  WrapMode preWrapMode() const { return preWrapMode_; }
  WrapMode postWrapMode() const { return postWrapMode_; }
  void SetPreWrapMode(WrapMode mode) { preWrapMode_ = mode; }
  void SetPostWrapMode(WrapMode mode) { postWrapMode_ = mode; }

  friend bool operator==(const AnimationCurve& a, const AnimationCurve& b);

 private:
  std::vector<Keyframe> keys_;
  WrapMode preWrapMode_ = WrapMode::ClampForever;
  WrapMode postWrapMode_ = WrapMode::ClampForever;
};

}  // namespace engine
