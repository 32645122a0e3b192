/*
 * Samples and edits a curve stored as a vector of keys kept in ascending time. Bulk loads sort
 * that vector and single insertions place the key at its slot, because Evaluate finds its segment
 * by binary search. Evaluate first settles times outside the keys through Wrap, then hands the two
 * keys around the time to EvaluateSegment. Bulk loads accept several keys with the same time,
 * while AddKey refuses a second one.
 */
#include "platform/engine/math/AnimationCurve.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "platform/engine/math/Mathf.h"

namespace engine {
namespace {

// The modes are bit flags, so Both (3) answers true for In (1) as well as Out (2).
bool Has(WeightedMode mode, WeightedMode flag) {
  return (static_cast<int>(mode) & static_cast<int>(flag)) != 0;
}

// Exact comparison of each field: weights count even where weightedMode ignores them, and a key
// holding a NaN differs even from itself.
bool KeyEquals(const Keyframe& a, const Keyframe& b) {
  return a.time == b.time && a.value == b.value && a.inTangent == b.inTangent && a.outTangent == b.outTangent &&
         a.inWeight == b.inWeight && a.outWeight == b.outWeight && a.weightedMode == b.weightedMode;
}

// Stability matters for equal times: with keys at 0, 1, 1, 2, Evaluate(1) starts its segment at
// the later of the two middle keys, so their given order decides the value at the jump.
void SortByTime(std::vector<Keyframe>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Keyframe& a, const Keyframe& b) { return a.time < b.time; });
}

float Cubic(float p0, float p1, float p2, float p3, float u) {
  const float v = 1.0f - u;
  return v * v * v * p0 + 3.0f * v * v * u * p1 + 3.0f * v * u * u * p2 + u * u * u * p3;
}

// Value of the segment from k0 to k1 at time t, k0.time <= t < k1.time.
float EvaluateSegment(const Keyframe& k0, const Keyframe& k1, float t) {
  // Never zero here, since Evaluate picks k1 as a key strictly later than t and k0 as one not
  // later.
  const float dt = k1.time - k0.time;
  const float s = (t - k0.time) / dt;
  // Tangents are per time unit but s runs from 0 to 1, so they are rescaled: a tangent of 2 over a
  // segment 0.5 long becomes 1.
  const float m0 = k0.outTangent * dt;
  const float m1 = k1.inTangent * dt;
  // Has to come before the blend, where an infinite tangent times a zero factor at s = 0 would
  // give NaN.
  if (!std::isfinite(m0) || !std::isfinite(m1)) return k0.value;  // stepped segment
  const bool weighted = Has(k0.weightedMode, WeightedMode::Out) || Has(k1.weightedMode, WeightedMode::In);
  if (!weighted) {
    // Cubic Hermite on the unit interval.
    const float s2 = s * s, s3 = s2 * s;
    // With values 0 and 10, flat tangents and s = 0.25, the k1 factor is 0.1875 - 0.03125 =
    // 0.15625, giving 1.5625.
    return (2.0f * s3 - 3.0f * s2 + 1.0f) * k0.value + (s3 - 2.0f * s2 + s) * m0 +
           (-2.0f * s3 + 3.0f * s2) * k1.value + (s3 - s2) * m1;
  }
  // Weighted: a Bezier in (time, value) whose inner control points sit at the weights' fractions of
  // the segment along the tangents. Weights of 1/3 reproduce the Hermite case exactly.
  constexpr float kThird = 1.0f / 3.0f;
  // Each side chooses on its own, so a segment with one weighted end still uses 1/3 at the other.
  const float w0 = Mathf::Clamp01(Has(k0.weightedMode, WeightedMode::Out) ? k0.outWeight : kThird);
  const float w1 = Mathf::Clamp01(Has(k1.weightedMode, WeightedMode::In) ? k1.inWeight : kThird);
  // Time along the curve is monotonic for weights in [0, 1]; bisection finds the parameter.
  float lo = 0.0f, hi = 1.0f;
  // The fixed count bounds the work whatever s is, and forty halvings go past the 24-bit precision
  // of a float near 1.
  for (int i = 0; i < 40; ++i) {
    const float mid = 0.5f * (lo + hi);
    if (Cubic(0.0f, w0, 1.0f - w1, 1.0f, mid) < s) lo = mid; else hi = mid;
  }
  const float u = 0.5f * (lo + hi);
  // The parameter found from the time cubic is reused for the value cubic; s itself would be wrong
  // here, as time does not advance evenly with u.
  return Cubic(k0.value, k0.value + w0 * m0, k1.value - w1 * m1, k1.value, u);
}

// Maps time outside [first, last] according to mode; returns false when the end value holds.
bool Wrap(WrapMode mode, float first, float last, float& time) {
  const float span = last - first;
  // Written as a negation so that a NaN span is turned away along with a zero one.
  if (!(span > 0.0f)) return false;
  if (mode == WrapMode::Loop) {
    time = first + Mathf::Repeat(time - first, span);
    return true;
  }
  if (mode == WrapMode::PingPong) {
    time = first + Mathf::PingPong(time - first, span);
    return true;
  }
  return false;
}

}  // namespace

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) : keys_(std::move(keys)) { SortByTime(keys_); }

AnimationCurve AnimationCurve::Linear(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  // A zero time difference would divide by zero below, so valueEnd is dropped.
  if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart}});
  const float tangent = (valueEnd - valueStart) / (timeEnd - timeStart);
  return AnimationCurve({Keyframe{timeStart, valueStart, 0.0f, tangent}, Keyframe{timeEnd, valueEnd, tangent, 0.0f}});
}

AnimationCurve AnimationCurve::Constant(float timeStart, float timeEnd, float value) {
  return Linear(timeStart, value, timeEnd, value);
}

AnimationCurve AnimationCurve::EaseInOut(float timeStart, float valueStart, float timeEnd, float valueEnd) {
  if (timeStart == timeEnd) return AnimationCurve({Keyframe{timeStart, valueStart}});
  return AnimationCurve({Keyframe{timeStart, valueStart, 0.0f, 0.0f}, Keyframe{timeEnd, valueEnd, 0.0f, 0.0f}});
}

// The parameter is a copy that Wrap overwrites, so the search below sees the wrapped time.
float AnimationCurve::Evaluate(float time) const {
  if (keys_.empty()) return 0.0f;
  if (keys_.size() == 1) return keys_[0].value;
  const float first = keys_.front().time;
  const float last = keys_.back().time;
  if (time < first && !Wrap(preWrapMode_, first, last, time)) return keys_.front().value;
  if (time > last && !Wrap(postWrapMode_, first, last, time)) return keys_.back().value;
  // NaN fails both range tests above and would otherwise fall through the search to the last key's
  // value.
  if (std::isnan(time)) return std::numeric_limits<float>::quiet_NaN();
  // First key strictly after time; the segment starts one before it.
  const auto next = std::upper_bound(keys_.begin(), keys_.end(), time,
                                     [](float t, const Keyframe& k) { return t < k.time; });
  if (next == keys_.end()) return keys_.back().value;  // time == last
  // Keeps next - 1 from stepping before the first key if a wrapped time lands just below it.
  if (next == keys_.begin()) return keys_.front().value;
  return EvaluateSegment(*(next - 1), *next, time);
}

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  keys_ = std::move(keys);
  SortByTime(keys_);
}

const Keyframe& AnimationCurve::operator[](int index) const {
  if (index < 0 || index >= length()) throw std::out_of_range("AnimationCurve key index out of range");
  return keys_[static_cast<std::size_t>(index)];
}

// The duplicate test is exact float equality, and a refusal leaves the curve unchanged. A
// successful insertion can invalidate references from operator[] and spans from keys().
int AnimationCurve::AddKey(const Keyframe& key) {
  for (const Keyframe& k : keys_) {
    if (k.time == key.time) return -1;
  }
  const auto at = std::upper_bound(keys_.begin(), keys_.end(), key.time,
                                   [](float t, const Keyframe& k) { return t < k.time; });
  const auto inserted = keys_.insert(at, key);
  return static_cast<int>(inserted - keys_.begin());
}

int AnimationCurve::AddKey(float time, float value) {
  const int index = AddKey(Keyframe{time, value});
  // A refused key or an only key needs no slopes; the latter keeps its default zero tangents.
  if (index < 0 || keys_.size() < 2) return index;
  const auto at = static_cast<std::size_t>(index);
  Keyframe& key = keys_[at];
  // The divisor is nonzero because AddKey has just refused any time equal to the new key's.
  auto slope = [&](const Keyframe& a, const Keyframe& b) { return (b.value - a.value) / (b.time - a.time); };
  float tangent = 0.0f;
  if (at == 0) {
    tangent = slope(key, keys_[1]);
  } else if (at + 1 == keys_.size()) {
    tangent = slope(keys_[at - 1], key);
  } else {
    // The two slopes count equally however far away the neighbours are: adding (1, 4) between (0,
    // 0) and (3, 0) gives slopes 4 and -2, so a tangent of 1.
    tangent = 0.5f * slope(keys_[at - 1], key) + 0.5f * slope(key, keys_[at + 1]);
  }
  key.inTangent = key.outTangent = tangent;
  return index;
}

int AnimationCurve::MoveKey(int index, const Keyframe& key) {
  if (index < 0 || index >= length()) throw std::out_of_range("AnimationCurve key index out of range");
  Keyframe moved = key;
  // Runs before the erase because the fallback reads the old time from the key's slot; skipping
  // index lets a key keep its own time.
  for (int i = 0; i < length(); ++i) {
    if (i != index && keys_[static_cast<std::size_t>(i)].time == key.time) {
      moved.time = keys_[static_cast<std::size_t>(index)].time;
      break;
    }
  }
  // The returned index counts the list without the old slot: with times 0, 1, 2, moving key 0 to
  // 1.5 returns 1.
  keys_.erase(keys_.begin() + index);
  return AddKey(moved);
}

void AnimationCurve::RemoveKey(int index) {
  if (index < 0 || index >= length()) throw std::out_of_range("AnimationCurve key index out of range");
  keys_.erase(keys_.begin() + index);
}

bool operator==(const AnimationCurve& a, const AnimationCurve& b) {
  // Wrap modes compare by enum value, so Once equals Clamp, but Default differs from ClampForever
  // although both hold the end value.
  return a.preWrapMode_ == b.preWrapMode_ && a.postWrapMode_ == b.postWrapMode_ &&
         std::equal(a.keys_.begin(), a.keys_.end(), b.keys_.begin(), b.keys_.end(), KeyEquals);
}

}  // namespace engine
