// The joint set-up diagrams' geometry: markers spread strictly between a line's ends, the body's
// root chains, the fingers that end short of the tip with their slots, and what a missing arm
// chain shows.
#include "app/ui/studio/DiagramLayout.h"

#include <gtest/gtest.h>

namespace appweave {
namespace {

using engine::Vector2;
constexpr float kTolPx = 1e-4f;

std::vector<JointMapEntry> Chain(std::initializer_list<std::pair<int, int>> idAndKind) {
  std::vector<JointMapEntry> chain;
  for (const auto& [id, kind] : idAndKind) chain.push_back(JointMapEntry{id, 0, 0.0f, kind});
  return chain;
}

void ExpectAt(const DiagramMarker& m, Vector2 p) {
  EXPECT_NEAR(m.position.x, p.x, kTolPx);
  EXPECT_NEAR(m.position.y, p.y, kTolPx);
}

DiagramSettings Settings() {
  DiagramSettings s;
  s.pictureSize = Vector2(200.0f, 400.0f);
  s.upperPoint = Vector2(100.0f, 100.0f);
  s.handPoint = Vector2(100.0f, 300.0f);
  s.jointMarkerSize = 14.0f;
  return s;
}

TEST(DiagramLayoutTest, TrunkMarkersSitAtQuartersBetweenRootAndUpperPoint) {
  // root (100, 300) to the upper point (100, 100); a five-entry trunk: entries 1..3 between.
  DiagramLayout body(0, {{"root", Vector2(100.0f, 300.0f)}}, {}, Settings());
  DiagramChains chains{{3, Chain({{10, 2}, {11, 3}, {12, 3}, {13, 3}, {14, 4}})}};
  body.Build(chains, true, nullptr);
  ASSERT_EQ(body.Segments().size(), 1u);
  EXPECT_NEAR(body.Segments()[0].from.y, 0.75f, kTolPx);  // unit coordinates
  EXPECT_NEAR(body.Segments()[0].to.y, 0.25f, kTolPx);
  const auto& markers = body.Markers();
  ASSERT_EQ(markers.size(), 4u);
  EXPECT_EQ(markers[0].id, 14);  // the last trunk entry on the upper point, large
  EXPECT_FLOAT_EQ(markers[0].size, 48.0f);
  ExpectAt(markers[0], Vector2(100.0f, 100.0f));
  EXPECT_EQ(markers[1].id, 11);
  ExpectAt(markers[1], Vector2(100.0f, 250.0f));  // 25 %
  ExpectAt(markers[2], Vector2(100.0f, 200.0f));  // 50 %
  ExpectAt(markers[3], Vector2(100.0f, 150.0f));  // 75 %
  EXPECT_FLOAT_EQ(markers[3].size, 14.0f);

  // Without the upper part the trunk draws nothing.
  body.Build(chains, false, nullptr);
  EXPECT_TRUE(body.Segments().empty());
  EXPECT_TRUE(body.Markers().empty());
}

// An upper chain's first two lines stop short of its first anchor by 0.4375 large markers (48 px:
// 21 px): from the upper point (100, 100) towards 4a (40, 100) the line ends at (61, 100); the
// line from 4b (40, 200) back towards 4a starts at (40, 121). Picture 200 x 400.
TEST(DiagramLayoutTest, AnUpperChainsLinesStopShortOfItsFirstAnchorByTheGap) {
  DiagramLayout body(0,
                     {{"root", Vector2(100.0f, 300.0f)},
                      {"4a", Vector2(40.0f, 100.0f)},
                      {"4b", Vector2(40.0f, 200.0f)},
                      {"4c", Vector2(40.0f, 260.0f)}},
                     {}, Settings());
  body.Build({{3, Chain({{0, 2}, {1, 4}})}, {4, Chain({{2, 3}, {3, 3}, {4, 5}})}}, true, nullptr);
  const auto& lines = body.Segments();
  ASSERT_EQ(lines.size(), 4u);  // the trunk, then the arm's three
  EXPECT_NEAR(lines[1].from.x, 100.0f / 200.0f, kTolPx);
  EXPECT_NEAR(lines[1].from.y, 100.0f / 400.0f, kTolPx);
  EXPECT_NEAR(lines[1].to.x, 61.0f / 200.0f, kTolPx);
  EXPECT_NEAR(lines[1].to.y, 100.0f / 400.0f, kTolPx);
  EXPECT_NEAR(lines[2].from.x, 40.0f / 200.0f, kTolPx);
  EXPECT_NEAR(lines[2].from.y, 121.0f / 400.0f, kTolPx);
  EXPECT_NEAR(lines[2].to.x, 40.0f / 200.0f, kTolPx);
  EXPECT_NEAR(lines[2].to.y, 200.0f / 400.0f, kTolPx);
}

TEST(DiagramLayoutTest, AShortRootChainDrawsItsLinesWithoutMarkers) {
  DiagramLayout body(0,
                     {{"root", Vector2(100, 200)}, {"1a", Vector2(80, 220)}, {"1b", Vector2(80, 300)},
                      {"1c", Vector2(80, 380)}},
                     {}, Settings());
  body.Build({{3, Chain({{0, 2}, {1, 3}})}, {1, Chain({{5, 2}, {6, 3}})}}, false, nullptr);
  EXPECT_EQ(body.Segments().size(), 2u);  // root to 1a, 1a to 1b
  EXPECT_TRUE(body.Markers().empty());

  // Ending with a kind-4 entry adds the line to 1c and keeps the last entry off 1a..1b.
  body.Build({{3, Chain({{0, 2}, {1, 3}})}, {1, Chain({{5, 2}, {6, 3}, {7, 3}, {8, 4}})}}, false, nullptr);
  EXPECT_EQ(body.Segments().size(), 3u);
  ASSERT_EQ(body.Markers().size(), 1u);
  EXPECT_EQ(body.Markers()[0].id, 6);
  ExpectAt(body.Markers()[0], Vector2(80, 260));
}

TEST(DiagramLayoutTest, FingersEndShortOfTheTipAndCarryTheirSlots) {
  const DiagramAnchors base{{"finger2", Vector2(100, 200)}};
  const DiagramAnchors tips{{"finger2", Vector2(100, 80)}};
  DiagramLayout hand(1, base, tips, Settings());
  DiagramSlots slots{{8, {JointSetupSlot{1, -1, 0}, JointSetupSlot{2, 7, 3}, JointSetupSlot{3, 9, 4}}}};
  // Arm chain 4 is present: no missing marker. Finger 2 of hand 1 is joint type 8.
  hand.Build({{4, Chain({{1, 2}})}, {8, Chain({{20, 2}, {21, 3}})}}, false, &slots);

  ASSERT_EQ(hand.Segments().size(), 2u);  // hand point to base, base to two thirds
  EXPECT_NEAR(hand.Segments()[1].to.y * 400.0f, 120.0f, kTolPx);
  const auto& markers = hand.Markers();
  ASSERT_EQ(markers.size(), 3u);
  EXPECT_EQ(markers[0].kind, DiagramMarker::Kind::Joint);
  EXPECT_EQ(markers[0].id, 21);
  ExpectAt(markers[0], Vector2(100, 160));  // half of the line to two thirds
  EXPECT_EQ(markers[1].kind, DiagramMarker::Kind::Slot);
  EXPECT_EQ(markers[1].id, -1);
  ExpectAt(markers[1], Vector2(100, 200));  // position 0: the base
  EXPECT_EQ(markers[2].slot.number, 2);
  EXPECT_EQ(markers[2].id, 7);
  ExpectAt(markers[2], Vector2(100, 80));  // position 3: the tip; position 4 is not drawn
  EXPECT_FLOAT_EQ(markers[2].size, 28.0f);
}

TEST(DiagramLayoutTest, ATakenSlotLeavesAGapAndAMissingArmShowsItsMarker) {
  const DiagramAnchors base{{"finger1", Vector2(0, 300)}};
  const DiagramAnchors tips{{"finger1", Vector2(0, 0)}};
  DiagramLayout hand(2, base, tips, Settings());
  // Finger 1 of hand 2 is joint type 12; slot position 2 is taken, so entry 2 has no marker.
  DiagramSlots slots{{12, {JointSetupSlot{0, 4, 2}}}};
  hand.Build({{12, Chain({{30, 2}, {31, 3}, {32, 3}, {33, 4}})}}, false, &slots);
  const auto& markers = hand.Markers();
  ASSERT_EQ(markers.size(), 4u);
  EXPECT_EQ(markers[0].kind, DiagramMarker::Kind::Missing);  // no chain of type 5
  ExpectAt(markers[0], Vector2(100, 300));
  // Base to tip (length 4 reaches the tip), entries 1..3 at quarters, entry 2 skipped.
  EXPECT_EQ(markers[1].id, 31);
  ExpectAt(markers[1], Vector2(0, 225));
  EXPECT_EQ(markers[2].id, 33);
  ExpectAt(markers[2], Vector2(0, 75));
  EXPECT_EQ(markers[3].kind, DiagramMarker::Kind::Slot);
  ExpectAt(markers[3], Vector2(0, 100));
}

}  // namespace
}  // namespace appweave
