/*
 * Builds small object trees and checks how components are found, how activity affects queries,
 * what Instantiate copies, and how layers map to names and masks. The component types below each
 * stand for one copying case: plain fields, a deleted copy constructor, and references that need
 * remapping. PlayerLoop is reset around each test, because queries such as FindObjectsOfType and
 * Find look beyond a single tree.
 */
#include "platform/engine/core/GameObject.h"

#include <gtest/gtest.h>

#include "platform/engine/core/LayerMask.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/ObjectRemap.h"
#include "platform/engine/core/Scene.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {
namespace {

// awakeCalls is an ordinary field and so is copied with the object, which lets a test tell a
// copied count from a new Awake call.
struct Health : MonoBehaviour {
  int points = 100;
  int awakeCalls = 0;
  void Awake() override { ++awakeCalls; }
};
struct Armor : MonoBehaviour {
  float rating = 0.5f;
};
struct Plain : Component {
  std::string label = "plain";
};
// A component that cannot be copied: Instantiate leaves it out with a warning.
struct Unique : Component {
  Unique() = default;
  Unique(const Unique&) = delete;
};

// Holds references into its own tree and outside it.
struct Rig : MonoBehaviour {
  Ref<Transform> hand;
  Ref<Armor> armor;
  Ref<GameObject> outside;
  // Each reference has to be passed through remap and assigned back. One pointing into the copied
  // tree comes back as its counterpart in the copy; one pointing elsewhere comes back unchanged. A
  // field left out here would keep pointing at the original.
  void RemapReferences(const ObjectRemap& remap) override {
    hand = remap(hand);
    armor = remap(armor);
    outside = remap(outside);
  }
};

class GameObjectTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerLoop::Reset(); }
  void TearDown() override { PlayerLoop::Reset(); }
};

TEST_F(GameObjectTest, ComponentsKeepTheirOrderAndTypeQueriesFollowIt) {
  auto go = GameObject::Create("hero");
  auto h1 = go->AddComponent<Health>();
  auto armor = go->AddComponent<Armor>();
  auto h2 = go->AddComponent<Health>();

  const auto all = go->GetAllComponents();
  ASSERT_EQ(all.size(), 4u);
  EXPECT_TRUE(DynamicRefCast<Transform>(all[0]));  // the Transform always comes first
  EXPECT_EQ(all[1], h1);
  EXPECT_EQ(all[2], armor);
  EXPECT_EQ(all[3], h2);

  EXPECT_EQ(go->GetComponent<Health>(), h1);
  const auto healths = go->GetComponents<Health>();
  ASSERT_EQ(healths.size(), 2u);
  EXPECT_EQ(healths[1], h2);
  // A query by base class finds derived components too: both Healths and the Armor, but not the
  // Transform.
  EXPECT_EQ(go->GetComponents<MonoBehaviour>().size(), 3u);
  EXPECT_FALSE(go->GetComponent<Plain>());
  EXPECT_EQ(armor->GetComponent<Health>(), h1);
  EXPECT_EQ(armor->name(), "hero");  // a component is named after its object

  Object::DestroyImmediate(h1);
  // The first match is worked out from the components present now, so h2 moves up once h1 is gone.
  EXPECT_EQ(go->GetComponent<Health>(), h2);
}

TEST_F(GameObjectTest, ChildQueriesSkipInactiveObjectsUnlessAsked) {
  auto root = GameObject::Create("root");
  auto a = GameObject::Create("a");
  auto b = GameObject::Create("b");
  auto bChild = GameObject::Create("b-child");
  a->transform()->SetParent(root->transform());
  b->transform()->SetParent(root->transform());
  bChild->transform()->SetParent(b->transform());
  // Only b is switched off; b-child keeps its own flag and is inactive through its parent. The
  // Health added to it below is therefore not woken yet.
  b->SetActive(false);
  auto ha = a->AddComponent<Health>();
  auto hb = bChild->AddComponent<Health>();

  const auto active = root->GetComponentsInChildren<Health>();
  ASSERT_EQ(active.size(), 1u);
  EXPECT_EQ(active[0], ha);
  const auto all = root->GetComponentsInChildren<Health>(true);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[1], hb);
  EXPECT_EQ(root->GetComponentInChildren<Health>(), ha);
  // The upward search starts at the object itself, so it returns b-child's own Transform and not
  // that of b.
  EXPECT_EQ(bChild->GetComponentInParent<Transform>(), bChild->transform());
  EXPECT_EQ(Object::FindObjectsOfType<Health>().size(), 1u);
  EXPECT_EQ(Object::FindObjectsOfType<Health>(true).size(), 2u);
  // Find takes a path with slashes or a bare name, and the bare name also reaches objects that are
  // not roots, as the second lookup of a shows.
  EXPECT_EQ(GameObject::Find("root/a"), a);
  EXPECT_FALSE(GameObject::Find("b-child"));  // inactive through its parent
  EXPECT_EQ(GameObject::Find("a"), a);
  EXPECT_EQ(hb->awakeCalls, 0) << "an inactive object's behaviours are not woken";
  b->SetActive(true);
  EXPECT_EQ(hb->awakeCalls, 1);
}

TEST_F(GameObjectTest, InstantiateCopiesTheWholeTreeWithItsComponents) {
  auto original = GameObject::Create("rig");
  original->SetLayer(5);
  original->SetTag("Player");
  original->transform()->SetPosition({1, 2, 3});
  auto health = original->AddComponent<Health>();
  health->points = 42;
  original->AddComponent<Plain>()->label = "copied";
  original->AddComponent<Unique>();
  auto arm = GameObject::Create("arm");
  // With false the local position is not adjusted to hold the world position. The arm is then
  // placed at local (0, 1, 0) under a root at (1, 2, 3), so both the original and the copy have it
  // at (1, 3, 3).
  arm->transform()->SetParent(original->transform(), false);
  arm->transform()->SetLocalPosition({0, 1, 0});
  arm->AddComponent<Armor>()->rating = 0.25f;
  auto hiddenHand = GameObject::Create("hand");
  hiddenHand->transform()->SetParent(arm->transform(), false);
  hiddenHand->SetActive(false);

  // Capturing starts just before the copy, so the one warning counted comes from Instantiate, for
  // the Unique component.
  LogCapture log;
  auto copy = Object::Instantiate(original);
  EXPECT_EQ(log.Count(LogType::Warning), 1u) << "the uncopyable component is reported";

  EXPECT_EQ(copy->name(), "rig(Clone)");
  EXPECT_EQ(copy->layer(), 5);
  EXPECT_EQ(copy->tag(), "Player");
  EXPECT_FALSE(copy->transform()->parent());
  EXPECT_EQ(copy->transform()->position(), (Vector3{1, 2, 3}));
  auto copiedHealth = copy->GetComponent<Health>();
  ASSERT_TRUE(copiedHealth);
  EXPECT_NE(copiedHealth, health);
  EXPECT_EQ(copiedHealth->points, 42);
  // Fields are copied and the copy then gets its own Awake.
  EXPECT_EQ(copiedHealth->awakeCalls, health->awakeCalls + 1);
  EXPECT_EQ(copy->GetComponent<Plain>()->label, "copied");
  EXPECT_FALSE(copy->GetComponent<Unique>());

  auto copiedArm = copy->transform()->Find("arm");
  ASSERT_TRUE(copiedArm);
  EXPECT_NE(copiedArm, arm->transform());
  EXPECT_EQ(copiedArm->position(), (Vector3{1, 3, 3}));
  EXPECT_EQ(copiedArm->GetComponent<Armor>()->rating, 0.25f);
  // Find on a Transform also returns inactive children, which allows checking that the inactive
  // flag was copied.
  auto copiedHand = copiedArm->Find("hand");
  ASSERT_TRUE(copiedHand);
  EXPECT_FALSE(copiedHand->gameObject()->activeSelf());

  // Changing the copy leaves the original alone.
  copiedHealth->points = 1;
  EXPECT_EQ(health->points, 42);
  // Still only the arm: the copy becomes a root of its own and is not attached to the original.
  EXPECT_EQ(original->transform()->childCount(), 1);

  // Instantiate of a component returns the copy's matching component.
  auto armorCopy = Object::Instantiate(arm->GetComponent<Armor>());
  ASSERT_TRUE(armorCopy);
  // Copying a component copies the object that owns it, so the arm is cloned here without the rig
  // above it.
  EXPECT_EQ(armorCopy->gameObject()->name(), "arm(Clone)");
}

TEST_F(GameObjectTest, InstantiatePointsReferencesIntoTheTreeAtTheCopies) {
  auto original = GameObject::Create("avatar");
  auto hand = GameObject::Create("hand");
  hand->transform()->SetParent(original->transform(), false);
  auto armor = hand->AddComponent<Armor>();
  auto world = GameObject::Create("world");
  auto rig = original->AddComponent<Rig>();
  // Two references lead into the tree, one to a Transform and one to another component, and the
  // third leads out of it. Both kinds inside must be remapped.
  rig->hand = hand->transform();
  rig->armor = armor;
  rig->outside = world;

  auto copy = Object::Instantiate(original);
  auto copiedRig = copy->GetComponent<Rig>();
  auto copiedHand = copy->transform()->Find("hand");
  ASSERT_TRUE(copiedHand);
  // Compared with the hand found in the copy's own tree, so a reference still leading to the
  // original hand would fail.
  EXPECT_EQ(copiedRig->hand, copiedHand);
  EXPECT_EQ(copiedRig->armor, copiedHand->GetComponent<Armor>());
  EXPECT_EQ(copiedRig->outside, world) << "objects outside the tree stay shared";
  EXPECT_EQ(rig->hand, hand->transform()) << "the original is untouched";
}

TEST_F(GameObjectTest, LayersByNameAndMasks) {
  LayerMask::SetLayerName(8, "Avatars");
  LayerMask::SetLayerName(9, "Markers");
  struct Case {
    const char* name;
    int layer;
  };
  // "Default" and "UI" have their layers without being registered here; unknown and empty names
  // give -1.
  for (const Case c : {Case{"Default", 0}, Case{"UI", 5}, Case{"Avatars", 8}, Case{"Markers", 9},
                       Case{"Nope", -1}, Case{"", -1}}) {
    EXPECT_EQ(LayerMask::NameToLayer(c.name), c.layer) << c.name;
  }
  EXPECT_EQ(LayerMask::LayerToName(9), "Markers");
  EXPECT_EQ(LayerMask::LayerToName(3), "");
  // Layers run from 0 to 31, so 32 is out of range and gives the same empty name as the unnamed
  // layer 3.
  EXPECT_EQ(LayerMask::LayerToName(32), "");
  // Each known name sets the bit of its layer, here 1 + 512 = 513. "Nope" adds nothing; its -1
  // must not be used as a shift count.
  EXPECT_EQ(LayerMask::GetMask({"Default", "Markers", "Nope"}), (1 << 0) | (1 << 9));

  auto go = GameObject::Create("x");
  LogCapture log;
  // An out-of-range layer is refused with one error and the object keeps its layer, 0; the value
  // is not clamped to 31.
  go->SetLayer(40);
  EXPECT_EQ(go->layer(), 0);
  EXPECT_EQ(log.Count(LogType::Error), 1u);
}

}  // namespace
}  // namespace engine
