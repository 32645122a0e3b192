// `TorsoHeadVolume`: a solid model of a character's torso and head made of a body chain
// (ChainPassData) and a profile (ProfileCurveSet): a tube along the chain whose cross-section is a
// superellipse with side, front and back radii varying along the chain, closed by rounded caps at
// both ends, plus an ellipsoid for the head above the chain's end. It answers signed clearance
// queries (positive outside, negative inside, in world units), gives normalised body coordinates of
// a point, and produces outline polylines for display.
//
// All profile lengths are multiplied by the chain's Length (L). Neither the chain nor the profile
// is owned: the creator keeps both alive and re-poses the chain; queries read them as they stand.
// Degenerate sizes (a zero radius or L) give finite answers, never NaN. Reads on several threads
// are safe while nobody re-poses the chain or edits the profile.
#pragma once

#include <array>
#include <utility>
#include <vector>

#include "app/ik/ChainPassData.h"
#include "app/pose/ProfileCurveSet.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

// Which body shape a clearance query measures against.
enum class VolumeMode { Torso, Head };

// The cross-section radii at one chain parameter, world units.
struct ProfileRadii {
  float HalfWidth = 0.0f;  // along the side axis
  float Front = 0.0f;      // toward the front (positive forward axis)
  float Back = 0.0f;       // toward the back

  float Min() const;
};

// The head ellipsoid's radii, world units.
struct HeadEllipsoidRadii {
  float Side = 0.0f;
  float Forward = 0.0f;
  float Up = 0.0f;
  float Down = 0.0f;
};

// Debug geometry of the head: its frame and scaled radii.
struct HeadOutline {
  engine::Matrix4x4 Frame;
  HeadEllipsoidRadii Radii;
};

class TorsoHeadVolume {
 public:
  static constexpr int kRingPoints = 32;
  static constexpr int kBodyRings = 21;
  static constexpr int kCapRings = 3;
  static constexpr int kOutlineRings = kCapRings + kBodyRings;

  TorsoHeadVolume(const ChainPassData& path, const ProfileCurveSet& profile) : path_(&path), profile_(&profile) {}

  const ChainPassData& Path() const { return *path_; }
  const ProfileCurveSet& Profile() const { return *profile_; }
  // The chain's length: the unit of every profile value.
  float Scale() const { return path_->Length(); }
  // The clearance margin in world units (Margin L).
  float Get() const { return profile_->Margin * Scale(); }

  // The chain's frame at parameter 1 (the split joint).
  engine::Matrix4x4 SplitFrame() const { return path_->Evaluate(1.0f); }
  // The chain's end frame moved up and forward by the head offsets.
  engine::Matrix4x4 HeadFrame() const;
  engine::Vector3 HeadCenter() const { return HeadFrame().GetPosition(); }
  HeadEllipsoidRadii HeadRadii() const;
  // (point - head centre) / mean head radius, in world orientation; zero for a head without size.
  engine::Vector3 HeadCoordinates(engine::Vector3 point) const;

  // The rounded caps: near parameter 0 the cross-section widens toward BottomCapRadius L, and the
  // part of the point's height below the chain's start (near 0) or above its end (from 1.9 on) is
  // measured against it.
  struct CapShapeResult {
    float Radius = 0.0f;
    float Offset = 0.0f;
  };
  CapShapeResult CapShape(float t, engine::Vector3 local, const ProfileRadii& radii) const;

  // Direction of the point from the chain's axis scaled by its superellipse radius G (1 on the
  // surface), in world orientation; zero on the axis.
  engine::Vector3 SurfaceCoordinates(engine::Vector3 point) const;
  // (G - 1) times the smallest of the section's radii and cap radius.
  float TorsoDistance(engine::Vector3 point) const;
  // Approximate signed distance to the head ellipsoid.
  float HeadDistance(engine::Vector3 point) const;
  // The shape's distance minus the margin.
  float DistanceTo(engine::Vector3 point, VolumeMode mode) const;
  // (DistanceTo, 1).
  std::pair<float, float> DistancePair(VolumeMode mode, engine::Vector3 point) const {
    return {DistanceTo(point, mode), 1.0f};
  }
  // The smooth minimum of the torso and head distances (width BlendWidth L).
  float BodyDistance(engine::Vector3 point) const;

  // 32 points of a superellipse ring of the radii times scale at height offset, through frame.
  std::array<engine::Vector3, kRingPoints> RingPoints(const ProfileRadii& radii, float offset, float scale,
                                                      const engine::Matrix4x4& frame) const;
  // The bottom cap's three rings, then 21 rings along the chain (parameters 0, 0.1, ..., 2).
  std::vector<std::vector<engine::Vector3>> TorsoOutline() const;
  // Ring index (0 .. kOutlineRings - 1) of that outline, without allocating.
  std::array<engine::Vector3, kRingPoints> OutlineRing(int index) const;

 private:
  struct Section {
    float T = 0.0f;
    engine::Vector3 Local;
    ProfileRadii Radii;
    CapShapeResult Cap;
    float G = 0.0f;
  };
  Section Measure(engine::Vector3 point) const;

  const ChainPassData* path_;
  const ProfileCurveSet* profile_;
};

}  // namespace appweave
