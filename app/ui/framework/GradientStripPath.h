// The busy indicator's infinity sign: eight cubic Bezier segments in a 512 x 236 design box
// (y down), from the centre through the right loop, back through the centre and around the left
// loop; its cumulative length at 60 samples per segment; and the times of the palette's eight
// colour keys. Built once per process.
#pragma once

#include <array>

#include "platform/engine/math/Vector2.h"

namespace appweave {

class GradientStripPath {
 public:
  static constexpr int kPointCount = 25;
  static constexpr int kSegmentCount = 8;
  static constexpr int kSamplesPerSegment = 60;
  static constexpr int kSampleCount = kSegmentCount * kSamplesPerSegment + 1;  // 481
  static constexpr float kDesignWidth = 512.0f;
  static constexpr float kDesignHeight = 236.0f;

  GradientStripPath() = delete;

  static const std::array<engine::Vector2, kPointCount>& PathPoints();
  // Entry k: the path's length from its start to sample k (segment k div 60 at (k mod 60) / 60).
  static const std::array<float, kSampleCount>& ArcLengths();
  static float TotalLength() { return ArcLengths()[kSampleCount - 1]; }
  // Ascending from 0 to 1: where the palette's colour keys sit along the path.
  static const std::array<float, 8>& KeyTimes();
  // The cubic Bezier of segment n at parameter u (Bernstein form).
  static engine::Vector2 SegmentPoint(int n, float u);
  // The fractional sample index at which the path reaches length (bisection in ArcLengths).
  static float SampleAtLength(float length);
};

}  // namespace appweave
