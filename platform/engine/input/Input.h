#pragma once
// The keyboard and mouse as seen by the current frame. The player loop calls Update once per
// frame at its input step; all reads then give that frame's state. Main thread only (the source
// may be written from any thread).

#include <span>

#include "platform/engine/input/InputSource.h"
#include "platform/engine/input/KeyCode.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"

namespace engine {

class Input {
 public:
  Input() = delete;

  // The source that feeds input; tests and the window layer write to it.
  static InputSource& Source();

  static Vector3 mousePosition();
  // Wheel movement during the last frame.
  static Vector2 mouseScrollDelta();
  // Held in this frame / went down in this frame / went up in this frame. Button 0 is left,
  // 1 right, 2 middle; out-of-range buttons read false.
  static bool GetMouseButton(int button);
  static bool GetMouseButtonDown(int button);
  static bool GetMouseButtonUp(int button);
  static bool GetKey(KeyCode key);
  static bool GetKeyDown(KeyCode key);
  static bool GetKeyUp(KeyCode key);
  // Some key or button held / went down in this frame.
  static bool anyKey();
  static bool anyKeyDown();
  // The changes of this frame's period in the order they happened (the UI step replays them as
  // events, so polled state and events agree).
  static std::span<const InputChange> frameChanges();

  // Takes the source's changes into the frame state (player loop only).
  static void Update();
  // Releases everything: source and frame state (player loop reset).
  static void Reset();
};

}  // namespace engine
