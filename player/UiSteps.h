// `UiSteps`: the script's UI input and screenshots over the engine's UI driver. Input goes into
// the engine's input source and becomes events in the next frame's UI step; an element call
// returns false (writing nothing) when no element has the name. A screenshot draws the topmost
// panel, or one element's box, to a PNG; without any panel it grabs the screen framebuffer as
// the cameras left it. Main thread only.
#pragma once

#include <string>

#include "player/PlayerScript.h"

namespace appweave::player {

class UiSteps {
 public:
  UiSteps() = delete;

  static bool Click(const std::string& element, bool twice);
  static bool Wheel(const std::string& element, double notches);
  // Between two points of the topmost panel (panel points, y down); false without a panel.
  static bool Drag(float fromX, float fromY, float toX, float toY);
  // A drag end's screen point (pixels, y up); false when it names no element or there is no UI.
  static bool PointerAt(const DragEnd& end, float& screenX, float& screenY);
  // Whether a click at the element's centre reaches it (UiScriptDriver::IsReachable).
  static bool Reachable(const std::string& element);
  // The pointer at a screen point with the button (0 primary, 1 secondary, 2 middle) down or up.
  static void Pointer(float screenX, float screenY, bool down, int button = 0);
  static void Key(int keyCode);
  static void HoldKey(int keyCode, bool down);
  static void Type(const std::string& text);
  // Creates the file's folder. Empty on success, else the reason.
  static std::string Screenshot(const std::string& path, const std::string& element);
};

}  // namespace appweave::player
