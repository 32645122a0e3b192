// `ControllerSession`: the studio session of a built scene. Requests, take name and mode reach
// the studio's main controller (other scenes have no take cycle: mode -1, requests logged and
// ignored); the post-processed result and the export concern the current take: the take selected
// in the workspace's take list, else its newest take. Post-processing itself is the background
// queue's: the session only waits until the queue has stored its result in the take (or gave up
// on it). A scene switch is asked for by the script and made by the player between two frames
// (ApplyPendingScene). Selecting a take and cutting one go through the take review when it is the
// scene (ReviewSteps). UI input goes through the engine's UI driver; a screenshot without any UI
// panel grabs the screen framebuffer instead. Main thread only.
#pragma once

#include <optional>

#include "player/SceneBuilder.h"
#include "player/StudioOpener.h"
#include "player/StudioSession.h"

namespace appweave::player {

class ControllerSession final : public IStudioSession {
 public:
  // Registers every scene's builder with the engine under its scene name, so that any load of
  // that name (a script's switch, a page change's asynchronous load) builds the scene here.
  explicit ControllerSession(BuiltScene scene);
  ~ControllerSession() override;
  ControllerSession(const ControllerSession&) = delete;
  ControllerSession& operator=(const ControllerSession&) = delete;

  void SetHost(const std::string& host) override;
  void ApplySettings(const std::string& json) override;
  void Raise(StudioRequest request) override;
  void SetTakeName(const std::string& name) override;
  void SetStreaming(bool on) override;
  void SetViewKeypoints(bool on) override;
  int Mode() const override;
  std::shared_ptr<AsyncResult<std::string>> Postprocess() override;
  std::shared_ptr<AsyncResult<std::string>> AddAvatar(const std::string& path) override;
  std::shared_ptr<AsyncResult<std::string>> Export(const std::string& format, const std::string& path) override;
  std::shared_ptr<AsyncResult<std::string>> SwitchScene(SceneKind kind) override;
  std::shared_ptr<AsyncResult<std::string>> SelectTake(const std::string& name) override;
  std::shared_ptr<AsyncResult<std::string>> Cut(float start, float end, const std::string& name) override;
  bool Click(const std::string& element, bool twice) override;
  bool Wheel(const std::string& element, double notches) override;
  bool Drag(float fromX, float fromY, float toX, float toY) override;
  bool PointerAt(const DragEnd& end, float& screenX, float& screenY) override;
  void Pointer(float screenX, float screenY, bool down, int button) override;
  bool Reachable(const std::string& element) override;
  std::shared_ptr<AsyncResult<std::string>> OpenStudio(const std::string& avatar, bool guided) override;
  void Key(int keyCode) override;
  void HoldKey(int keyCode, bool down) override;
  void Type(const std::string& text) override;
  std::string Screenshot(const std::string& path, const std::string& element) override;
  std::vector<std::string> DescribeAvatarInShot(const std::string& cameraObject) override;
  std::string LocateStudioBone(const std::string& bone, float& screenX, float& screenY, long& pixelX,
                               long& pixelY) override;

  // Makes the scene switch a script asked for, if any: the running scene ends (only the objects
  // kept across loads stay) and the new one is built. Called by the player between frames.
  void ApplyPendingScene();

 private:
  std::shared_ptr<TakeRecord> Take() const;
  BuiltScene scene_;
  std::optional<SceneKind> pendingScene_;
  std::shared_ptr<AsyncResult<std::string>> pendingSceneResult_;
  // Why the last scene build failed (empty when it did not).
  std::string buildError_;
};

}  // namespace appweave::player
