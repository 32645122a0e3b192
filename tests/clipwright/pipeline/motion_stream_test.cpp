#include "clipwright/pipeline/motion_stream.h"

#include <gtest/gtest.h>

namespace clipwright {
namespace {

// The one segment rule that the stages, the replay and the stream summary all split by.
TEST(MotionStream, SegmentStartsWhereFrameIdsJumpOrGoBack) {
  struct Case {
    uint32_t previous;
    uint32_t fid;
    bool starts;
  };
  const Case cases[] = {
      {10, 11, false},
      {10, 13, false},  // a gap of exactly 3 stays in the segment
      {10, 14, true},
      {10, 10, false},  // a repeated id is no gap (the replay refuses it on its own)
      {10, 9, true},
      {4294967292u, 4294967295u, false},
      // The solver of a segment needs rising ids, so a wrap to 0 (an unsigned step of 1) and a
      // fall of nearly the whole range both start a new segment.
      {4294967295u, 0, true},
      {4294967294u, 1, true},
      {4294967295u, 4294967295u, false},
      {0, 4294967295u, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(starts_segment(c.previous, c.fid), c.starts) << c.previous << " -> " << c.fid;
  }
}

}  // namespace
}  // namespace clipwright
