// `OutlineThinning`: turns a dense closed outline (target pixels) into the few segments its stroke
// is drawn with. A stroke drawn edge by edge costs a quad per point, and an outline of tens of
// thousands of points a few hundred pixels long (or one whose points jitter back and forth across
// it) draws each pixel dozens of times over. Here consecutive points that all lie within the
// tolerance of one line through the first of them become one segment along that line, spanning
// their projections onto it, in whatever order they go back and forth along it (a line, not a
// ray: a jitter across the outline folds into one segment). Where a run of points stops fitting,
// the next run starts at its last point, so the segments join as the edges did.
// What this keeps: every point of the outline lies within the tolerance of a segment, and every
// point of a segment within the tolerance of the outline (the outline joins the run's extremes
// inside the band round the line, so it crosses every perpendicular of the segment there). A
// stroke of the segments therefore covers the edge-by-edge stroke to within the tolerance.
// The line of a run is found by the cone-intersection method: each point farther than the
// tolerance from the run's first point admits the directions within asin(tolerance / distance) of
// its own; the run goes on while some direction is admitted by all (folded by half turns, as a
// line has two), and takes the middle of what is left.
// Points that are not finite break the outline there, as they break the edge-by-edge stroke (the
// edges to and from such a point are not drawn). The scratch buffer is kept between calls (no
// allocation once warm). Main thread only.
#pragma once

#include <span>
#include <vector>

#include "platform/engine/math/Vector2.h"

namespace appweave {

class OutlineThinning {
 public:
  struct Segment {
    engine::Vector2 From;
    engine::Vector2 To;
  };

  // The segments of the closed outline points (the edge from the last point back to the first
  // included) within tolerance pixels (> 0), in outline order; zero-length ones are left out.
  // Nothing for fewer than 2 points. The span stays valid until the next call.
  std::span<const Segment> Thin(std::span<const engine::Vector2> points, float tolerance);

 private:
  // Ends the run of points [first, last] (indices modulo points.size()) from anchor first: its
  // segment, if it has length, is appended.
  void EmitRun(std::span<const engine::Vector2> points, std::size_t first, std::size_t last, bool hasLine,
               double refX, double refY, double lo, double hi);

  std::vector<Segment> segments_;
};

}  // namespace appweave
