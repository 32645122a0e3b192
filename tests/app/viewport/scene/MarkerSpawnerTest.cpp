// The floor markers: one per object id of the synced frame, placed from the spawner's position
// with x mirrored and the height unused, kept across frames by id, removed when their object is
// gone, and showing the spawner's look from the next sync on.
#include "app/viewport/scene/MarkerSpawner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "app/viewport/scene/RendererToggle.h"
#include "app/viewport/scene/ViewSceneAssets.h"
#include "app/viewport/scene/ViewSceneValues.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Ref;
using engine::Vector3;

constexpr float kTolM = 1e-6f;  // metres

struct Entry {
  std::uint32_t id;
  float x, y, z;
};

// Builds the message that a sync takes, with the entries in the order given. The y value is filled
// in as well, so that tests can show it has no effect on the marker.
link::ObjsFrame Frame(const std::vector<Entry>& entries) {
  link::ObjsFrame frame;
  for (const Entry& e : entries) {
    link::ObjEntry* entry = frame.add_objs();
    entry->set_obj_id(e.id);
    entry->set_position_x(e.x);
    entry->set_position_y(e.y);
    entry->set_position_z(e.z);
  }
  return frame;
}

class MarkerSpawnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    spawner = engine::GameObject::Create("Markers")->AddComponent<MarkerSpawner>();
    spawner->markerPrefab = ViewSceneAssets::MakeFloorMarkerTemplate();
    spawner->gameObject()->SetLayer(6);
    // No coordinate is zero, so a marker placed from the world origin instead of from the spawner
    // would fail the position checks.
    spawner->transform()->SetPosition(Vector3(0.5f, 2.0f, -1.0f));
  }
  // Searches the spawner's list by id and returns an empty handle when there is none, so positions
  // in the list do not matter to the callers.
  Ref<engine::GameObject> MarkerOf(std::uint32_t id) const {
    for (const auto& [markerId, marker] : spawner->Markers()) {
      if (markerId == id) return marker;
    }
    return {};
  }
  static void ExpectAt(const Ref<engine::GameObject>& marker, Vector3 want) {
    const Vector3 got = marker->transform()->position();
    EXPECT_NEAR(got.x, want.x, kTolM);
    EXPECT_NEAR(got.y, want.y, kTolM);
    EXPECT_NEAR(got.z, want.z, kTolM);
  }
  // Gives the enabled states of the toggle's two renderers, A first. The marker must carry a
  // RendererToggle with both of them set.
  static std::pair<bool, bool> Looks(const Ref<engine::GameObject>& marker) {
    const Ref<RendererToggle> toggle = marker->GetComponent<RendererToggle>();
    return {toggle->rendererA->enabled(), toggle->rendererB->enabled()};
  }

  engine::test_support::RenderScope scope_;
  Ref<MarkerSpawner> spawner;
};

TEST_F(MarkerSpawnerTest, NewObjectsGetNamedMarkersOneCentimetreAboveTheSpawnerWithXMirrored) {
  // Id 7 comes before id 3 on purpose: a list sorted by id would fail the order checks below.
  spawner->SyncMarkers(Frame({{7, 1.0f, 5.0f, 2.0f}, {3, -0.25f, 0.0f, 0.0f}}));
  ASSERT_EQ(spawner->Count(), 2);
  EXPECT_EQ(spawner->Markers()[0].first, 7u);
  EXPECT_EQ(spawner->Markers()[1].first, 3u);
  const Ref<engine::GameObject> seven = MarkerOf(7);
  // Mirroring subtracts x: 0.5 - 1.0 = -0.5. The object's height of 5 is ignored, so y is 2.0 +
  // 0.01, and z is -1.0 + 2.0 = 1.0.
  ExpectAt(seven, Vector3(0.5f - 1.0f, 2.01f, -1.0f + 2.0f));
  ExpectAt(MarkerOf(3), Vector3(0.75f, 2.01f, -1.0f));
  EXPECT_EQ(seven->name(), std::string(ViewSceneValues::kFloorMarkerPrefix) + "7");
  EXPECT_EQ(seven->transform()->parent(), spawner->transform());
  EXPECT_EQ(seven->layer(), 6);
  // The spawner's layer has to reach the marker's children too, as layers are set per object.
  EXPECT_EQ(seven->transform()->GetChild(1)->gameObject()->layer(), 6);
  EXPECT_TRUE(seven->activeInHierarchy());
  EXPECT_EQ(Looks(seven), std::make_pair(true, false)) << "the first look";
}

TEST_F(MarkerSpawnerTest, KnownObjectsMoveTheirMarkerAndGoneObjectsLoseIt) {
  spawner->SyncMarkers(Frame({{7, 1, 0, 2}, {3, 0, 0, 0}, {4, 0, 0, 1}}));
  const Ref<engine::GameObject> seven = MarkerOf(7);
  const Ref<engine::GameObject> three = MarkerOf(3);
  const Ref<engine::GameObject> four = MarkerOf(4);

  // The same ids arrive in another order and 7 has moved: x becomes 0.5 + 1 = 1.5, while the new
  // height of 9 again has no effect.
  spawner->SyncMarkers(Frame({{3, 0, 0, 0}, {7, -1, 9, 0}, {4, 0, 0, 1}}));
  EXPECT_EQ(spawner->Count(), 3);
  EXPECT_EQ(MarkerOf(7), seven) << "the same marker object";
  ExpectAt(seven, Vector3(1.5f, 2.01f, -1.0f));
  EXPECT_EQ(spawner->Markers()[0].first, 7u) << "in the order the objects first appeared";

  // Id 4 is missing now. It leaves the list within this call, but its object is checked only after
  // a frame has run, since destruction may wait for the frame's end.
  spawner->SyncMarkers(Frame({{3, 0, 0, 0}, {7, -1, 0, 0}}));
  EXPECT_EQ(spawner->Count(), 2);
  engine::PlayerLoop::RunFrame(0.02);
  EXPECT_FALSE(four);
  EXPECT_TRUE(three);
  ExpectAt(three, Vector3(0.5f, 2.01f, -1.0f));

  // A frame without entries is not skipped; it means that no objects are left, so it removes the
  // remaining markers.
  spawner->SyncMarkers(link::ObjsFrame());
  EXPECT_EQ(spawner->Count(), 0);
  engine::PlayerLoop::RunFrame(0.02);
  EXPECT_FALSE(seven);
  EXPECT_FALSE(three);
}

TEST_F(MarkerSpawnerTest, TheLookReachesMarkersAtTheNextSync) {
  spawner->SyncMarkers(Frame({{1, 0, 0, 0}}));
  const Ref<engine::GameObject> marker = MarkerOf(1);
  spawner->SetDisplayMode(IMarkerSpawner::kSecondLook);
  // Setting the look does not touch existing markers. The next sync applies it, even to an object
  // that has not moved.
  EXPECT_EQ(Looks(marker), std::make_pair(true, false));
  spawner->SyncMarkers(Frame({{1, 0, 0, 0}}));
  EXPECT_EQ(Looks(marker), std::make_pair(false, true));
  spawner->SetDisplayMode("neither");
  spawner->SyncMarkers(Frame({{1, 0, 0, 0}}));
  // The marker keeps the second look it already had and does not fall back to the first.
  EXPECT_EQ(Looks(marker), std::make_pair(false, true)) << "an unknown look changes nothing";
}

TEST_F(MarkerSpawnerTest, MarkersMadeUnderAHiddenSpawnerStillTakeTheirLook) {
  // Under an inactive parent the new markers are inactive in the hierarchy as well, so choosing a
  // look must not depend on their having been activated.
  spawner->gameObject()->SetActive(false);
  spawner->SetDisplayMode(IMarkerSpawner::kSecondLook);
  spawner->SyncMarkers(Frame({{1, 0, 0, 0}}));
  EXPECT_EQ(Looks(MarkerOf(1)), std::make_pair(false, true));
}

TEST_F(MarkerSpawnerTest, AMarkerWithoutItsToggleIsNotMoved) {
  // This template has no RendererToggle, unlike the one from SetUp.
  spawner->markerPrefab = engine::GameObject::Create("Plain");
  spawner->SyncMarkers(Frame({{2, 1, 0, 0}}));
  spawner->SyncMarkers(Frame({{2, -3, 0, 0}}));
  // The first sync places the marker at 0.5 - 1 = -0.5. The second would put it at 0.5 + 3 = 3.5,
  // but a known marker without a toggle is passed over.
  ExpectAt(MarkerOf(2), Vector3(-0.5f, 2.01f, -1.0f));
}

}  // namespace
}  // namespace appweave
