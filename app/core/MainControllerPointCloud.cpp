// The main controller's point-cloud step (the points the service sends with each tracked object,
// shown in the point-cloud view and streamed) and the streaming status loop's set-up.
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/MainController.h"
#include "app/core/StreamingStatusLoop.h"
#include "app/foundation/CoroutineUtil.h"
#include "app/foundation/TransformUtil.h"
#include "app/tracking/LinkArrays.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

// x, y, z and an unused value, little-endian float32 each.
constexpr std::size_t kPointBytes = 16;

}  // namespace

void MainController::SetUpStreamingLoop() {
  auto loop = std::make_shared<StreamingStatusLoop>(SelfAs<MainController>());
  CoroutineUtil::RunRepeating(SelfAs<engine::MonoBehaviour>(), [loop] { loop->Tick(); },
                              StreamingStatusLoop::kIntervalSeconds);
}

std::int32_t MainController::PointCountOf(const link::ObjEntry& entry) {
  return static_cast<std::int32_t>(entry.points().size() / kPointBytes);
}

void MainController::UpdatePointCloud() {
  const bool streaming = AppState::Settings->SecondPortEnabled && AppState::ActivityRunning;
  const bool shown = TransformUtil::IsActive(AuxObject);
  if (!streaming && !shown) return;

  std::vector<engine::Vector3> points;
  const FrameSlot slot = GetCurrentSlot();
  if (slot.Frame && slot.Frame->objs_size() > 0) {
    std::size_t total = 0;
    for (const link::ObjEntry& object : slot.Frame->objs()) total += static_cast<std::size_t>(PointCountOf(object));
    points.reserve(total);
    // Object by object, in frame order; the reader negates x into the engine frame.
    for (const link::ObjEntry& object : slot.Frame->objs()) {
      for (const LinkPoint3& p : ReadEntryPoints(object.points())) points.emplace_back(p.X, p.Y, p.Z);
    }
  }

  if (shown) {
    ServiceHost* host = Host();
    if (host == nullptr) throw engine::NullReferenceException("UpdatePointCloud: the service host is missing");
    AuxObject->transform()->SetPosition(host->GetAreaCentreOffset());
    AuxObject->EnsureBufferCapacity(points);
  }
  if (streaming && Streamer) {
    AppState::SentFrameCount += 1;
    // A bad cloud (a non-finite point from the service, a closed client) loses this cloud only;
    // letting it escape would end the watcher that runs this step for the rest of the session.
    try {
      Streamer->SendPointCloud(points, AppState::SentFrameCount);
    } catch (const std::exception& e) {
      engine::Debug::LogError(std::string("Could not stream the point cloud: ") + e.what());
    }
  }
}

}  // namespace appweave
