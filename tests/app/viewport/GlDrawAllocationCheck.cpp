// The drawing kit allocates nothing once its first batch has run: a batch of 1,000 lines, 100
// solid shapes and a 1,000-value screen graph, recorded (GL call log, drawing off) and drawn
// through the renderer. A binary of its own: it replaces the global operator new.
#include <gtest/gtest.h>

#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/RenderPipeline.h"
#include "tests/app/viewport/GlDrawTestSupport.h"
#include "tests/app/viewport/GlDrawWorkload.h"
#include "tests/support/AllocationCounter.h"

namespace appweave {
namespace {

using engine::Vector3;

class WorkloadDrawer : public engine::MonoBehaviour {
 public:
  const test_support::GlDrawWorkload* workload = nullptr;

 protected:
  void OnRenderObject() override { workload->Draw(); }
};

class GlDrawAllocationCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    test_support::ResetEngineAndKit();
    engine::Screen::SetResolution(1280, 720);
    const engine::Ref<engine::GameObject> go = engine::GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition(Vector3(0, 1, -6));
    go->AddComponent<engine::Camera>()->SetClearFlags(engine::CameraClearFlags::SolidColor);
  }
  void TearDown() override { test_support::ResetEngineAndKit(); }

  test_support::GlDrawWorkload workload_;
};

TEST_F(GlDrawAllocationCheck, RecordingABatchAllocatesNothingAfterTheFirst) {
  engine::GL::SetCallLog(true, false);
  workload_.Draw();  // the first batch builds the kit and sizes the log
  engine::GL::ClearCallLog();
  workload_.Draw();
  const size_t calls = engine::GL::callLog().size();
  const ::test_support::AllocationScope scope;
  for (int i = 0; i < 20; ++i) {
    engine::GL::ClearCallLog();
    workload_.Draw();
  }
  EXPECT_EQ(scope.Count(), 0);
  EXPECT_EQ(engine::GL::callLog().size(), calls);
  engine::GL::SetCallLog(false);
}

TEST_F(GlDrawAllocationCheck, DrawingABatchThroughTheRendererAllocatesNothingAfterTheFirstFrames) {
  engine::GameObject::Create("Drawer")->AddComponent<WorkloadDrawer>()->workload = &workload_;
  for (int i = 0; i < 3; ++i) engine::RenderPipeline::RenderFrame();
  const ::test_support::AllocationScope scope;
  for (int i = 0; i < 5; ++i) engine::RenderPipeline::RenderFrame();
  EXPECT_EQ(scope.Count(), 0);
}

}  // namespace
}  // namespace appweave
