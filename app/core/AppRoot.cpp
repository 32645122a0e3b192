/*
 * Moves live tracking data from the source to the renderers once per frame. The start-up routine
 * stamps both arrival times and then sets Running, which opens Update. Update refreshes a stamp
 * whenever it takes a cloud or an image, and IsLive judges the streams from those stamps alone.
 */
#include "app/core/AppRoot.h"

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/SceneObjects.h"
#include "app/foundation/TransformUtil.h"
#include "app/tracking/RuntimeStats.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Time.h"

namespace appweave {
namespace {

engine::IEnumerator StartupRoutine(engine::Ref<AppRoot> root) {
  engine::Application::SetTargetFrameRate(root->TargetFrameRate);
  AppRoot* self = root.get();
  SceneObjects::StartConditionWatch(root, [self] { return self->IsLive(); });
  // Both stamps are set before Running, so IsLive holds for the first second even if nothing has
  // arrived yet.
  root->LastPointsTime = engine::Time::time();
  root->LastImageTime = engine::Time::time();
  root->Running = true;
  co_return;
}

}  // namespace

void AppRoot::LoadOrCreateWorkspace() { AppState::LoadOrCreateWorkspace(); }

engine::IEnumerator AppRoot::CreateStartupRoutine() { return StartupRoutine(SelfAs<AppRoot>()); }

void AppRoot::ClearLiveQueues() {
  if (!Source) return;
  Source->ClearPointClouds();
  Source->ClearImages();
  Source->ClearImageInfos();
}

bool AppRoot::IsLive() const {
  const float now = engine::Time::time();
  // The bound is strict: with a last image at 10.0, the result is already false at 11.0.
  return now < LastImageTime + 1.0f && now < LastPointsTime + 1.0f;
}

void AppRoot::DrawPointCloud(ICommandBuffer& commands) {
  if (!PointCloud) return;
  // The placement travels in the material, which is why the draw below passes the identity matrix.
  if (PointCloud->Material) {
    PointCloud->Material->SetMatrix(IPointCloudRenderer::kObjectToWorldProperty,
                                    TransformUtil::WorldTrsMatrix(PointCloud->transform(), false));
  }
  PointCloud->AddDraw(commands, engine::Matrix4x4::identity);
}

void AppRoot::Update() {
  if (!Running) return;
  const float now = engine::Time::time();
  std::shared_ptr<const link::PointCloudFrame> message;
  if (Source->TryTakePointCloud(message)) {
    PointCloud->SetPoints(*message);
    // Holds the arrival times of about the last second, so its size gives the recent cloud rate.
    // Old entries are dropped only when a new cloud arrives.
    PointTimes.push_back(now);
    while (!PointTimes.empty() && now > PointTimes.front() + 1.0f) PointTimes.pop_front();
    LastPointsTime = now;
  }
  LiveItem image;
  if (Source->TryTakeImage(image)) {
    // In this mode the image's content is not shown; its arrival only triggers a redraw of the
    // cloud.
    if (AppState::PointCloudMode) {
      Viewport->RenderViews(nullptr, nullptr, AppState::LiveViewFlag,
                            {[this](ICommandBuffer& commands) { DrawPointCloud(commands); }});
    } else {
      LiveItem info;
      // An image is drawn only together with its info. Without one the view is not redrawn, yet
      // the image still counts as an arrival below.
      if (Source->TryTakeImageInfo(info)) {
        Viewport->RenderViews(image, info, AppState::LiveViewFlag, {});
        LastImageInfo = info;
      }
    }
    LastImageTime = now;
  }
  // Runs every frame, with or without new data, so the projection follows the current camera
  // record and pose.
  Viewport->SetProjectionMaterial(Source->CameraRecord(), {LiveItem(PointCloud->Material.shared())},
                                  Source->CameraPoseMatrix());
  RuntimeStats::IncrementCounter(std::string(CoreTexts::kLiveFrameCounter));
}

}  // namespace appweave
