// Helpers of the studio controller's tests: a studio scene with a scripted local service, a
// service host whose queues the test fills, recording stand-ins of the OSC streamer, and builders
// of object frames carrying solved motion.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/core/MainController.h"
#include "app/core/seams/DeviceBridgeSeam.h"
#include "app/core/seams/OscStreamSeam.h"
#include "app/core/seams/StoreRangeSeam.h"
#include "app/tracking/ServiceHostComponent.h"
#include "app/tracking/proto/objs_frame.pb.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/core/ViewTestSupport.h"

namespace appweave::test_support {

class FakeStreamer final : public IOscStreamer {
 public:
  engine::IEnumerator CreateClientRoutine() override { return {}; }
  engine::IEnumerator CreateServerRoutine() override { return {}; }
  void CloseClient() override { ++closed; }
  void StopRemoteControl() override { ++stopped; }
  void SendFrameByFormat(const std::shared_ptr<IStreamSnapshot>&) override { ++sent; }
  void SendPointCloud(std::span<const engine::Vector3>, std::int32_t) override {}
  std::string AppendStatusText(std::string&) override { return {}; }
  std::optional<bool> StatusGood() const override { return std::nullopt; }
  int closed = 0;
  int stopped = 0;
  int sent = 0;
};

class FakeOscStreaming final : public IOscStreaming {
 public:
  std::unique_ptr<IOscStreamer> CreateStreamer() override { return std::make_unique<FakeStreamer>(); }
  std::shared_ptr<IStreamSnapshot> FromSolvedAvatar(const engine::Ref<AvatarComponent>&) override { return nullptr; }
  std::shared_ptr<IStreamSnapshot> FromPosedCharacter(const engine::Ref<engine::GameObject>&) override {
    return nullptr;
  }
  std::shared_ptr<IStreamSnapshot> FromSlot(const AvatarSlot&) override { return nullptr; }
};

// 989 motion floats: every joint at root + (0, j / 100, 0) in the service's frame, oriented by
// the axes a and b, the foot-contact pair, and bone offsets (j, 0.5, -j) / 100.
std::string SolvedMotion(engine::Vector3 root, engine::Vector2 pair, engine::Vector3 a = {1, 0, 0},
                         engine::Vector3 b = {0, 1, 0}, std::size_t floats = MainController::MotionWidth);

// An object entry of the given state; flagged entries carry motion.
link::ObjEntry* AddEntry(link::ObjsFrame& frame, std::int32_t state, bool flagged, std::string motion = {});
link::ObjsFrame Frame(std::uint32_t id, std::int32_t state, bool flagged = true,
                      engine::Vector2 pair = {0.0f, 0.0f});

// The device bridges' seams (the bridge factory, the device stores' range copy) installed for a
// scope; what was installed before is put back.
class ScopedDeviceBridges {
 public:
  ScopedDeviceBridges();
  ~ScopedDeviceBridges();
  ScopedDeviceBridges(const ScopedDeviceBridges&) = delete;
  ScopedDeviceBridges& operator=(const ScopedDeviceBridges&) = delete;

 private:
  std::shared_ptr<IDeviceBridgeFactory> factory_ = DeviceBridgeFactorySeam::Current();
  std::shared_ptr<IStoreRangeCopier> range_ = StoreRangeSeam::Current();
};

class StudioTest : public CoreTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  // Runs before the controller's start (and so before its connection attempt).
  virtual void BeforeStart() {}

  // Sends one frame as the intake would: queued for the controller and recorded when the
  // store is open.
  void Feed(const link::ObjsFrame& frame);
  // Runs frames of dt (game and real time) until done() or maxSeconds; true when done.
  bool RunUntil(const std::function<bool()>& done, double maxSeconds, double dt = 0.1);
  // Connects and reaches mode 1 with a selected actor profile and a tracked subject.
  void ReachReady();
  // From mode 1: records a take of one tracked frame under the current TakeName and waits until
  // it is finished (mode 1 again).
  void RecordOneFrameTake();
  ServiceHost& Host() { return service->Host(); }

  ScopedFakeService fake;
  std::shared_ptr<FakeOscStreaming> osc = std::make_shared<FakeOscStreaming>();
  engine::Ref<ServiceHostComponent> service;
  engine::Ref<MainController> controller;
  std::uint32_t nextFrameId = 1;
};

}  // namespace appweave::test_support
