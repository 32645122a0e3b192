// The polyline set: its hidden root on the overlay layer, the split colour, the pool that grows and
// never shrinks, and the three widths.
#include "app/viewport/overlays/PolylineSet.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Color;
using engine::Vector3;
using Polyline = PolylineSet::Polyline;

// A small tolerance is enough here, because the widths compared are a few hundredths of a metre at
// most.
constexpr float kTolM = 1e-6f;  // metres

// Returns a fixed layer and a fixed width factor, so the tests can compare the set's results with
// constants worked out by hand.
class FakeViewportCamera final : public IViewportCamera {
 public:
  std::int32_t OverlayLayer() const override { return 9; }
  float GetOverlayLineWidth() const override { return 0.004f; }
};

class PolylineSetTest : public ::testing::Test {
 protected:
  PolylineSetTest()
      : parent(engine::GameObject::Create("Parent")->transform()),
        material(engine::Material::Create(std::string(ViewSceneValues::kLineShader))),
        set(std::make_shared<FakeViewportCamera>(), parent, material, Color(0.2f, 0.4f, 0.6f, 0.5f)) {}

  // Polyline i has three points, all at x = i, so a point read back from a renderer also shows
  // which polyline it was given.
  static std::vector<Polyline> Lines(int count) {
    std::vector<Polyline> lines;
    for (int i = 0; i < count; ++i) {
      const auto x = static_cast<float>(i);
      lines.push_back({{x, 0, 0}, {x, 1, 0}, {x, 1, 1}});
    }
    return lines;
  }

  // Members are built in the order declared: the scope before any engine object, and parent and
  // material before the set, whose initializer reads both. Reordering them would hand the set
  // unbuilt handles.
  engine::test_support::RenderScope scope_;
  engine::Ref<engine::Transform> parent;
  engine::Ref<engine::Material> material;
  PolylineSet set;
};

TEST_F(PolylineSetTest, StartsHiddenUnderItsParentOnTheOverlayLayerWithTheColourSplit) {
  const auto& root = set.Root();
  EXPECT_EQ(root->name(), ViewSceneValues::kPolylineRootName);
  EXPECT_EQ(root->transform()->parent(), parent);
  EXPECT_EQ(root->layer(), 9);
  EXPECT_FALSE(root->activeSelf());
  // The constructor's colour is split. Its RGB goes into the property block with alpha 1, while
  // its alpha of 0.5 becomes the alpha of each line's white start and end colours, checked below.
  EXPECT_EQ(set.PropertyBlock().GetColor(ViewSceneValues::kColourProperty), Color(0.2f, 0.4f, 0.6f, 1.0f));

  set.Draw(Lines(1), 0.01f);
  const auto& line = set.Pool()[0];
  EXPECT_EQ(line->startColor(), Color(1, 1, 1, 0.5f));
  EXPECT_EQ(line->endColor(), Color(1, 1, 1, 0.5f));
  EXPECT_EQ(line->sharedMaterial(), material);
  engine::MaterialPropertyBlock block;
  line->GetPropertyBlock(block);
  EXPECT_EQ(block.GetColor(ViewSceneValues::kColourProperty), Color(0.2f, 0.4f, 0.6f, 1.0f));
  EXPECT_FALSE(line->useWorldSpace());
  EXPECT_EQ(line->numCapVertices(), 6);
  EXPECT_EQ(line->numCornerVertices(), 2);
  EXPECT_EQ(line->gameObject()->layer(), 9);
  EXPECT_EQ(line->transform()->parent(), root->transform());

  set.SetVisible(true);
  EXPECT_TRUE(root->activeSelf());
  set.Destroy();
  // Destruction is completed by running a frame, so the handles are tested only afterwards. A
  // handle to a destroyed object converts to false.
  engine::PlayerLoop::RunFrame(0.02);
  EXPECT_FALSE(root);
  EXPECT_FALSE(line);
}

TEST_F(PolylineSetTest, ThePoolGrowsToTheLongestListAndDisablesTheRest) {
  set.Draw(Lines(5), 0.01f);
  ASSERT_EQ(set.Pool().size(), 5u);
  // Keeps the handle at index 4 from before the shorter draw, so the comparison below proves the
  // same renderer was kept and not made again.
  const auto fourth = set.Pool()[4];

  const std::vector<Polyline> three = Lines(3);
  set.Draw(three, 0.03f);
  ASSERT_EQ(set.Pool().size(), 5u);
  EXPECT_EQ(set.Pool()[4], fourth);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(set.Pool()[static_cast<std::size_t>(i)]->enabled(), i < 3) << i;
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& line = set.Pool()[i];
    EXPECT_FLOAT_EQ(line->widthMultiplier(), 0.03f);
    ASSERT_EQ(line->positionCount(), 3);
    EXPECT_EQ(line->GetPosition(2), three[i][2]);
  }

  // An empty list is valid input: it disables every renderer and leaves the pool at five.
  set.Draw({}, 0.03f);
  EXPECT_EQ(set.Pool().size(), 5u);
  for (const auto& line : set.Pool()) EXPECT_FALSE(line->enabled());
}

TEST_F(PolylineSetTest, WidthsFollowTheCameraOrTheRootScale) {
  // The width is the argument times the camera's factor: 2.5 x 0.004 = 0.01.
  set.SetLinesScaled(Lines(1), 2.5f);
  EXPECT_NEAR(set.Pool()[0]->widthMultiplier(), 0.01f, kTolM);

  // The root hangs under this parent, so the parent's x scale of 2 reaches it and 0.01 becomes
  // 0.02.
  parent->SetLocalScale(Vector3(2.0f, 1.0f, 1.0f));
  set.SetLinesByObjectScale(Lines(1), 0.01f);
  EXPECT_NEAR(set.Pool()[0]->widthMultiplier(), 0.02f, kTolM);
}

TEST(PolylineSetWithoutCamera, IsTheEnginesNullReferenceError) {
  // There is no fixture in this test, so it opens its own scope before creating a material.
  engine::test_support::RenderScope scope;
  EXPECT_THROW(PolylineSet(nullptr, {}, engine::Material::Create("line"), Color(1, 1, 1, 1)),
               engine::NullReferenceException);
}

}  // namespace
}  // namespace appweave
