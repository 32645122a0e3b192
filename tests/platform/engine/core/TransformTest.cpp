/*
 * Checks the transform hierarchy against poses worked out by other means: composed TRS matrices,
 * hand-computed numbers, or a snapshot taken before a change. Most tests start from a three-level
 * chain built by the fixture, alter a local value or a parent, and compare the resulting world or
 * local pose within small tolerances. World poses are cached, so some tests read a pose first on
 * purpose and only then change something above it. The others cover sibling order, path lookup,
 * refused cycles, and the difference between local and world movement. PlayerLoop::Reset gives
 * each repeated case a fresh start.
 */
#include "platform/engine/core/Transform.h"

#include <gtest/gtest.h>

#include "platform/engine/core/GameObject.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {
namespace {

constexpr float kTolMetres = 1e-4f;     // position tolerance
constexpr float kTolScale = 1e-4f;      // scale tolerance
constexpr float kTolRotation = 1e-4f;   // 1 - |dot| between unit quaternions

void ExpectNear(Vector3 actual, Vector3 expected, float tol, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, tol) << what;
  EXPECT_NEAR(actual.y, expected.y, tol) << what;
  EXPECT_NEAR(actual.z, expected.z, tol) << what;
}

void ExpectSameRotation(Quaternion actual, Quaternion expected, const char* what) {
  // A quaternion and its negation are the same rotation, so the sign of the dot product is
  // dropped: a dot of -1 gives 1 - 1 = 0, a perfect match. For unit quaternions the dot is the
  // cosine of half the angle between them, so 1e-4 allows a difference of about 1.6 degrees.
  EXPECT_LT(1.0f - std::fabs(Quaternion::Dot(actual, expected)), kTolRotation) << what;
}

// A snapshot of a world pose, held by value so that it can be compared after the transform has
// been moved to another parent.
struct Pose {
  Vector3 position;
  Quaternion rotation;
  Vector3 lossyScale;
};

Pose WorldPose(const Ref<Transform>& t) { return {t->position(), t->rotation(), t->lossyScale()}; }

class TransformTest : public ::testing::Test {
 protected:
  void SetUp() override { PlayerLoop::Reset(); }
  void TearDown() override { PlayerLoop::Reset(); }

  // root -> middle -> leaf, each with its own offset, turn and uniform scale.
  void BuildChain() {
    root = GameObject::Create("root")->transform();
    middle = GameObject::Create("middle")->transform();
    leaf = GameObject::Create("leaf")->transform();
    // Linking with false leaves local values alone. The local values are set only after the links,
    // so they are exactly the numbers below, whatever the parents' poses are.
    middle->SetParent(root, false);
    leaf->SetParent(middle, false);
    root->SetLocalPosition({1, 2, 3});
    root->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    root->SetLocalScale({2, 2, 2});
    middle->SetLocalPosition({0, 1, 0});
    middle->SetLocalRotation(Quaternion::Euler(30, 0, 0));
    middle->SetLocalScale({0.5f, 0.5f, 0.5f});
    leaf->SetLocalPosition({0, 0, 4});
    leaf->SetLocalRotation(Quaternion::Euler(0, 0, 45));
    leaf->SetLocalScale({3, 3, 3});
  }

 public:
  // Public because the change functions in the cases below reach these members through a plain
  // TransformTest reference, which protected access would not allow from a test's derived class.
  Ref<Transform> root, middle, leaf;
};

TEST_F(TransformTest, WorldPoseComposesThroughThreeLevels) {
  BuildChain();
  // Expected by composing the local matrices independently of the transform code.
  const Matrix4x4 expected = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2}) *
                             Matrix4x4::TRS({0, 1, 0}, Quaternion::Euler(30, 0, 0), {0.5f, 0.5f, 0.5f}) *
                             Matrix4x4::TRS({0, 0, 4}, Quaternion::Euler(0, 0, 45), {3, 3, 3});
  ExpectNear(leaf->position(), expected.GetPosition(), kTolMetres, "leaf position");
  // The parent's rotation stands on the left of its child's, the same order as in the matrices
  // above.
  ExpectSameRotation(leaf->rotation(),
                     Quaternion::Euler(0, 90, 0) * Quaternion::Euler(30, 0, 0) *
                         Quaternion::Euler(0, 0, 45),
                     "leaf rotation");
  ExpectNear(leaf->lossyScale(), {3, 3, 3}, kTolScale, "leaf scale 2 * 0.5 * 3");
  // The middle's origin: root's origin plus its scaled, turned offset (0,1,0) -> (0,2,0).
  ExpectNear(middle->position(), {1, 4, 3}, kTolMetres, "middle position");
  // A local point goes out and back unchanged.
  const Vector3 p{0.3f, -1.2f, 2.5f};
  ExpectNear(leaf->InverseTransformPoint(leaf->TransformPoint(p)), p, kTolMetres, "round trip");
}

// World poses are cached: after a read, every kind of change above or at a transform must show
// in the next read. Each case changes the chain after the leaf's world pose has been read and
// compares the leaf with its local matrices composed from scratch.
TEST_F(TransformTest, WorldPoseFollowsEveryChangeAfterARead) {
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas can't capture anything and get the fixture as an
    // argument.
    void (*change)(TransformTest&);
  };
  const Case cases[] = {
      {"root local position", [](TransformTest& t) { t.root->SetLocalPosition({-4, 0, 1}); }},
      {"root local rotation",
       [](TransformTest& t) { t.root->SetLocalRotation(Quaternion::Euler(10, 20, 30)); }},
      {"middle local scale", [](TransformTest& t) { t.middle->SetLocalScale({1, 2, 1}); }},
      {"middle world position", [](TransformTest& t) { t.middle->SetPosition({5, 5, 5}); }},
      {"root translated", [](TransformTest& t) { t.root->Translate({0, 3, 0}); }},
      {"middle re-parented to the scene, local kept",
       [](TransformTest& t) { t.middle->SetParent(Ref<Transform>(), false); }},
      {"leaf re-parented to the root, world kept",
       [](TransformTest& t) { t.leaf->SetParent(t.root, true); }},
  };
  for (const Case& c : cases) {
    // Each case needs an unchanged chain, since the one before it has altered or re-parented its
    // own.
    PlayerLoop::Reset();
    BuildChain();
    (void)leaf->position();  // fill the caches
    (void)leaf->rotation();
    c.change(*this);
    Matrix4x4 expected = Matrix4x4::identity;
    Quaternion expectedRotation = Quaternion::identity;
    // Walks from the leaf up to the root and puts each ancestor on the left, which for the
    // untouched chain ends as root * middle * leaf. It follows the current parents, so a
    // re-parented leaf or middle is composed from its new, shorter chain.
    for (Transform* t = leaf.get(); t != nullptr; t = t->parentPointer()) {
      expected = Matrix4x4::TRS(t->localPosition(), t->localRotation(), t->localScale()) * expected;
      expectedRotation = t->localRotation() * expectedRotation;
    }
    ExpectNear(leaf->position(), expected.GetPosition(), kTolMetres, c.what);
    ExpectSameRotation(leaf->rotation(), expectedRotation, c.what);
  }
  // A copy of a read subtree starts from its own pose, not the original's cache.
  PlayerLoop::Reset();
  BuildChain();
  (void)leaf->position();
  // The leaf was read just before, so the original's caches are filled when the copy is made.
  Ref<GameObject> copy = Object::Instantiate(middle->gameObject());
  // Moves the copy only. A leaf that had brought along the original's cached pose would not follow
  // this.
  copy->transform()->SetLocalPosition({0, -7, 0});
  Ref<Transform> copiedLeaf = copy->transform()->GetChild(0);
  const Matrix4x4 expected =
      Matrix4x4::TRS(copy->transform()->localPosition(), copy->transform()->localRotation(),
                     copy->transform()->localScale()) *
      Matrix4x4::TRS(copiedLeaf->localPosition(), copiedLeaf->localRotation(),
                     copiedLeaf->localScale());
  // The expected matrix has two factors and none for the original root, so the copy has to stand
  // at the scene root and not beside the original.
  ExpectNear(copiedLeaf->position(), expected.GetPosition(), kTolMetres, "instantiated copy");
}

TEST_F(TransformTest, SetParentKeepsWorldPoseOrLocalPoseAsAsked) {
  struct Case {
    const char* name;
    bool worldPositionStays;
  };
  for (const Case c : {Case{"keep world", true}, Case{"keep local", false}}) {
    SCOPED_TRACE(c.name);
    PlayerLoop::Reset();
    BuildChain();
    auto other = GameObject::Create("other")->transform();
    other->SetLocalPosition({-5, 0, 2});
    other->SetLocalRotation(Quaternion::Euler(10, 20, 30));
    other->SetLocalScale({4, 4, 4});

    // Both the world pose and the local values are taken before the move, because each case must
    // keep one of them and may change the other.
    const Pose before = WorldPose(leaf);
    const Vector3 localPosition = leaf->localPosition();
    const Quaternion localRotation = leaf->localRotation();
    const Vector3 localScale = leaf->localScale();

    // Move the leaf from the middle of the chain to another parent, then to the root level.
    leaf->SetParent(other, c.worldPositionStays);
    // Stops here if the move failed, since the checks below would then compare the leaf with the
    // pose it never left.
    ASSERT_EQ(leaf->parent(), other);
    if (c.worldPositionStays) {
      const Pose after = WorldPose(leaf);
      ExpectNear(after.position, before.position, kTolMetres, "position kept");
      ExpectSameRotation(after.rotation, before.rotation, "rotation kept");
      ExpectNear(after.lossyScale, before.lossyScale, kTolScale, "scale kept");
    } else {
      // Zero tolerance: when the local pose is kept, position and scale must be the very same
      // floats, not values recomputed through the world pose.
      ExpectNear(leaf->localPosition(), localPosition, 0.0f, "local position kept");
      ExpectSameRotation(leaf->localRotation(), localRotation, "local rotation kept");
      ExpectNear(leaf->localScale(), localScale, 0.0f, "local scale kept");
      // With the local position unchanged, the world position has to follow from the new parent
      // alone.
      ExpectNear(leaf->position(), other->TransformPoint(localPosition), kTolMetres,
                 "placed by the new parent");
    }

    // Moving the middle (with the chain below it) under the leaf's old ancestors' sibling.
    const Pose middleBefore = WorldPose(middle);
    // An empty reference as the parent means the root level of the scene.
    middle->SetParent(Ref<Transform>(), c.worldPositionStays);
    EXPECT_FALSE(middle->parent());
    if (c.worldPositionStays) {
      const Pose after = WorldPose(middle);
      ExpectNear(after.position, middleBefore.position, kTolMetres, "root-level position");
      ExpectSameRotation(after.rotation, middleBefore.rotation, "root-level rotation");
      ExpectNear(after.lossyScale, middleBefore.lossyScale, kTolScale, "root-level scale");
    } else {
      // The local offset set in BuildChain is (0, 1, 0). Under the root it stood at (1, 4, 3);
      // without a parent nothing is added to it.
      ExpectNear(middle->position(), {0, 1, 0}, kTolMetres, "local pose is now world pose");
    }
  }
}

TEST_F(TransformTest, LossyScaleOfNonUniformScaleUnderRotation) {
  struct Case {
    const char* name;
    Vector3 parentScale;
    Quaternion childRotation;
    Vector3 childScale;
    Vector3 expected;
  };
  // In the second case the child's x and y meet parent scales of 1, giving 1 and 3, and its z lies
  // along the parent's x, giving 1 * 2 = 2. In the third the child's y lies along the parent's x,
  // giving 1 * 5 = 5.
  const Case cases[] = {
      {"axis aligned multiplies", {2, 3, 4}, Quaternion::identity, {0.5f, 2, 1}, {1, 6, 4}},
      // Turned 90 degrees about y, the child's x runs along the parent's z and vice versa.
      {"quarter turn swaps x and z", {2, 1, 1}, Quaternion::Euler(0, 90, 0), {1, 3, 1}, {1, 3, 2}},
      {"quarter turn about z swaps x and y", {5, 1, 1}, Quaternion::Euler(0, 0, 90), {1, 1, 2},
       {1, 5, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto parent = GameObject::Create("parent")->transform();
    auto child = GameObject::Create("child")->transform();
    child->SetParent(parent, false);
    parent->SetLocalScale(c.parentScale);
    child->SetLocalRotation(c.childRotation);
    child->SetLocalScale(c.childScale);
    ExpectNear(child->lossyScale(), c.expected, kTolScale, "lossy scale");
  }
}

TEST_F(TransformTest, SiblingOrderFindAndRefusedCycles) {
  auto parent = GameObject::Create("parent")->transform();
  auto a = GameObject::Create("a")->transform();
  auto b = GameObject::Create("b")->transform();
  auto c = GameObject::Create("c")->transform();
  // Children are appended in the order they are attached, so the list starts as a, b, c.
  for (const auto& t : {a, b, c}) t->SetParent(parent, false);
  auto hand = GameObject::Create("hand")->transform();
  hand->SetParent(b, false);

  ASSERT_EQ(parent->childCount(), 3);
  EXPECT_EQ(parent->GetChild(0), a);
  EXPECT_EQ(parent->GetChild(2), c);
  // The order becomes c, a, b, which moves a from index 0 to 1.
  c->SetAsFirstSibling();
  EXPECT_EQ(parent->GetChild(0), c);
  EXPECT_EQ(a->GetSiblingIndex(), 1);
  // Moves b from the end to the front: b, c, a.
  b->SetSiblingIndex(0);
  EXPECT_EQ(parent->GetChild(0), b);
  // Three children make 0 to 2 the valid indices, so 3 is the first one past the end.
  EXPECT_THROW(parent->GetChild(3), std::out_of_range);

  // The path is followed downwards from parent, one name per level; a has no child called hand, so
  // the same last name under it finds nothing.
  EXPECT_EQ(parent->Find("b/hand"), hand);
  EXPECT_FALSE(parent->Find("a/hand"));
  EXPECT_FALSE(parent->Find("missing"));
  EXPECT_TRUE(hand->IsChildOf(parent));
  EXPECT_EQ(hand->root(), parent);

  LogCapture log;
  parent->SetParent(hand, true);  // would make a cycle
  // The refusal is an error in the log and not an exception, and the hierarchy stays as it was.
  EXPECT_FALSE(parent->parent());
  EXPECT_EQ(log.Count(LogType::Error), 1u);

  // Detaching keeps world positions and moves the children to the root.
  parent->SetLocalPosition({0, 10, 0});
  // Read after the parent has moved, so the expected position includes the offset of 10 that the
  // detached child must now hold by itself.
  const Vector3 handWorld = hand->position();
  b->DetachChildren();
  EXPECT_FALSE(hand->parent());
  ExpectNear(hand->position(), handWorld, kTolMetres, "detached child stays put");
}

TEST_F(TransformTest, MovementAndDirections) {
  auto t = GameObject::Create("mover")->transform();
  // The quarter turn makes local and world axes differ, so the two Translate calls below can be
  // told apart: local z runs along world x.
  t->SetRotation(Quaternion::Euler(0, 90, 0));
  ExpectNear(t->forward(), {1, 0, 0}, kTolMetres, "forward after a quarter turn about y");
  t->Translate({0, 0, 2});  // along its own forward
  ExpectNear(t->position(), {2, 0, 0}, kTolMetres, "self translate");
  // The same vector in world space adds to z, taking the position from (2, 0, 0) to (2, 0, 2).
  t->Translate({0, 0, 2}, Space::World);
  ExpectNear(t->position(), {2, 0, 2}, kTolMetres, "world translate");

  // From (2, 0, 2) the target lies at offset (0, 0, 10), so the forward direction is (0, 0, 1).
  t->LookAt(Vector3{2, 0, 12});
  ExpectNear(t->forward(), {0, 0, 1}, kTolMetres, "looks at the target");
  t->Rotate({0, 90, 0});
  ExpectNear(t->forward(), {1, 0, 0}, kTolMetres, "rotated about its up");

  auto parent = GameObject::Create("scaled")->transform();
  parent->SetLocalScale({2, 1, 1});
  t->SetParent(parent, false);
  // Without a rotation of its own, the child's x axis lies along the parent's stretched x axis, so
  // the factor of 2 shows up whole in the checks below.
  t->SetLocalRotation(Quaternion::identity);
  ExpectNear(t->TransformVector({1, 0, 0}), {2, 0, 0}, kTolMetres, "vector is scaled");
  ExpectNear(t->TransformDirection({1, 0, 0}), {1, 0, 0}, kTolMetres, "direction is not");
  // The way back divides by the parent's scale: 2 / 2 = 1.
  ExpectNear(t->InverseTransformVector({2, 0, 0}), {1, 0, 0}, kTolMetres, "inverse vector");
}

}  // namespace
}  // namespace engine
