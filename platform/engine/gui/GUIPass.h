#pragma once
// The frame's GUI pass: after every camera rendered (a RenderPipeline after-cameras hook), it
// sends OnGUI to every active behaviour, then draws the textures GUI::DrawTexture recorded since
// the previous pass over the screen, in call order, in GUI coordinates (origin at the top-left of
// the screen, y down, one unit a pixel). Other controls are only recorded (GUI.h).
//
// Install registers the pass once (later calls do nothing) and makes sure the render step runs
// every frame even without a camera; the player installs it at start-up. Main thread only.

namespace engine {

class GUIPass {
 public:
  GUIPass() = delete;

  static void Install();
  static bool installed();
  // Takes the pass out of the frame again (tests).
  static void Uninstall();

  // The pass itself, as the hook runs it.
  static void Run();
  // Only the drawing half: the recorded textures over the screen, then the list is cleared.
  static void DrawFrameTextures();
};

}  // namespace engine
