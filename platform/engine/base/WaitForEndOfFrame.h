#pragma once
// Resumes at the end of the current frame, after LateUpdate and the render callbacks. Yielded
// during the end-of-frame phase itself, it resumes at the end of the next frame.

namespace engine {

struct WaitForEndOfFrame {
};

}  // namespace engine
