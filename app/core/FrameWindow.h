// `FrameWindow`: the frames a range of fractions (start, end) covers in a sequence of count
// frames, from floor(count·start) up to but not including floor(count·end). The take editor's
// range labels show this window and a crop keeps exactly its frames, so both compute it here, in
// single precision as the range itself is held. `RangeRule` says how a range copy of a store
// picks its records: by the fractions of the store's time span, or by this frame window.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace appweave {

enum class RangeRule : std::int32_t {
  Time = 0,    // records whose time lies in [min + span·start, min + span·end]
  Frames = 1,  // records at the positions of FrameWindow::Of(record count, start, end)
};

struct FrameWindow {
  std::int64_t First = 0;
  std::int64_t End = 0;  // one past the last frame

  std::int64_t Count() const { return std::max<std::int64_t>(0, End - First); }

  // Both ends are limited to 0..count; a NaN fraction counts as 0.
  static FrameWindow Of(std::int64_t count, float start, float end) {
    const auto at = [count](float fraction) {
      const float frame = std::floor(static_cast<float>(count) * fraction);
      if (!(frame > 0.0f)) return std::int64_t{0};
      return std::min(count, static_cast<std::int64_t>(frame));
    };
    return FrameWindow{at(start), at(end)};
  }
};

}  // namespace appweave
