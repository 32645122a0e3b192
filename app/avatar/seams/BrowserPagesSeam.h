// What the avatar preview stage reads of the browser pages: the preview mode its take editor page
// sets (0 nothing, 1 IK view, 2 blend view; other values show nothing). The browser pages object
// implements IBrowserPages; the scene wires it into the stage. Main thread only.
#pragma once

#include <cstdint>

namespace appweave {

namespace PreviewMode {
inline constexpr int32_t None = 0;
inline constexpr int32_t IkView = 1;
inline constexpr int32_t BlendView = 2;
}  // namespace PreviewMode

class IBrowserPages {
 public:
  virtual ~IBrowserPages() = default;
  virtual int32_t PreviewMode() const = 0;
};

}  // namespace appweave
