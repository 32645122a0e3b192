#pragma once
// Rotation quaternion (x, y, z, w) with the engine's conventions: left-handed space, angles in
// degrees, a * b applies b first (Hamilton product), q * v rotates v.
//
// Euler(x, y, z) rotates about z, then about x, then about y (world axes), i.e.
// Euler(x, y, z) == Euler(0, y, 0) * Euler(x, 0, 0) * Euler(0, 0, z).
// == is "the same rotation within rounding": Dot(a, b) > 0.999999 (note q and -q compare unequal,
// as in the engine).

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/engine/math/Vector3.h"

namespace engine {

struct Quaternion {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  float w = 0.0f;

  static constexpr float kEpsilon = 0.000001f;

  // A default Quaternion is all zero (not identity), as in the engine.
  constexpr Quaternion() = default;
  constexpr Quaternion(float xIn, float yIn, float zIn, float wIn) : x(xIn), y(yIn), z(zIn), w(wIn) {}

  static const Quaternion identity;

  // Component by index 0..3 (x, y, z, w); other indices throw std::out_of_range.
  float operator[](int index) const;
  float& operator[](int index);
  void Set(float newX, float newY, float newZ, float newW) { x = newX; y = newY; z = newZ; w = newW; }

  // Rotation from Euler angles in degrees (order z, x, y; see above).
  static Quaternion Euler(float xDeg, float yDeg, float zDeg);
  static Quaternion Euler(Vector3 eulerDeg) { return Euler(eulerDeg.x, eulerDeg.y, eulerDeg.z); }
  // The same rotation from Euler angles already in radians (Euler multiplies by Mathf::Deg2Rad
  // and calls this).
  static Quaternion FromEulerRadians(Vector3 eulerRad);
  // Euler angles in degrees, each in [0, 360), such that Euler(eulerAngles()) is this rotation.
  // At gimbal lock (x = +-90) z is 0 and the whole turn about the vertical goes to y.
  Vector3 eulerAngles() const;
  void SetEulerAngles(Vector3 eulerDeg) { *this = Euler(eulerDeg); }

  // Rotation of angleDeg degrees about axis (any length; a zero axis gives identity).
  static Quaternion AngleAxis(float angleDeg, Vector3 axis);
  // Angle in degrees [0, 360] and unit axis of this rotation. For (near) identity the axis is
  // (1, 0, 0). The quaternion is normalised first.
  void ToAngleAxis(float& angleDeg, Vector3& axis) const;
  // As ToAngleAxis with the angle in radians [0, 2 pi].
  void ToAngleAxisRadians(float& angleRad, Vector3& axis) const;

  // Rotation whose forward (+z) is along `forward` and whose up is as close to `upwards` as
  // possible. A zero forward logs "Look rotation viewing vector is zero" through MathLog and gives
  // identity; an up parallel to forward gives the shortest turn from +z to forward.
  static Quaternion LookRotation(Vector3 forward, Vector3 upwards = Vector3::up);
  void SetLookRotation(Vector3 view, Vector3 up = Vector3::up) { *this = LookRotation(view, up); }
  // Shortest rotation turning direction from onto direction to. Opposite directions turn 180
  // degrees about an axis perpendicular to from; a zero input gives identity.
  static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
  void SetFromToRotation(Vector3 from, Vector3 to) { *this = FromToRotation(from, to); }

  // Conjugate: the inverse of a unit quaternion.
  static constexpr Quaternion Inverse(Quaternion q) { return {-q.x, -q.y, -q.z, q.w}; }
  static constexpr float Dot(Quaternion a, Quaternion b) { return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w; }
  // Angle in degrees [0, 180] between two rotations (uses min(|dot|, 1)); 0 when they compare ==.
  static float Angle(Quaternion a, Quaternion b);

  // Normalised linear blend along the short arc; Lerp clamps t to [0, 1].
  static Quaternion Lerp(Quaternion a, Quaternion b, float t);
  static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
  // Spherical blend along the short arc, unit result; Slerp clamps t to [0, 1].
  static Quaternion Slerp(Quaternion a, Quaternion b, float t);
  static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
  // Turns from toward to by at most maxDegreesDelta.
  static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);

  // Unit quaternion, or identity when the length is below Mathf::Epsilon.
  static Quaternion Normalize(Quaternion q);
  Quaternion normalized() const { return Normalize(*this); }
  void Normalize() { *this = Normalize(*this); }

  // "(0.00000, 0.00000, 0.00000, 1.00000)" or with a numeric format (see NumberText.h).
  std::string ToString() const { return ToString("F5"); }
  std::string ToString(std::string_view format) const;

  // Hamilton product: the rotation that applies b first, then a.
  friend constexpr Quaternion operator*(Quaternion a, Quaternion b) {
    return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
            a.w * b.y + a.y * b.w + a.z * b.x - a.x * b.z,
            a.w * b.z + a.z * b.w + a.x * b.y - a.y * b.x,
            a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
  }
  constexpr Quaternion& operator*=(Quaternion b) { *this = *this * b; return *this; }
  // Rotates point by q (q is expected to be unit length).
  friend Vector3 operator*(Quaternion q, Vector3 point);
  friend constexpr bool operator==(Quaternion a, Quaternion b) { return Dot(a, b) > 1.0f - kEpsilon; }
};

inline constexpr Quaternion Quaternion::identity{0.0f, 0.0f, 0.0f, 1.0f};

// Writes the shortest round-trip text of each number (diagnostics and test failure messages).
std::ostream& operator<<(std::ostream& os, const Quaternion& value);

}  // namespace engine
