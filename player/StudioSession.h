// `IStudioSession`: what a script drives in the running scene: the service host, the settings,
// the request flags the views raise, the take name, the mode, the post-processed result and the
// export of the current take, the scene itself, the take list's selection and the take review's
// range edit, and the UI input a person gives (clicks, keys, typing, the wheel) with
// screenshots. The player implements it over the scene's controller and the engine's UI driver;
// tests use a fake. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/foundation/AsyncResult.h"
#include "player/PlayerScript.h"

namespace appweave::player {

class IStudioSession {
 public:
  virtual ~IStudioSession() = default;
  virtual void SetHost(const std::string& host) = 0;
  // Overwrites the settings' members named in the JSON object. Throws InvalidDataError.
  virtual void ApplySettings(const std::string& json) = 0;
  virtual void Raise(StudioRequest request) = 0;
  virtual void SetTakeName(const std::string& name) = 0;
  virtual void SetStreaming(bool on) = 0;
  // Whether the studio's view draws the keypoint skeletons (AppState::ViewOption).
  virtual void SetViewKeypoints(bool on) = 0;
  // The take cycle's mode (0 start-up wait ... 5 waiting); -1 when the scene has none.
  virtual int Mode() const = 0;
  // Waits until the background post-processing queue has stored its result in the current take;
  // completes with an empty text on success, else the reason. Never null.
  virtual std::shared_ptr<AsyncResult<std::string>> Postprocess() = 0;
  // Starts importing a model as an avatar and selecting it; completes as Postprocess does.
  virtual std::shared_ptr<AsyncResult<std::string>> AddAvatar(const std::string& path) = 0;
  // Starts exporting the current take ("bvh" or "fbx"); completes as Postprocess does.
  virtual std::shared_ptr<AsyncResult<std::string>> Export(const std::string& format, const std::string& path) = 0;
  // Ends the running scene and builds the other one between two frames (the workspace and the
  // background post-processing stay); completes as Postprocess does once the new scene runs.
  virtual std::shared_ptr<AsyncResult<std::string>> SwitchScene(SceneKind kind) = 0;
  // Selects the workspace's take of that name as the take list would (the only selected take);
  // in the take review, completes once the review shows it. Completes as Postprocess does.
  virtual std::shared_ptr<AsyncResult<std::string>> SelectTake(const std::string& name) = 0;
  // In the take review: cuts the fractions [start, end] of the shown take's span into a new take
  // of that name through the review's range edit. Completes as Postprocess does.
  virtual std::shared_ptr<AsyncResult<std::string>> Cut(float start, float end, const std::string& name) = 0;

  // UI input, written into the engine's input source: it becomes events in the next frame. The
  // element calls return false (writing nothing) when no element has the name.
  virtual bool Click(const std::string& element, bool twice) = 0;
  virtual bool Wheel(const std::string& element, double notches) = 0;
  // Presses at one point of the topmost panel (panel points, y down), moves to the other and
  // releases; false when there is no UI.
  virtual bool Drag(float fromX, float fromY, float toX, float toY) = 0;
  // A drag over several frames: the screen point (pixels, y up, as the pointer reads) of a drag
  // end, false when it names no element or there is no UI; then the pointer moved there with the
  // button (0 primary, 1 secondary, 2 middle) down or up, one call a frame.
  virtual bool PointerAt(const DragEnd& end, float& screenX, float& screenY) = 0;
  virtual void Pointer(float screenX, float screenY, bool down, int button) = 0;
  // Whether a click at the element's centre would reach it now (shown, laid out, not covered).
  virtual bool Reachable(const std::string& /*element*/) { return true; }
  // Opens the avatar set-up studio for the workspace avatar of that name (empty: the selected
  // one) in edit or guided mode; completes as Postprocess does once the studio is open.
  virtual std::shared_ptr<AsyncResult<std::string>> OpenStudio(const std::string& avatar, bool guided) = 0;
  virtual void Key(int keyCode) = 0;
  // Holds the key down (down) or lets it go, as a person holding a modifier would.
  virtual void HoldKey(int keyCode, bool down) = 0;
  virtual void Type(const std::string& text) = 0;
  // Writes a PNG of the UI, or of one element's box (element not empty); empty on success, else
  // the reason.
  virtual std::string Screenshot(const std::string& path, const std::string& element) = 0;
  // After a camera's shot: where the live avatar lies in it, one sentence per line of the log
  // (ViewShots::DescribeAvatar); none when the scene has no live avatar to speak of.
  virtual std::vector<std::string> DescribeAvatarInShot(const std::string& /*cameraObject*/) { return {}; }
  // Where the open studio's joint view shows the bone of that name (StudioViewsPage::LocateBone);
  // empty on success, else the reason.
  virtual std::string LocateStudioBone(const std::string& /*bone*/, float& /*screenX*/, float& /*screenY*/,
                                       long& /*pixelX*/, long& /*pixelY*/) {
    return "the avatar set-up studio is not in this scene";
  }
};

}  // namespace appweave::player
