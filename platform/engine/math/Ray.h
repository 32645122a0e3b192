#pragma once
// Half-line from origin along a unit direction.

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/engine/math/Vector3.h"

namespace engine {

struct Ray {
  constexpr Ray() : direction_(Vector3::forward) {}
  // direction is normalised (a direction shorter than 1e-5 becomes zero).
  Ray(Vector3 origin, Vector3 direction) : origin_(origin), direction_(direction.normalized()) {}

  Vector3 origin() const { return origin_; }
  Vector3 direction() const { return direction_; }
  void SetOrigin(Vector3 origin) { origin_ = origin; }
  // Normalises as the constructor does.
  void SetDirection(Vector3 direction) { direction_ = direction.normalized(); }

  // origin + direction * distance.
  Vector3 GetPoint(float distance) const { return origin_ + direction_ * distance; }

  // "Origin: (0.00, 0.00, 0.00), Dir: (0.00, 0.00, 1.00)" or with a numeric format.
  std::string ToString() const { return ToString("F2"); }
  std::string ToString(std::string_view format) const;

 private:
  Vector3 origin_;
  Vector3 direction_;
};

// Writes the shortest round-trip text of each number (diagnostics and test failure messages).
std::ostream& operator<<(std::ostream& os, const Ray& value);

}  // namespace engine
