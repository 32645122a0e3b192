/*
 * Runs the example components by sending them the engine's render and gizmo callbacks directly,
 * without rendering a frame. Each example opens and closes its own batch inside the callback, so a
 * test creates the component, sends the callback and then reads the GL call log or the kit's
 * shared state. The log keeps growing until it is cleared, which is why tests clear it between two
 * renders they want to tell apart. Expected counts follow from what a shape emits: meshes appear
 * by name, lines and ribbons as vertices.
 */
#include "app/viewport/gldraw/GlDrawExamples.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "tests/app/viewport/GlDrawTestSupport.h"

namespace appweave {
namespace {

using engine::GLCall;
using engine::Ref;
using engine::Vector3;

class GlDrawExamplesTest : public test_support::GlDrawFixture {
 protected:
  // Puts a new component on a game object of its own, so the examples share no transform or
  // children.
  template <class T>
  static Ref<T> Make(const char* name) {
    return engine::GameObject::Create(name)->AddComponent<T>();
  }
  // The names of the meshes drawn, in order.
  static std::vector<std::string> Meshes() {
    // Covers every mesh since the log was last cleared, not just those of the latest callback.
    std::vector<std::string> out;
    for (const GLCall& c : engine::GL::callLog()) {
      if (c.kind == GLCall::Kind::DrawMeshNow) out.push_back(c.name);
    }
    return out;
  }
};

TEST_F(GlDrawExamplesTest, TheRenderCallbackAlwaysDrawsAndTheGizmoCallbackOnlyWhileNotPlaying) {
  const Ref<GlDrawExampleHandles> handles = Make<GlDrawExampleHandles>("handles");
  handles->SendRenderObject();
  // The trace of one render serves as the reference; the gizmo callback must repeat it exactly
  // while not playing.
  const std::string once = Trace();
  EXPECT_NE(once, "");
  engine::GL::ClearCallLog();
  handles->SendDrawGizmos();  // editing: drawn
  EXPECT_EQ(Trace(), once);
  engine::GL::ClearCallLog();
  engine::Application::SetIsPlaying(true);
  handles->SendDrawGizmos();
  EXPECT_EQ(Trace(), "");
  handles->SendRenderObject();
  EXPECT_EQ(Trace(), once);
  EXPECT_FALSE(GlDrawState::Instance().BatchOpen);
}

TEST_F(GlDrawExamplesTest, ASkeletonDrawsAJointPerChildAndABoneOnlyToChildrenFartherThanFiveCentimetres) {
  const Ref<GlDrawExampleSkeleton> skeleton = Make<GlDrawExampleSkeleton>("root");
  skeleton->SendRenderObject();
  EXPECT_EQ(Trace(), "");  // no children: an empty batch
  skeleton->ShowAxes = true;
  skeleton->SendRenderObject();
  // Nothing was logged by the first render, so the log holds this one alone: three axes with a
  // cone each.
  EXPECT_EQ(Meshes(), (std::vector<std::string>{"GlDrawCone", "GlDrawCone", "GlDrawCone"}));  // one set of arrows

  skeleton->ShowAxes = false;
  const Ref<engine::Transform> root = skeleton->transform();
  const Ref<engine::GameObject> far = engine::GameObject::Create("far");
  far->transform()->SetParent(root, false);
  // At 0.5 this child lies beyond the 0.05 limit and gets a bone; the other, at 0.04, stays below
  // it and gets just a joint.
  far->transform()->SetLocalPosition(Vector3(0, 0.5f, 0));
  const Ref<engine::GameObject> near = engine::GameObject::Create("near");
  near->transform()->SetParent(root, false);
  near->transform()->SetLocalPosition(Vector3(0.04f, 0, 0));
  engine::GL::ClearCallLog();
  skeleton->SendRenderObject();
  // The far child contributes its joint and then the bone, the near child its joint, which puts
  // the bone at index 1.
  EXPECT_EQ(Meshes(), (std::vector<std::string>{"Sphere", "GlDrawBone", "Sphere"}));
  // The bone leaves the root toward the far child, 0.5 long and 4 × 0.1 wide.
  const engine::Matrix4x4 bone = MeshMatrices()[1];
  // The unit bone runs along z from 0 to 1, so its local (0, 0, 1) has to land on the child.
  test_support::ExpectNear(bone.MultiplyPoint3x4(Vector3(0, 0, 1)), Vector3(0, 0.5f, 0), 1e-5f, "bone head");
  EXPECT_NEAR(bone.MultiplyVector(Vector3(1, 0, 0)).magnitude(), 0.4f, 1e-5f);
}

TEST_F(GlDrawExamplesTest, NoRibbonsLeaveOnlyTheBackdrop) {
  const Ref<GlDrawExampleRibbons> ribbons = Make<GlDrawExampleRibbons>("ribbons");
  ribbons->Count = 0;
  ribbons->SendRenderObject();
  EXPECT_EQ(Meshes(), (std::vector<std::string>{"Quad"}));
  EXPECT_EQ(Count(GLCall::Kind::Vertex), 0);
  ribbons->Count = 3;
  engine::GL::ClearCallLog();
  ribbons->SendRenderObject();
  // Four vertices per ribbon, 3 × 4 = 12; the backdrop is a mesh and adds none.
  EXPECT_EQ(Count(GLCall::Kind::Vertex), 12);
}

TEST_F(GlDrawExamplesTest, TheTransparencyExampleLeavesDepthTestingOffForLaterBatches) {
  Make<GlDrawExampleTransparency>("transparency")->SendRenderObject();
  const GlDrawState& s = GlDrawState::Instance();
  EXPECT_EQ(s.SolidMaterial->GetInt("_ZTest"), 8);
  EXPECT_EQ(s.SolidMaterial->GetInt("_ZWrite"), 0);
  // An empty batch in between shows that opening a new one does not restore the depth state.
  GlDrawBegin();
  GlDrawEnd();
  EXPECT_EQ(s.LineMaterial->GetInt("_ZTest"), 8);
  // Five nested sphere outlines (the first collapsed), three spheres, ten cube outlines.
  EXPECT_EQ(Meshes(), (std::vector<std::string>{"Quad", "Sphere", "Sphere", "Sphere"}));
  // A quad outline has 4 edges and so 8 vertices, a sphere outline 180, a cube outline 12 edges
  // and so 24. The collapsed sphere still emits its share: 8 + 900 + 240 = 1148.
  EXPECT_EQ(Count(GLCall::Kind::Vertex), 8 + 5 * 180 + 10 * 24);
}

TEST_F(GlDrawExamplesTest, ThePlotDrawsAThousandValuesWithinTheirRange) {
  const Ref<GlDrawExamplePlot> plot = Make<GlDrawExamplePlot>("plot");
  plot->SendRenderObject();
  // The background and 999 segments.
  EXPECT_EQ(Count(GLCall::Kind::Vertex), 4 + 999 * 2);
  const std::vector<Vector3> v = Vertices();
  // Starts after the background's four vertices, which reach beyond the range tested here.
  for (size_t i = 4; i < v.size(); ++i) {
    const Vector3 p = camera_->WorldToScreenPoint(v[i]);
    // The box is 540 pixels high from y = 270, and the values keep to its middle half: 405 to 675,
    // give or take 0.05.
    EXPECT_GE(p.y, 270 + 0.25f * 540 - 0.05f);
    EXPECT_LE(p.y, 270 + 0.75f * 540 + 0.05f);
  }
}

}  // namespace
}  // namespace appweave
