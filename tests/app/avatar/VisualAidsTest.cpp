/*
 * Drives two visual components and checks the geometry they produce: a dashed ring drawn with
 * pooled line renderers, and a surface built by sampling a point field on a grid. Changes to the
 * ring's dashes, radii and highlight are checked after an Update, while its width applies at once.
 * The surface view has to be initialised before it can build.
 */
#include <gtest/gtest.h>

#include "app/avatar/DashedEllipse.h"
#include "app/avatar/FieldSurfaceView.h"
#include "app/avatar/PaddedBounds.h"
#include "app/foundation/Errors.h"
#include "platform/engine/core/GameObject.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/FakePoseKinematics.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using engine::Ref;
using engine::Vector3;

class VisualAidsTest : public test_support::SceneTest {};

// Sums the straight segments between neighbouring points; a line with fewer than two points gives
// 0.
float PolylineLength(const engine::LineRenderer& line) {
  float length = 0.0f;
  for (int i = 1; i < line.positionCount(); ++i) length += Vector3::Distance(line.GetPosition(i - 1), line.GetPosition(i));
  return length;
}

TEST_F(VisualAidsTest, DefaultEllipseUses31DashesStartingAtAngleZero) {
  const auto ellipse = engine::GameObject::Create("Ring")->AddComponent<DashedEllipse>();
  EXPECT_TRUE(ellipse->dirty());
  ellipse->Update();
  EXPECT_FALSE(ellipse->dirty());
  ASSERT_EQ(ellipse->usedCount(), 31);
  ASSERT_EQ(ellipse->pool().size(), 31u);
  EXPECT_TRUE(test_support::Near(ellipse->pool()[0]->GetPosition(0), {2.0f, 0.0f, 0.0f}));
  float drawn = 0.0f;
  for (int i = 0; i < 30; ++i) {
    EXPECT_NEAR(PolylineLength(*ellipse->pool()[static_cast<size_t>(i)]), 0.2f, 1e-4f) << i;
    drawn += PolylineLength(*ellipse->pool()[static_cast<size_t>(i)]);
  }
  drawn += PolylineLength(*ellipse->pool()[30]);
  // 30 dashes and 30 gaps, then a last partial dash: about 9.687 around.
  EXPECT_NEAR(drawn + 30 * 0.12f, 9.687f, 0.01f);
  // The full dashes and gaps take 30 * (0.2 + 0.12) = 9.6, leaving about 0.087 for the last dash.
  EXPECT_LT(PolylineLength(*ellipse->pool()[30]), 0.2f);
}

TEST_F(VisualAidsTest, SettingsRebuildOnTheNextFrameAndReusePooledRenderers) {
  const auto ellipse = engine::GameObject::Create("Ring")->AddComponent<DashedEllipse>();
  ellipse->Update();
  ellipse->SetDash(0.2f, 0.0f);  // dashes touch but stay separate
  // A negative radius is raised to 0.0001. The flattened ring is then about 4 * 0.5 = 2 around, so
  // dashes of 0.2 need roughly 10 of the 31 renderers.
  ellipse->SetRadii(0.5f, -3.0f);
  EXPECT_FLOAT_EQ(ellipse->radiusZ, 0.0001f);
  ellipse->Update();
  EXPECT_EQ(ellipse->pool().size(), 31u);  // fewer needed now: the pool is reused, not grown
  EXPECT_LT(ellipse->usedCount(), 31);
  // A surplus renderer stays in the pool but is switched off and emptied, so its old dash no
  // longer shows.
  EXPECT_FALSE(ellipse->pool()[30]->gameObject()->activeSelf());
  EXPECT_EQ(ellipse->pool()[30]->positionCount(), 0);
  const Vector3 end = ellipse->pool()[0]->GetPosition(ellipse->pool()[0]->positionCount() - 1);
  EXPECT_TRUE(test_support::Near(end, ellipse->pool()[1]->GetPosition(0)));
  // No Update comes between this call and the check: the new width reaches even an idle renderer
  // directly.
  ellipse->SetWidth(0.5f);
  EXPECT_FLOAT_EQ(ellipse->pool()[30]->widthMultiplier(), 0.5f);
  ellipse->SetHighlighted(true);
  ellipse->Update();
  engine::MaterialPropertyBlock block;
  ellipse->pool()[30]->GetPropertyBlock(block);
  EXPECT_EQ(block, ellipse->highlightBlock());
  // The highlight travels in the property block, so the line's own start colour stays at the base
  // colour.
  EXPECT_EQ(ellipse->pool()[0]->startColor(), ellipse->baseColour);
}

// A field that counts its samples and remembers the first and last points.
class CountingField : public IPointField {
 public:
  // Evaluate is const, hence the mutable members. They are unsynchronised, so this field only
  // suits sampling from one thread.
  float Evaluate(Vector3 p) const override {
    if (calls++ == 0) first = p;
    last = p;
    return p.x;
  }
  mutable int calls = 0;
  mutable Vector3 first;
  mutable Vector3 last;
};

TEST_F(VisualAidsTest, FieldViewSamplesThePaddedBoxOnItsGrid) {
  test_support::ScopedSeam<IPoseKinematicsFactory> kinematics{std::make_shared<test_support::FakePoseKinematicsFactory>()};
  const auto view = engine::GameObject::Create("Field")->AddComponent<FieldSurfaceView>();
  CountingField field;
  const engine::Bounds box({0.0f, 1.0f, 0.0f}, {2.0f, 2.0f, 2.0f});
  EXPECT_THROW(view->Build(&field, box), InvalidOperationError);
  view->Init({1.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_THROW(view->Build(nullptr, box), ArgumentMissingError);
  const Ref<engine::GameObject> surface = view->Build(&field, box);
  EXPECT_EQ(surface, view->GetSurfaceObject());
  EXPECT_EQ(field.calls, 32 * 32 * 32);
  // The box runs from (-1, 0, -1) to (1, 2, 1). Padding moves each side out by 0.1, and the first
  // and last samples land exactly on the padded corners.
  EXPECT_TRUE(test_support::Near(field.first, {-1.1f, -0.1f, -1.1f}));
  EXPECT_TRUE(test_support::Near(field.last, {1.1f, 2.1f, 1.1f}));
  // Stored with the sign flipped: the value at (31, 0, 0) is -(hi.x).
  EXPECT_FLOAT_EQ(view->grid()->Values()[static_cast<size_t>(31 * 32 * 32)], -1.1f);
  // 16-bit indices reach at most 65536 vertices, a limit a detailed surface can pass.
  EXPECT_EQ(view->mesh()->indexFormat(), engine::IndexFormat::UInt32);
  const PaddedBounds padded{box, 0.1f};
  // Fractions outside 0 to 1 are clamped: 2 gives the upper y side, 2.1, and -1 the lower z side,
  // -1.1.
  EXPECT_TRUE(test_support::Near(padded.PointAt(0.5f, 2.0f, -1.0f), {0.0f, 2.1f, -1.1f}));
}

}  // namespace
}  // namespace appweave
