#include "app/viewport/render/LiveViewRenderer.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/ServiceEndpoints.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Material.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

TEST(LiveViewRendererTest, TheLiveItemsReachTheViewAsTheirTypes) {
  engine::test_support::RenderScope scope;
  const auto view = engine::GameObject::Create("View")->AddComponent<ViewportRendererStandIn>();
  LiveViewRenderer live(view);
  const auto image = std::make_shared<const CameraImageItem>();
  const auto frame = std::make_shared<const link::ObjsFrame>();
  int steps = 0;
  live.RenderViews(image, frame, true, {[&steps](ICommandBuffer&) { ++steps; }});
  // Compares addresses, so the view must get the very same frame object and not a copy.
  EXPECT_EQ(view->LastFrame, frame.get());
  EXPECT_TRUE(view->LastViewOption);
  EXPECT_EQ(view->LastDrawCount, 1);
  live.RenderViews(nullptr, nullptr, false, {});
  EXPECT_EQ(view->LastFrame, nullptr);

  const auto record = std::make_shared<const CameraIntrinsicsEndpoint>();
  const engine::Ref<engine::Material> material = engine::Material::Create("M");
  const engine::Matrix4x4 matrix = engine::Matrix4x4::Translate(engine::Vector3(1, 2, 3));
  live.SetProjectionMaterial(record, {LiveItem(material.shared())}, matrix);
  EXPECT_EQ(view->ProjectionCount, 1);
  EXPECT_EQ(view->LastCameraMatrix, matrix);
  // A null endpoint is an error here, whereas RenderViews above accepts a null image and frame.
  EXPECT_THROW(live.SetProjectionMaterial(nullptr, {}, matrix), engine::NullReferenceException);
}

}  // namespace
}  // namespace appweave
