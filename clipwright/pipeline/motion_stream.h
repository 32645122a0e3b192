#pragma once
// A stream of motion rows: `fpf` float32 values per row, one uint32 frame id per row.
// The raw stream has fpf 672 (20 rows per second), the post stream fpf 989 (60 rows per second).

#include <cstddef>
#include <cstdint>
#include <vector>

#include "clipwright/pipeline/row_layouts.h"

namespace clipwright {

inline constexpr int32_t kRawFloatsPerFrame = kRawRow.size();
inline constexpr int32_t kPostFloatsPerFrame = kPostRow.output_row_size();
// Frame ids further apart than this (unsigned 32-bit difference) start a new segment.
inline constexpr uint32_t kSegmentFidGap = 3;

struct MotionStream {
  int32_t fpf = 0;              // floats per row; 0 while the stream is empty and unset
  std::vector<float> floats;    // rows one after the other, fpf floats each
  std::vector<uint32_t> fids;   // one frame id per row, as it came over the wire

  // Number of rows, taken from the frame ids.
  size_t rows() const { return fids.size(); }
  // True when fpf > 0 and floats holds exactly rows() * fpf values.
  bool consistent() const {
    return fpf > 0 && floats.size() == fids.size() * static_cast<size_t>(fpf);
  }
  const float* row(size_t i) const { return floats.data() + i * static_cast<size_t>(fpf); }
  float* row(size_t i) { return floats.data() + i * static_cast<size_t>(fpf); }
  void clear() {
    fpf = 0;
    floats.clear();
    fids.clear();
  }
};

// True when a row with frame id `fid` after one with `previous_fid` starts a new segment: the
// id goes backwards, or rises by more than kSegmentFidGap. Computed in 64 bits so that no id pair
// wraps around (4294967295 followed by 0 goes backwards and starts a segment).
inline bool starts_segment(uint32_t previous_fid, uint32_t fid) {
  return fid < previous_fid ||
         static_cast<uint64_t>(fid) - static_cast<uint64_t>(previous_fid) > kSegmentFidGap;
}

}  // namespace clipwright
