/*
 * Runs the transform helpers over a small tree whose root is moved, turned and scaled, so that
 * local and world values differ and a helper that confuses the two fails. SetUp builds a new tree
 * for each test, and the tests then move, copy, hide or destroy parts of it. The searches and
 * copies return references into the same scene, so their results are compared with the fixture's
 * own nodes.
 */
#include "app/foundation/TransformUtil.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/foundation/CommonExtensionsTransform.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/gui/LayoutRebuilder.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/foundation/MathTestSupport.h"

namespace appweave {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;
using test_support::kPosTol;
using test_support::Near;
using test_support::SameRotation;
namespace TU = TransformUtil;

// Gives a template some component data, so that the copy tests can see whether field values come
// along.
class Marker : public engine::MonoBehaviour {
 public:
  int value = 0;
};

// root (1, 0, 0) scaled 2, turned 90 about y
//   arm (0, 1, 0)
//     hand (0, 0, 1)
//   leg (0, -1, 0)
//   tail (inactive)
class TransformUtilTest : public ::testing::Test {
 protected:
  // With the root's turn and scale, arm stands at world (1, 2, 0) and hand at world (3, 2, 0):
  // hand is (0, 1, 1) in root space, doubled to (0, 2, 2), turned to (2, 2, 0) and then shifted by
  // 1 along x.
  void SetUp() override {
    engine::PlayerLoop::Reset();
    root = GameObject::Create("root")->transform();
    root->SetLocalPosition({1, 0, 0});
    root->SetLocalRotation(Quaternion::AngleAxis(90, {0, 1, 0}));
    root->SetLocalScale({2, 2, 2});
    arm = Child(root, "arm", {0, 1, 0});
    hand = Child(arm, "hand", {0, 0, 1});
    leg = Child(root, "leg", {0, -1, 0});
    tail = Child(root, "tail", {0, 0, 0});
    tail->gameObject()->SetActive(false);
  }
  void TearDown() override { engine::PlayerLoop::Reset(); }

  // Passing false to SetParent keeps the local pose instead of the world pose, so the new node
  // takes on its parent's turn and scale. The position is set afterwards and is therefore in
  // parent space.
  static Ref<Transform> Child(const Ref<Transform>& parent, const std::string& name, Vector3 at) {
    Ref<Transform> t = GameObject::Create(name)->transform();
    t->SetParent(parent, false);
    t->SetLocalPosition(at);
    return t;
  }
  static std::vector<std::string> Names(const std::vector<Ref<Transform>>& ts) {
    std::vector<std::string> out;
    for (const auto& t : ts) out.push_back(t->name());
    return out;
  }

  Ref<Transform> root, arm, hand, leg, tail;
};

TEST_F(TransformUtilTest, TrsMatricesWithAndWithoutScale) {
  EXPECT_TRUE(Near(TU::WorldTrsMatrix(hand, false), hand->localToWorldMatrix(), 1e-5f));
  // Tolerance 0 works because both sides are built from the same local values, with no chain of
  // parents to multiply.
  EXPECT_TRUE(Near(TU::LocalTrsMatrix(root, false),
                   engine::Matrix4x4::TRS({1, 0, 0}, root->localRotation(), {2, 2, 2}), 0));
  // Passing true leaves the scale out. The origin still lands on hand's world position, but a
  // direction keeps length 1 instead of growing to 2.
  const engine::Matrix4x4 unit = TU::WorldTrsMatrix(hand, true);
  EXPECT_TRUE(Near(unit.MultiplyPoint3x4(Vector3::zero), hand->position(), 1e-5f));
  EXPECT_TRUE(Near(unit.MultiplyVector({0, 0, 1}), hand->forward(), 1e-5f));
}

TEST_F(TransformUtilTest, MovingANodeKeepsItsChildrenInPlace) {
  // World positions, taken before the root moves. The order must match the array of positions read
  // afterwards.
  const Vector3 before[] = {arm->position(), leg->position(), tail->position(), hand->position()};
  TU::SetPositionKeepChildren(root, {5, 5, 5});
  EXPECT_TRUE(Near(root->position(), {5, 5, 5}, 1e-5f));
  // Works on the root that was just moved, so the final comparison covers both operations
  // together.
  TU::SetRotationKeepChildren(root, Quaternion::AngleAxis(-30, {1, 0, 0}));
  EXPECT_TRUE(SameRotation(root->rotation(), Quaternion::AngleAxis(-30, {1, 0, 0})));
  const Vector3 after[] = {arm->position(), leg->position(), tail->position(), hand->position()};
  // hand is a grandchild: it stays put only if arm keeps its world rotation and scale as well as
  // its position.
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(Near(after[i], before[i], kPosTol)) << i;
  // The children must also still be attached, in their former order, with the inactive one
  // included.
  EXPECT_EQ(Names(TU::Children(root)), (std::vector<std::string>{"arm", "leg", "tail"}));
}

TEST_F(TransformUtilTest, ChildrenAndDescendantSearch) {
  EXPECT_EQ(Names(TU::ChildrenOf(arm)), (std::vector<std::string>{"hand"}));
  // An empty reference is an error here and does not count as a node without children.
  EXPECT_THROW(TU::Children(Ref<Transform>()), ArgumentMissingError);
  EXPECT_EQ(TU::FindDescendant(root, "hand"), hand);
  EXPECT_EQ(TU::FindDescendant(root, "root"), root);   // its own object counts
  EXPECT_FALSE(TU::FindDescendant(root, "tail"));      // inactive objects do not
  // leg is a sibling of arm, so a search that starts at arm does not reach it.
  EXPECT_FALSE(TU::FindDescendant(arm, "leg"));
  const std::set<std::string> names{"leg", "hand", "tail", "nope"};
  // The inactive tail is left out, and a name that matches nothing is ignored without an error.
  EXPECT_EQ(Names(TU::FindDescendantsNamed(root, names)),
            (std::vector<std::string>{"hand", "leg"}));
  // A node with a plain transform yields an empty reference and no exception.
  EXPECT_FALSE(TU::GetRectTransform(root));
}

TEST_F(TransformUtilTest, CreateChildReplacesNamedChildren) {
  // Two children share the name and stand away from the origin, so the checks below reveal whether
  // both went and whether an old one was reused.
  Child(root, "slot", {3, 3, 3});
  Child(root, "slot", {4, 4, 4});
  const Ref<Transform> made = TU::CreateChild(root, "slot", true);
  int slots = 0;
  for (const auto& c : TU::Children(root)) slots += c->name() == "slot";
  // The removal must take effect at once, because no frame runs between the call and this count.
  EXPECT_EQ(slots, 1);
  EXPECT_EQ(made->parent(), root);
  EXPECT_TRUE(Near(made->localPosition(), Vector3::zero, 0));
  EXPECT_TRUE(Near(made->localScale(), Vector3::one, 0));
  // Without the flag the existing child stays.
  TU::CreateChild(root, "slot", false);
  slots = 0;
  for (const auto& c : TU::Children(root)) slots += c->name() == "slot";
  EXPECT_EQ(slots, 2);
  EXPECT_THROW(TU::CreateChild(Ref<Transform>(), "x", false), ArgumentMissingError);
}

TEST_F(TransformUtilTest, CopiesKeepTheTemplatePoseOrTheIdentityPose) {
  // A turn and an uneven scale make the template's pose differ from the identity pose, so the two
  // kinds of copy can be told apart.
  arm->SetLocalRotation(Quaternion::AngleAxis(20, {0, 0, 1}));
  arm->SetLocalScale({1, 3, 1});
  auto marker = arm->gameObject()->AddComponent<Marker>();
  marker->value = 7;

  // The copy keeps the template's local pose under its new parent, so its world pose differs from
  // the template's.
  const Ref<Transform> copy = TU::InstantiateChild(leg, arm);
  EXPECT_EQ(copy->parent(), leg);
  EXPECT_TRUE(Near(copy->localPosition(), arm->localPosition(), 0));
  EXPECT_TRUE(SameRotation(copy->localRotation(), arm->localRotation()));
  EXPECT_TRUE(Near(copy->localScale(), {1, 3, 1}, 0));
  EXPECT_EQ(copy->childCount(), 1);  // the whole object, children included

  // Takes a component, copies its whole object and returns the matching component on the copy.
  const Ref<Marker> named = TU::InstantiateChildAs(root, marker);
  EXPECT_EQ(named->name(), "arm");  // exactly the template's name
  EXPECT_EQ(named->value, 7);
  EXPECT_EQ(TU::InstantiateChildAs(root, marker, std::string("arm2"))->name(), "arm2");
  // Both arguments are missing here; the next check leaves out only the template.
  EXPECT_THROW(TU::InstantiateChild(Ref<Transform>(), Ref<Transform>()), ArgumentMissingError);
  EXPECT_THROW(TU::InstantiateChild(root, Ref<Transform>()), ArgumentMissingError);

  // With false, the template's pose is dropped: the copy sits on its parent with scale 1.
  const Ref<Marker> spawned = TU::SpawnCopy(marker, Ref<engine::Component>(leg), false);
  EXPECT_EQ(spawned->transform()->parent(), leg);
  EXPECT_TRUE(Near(spawned->transform()->position(), leg->position(), 1e-5f));
  EXPECT_TRUE(Near(spawned->transform()->localScale(), Vector3::one, 0));
  // With true, the template's local values are kept. At the scene root they act as world values,
  // so the copy stands at (0, 1, 0) although arm itself is at (1, 2, 0).
  const Ref<Marker> kept = TU::SpawnCopy(marker, Ref<engine::Component>(), true);
  EXPECT_FALSE(kept->transform()->parent());  // scene root
  EXPECT_TRUE(Near(kept->transform()->localScale(), {1, 3, 1}, 0));
  EXPECT_TRUE(Near(kept->transform()->localPosition(), arm->localPosition(), 0));
}

TEST_F(TransformUtilTest, ShowingAndHiding) {
  TU::Hide(arm);
  EXPECT_FALSE(TU::IsActive(arm));
  TU::Show(arm);
  EXPECT_TRUE(TU::IsActive(arm));
  const std::vector<Ref<Transform>> group{arm, Ref<Transform>(), leg};  // missing ones skipped
  TU::HideAll(group);
  EXPECT_FALSE(arm->gameObject()->activeSelf());
  EXPECT_FALSE(leg->gameObject()->activeSelf());
  TU::SetActiveAll(group, true);
  EXPECT_TRUE(leg->gameObject()->activeSelf());
  EXPECT_FALSE(TU::IsActive(Ref<engine::Component>()));
  // leg still holds a reference to the destroyed object, and asking about it must answer false
  // instead of failing.
  engine::Object::DestroyImmediate(leg->gameObject());
  EXPECT_FALSE(TU::IsActive(leg));
}

TEST_F(TransformUtilTest, LayoutRebuildsRunInnermostFirstOverRectangles) {
  // Only root and hand get rectangles; arm, which lies between them, has none and must be passed
  // over without ending the walk.
  auto rootRect = root->gameObject()->AddComponent<engine::RectTransform>();
  auto handRect = hand->gameObject()->AddComponent<engine::RectTransform>();
  // Clears earlier entries so that the log holds just the rebuilds of the next call.
  engine::LayoutRebuilder::ClearRebuildLog();
  TU::RebuildLayoutUpwards(hand);
  EXPECT_EQ(engine::LayoutRebuilder::RebuildLog(),
            (std::vector<std::int64_t>{handRect->GetInstanceID(), rootRect->GetInstanceID()}));
}

TEST_F(TransformUtilTest, WorldScaleAndRecursiveLayers) {
  // The wanted world scale is divided by the parent's: 1 / 2 = 0.5 on each axis.
  CommonExtensions::SetWorldScale(arm, {1, 1, 1});  // parent world scale 2
  EXPECT_TRUE(Near(arm->localScale(), {0.5f, 0.5f, 0.5f}, 1e-6f));
  EXPECT_TRUE(Near(arm->lossyScale(), {1, 1, 1}, 1e-5f));
  // arm now has world scale 1, so hand needs an uneven local scale of about (4, 2, 1).
  CommonExtensions::SetWorldScale(hand, {4, 2, 1});
  EXPECT_TRUE(Near(hand->lossyScale(), {4, 2, 1}, 1e-5f));

  CommonExtensions::SetLayerRecursive(root->gameObject(), 5);
  // The inactive tail is included, unlike in the descendant searches.
  for (const auto& t : {root, arm, hand, leg, tail}) EXPECT_EQ(t->gameObject()->layer(), 5);
  CommonExtensions::SetLayerRecursive(Ref<GameObject>(), 5);  // nothing to do
  CommonExtensions::SetLayerRecursive(arm->gameObject(), 2);
  EXPECT_EQ(hand->gameObject()->layer(), 2);
  // Only the subtree under arm changed; its sibling keeps the earlier layer.
  EXPECT_EQ(leg->gameObject()->layer(), 5);
}

}  // namespace
}  // namespace appweave
