#pragma once
// Colour gradient over [0, 1]: colour keys give rgb, alpha keys give alpha, each evaluated on its
// own. A new Gradient is opaque white at both ends.

#include <span>
#include <vector>

#include "platform/engine/math/Color.h"

namespace engine {

struct GradientColorKey {
  Color color;        // alpha of this colour is ignored
  float time = 0.0f;  // in [0, 1]
};

struct GradientAlphaKey {
  float alpha = 1.0f;
  float time = 0.0f;  // in [0, 1]
};

// Blend interpolates linearly between neighbouring keys; Fixed holds each key's value over the
// stretch up to its time (so a time maps to the first key at or after it). PerceptualBlend is
// evaluated as Blend.
enum class GradientMode { Blend = 0, Fixed = 1, PerceptualBlend = 2 };

class Gradient {
 public:
  Gradient();

  // Colour at time (clamped to [0, 1]); before the first key / after the last the end key holds.
  // With no colour keys rgb is white; with no alpha keys alpha is 1.
  Color Evaluate(float time) const;

  // Replaces both key lists (each sorted by time, stable).
  void SetKeys(std::vector<GradientColorKey> colorKeys, std::vector<GradientAlphaKey> alphaKeys);
  std::span<const GradientColorKey> colorKeys() const { return colorKeys_; }
  std::span<const GradientAlphaKey> alphaKeys() const { return alphaKeys_; }
  void SetColorKeys(std::vector<GradientColorKey> keys);
  void SetAlphaKeys(std::vector<GradientAlphaKey> keys);
  // Replaces both key lists by copies of the given keys, reusing the lists' storage: once the
  // capacity is there, setting keys allocates nothing (for per-repaint use).
  void AssignKeys(std::span<const GradientColorKey> colorKeys,
                  std::span<const GradientAlphaKey> alphaKeys);

  GradientMode mode() const { return mode_; }
  void SetMode(GradientMode mode) { mode_ = mode; }

  friend bool operator==(const Gradient& a, const Gradient& b);

 private:
  std::vector<GradientColorKey> colorKeys_;
  std::vector<GradientAlphaKey> alphaKeys_;
  GradientMode mode_ = GradientMode::Blend;
};

}  // namespace engine
