// `ControllerSession`: the studio session of a built scene. Requests, take name and mode reach
// the studio's main controller (other scenes have no take cycle: mode -1, requests logged and
// ignored); post-processing and export work on the controller's current take, or the newest take
// of the workspace when it has none. UI input goes through the engine's UI driver; a screenshot
// without any UI panel grabs the screen framebuffer instead. Main thread only.
#pragma once

#include "player/SceneBuilder.h"
#include "player/StudioSession.h"

namespace appweave::player {

class ControllerSession final : public IStudioSession {
 public:
  explicit ControllerSession(BuiltScene scene) : scene_(std::move(scene)) {}

  void SetHost(const std::string& host) override;
  void ApplySettings(const std::string& json) override;
  void Raise(StudioRequest request) override;
  void SetTakeName(const std::string& name) override;
  void SetStreaming(bool on) override;
  int Mode() const override;
  std::shared_ptr<AsyncResult<std::string>> Postprocess() override;
  std::shared_ptr<AsyncResult<std::string>> AddAvatar(const std::string& path) override;
  std::shared_ptr<AsyncResult<std::string>> Export(const std::string& format, const std::string& path) override;
  bool Click(const std::string& element, bool twice) override;
  bool Wheel(const std::string& element, double notches) override;
  void Key(int keyCode) override;
  void Type(const std::string& text) override;
  std::string Screenshot(const std::string& path, const std::string& element) override;

 private:
  std::shared_ptr<TakeRecord> Take() const;
  BuiltScene scene_;
};

}  // namespace appweave::player
