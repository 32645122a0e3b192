/*
 * Produces repeatable random numbers from one shared 128-bit state. Draws go through NextUInt,
 * which advances that state, so a result depends on the seed and on the calls made before it. The
 * shape methods redraw until a point fits and so use a varying number of draws; adding or removing
 * a call shifts the results that follow.
 */
#include "platform/engine/base/Random.h"

#include <cmath>

namespace engine {

namespace {

// Starts in the state that InitState(0) gives, so a program that does not seed still gets a fixed
// sequence.
Random::State& Current() {
  static Random::State state = [] {
    Random::State s{};
    s.s0 = 0;
    s.s1 = s.s0 * 1812433253u + 1u;
    s.s2 = s.s1 * 1812433253u + 1u;
    s.s3 = s.s2 * 1812433253u + 1u;
    return s;
  }();
  return state;
}

constexpr float kTwoPi = 6.28318530717958647692f;

}  // namespace

// Derives the other three words from the seed, modulo 2^32. The + 1 rules out an all-zero state,
// from which xorshift yields only 0: seed 0 gives s1 = 1.
void Random::InitState(std::int32_t seed) {
  State s{};
  s.s0 = static_cast<std::uint32_t>(seed);
  s.s1 = s.s0 * 1812433253u + 1u;
  s.s2 = s.s1 * 1812433253u + 1u;
  s.s3 = s.s2 * 1812433253u + 1u;
  Current() = s;
}

Random::State Random::state() { return Current(); }
void Random::SetState(State state) { Current() = state; }

std::uint32_t Random::NextUInt() {
  State& s = Current();
  // Mixes the oldest word before the shift below overwrites it.
  const std::uint32_t t = s.s0 ^ (s.s0 << 11);
  s.s0 = s.s1;
  s.s1 = s.s2;
  s.s2 = s.s3;
  s.s3 = s.s3 ^ (s.s3 >> 19) ^ t ^ (t >> 8);
  return s.s3;
}

float Random::value() {
  // 23 random bits over 2^23 - 1 reaches both 0 and 1 exactly.
  return static_cast<float>(NextUInt() & 0x7FFFFFu) / 8388607.0f;
}

float Random::Range(float minInclusive, float maxInclusive) {
  const float t = value();
  return minInclusive + (maxInclusive - minInclusive) * t;
}

int Random::Range(int minInclusive, int maxExclusive) {
  // Returns without a draw, so the sequence does not advance.
  if (minInclusive == maxExclusive) return minInclusive;
  const std::uint32_t r = NextUInt();
  if (maxExclusive > minInclusive) {
    // Computed in 64 bits because the span can exceed int: the full int range gives 4294967295.
    const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) -
                                                 minInclusive);
    return static_cast<int>(static_cast<std::int64_t>(minInclusive) +
                            static_cast<std::int64_t>(r % span));
  }
  // Reversed bounds count down from minInclusive: Range(5, 2) has span 3 and gives 5, 4 or 3.
  const auto span =
      static_cast<std::uint64_t>(static_cast<std::int64_t>(minInclusive) - maxExclusive);
  return static_cast<int>(static_cast<std::int64_t>(minInclusive) -
                          static_cast<std::int64_t>(r % span));
}

// Draws from the enclosing cube and rejects points outside the ball, which keeps the density even;
// about 52% of tries pass.
Vector3 Random::insideUnitSphere() {
  for (;;) {
    const Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 Random::onUnitSphere() {
  for (;;) {
    const Vector3 p = insideUnitSphere();
    const float length = p.magnitude();
    // Redraws very short vectors, since dividing by a length at or near zero gives no usable
    // direction.
    if (length > 1e-4f) return p / length;
  }
}

Vector2 Random::insideUnitCircle() {
  for (;;) {
    const Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Quaternion Random::rotation() {
  // Shoemake's uniform rotation from three uniform numbers.
  const float u1 = value();
  const float u2 = value() * kTwoPi;
  const float u3 = value() * kTwoPi;
  // u1 lies in [0, 1], so both roots are real, and the squared components sum to (1 - u1) + u1 =
  // 1, a unit quaternion.
  const float a = std::sqrt(1.0f - u1);
  const float b = std::sqrt(u1);
  return Quaternion(a * std::sin(u2), a * std::cos(u2), b * std::sin(u3), b * std::cos(u3));
}

}  // namespace engine
