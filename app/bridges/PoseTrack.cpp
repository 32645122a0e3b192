/*
 * Stores timed sets of hand rotations and blends between neighbours to answer a position from 0 to
 * 1. Entries are added in any order, so Sort has to run after the last Add and before sampling,
 * because both the time span and the binary search rely on ascending times.
 */
#include "app/bridges/PoseTrack.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/foundation/Errors.h"

namespace appweave {
namespace {

constexpr engine::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

std::vector<engine::Quaternion> IdentityRotations() {
  return std::vector<engine::Quaternion>(PoseTrack::kBoneCount, kIdentity);
}

// Total order on doubles with NaN first.
bool TimeLess(double a, double b) {
  // Two NaN times count as equal, which gives std::sort the strict weak order it requires; a plain
  // < would make NaN equivalent to every number.
  if (std::isnan(a)) return !std::isnan(b);
  if (std::isnan(b)) return false;
  return a < b;
}

}  // namespace

std::shared_ptr<PoseTrack> PoseTrack::CreateEmpty() {
  auto track = std::make_shared<PoseTrack>();
  track->Add(IdentityRotations(), 0.0);
  return track;
}

void PoseTrack::Add(std::span<const engine::Quaternion> rotations, double time) {
  entries_.push_back(Entry{time, std::vector<engine::Quaternion>(rotations.begin(), rotations.end())});
}

void PoseTrack::Sort() {
  std::sort(entries_.begin(), entries_.end(), [](const Entry& a, const Entry& b) { return TimeLess(a.Time, b.Time); });
}

std::int32_t PoseTrack::UpperBound(double time) const {
  std::size_t lo = 0, hi = entries_.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    // An equal time moves right, so the result lies past all duplicates: for times 0, 1, 1, 2 and
    // time 1 it is 3.
    if (time >= entries_[mid].Time) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  return static_cast<std::int32_t>(lo);
}

std::vector<engine::Quaternion> PoseTrack::Sample(float x) const {
  const std::size_t n = entries_.size();
  if (n == 0) return IdentityRotations();
  if (n == 1) return entries_[0].Rotations;
  x = x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x);
  const double t0 = entries_.front().Time;
  const double tN = entries_.back().Time;
  // Written as a negation so that a NaN first time also takes this branch.
  if (!(t0 < tN)) {
    // No span to interpolate over: the nearest entry by index (ties to even).
    const float k = std::nearbyint(x * static_cast<float>(n - 1));
    const auto index = static_cast<std::size_t>(std::clamp(k, 0.0f, static_cast<float>(n - 1)));
    return entries_[index].Rotations;
  }
  // With times 2, 4, 6 and x = 0.25 the target is 3; UpperBound gives 1, so entries 0 and 1 are
  // blended with weight 0.5.
  const double target = static_cast<double>(x) * (tN - t0) + t0;
  const auto lo = static_cast<std::size_t>(UpperBound(target));
  if (lo < 1) return entries_.front().Rotations;
  if (lo >= n) return entries_.back().Rotations;
  const Entry& a = entries_[lo - 1];
  const Entry& b = entries_[lo];
  const double dt = b.Time - a.Time;
  const double w = dt > std::numeric_limits<double>::denorm_min() ? (target - a.Time) / dt : 0.0;
  // Only a shorter later entry is refused, as the loop below would read past its end; extra
  // rotations in a longer one are ignored.
  if (b.Rotations.size() < a.Rotations.size()) {
    throw InvalidDataError("Pose track: entries of different lengths");
  }
  std::vector<engine::Quaternion> result(a.Rotations.size());
  for (std::size_t i = 0; i < result.size(); ++i) {
    result[i] = engine::Quaternion::Slerp(a.Rotations[i], b.Rotations[i], static_cast<float>(w));
  }
  return result;
}

}  // namespace appweave
