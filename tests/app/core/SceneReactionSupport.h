// Helpers of the tests of the main controller's scene reactions: a studio controller in a test
// scene whose engine messages are kept from running (the reactions under test are set up by hand),
// its view objects, a recording OSC streamer, and frames filed straight into its slots.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/core/MainController.h"
#include "app/core/seams/OscStreamSeam.h"
#include "app/tracking/ServiceHostComponent.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/LineRenderer.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave::test_support {

class RecordingStreamer final : public IOscStreamer {
 public:
  struct Cloud {
    std::vector<engine::Vector3> Points;
    std::int32_t Identifier = 0;
  };
  engine::IEnumerator CreateClientRoutine() override { return {}; }
  engine::IEnumerator CreateServerRoutine() override { return {}; }
  void CloseClient() override {}
  void StopRemoteControl() override {}
  void SendFrameByFormat(const std::shared_ptr<IStreamSnapshot>&) override {}
  void SendPointCloud(std::span<const engine::Vector3> points, std::int32_t identifier) override;
  std::string AppendStatusText(std::string& builder) override;
  std::optional<bool> StatusGood() const override { return verdict; }

  std::vector<Cloud> clouds;
  bool failSends = false;
  std::string statusLines = "line one\n";
  std::string shortStatus = "short";
  std::optional<bool> verdict;
};

class RecordingOscStreaming final : public IOscStreaming {
 public:
  std::unique_ptr<IOscStreamer> CreateStreamer() override { return std::make_unique<RecordingStreamer>(); }
  std::shared_ptr<IStreamSnapshot> FromSolvedAvatar(const engine::Ref<AvatarComponent>&) override { return nullptr; }
  std::shared_ptr<IStreamSnapshot> FromPosedCharacter(const engine::Ref<engine::GameObject>&) override {
    return nullptr;
  }
  std::shared_ptr<IStreamSnapshot> FromSlot(const AvatarSlot&) override { return nullptr; }
};

// A frame of one object in state with the service-frame root position, the quality value
// (field 2), the camera-image box and the point payload (both packed float32).
struct ObjectSpec {
  std::int32_t State = 3;
  bool Flagged = true;
  engine::Vector3 Root;
  std::uint32_t Quality = 0;
  std::vector<float> Box;
  std::vector<float> Points;
};
// A tracked, flagged object at the root with the quality value.
inline ObjectSpec Tracked(engine::Vector3 root, std::uint32_t quality) {
  ObjectSpec spec;
  spec.Root = root;
  spec.Quality = quality;
  return spec;
}
// An object in state with an optional camera-image box.
inline ObjectSpec Spec(std::int32_t state, bool flagged, std::vector<float> box = {}) {
  ObjectSpec spec;
  spec.State = state;
  spec.Flagged = flagged;
  spec.Box = std::move(box);
  return spec;
}
link::ObjsFrame MakeFrame(const std::vector<ObjectSpec>& objects);
std::string PackFloats(const std::vector<float>& values);

class SceneReactionTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Files frame under its first object's state as the newest slot (as the drain does).
  void File(const link::ObjsFrame& frame);
  // Empties every slot (nothing tracked any more).
  void ClearSlots();
  // Runs frames of 1/60 s.
  static void Step(int frames = 1);
  RecordingStreamer& Streamer() { return static_cast<RecordingStreamer&>(*controller->Streamer); }
  ServiceHost& Host() { return service->Host(); }

  std::shared_ptr<RecordingOscStreaming> osc = std::make_shared<RecordingOscStreaming>();
  engine::Ref<ServiceHostComponent> service;
  engine::Ref<MainController> controller;
  // The line template of the skeleton line view.
  engine::Ref<engine::LineRenderer> lineTemplate;
  float clock = 0.0f;
};

}  // namespace appweave::test_support
