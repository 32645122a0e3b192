#include "platform/engine/math/Gradient.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

template <typename Key>
void SortByTime(std::vector<Key>& keys) {
  std::stable_sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) { return a.time < b.time; });
}

// Evaluates one key channel (colour or alpha) at t in [0, 1]. Blend interpolates between the
// neighbouring keys with lerp(a, b, f); Fixed takes the first key at or after t.
template <typename Key, typename Value, typename Lerp>
Value EvaluateKeys(const std::vector<Key>& keys, float t, GradientMode mode, Value (*valueOf)(const Key&),
                   Lerp lerp) {
  if (t <= keys.front().time) return valueOf(keys.front());
  if (t >= keys.back().time) return valueOf(keys.back());
  if (mode == GradientMode::Fixed) {
    const auto at = std::lower_bound(keys.begin(), keys.end(), t,
                                     [](const Key& k, float time) { return k.time < time; });
    return at != keys.end() ? valueOf(*at) : valueOf(keys.back());
  }
  // keys.front().time < t < keys.back().time, so both neighbours exist, unless a NaN key time
  // breaks the order; then the search can end at either end and the end key is taken.
  const auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                     [](float time, const Key& k) { return time < k.time; });
  if (next == keys.end()) return valueOf(keys.back());
  if (next == keys.begin()) return valueOf(keys.front());
  const Key& k0 = *(next - 1);
  const Key& k1 = *next;
  const float f = (t - k0.time) / (k1.time - k0.time);
  return lerp(valueOf(k0), valueOf(k1), f);
}

Color ColorOf(const GradientColorKey& k) { return k.color; }
float AlphaOf(const GradientAlphaKey& k) { return k.alpha; }

}  // namespace

Gradient::Gradient()
    : colorKeys_{{Color::white, 0.0f}, {Color::white, 1.0f}}, alphaKeys_{{1.0f, 0.0f}, {1.0f, 1.0f}} {}

Color Gradient::Evaluate(float time) const {
  const float t = std::isnan(time) ? 0.0f : Mathf::Clamp01(time);  // NaN has no place: the start
  Color c = Color::white;
  if (!colorKeys_.empty()) {
    c = EvaluateKeys(colorKeys_, t, mode_, &ColorOf,
                     [](Color a, Color b, float f) { return Color::LerpUnclamped(a, b, f); });
  }
  float alpha = 1.0f;
  if (!alphaKeys_.empty()) {
    alpha = EvaluateKeys(alphaKeys_, t, mode_, &AlphaOf,
                         [](float a, float b, float f) { return Mathf::LerpUnclamped(a, b, f); });
  }
  return {c.r, c.g, c.b, alpha};
}

void Gradient::SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys) {
  SetColorKeys(std::move(colorKeys));
  SetAlphaKeys(std::move(alphaKeys));
}

void Gradient::SetColorKeys(std::vector<GradientColorKey> keys) {
  colorKeys_ = std::move(keys);
  SortByTime(colorKeys_);
}

void Gradient::SetAlphaKeys(std::vector<GradientAlphaKey> keys) {
  alphaKeys_ = std::move(keys);
  SortByTime(alphaKeys_);
}

void Gradient::AssignKeys(std::span<const GradientColorKey> colorKeys,
                          std::span<const GradientAlphaKey> alphaKeys) {
  colorKeys_.assign(colorKeys.begin(), colorKeys.end());
  alphaKeys_.assign(alphaKeys.begin(), alphaKeys.end());
  // Insertion sort: stable like SortByTime, but std::stable_sort may take a temporary buffer.
  const auto insertionSort = [](auto& keys) {
    for (size_t i = 1; i < keys.size(); ++i) {
      for (size_t j = i; j > 0 && keys[j].time < keys[j - 1].time; --j) std::swap(keys[j], keys[j - 1]);
    }
  };
  insertionSort(colorKeys_);
  insertionSort(alphaKeys_);
}

bool operator==(const Gradient& a, const Gradient& b) {
  if (a.mode_ != b.mode_ || a.colorKeys_.size() != b.colorKeys_.size() ||
      a.alphaKeys_.size() != b.alphaKeys_.size()) {
    return false;
  }
  for (std::size_t i = 0; i < a.colorKeys_.size(); ++i) {
    const GradientColorKey& x = a.colorKeys_[i];
    const GradientColorKey& y = b.colorKeys_[i];
    if (x.time != y.time || x.color.r != y.color.r || x.color.g != y.color.g || x.color.b != y.color.b ||
        x.color.a != y.color.a) {
      return false;
    }
  }
  for (std::size_t i = 0; i < a.alphaKeys_.size(); ++i) {
    if (a.alphaKeys_[i].time != b.alphaKeys_[i].time || a.alphaKeys_[i].alpha != b.alphaKeys_[i].alpha) return false;
  }
  return true;
}

}  // namespace engine
