/*
 * Thins one bone's per-frame track to the frames that need a key. Select starts at the first
 * frame, looks for a far frame up to which StretchCheck::Fits accepts the gap, makes that frame
 * the next key and starts again from it. StretchCheck keeps a reference to the track, so the track
 * has to outlive it. The frame count comes from the euler list alone, so the rotations, and the
 * positions if there are any, must be as long.
 */
#include "app/bridges/FbxBoneKeys.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "app/bridges/WideQuaternion.h"

namespace appweave::FbxBoneKeys {
namespace {

using engine::Vector3;

constexpr double kRadiansPerDegree = 3.14159265358979323846 / 180.0;
// Two keys whose angles differ by more than half a turn would be unrolled by the file's filter
// (and by readers); such a stretch is never bridged.
constexpr double kLargestAngleStep = 180.0;

class StretchCheck {
 public:
  StretchCheck(const FbxBoneTrack& track, float rotationThreshold, float positionThreshold)
      : track_(track), rotationThreshold_(rotationThreshold), positionThresholdSquared_(
            static_cast<double>(positionThreshold) * positionThreshold) {
    // A blend within the threshold has |dot| >= cos(threshold / 2) with the frame's rotation.
    const double half = std::clamp(static_cast<double>(rotationThreshold), 0.0, 180.0) * 0.5 * kRadiansPerDegree;
    // Squared so that Fits needs no square root per frame. A threshold of 10 degrees gives a half
    // angle of 5 and a value of about 0.9924.
    cosHalfSquared_ = std::cos(half) * std::cos(half);
  }

  // Whether keys at frames a and b (a < b) reproduce every frame between them.
  bool Fits(std::size_t a, std::size_t b) const {
    if (b - a < 2) return true;
    const Vector3 ea = track_.euler[a];
    const Vector3 eb = track_.euler[b];
    for (int c = 0; c < 3; ++c) {
      // Negating a <= instead of writing > makes a NaN angle reject the stretch; the checks below
      // use the same form.
      if (!(std::fabs(static_cast<double>(eb[c]) - ea[c]) <= kLargestAngleStep)) return false;
    }
    const WideQuaternion qa = WideQuaternion::Of(track_.rotations[a]);
    WideQuaternion qb = WideQuaternion::Of(track_.rotations[b]);
    // q and -q are the same rotation, so qb is flipped where needed to blend along the shorter
    // way.
    if (WideQuaternion::Dot(qa, qb) < 0.0) qb = {-qb.x, -qb.y, -qb.z, -qb.w};
    const bool translated = !track_.positions.empty();
    const double span = static_cast<double>(b - a);
    for (std::size_t j = a + 1; j < b; ++j) {
      const double s = static_cast<double>(j - a) / span;
      const Vector3 ej = track_.euler[j];
      double eulerError = 0.0;
      for (int c = 0; c < 3; ++c) eulerError += std::fabs(ea[c] + s * (static_cast<double>(eb[c]) - ea[c]) - ej[c]);
      // The sum over the axes counts: errors of 0.2, 0.1 and 0.1 degrees fail a threshold of 0.3.
      if (!(eulerError < rotationThreshold_)) return false;
      const WideQuaternion blend{qa.x + s * (qb.x - qa.x), qa.y + s * (qb.y - qa.y), qa.z + s * (qb.z - qa.z),
                                 qa.w + s * (qb.w - qa.w)};
      const double dot = WideQuaternion::Dot(blend, WideQuaternion::Of(track_.rotations[j]));
      // The blend is not normalised; its squared length stands on the right instead. Squaring the
      // dot also lets a stored rotation of opposite sign pass.
      if (!(dot * dot > cosHalfSquared_ * WideQuaternion::Dot(blend, blend))) return false;
      if (translated) {
        const Vector3 pa = track_.positions[a];
        const Vector3 pb = track_.positions[b];
        const Vector3 pj = track_.positions[j];
        double squared = 0.0;
        for (int c = 0; c < 3; ++c) {
          const double e = pa[c] + s * (static_cast<double>(pb[c]) - pa[c]) - pj[c];
          squared += e * e;
        }
        if (!(squared < positionThresholdSquared_)) return false;
      }
    }
    return true;
  }

 private:
  const FbxBoneTrack& track_;
  double rotationThreshold_;
  double positionThresholdSquared_;
  double cosHalfSquared_ = 1.0;
};

}  // namespace

std::vector<std::uint32_t> Select(const FbxBoneTrack& track, float rotationThresholdDegrees, float positionThreshold) {
  std::vector<std::uint32_t> keys;
  const std::size_t frames = track.euler.size();
  if (frames == 0) return keys;
  const StretchCheck check(track, rotationThresholdDegrees, positionThreshold);
  const std::size_t last = frames - 1;
  std::size_t from = 0;
  keys.push_back(0);
  while (from < last) {
    std::size_t fits = from + 1;  // neighbouring keys leave nothing to reproduce
    std::size_t fails = 0;        // 0: no failing end found
    for (std::size_t length = 2; fits < last; length *= 2) {
      const std::size_t to = std::min(from + length, last);
      if (!check.Fits(from, to)) {
        fails = to;
        break;
      }
      fits = to;
    }
    if (fails != 0) {
      while (fails - fits > 1) {
        // With 8 fitting and 16 failing, 12 is tried next. Only an end that passed Fits moves into
        // fits, so the key chosen below is a checked one even if some shorter stretch would fail.
        const std::size_t middle = fits + (fails - fits) / 2;
        (check.Fits(from, middle) ? fits : fails) = middle;
      }
    }
    keys.push_back(static_cast<std::uint32_t>(fits));
    from = fits;
  }
  return keys;
}

}  // namespace appweave::FbxBoneKeys
