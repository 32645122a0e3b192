/*
 * Integer counterpart of Vector3, doing its arithmetic per component in int and passing through
 * float only for lengths and conversions. Set, Clamp, the compound operators and the writable
 * index operator change the vector in place, while the static helpers and binary operators return
 * their result. Vector3 input comes back to integers through the floor, ceil or round helpers, so
 * the caller picks the rounding.
 */
#pragma once
// Three-component integer vector (x, y, z); == is exact.

#include <iosfwd>
#include <string>
#include <string_view>

#include "platform/engine/math/Mathf.h"
#include "platform/engine/math/Vector2Int.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

struct Vector3Int {
  int x = 0;
  int y = 0;
  int z = 0;

  constexpr Vector3Int() = default;
  constexpr Vector3Int(int xIn, int yIn, int zIn) : x(xIn), y(yIn), z(zIn) {}
  constexpr Vector3Int(int xIn, int yIn) : x(xIn), y(yIn), z(0) {}
  // Widening to float is implicit, as in the engine; narrowing goes through the rounding helpers.
  constexpr operator Vector3() const {
    // A float holds every integer exactly only up to 16777216 in magnitude, so 16777217 arrives as
    // 16777216.
    return {static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)};
  }
  // Drops z, and the cast has to be written out: (4, 5, 6) becomes (4, 5).
  explicit constexpr operator Vector2Int() const { return {x, y}; }

  // Only declared here because the struct is still incomplete at this point; the definitions
  // follow the closing brace.
  static const Vector3Int zero, one, up, down, left, right, forward, back;

  // Component by index 0..2; other indices throw std::out_of_range.
  int operator[](int index) const;
  // Hands out a reference to the member itself, so v[1] = 5 writes y.
  int& operator[](int index);
  void Set(int newX, int newY, int newZ) { x = newX; y = newY; z = newZ; }

  // Computed wholly in int, so the sum of squares has to stay within 2147483647; three components
  // of 26754 still fit, three of 26755 do not.
  int sqrMagnitude() const { return x * x + y * y + z * z; }
  // The squares are summed in int before the cast, so the bound of sqrMagnitude applies here too.
  float magnitude() const { return Mathf::Sqrt(static_cast<float>(x * x + y * y + z * z)); }
  // (1, 2, 3) and (1, 5, 7) differ by (0, -3, -4), which gives 5.
  static float Distance(Vector3Int a, Vector3Int b) { return (a - b).magnitude(); }
  static constexpr Vector3Int Min(Vector3Int a, Vector3Int b) {
    return {Mathf::Min(a.x, b.x), Mathf::Min(a.y, b.y), Mathf::Min(a.z, b.z)};
  }
  static constexpr Vector3Int Max(Vector3Int a, Vector3Int b) {
    return {Mathf::Max(a.x, b.x), Mathf::Max(a.y, b.y), Mathf::Max(a.z, b.z)};
  }
  static constexpr Vector3Int Scale(Vector3Int a, Vector3Int b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  // Each component clamped into [min, max] of the same component.
  void Clamp(Vector3Int min, Vector3Int max) {
    x = Mathf::Clamp(x, min.x, max.x);
    y = Mathf::Clamp(y, min.y, max.y);
    z = Mathf::Clamp(z, min.z, max.z);
  }
  // Negative values go down, so -1.5 becomes -2, whereas a plain cast to int would give -1.
  static Vector3Int FloorToInt(Vector3 v) {
    return {Mathf::FloorToInt(v.x), Mathf::FloorToInt(v.y), Mathf::FloorToInt(v.z)};
  }
  static Vector3Int CeilToInt(Vector3 v) {
    return {Mathf::CeilToInt(v.x), Mathf::CeilToInt(v.y), Mathf::CeilToInt(v.z)};
  }
  // Halves to even.
  static Vector3Int RoundToInt(Vector3 v) {
    return {Mathf::RoundToInt(v.x), Mathf::RoundToInt(v.y), Mathf::RoundToInt(v.z)};
  }

  // "(1, 2, 3)" or with a numeric format per component (see NumberText.h).
  std::string ToString() const { return ToString({}); }
  std::string ToString(std::string_view format) const;

  constexpr Vector3Int& operator+=(Vector3Int o) { x += o.x; y += o.y; z += o.z; return *this; }
  constexpr Vector3Int& operator-=(Vector3Int o) { x -= o.x; y -= o.y; z -= o.z; return *this; }
  constexpr Vector3Int& operator*=(int d) { x *= d; y *= d; z *= d; return *this; }

  friend constexpr Vector3Int operator+(Vector3Int a, Vector3Int b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
  friend constexpr Vector3Int operator-(Vector3Int a, Vector3Int b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
  friend constexpr Vector3Int operator-(Vector3Int a) { return {-a.x, -a.y, -a.z}; }
  friend constexpr Vector3Int operator*(Vector3Int a, Vector3Int b) { return {a.x * b.x, a.y * b.y, a.z * b.z}; }
  friend constexpr Vector3Int operator*(Vector3Int a, int d) { return {a.x * d, a.y * d, a.z * d}; }
  friend constexpr Vector3Int operator*(int d, Vector3Int a) { return {a.x * d, a.y * d, a.z * d}; }
  // Integer division truncating toward zero.
  friend constexpr Vector3Int operator/(Vector3Int a, int d) { return {a.x / d, a.y / d, a.z / d}; }
  friend constexpr bool operator==(Vector3Int a, Vector3Int b) { return a.x == b.x && a.y == b.y && a.z == b.z; }
};

// Being inline, these definitions can sit in a header included by several source files without
// clashing at link time.
inline constexpr Vector3Int Vector3Int::zero{0, 0, 0};
inline constexpr Vector3Int Vector3Int::one{1, 1, 1};
inline constexpr Vector3Int Vector3Int::up{0, 1, 0};
inline constexpr Vector3Int Vector3Int::down{0, -1, 0};
inline constexpr Vector3Int Vector3Int::left{-1, 0, 0};
inline constexpr Vector3Int Vector3Int::right{1, 0, 0};
inline constexpr Vector3Int Vector3Int::forward{0, 0, 1};
inline constexpr Vector3Int Vector3Int::back{0, 0, -1};

// Writes the shortest round-trip text of each number (diagnostics and test failure messages).
std::ostream& operator<<(std::ostream& os, const Vector3Int& value);

}  // namespace engine
