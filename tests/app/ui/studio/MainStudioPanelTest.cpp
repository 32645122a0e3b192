// The main studio panel: its defaults, the handler sets the browser pages get, root-space joint
// geometry, the framing box, the bounded trail, lookups and name joining.
#include "app/ui/studio/MainStudioPanel.h"

#include <gtest/gtest.h>

#include <array>
#include <variant>

#include "app/ui/studio/seams/FakeStudioRoutines.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"

namespace appweave {
namespace {

// Exercises the panel's helpers, mostly static, on small hand-worked cases. The handler tests give
// the panel a FakeStudioRoutines, call a handler and then read back what the fake recorded: the
// call list, the last pairs, item and handler set. Import routines have to be stepped, which
// RunUntilValue does, while the geometry tests place transforms with MakeTransform and compare
// vectors within kTol. Each test builds its own inputs, so the tests can run in any order.
constexpr float kTol = 1e-5f;

// Compares axis by axis, so a failure shows which component is off; the tolerance is absolute, not
// relative to the vector's length.
void ExpectVec(engine::Vector3 actual, engine::Vector3 expected) {
  EXPECT_NEAR(actual.x, expected.x, kTol);
  EXPECT_NEAR(actual.y, expected.y, kTol);
  EXPECT_NEAR(actual.z, expected.z, kTol);
}

// The yaw is in degrees about y, and a positive quarter turn takes +x to -z; the expected values
// below rely on that direction.
engine::Ref<engine::Transform> MakeTransform(engine::Vector3 position, float yawDeg = 0.0f) {
  auto object = engine::GameObject::Create("T");
  object->transform()->SetPositionAndRotation(position, engine::Quaternion::Euler(0.0f, yawDeg, 0.0f));
  return object->transform();
}

// Steps a routine, running each nested routine it yields, until it finishes or yields a value
// that is not a routine (returned; a null item when it finished).
engine::YieldItem RunUntilValue(engine::IEnumerator& routine) {
  while (routine.MoveNext()) {
    // An item that holds no routine ends the run here with the outer routine still paused, so a
    // second call resumes it just after that item.
    const auto* nested = std::get_if<engine::IEnumerator>(&routine.Current().value());
    if (nested == nullptr) return routine.Current();
    engine::IEnumerator inner = *nested;
    // Values from the nested routine are dropped, and a routine that it yields in turn is not
    // stepped, so only one level of nesting is run.
    while (inner.MoveNext()) {
    }
  }
  // A yielded null item would look the same to the caller, so a test that must know the routine
  // ended also asks IsFinished.
  return {};
}

// Only the two 0.858824 reds are compared within kTol; the other numbers must match their literals
// exactly. With no hand anchors set, the prefix alone produces no entries.
TEST(MainStudioPanelTest, SettingsStartAtTheirDefaults) {
  const MainStudioPanel panel(std::make_shared<FakeStudioRoutines>());
  const auto& s = panel.settings;
  EXPECT_NEAR(s.overlayColorA.r, 0.858824f, kTol);
  EXPECT_EQ(s.overlayColorA.a, 1.0f);
  EXPECT_EQ(s.overlayColorB.r, 1.0f);
  EXPECT_NEAR(s.overlayColorC.r, 0.858824f, kTol);
  EXPECT_EQ(s.overlayColorC.g, 1.0f);
  EXPECT_EQ(s.overlayColorC.b, 0.0f);
  EXPECT_EQ(s.overlayColorC.a, 0.3f);
  EXPECT_EQ(s.overlayColorD.g, 0.6f);
  EXPECT_EQ(s.overlayColorD.a, 1.0f);
  EXPECT_EQ(s.largeMarkerSize, 48.0f);
  EXPECT_EQ(s.slotMarkerSize, 28.0f);
  EXPECT_EQ(s.bodyJointMarkerSize, 20.0f);
  EXPECT_EQ(s.lineWidth, 2.0f);
  EXPECT_EQ(s.lineColor.b, 0.75f);
  EXPECT_EQ(s.lineColor.a, 1.0f);
  EXPECT_EQ(s.handJointMarkerSize, 14.0f);
  EXPECT_TRUE(s.handAnchors.empty());
  EXPECT_TRUE(panel.GetPrefixedEntries("left-").empty());
}

// Each name is the prefix, the anchor's own name and "-anchor" joined together. Entries keep the
// order of the anchors, and positions pass through unscaled.
TEST(MainStudioPanelTest, PrefixedEntriesNameEachHandAnchor) {
  MainStudioPanel panel(std::make_shared<FakeStudioRoutines>());
  panel.settings.handAnchors = {{"thumb", {10.0f, 20.0f}}, {"index", {30.0f, 5.0f}}};
  const auto entries = panel.GetPrefixedEntries("left-");
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].name, "left-thumb-anchor");
  EXPECT_EQ(entries[1].name, "left-index-anchor");
  EXPECT_EQ(entries[1].position.x, 30.0f);
  EXPECT_EQ(entries[1].position.y, 5.0f);
}

// A handler has to hand its own set on to the routine, not merely one with equal contents, hence
// the pointer comparisons. The fake's lastSet has to be locked before use, so the test keeps both
// sets alive in locals until they are compared.
TEST(MainStudioPanelTest, ItemHandlersOpenTheItemWithTheirOwnSet) {
  auto routines = std::make_shared<FakeStudioRoutines>();
  const MainStudioPanel panel(routines);
  const auto item = std::make_shared<AvatarDescriptor>();

  const auto plain = MainStudioPanel::MakeItemHandlers(panel);
  EXPECT_FALSE(plain->exclusive);
  EXPECT_FALSE(plain->pathHandler);
  EXPECT_FALSE(plain->pairHandler);
  plain->itemHandler(item);
  EXPECT_EQ(routines->lastSet.lock(), plain);
  EXPECT_EQ(routines->lastItem, item);

  const auto withData = MainStudioPanel::MakeItemHandlersWithData(panel, "walk-02");
  withData->itemHandler(item);
  EXPECT_EQ(routines->lastSet.lock(), withData);
  // The plain set passes empty data, which leaves the first record ending in a space; only the
  // second carries "walk-02".
  EXPECT_EQ(routines->calls, (std::vector<std::string>{"init 1 ", "init 1 walk-02"}));
}

// Each kind of choice leads to a different routine. A pair is passed on at once as a list of one,
// unlike in MakeImportRequest, where pairs are gathered first.
TEST(MainStudioPanelTest, ImportHandlersRouteEachKindOfChoice) {
  auto routines = std::make_shared<FakeStudioRoutines>();
  const MainStudioPanel panel(routines);
  int done = 0;
  const auto set = MainStudioPanel::MakeImportHandlers(panel, [&done] { ++done; });
  EXPECT_FALSE(set->exclusive);
  set->pathHandler("takes/jump.lmc");
  set->pairHandler("rig", "take");
  set->itemHandler(std::make_shared<AvatarDescriptor>());
  EXPECT_EQ(routines->calls, (std::vector<std::string>{"path takes/jump.lmc", "pairs 1 1", "after-import"}));
  EXPECT_EQ(routines->lastPairs, (std::vector<MainStudioPanel::NamePair>{{"rig", "take"}}));
  EXPECT_EQ(routines->lastSet.lock(), set);
}

TEST(MainStudioPanelTest, ImportRequestWithoutPairsYieldsItsDataOnce) {
  auto routines = std::make_shared<FakeStudioRoutines>();
  const MainStudioPanel panel(routines);
  int done = 0;
  // The two results work together: choices made through the set are what the collect routine later
  // passes on. Here nothing is chosen, so collect has no pairs to send.
  auto [set, collect] = MainStudioPanel::MakeImportRequest(panel, 4, [&done] { ++done; },
                                                           engine::WaitForSeconds{2.5f});
  EXPECT_TRUE(set->exclusive);
  const engine::YieldItem first = RunUntilValue(collect);
  const auto* wait = std::get_if<engine::WaitForSeconds>(&first.value());
  ASSERT_NE(wait, nullptr);
  EXPECT_EQ(wait->seconds, 2.5f);
  // The second run resumes after the wait and must reach the end, so the data is handed over once
  // and not again on a later step.
  EXPECT_TRUE(RunUntilValue(collect).IsNull());
  EXPECT_TRUE(collect.IsFinished());
  // With no pairs gathered, neither the completion callback nor any of the recorded routines may
  // run.
  EXPECT_EQ(done, 0);
  EXPECT_TRUE(routines->calls.empty());
}

TEST(MainStudioPanelTest, ImportRequestCollectsPairsAndReportsCompletionOnce) {
  // The same choices are run twice and only the fake's pairsComplete differs, so any difference in
  // the outcome comes from that answer.
  for (const bool complete : {true, false}) {
    SCOPED_TRACE(complete);
    auto routines = std::make_shared<FakeStudioRoutines>();
    routines->pairsComplete = complete;
    const MainStudioPanel panel(routines);
    int done = 0;
    auto [set, collect] = MainStudioPanel::MakeImportRequest(panel, 2, [&done] { ++done; },
                                                             engine::WaitForSeconds{1.0f});
    for (const auto& [a, b] : {MainStudioPanel::NamePair{"rig", "take1"}, MainStudioPanel::NamePair{"rig", "take2"}}) {
      // The pair handler returns a routine, which is run to its end before the next choice; a null
      // result shows that it yields no value of its own.
      engine::IEnumerator chosen = set->pairHandler(a, b);
      EXPECT_TRUE(RunUntilValue(chosen).IsNull());
    }
    set->itemHandler(std::make_shared<AvatarDescriptor>());
    const engine::YieldItem last = RunUntilValue(collect);
    // There are three choices, two pairs and an item, and three hides. One pairs call follows
    // them, carrying both pairs in the order they were chosen.
    EXPECT_EQ(routines->calls, (std::vector<std::string>{"hide", "hide", "hide", "pairs 2 2"}));
    EXPECT_EQ(routines->lastPairs,
              (std::vector<MainStudioPanel::NamePair>{{"rig", "take1"}, {"rig", "take2"}}));
    EXPECT_EQ(done, complete ? 1 : 0);
    // Without completion the routine hands back its data instead.
    EXPECT_EQ(std::holds_alternative<engine::WaitForSeconds>(last.value()), !complete);
  }
}

TEST(MainStudioPanelTest, JointsAreMeasuredInTheRootSpace) {
  // The root stands at (1, 2, 3) turned 90 degrees about y: its x axis points to world -z, its
  // z axis to world +x.
  const auto root = MakeTransform({1.0f, 2.0f, 3.0f}, 90.0f);
  const std::array<engine::Ref<engine::Transform>, 3> bones = {
      MakeTransform({1.0f, 2.0f, 5.0f}, 90.0f),   // world offset (0, 0, 2) -> local (-2, 0, 0)
      MakeTransform({4.0f, 6.0f, 5.0f}),          // 5 from bone 0
      MakeTransform({4.0f, 6.0f, 17.0f}, 180.0f)  // 12 from bone 1
  };
  ExpectVec(MainStudioPanel::RootLocalPosition(0, *root, bones), {-2.0f, 0.0f, 0.0f});
  const std::array<std::int32_t, 3> chain = {0, 1, 2};
  // From bone 0 to bone 1 the offset is (3, 4, 0), length 5, and from bone 1 to bone 2 it is (0,
  // 0, 12), so the sum is 17. The root only moves and turns, which leaves these lengths unchanged
  // in its space.
  EXPECT_NEAR(MainStudioPanel::ChainLength(chain, *root, bones), 17.0f, kTol);

  // The joints are listed out of bone order on purpose: results follow this list, so index 0 is
  // bone 2 and index 1 is bone 0.
  const std::array<std::int32_t, 2> joints = {2, 0};
  const auto [points, rotations] = MainStudioPanel::CapturePose(joints, bones, *root);
  ASSERT_EQ(points.size(), 2u);
  ExpectVec(points[1], {-2.0f, 0.0f, 0.0f});
  // Bone 2 is turned 180 degrees, the root 90: in root space the bone is turned 90.
  ExpectVec(rotations[0] * engine::Vector3(1.0f, 0.0f, 0.0f), {0.0f, 0.0f, -1.0f});
  // Bone 0 has the same 90-degree turn as the root, so its rotation in root space is the identity
  // and x stays x.
  ExpectVec(rotations[1] * engine::Vector3(1.0f, 0.0f, 0.0f), {1.0f, 0.0f, 0.0f});
}

// With a third joint the direction runs from the first joint to a point beyond the last; an index
// of -1 for it selects the fallback, turned by the first bone. Coinciding joints must give a zero
// vector rather than a division by zero length.
TEST(MainStudioPanelTest, BendDirectionAimsBeyondTheLastJointOrTurnsTheFallback) {
  const auto root = MakeTransform({0.0f, 0.0f, 0.0f});
  const std::array<engine::Ref<engine::Transform>, 4> bones = {
      MakeTransform({0.0f, 0.0f, 0.0f}, 90.0f), MakeTransform({1.0f, 0.0f, 0.0f}),
      MakeTransform({1.0f, 1.0f, 0.0f}), MakeTransform({0.0f, 0.0f, 0.0f})};
  const engine::Vector3 fallback(1.0f, 0.0f, 0.0f);
  // (1, 1, 0) + 0.85 (0, 1, 0) = (1, 1.85, 0), over its length 2.102975.
  ExpectVec(MainStudioPanel::BendDirection(bones, *root, 0, 1, 2, fallback), {0.475517f, 0.879707f, 0.0f});
  // Bone 0's 90-degree turn takes x to -z.
  ExpectVec(MainStudioPanel::BendDirection(bones, *root, 0, 1, -1, fallback), {0.0f, 0.0f, -1.0f});
  // a, b and c at one point: no direction.
  ExpectVec(MainStudioPanel::BendDirection(bones, *root, 0, 3, 3, fallback), {0.0f, 0.0f, 0.0f});
  // The dot sits 0.3 limb lengths (scaled) along the direction: 2 * 0.3 * 0.5 = 0.3.
  const MainStudioPanel::BendIndicator record{0, 1, -1, fallback, 2.0f};
  // Bone 0 and the root are at the origin, so the expected tip equals the offset itself; measured
  // from bone 1 it would have x = 1.
  ExpectVec(MainStudioPanel::BendIndicatorTip(bones, *root, record, 0.5f), {0.0f, 0.0f, -0.3f});
}

// The starting cube is centred on a and its side, 2, equals the distance from a to b. After
// growing, x spans -1 to 3 and y spans -4 to 1, which gives centre (1, -1.5, 0); z = 0.5 already
// lies inside and changes nothing.
TEST(MainStudioPanelTest, FramingBoxGrowsOverTheSet) {
  const auto a = MakeTransform({0.0f, 0.0f, 0.0f});
  const auto b = MakeTransform({2.0f, 0.0f, 0.0f});
  const std::array<engine::Ref<engine::Transform>, 2> set = {MakeTransform({3.0f, 0.0f, 0.0f}),
                                                             MakeTransform({0.0f, -4.0f, 0.5f})};
  // Start (-1..1)^3, then x up to 3 and y down to -4.
  const engine::Bounds box = MainStudioPanel::FramingBox(*a, *b, set);
  ExpectVec(box.center, {1.0f, -1.5f, 0.0f});
  ExpectVec(box.extents, {2.0f, 2.5f, 1.0f});

  // Identical end points and an empty set give a box of no size at that point, not an invalid one.
  const engine::Bounds point = MainStudioPanel::FramingBox(*b, *b, {});
  ExpectVec(point.center, {2.0f, 0.0f, 0.0f});
  ExpectVec(point.extents, {0.0f, 0.0f, 0.0f});
}

// Filling to exactly 120 drops nothing. The next point pushes out the oldest, x = 0, so the front
// becomes 1 while the order from old to new is kept.
TEST(MainStudioPanelTest, TrailKeepsTheNewest120Points) {
  std::vector<engine::Vector3> trail;
  for (int i = 0; i < 120; ++i) MainStudioPanel::AddTrailPoint(trail, {static_cast<float>(i), 0.0f, 0.0f});
  ASSERT_EQ(trail.size(), 120u);
  MainStudioPanel::AddTrailPoint(trail, {120.0f, 0.0f, 0.0f});
  ASSERT_EQ(trail.size(), 120u);
  EXPECT_EQ(trail.front().x, 1.0f);
  EXPECT_EQ(trail.back().x, 120.0f);
}

// Duplicates answer with the first match, and -1 stands for "none".
TEST(MainStudioPanelTest, LookupsAnswerMinusOneOutsideTheList) {
  const std::vector<std::int32_t> list = {7, 3, 7};
  EXPECT_EQ(MainStudioPanel::PositionOfValue(list, 7), 0);
  EXPECT_EQ(MainStudioPanel::PositionOfValue(list, 3), 1);
  EXPECT_EQ(MainStudioPanel::PositionOfValue(list, 4), -1);
  // Searching for -1 finds nothing even when the list holds it, so an unset value can never match
  // an unset entry.
  EXPECT_EQ(MainStudioPanel::PositionOfValue(std::vector<std::int32_t>{-1}, -1), -1);
  EXPECT_EQ(MainStudioPanel::ValueAtPosition(list, 2), 7);
  EXPECT_EQ(MainStudioPanel::ValueAtPosition(list, 3), -1);
  EXPECT_EQ(MainStudioPanel::ValueAtPosition(list, -1), -1);

  // The search goes by the last number of each entry and the value returned is the first one. For
  // 5, two entries match and the earlier wins: index 1, value 12.
  const std::vector<JointMapEntry> entries = {{11, 0, 0.0f, 2}, {12, 0, 0.0f, 5}, {13, 0, 0.0f, 5}};
  EXPECT_EQ(MainStudioPanel::FindJointEntryIndex(entries, 5), 1);
  EXPECT_EQ(MainStudioPanel::GetJointEntryValue(entries, 5), 12);
  EXPECT_EQ(MainStudioPanel::FindJointEntryIndex(entries, 9), -1);
  EXPECT_EQ(MainStudioPanel::GetJointEntryValue(entries, 9), -1);
}

// Commas separate all but the last pair of names, and the conjunction takes the place of the last
// comma, so two names have no comma at all.
TEST(MainStudioPanelTest, JoinNamesPutsTheConjunctionBeforeTheLast) {
  const std::vector<std::string> one = {"hips"};
  const std::vector<std::string> two = {"hips", "spine"};
  const std::vector<std::string> three = {"hips", "spine", "neck"};
  EXPECT_EQ(MainStudioPanel::JoinNames(one), "hips");
  EXPECT_EQ(MainStudioPanel::JoinNames(two), "hips and spine");
  EXPECT_EQ(MainStudioPanel::JoinNames(three), "hips, spine and neck");
}

}  // namespace
}  // namespace appweave
