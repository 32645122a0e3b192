#include "platform/engine/display/WindowPlacement.h"

#include <algorithm>

namespace engine {

namespace {

struct Span {
  int start = 0;
  int length = 0;
};

// One axis: the window's own span for an asked length inside a usable span, with the frame's
// reach before and after it.
Span PlaceAlong(int asked, int usableStart, int usableLength, int before, int after, bool keepSize) {
  const int room = usableLength - before - after;  // what the frame leaves for the window itself
  const int length = keepSize ? std::max(asked, 1) : std::clamp(asked, 1, std::max(room, 1));
  const int offset = length <= room ? (room - length) / 2 : 0;
  return Span{usableStart + before + offset, length};
}

}  // namespace

WindowRect PlaceWindow(int width, int height, const WindowRect& usable, const WindowFrame& frame, bool keepSize) {
  const Span x = PlaceAlong(width, usable.x, usable.width, frame.left, frame.right, keepSize);
  const Span y = PlaceAlong(height, usable.y, usable.height, frame.top, frame.bottom, keepSize);
  return WindowRect{x.start, y.start, x.length, y.length};
}

}  // namespace engine
