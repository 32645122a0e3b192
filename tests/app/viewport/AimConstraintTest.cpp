/*
 * Checks a constraint that turns a head toward a target through a chain solver, less strongly as
 * the target moves away, aside or up. The fixture builds bare transforms for body, neck, head and
 * target, and most tests move the target, call AimNow and read the rotation handed to the solver,
 * which exists only after the first aim. AimNow leaves the chain turned, so a test that aims again
 * from the start resets neck and head first. Other tests cover the signed angles, the aim made by
 * a running frame, and the reach disc, read back from the recorded GL calls.
 */
#include "app/viewport/scene/AimConstraint.h"

#include <gtest/gtest.h>

#include <string>

#include "app/viewport/gldraw/GlDrawState.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/viewport/GlDrawTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

constexpr float kTolDeg = 1e-3f;

// A body (the reference) at (0, 1, 0) facing +z, a neck (the chain root, a root of its own so
// that turning the body leaves it alone) at (0, 1.7, −0.5) with the head (the effector) on its
// pivot, and a target to move about.
class AimConstraintTest : public test_support::GlDrawFixture {
 protected:
  void SetUp() override {
    GlDrawFixture::SetUp();
    body_ = Node("body", Vector3(0, 1, 0), {});
    neck_ = Node("neck", Vector3(0, 1.7f, -0.5f), {});
    // The head sits on the neck's pivot, so turning the neck never moves it and the direction from
    // head to target stays the same before and after an aim.
    head_ = Node("head", Vector3(0, 1.7f, -0.5f), neck_);
    target_ = Node("target", Vector3(0, 0, 0), {});
    aim_ = engine::GameObject::Create("aim")->AddComponent<AimConstraint>();
    aim_->reference = body_;
    aim_->chainRoot = neck_;
    aim_->effector = head_;
    aim_->target = target_;
  }
  static Ref<Transform> Node(const char* name, Vector3 at, const Ref<Transform>& parent) {
    const Ref<Transform> t = engine::GameObject::Create(name)->transform();
    if (parent) t->SetParent(parent, false);
    // Set after parenting, so that the point is a world position whatever the parent's own place
    // is.
    t->SetPosition(at);
    return t;
  }
  // How far the first aim at `at` asks the head to turn (degrees), from its rotation now.
  float AskedTurn(Vector3 at) {
    target_->SetPosition(at);
    // Taken before AimNow, which turns the head. The result is measured on the solver's target, so
    // it shows what was asked for and not how close the iterations came.
    const Quaternion before = head_->rotation();
    aim_->AimNow();
    return Quaternion::Angle(before, aim_->solver->targets().front()->rotation);
  }
  // The full turn from +z at the head toward `at`.
  float FullTurn(Vector3 at) const { return Vector3::Angle(Vector3::forward, at - head_->position()); }

  Ref<Transform> body_, neck_, head_, target_;
  Ref<AimConstraint> aim_;
};

TEST_F(AimConstraintTest, TheWeightFadesWithFloorDistanceAngleAndHeight) {
  struct Case {
    const char* what;
    Vector3 target;
    float weight;
  };
  // The weights fit the square of the smallest of three fades, each falling from 1 to 0: over 1 m
  // of floor distance, 90 degrees off the forward, and 1 m above the effector. Half of any limit
  // gives 0.5 squared, 0.25. In the 45 degree case the distance fade is about 0.86 and does not
  // count; multiplying the squares would give about 0.18.
  const Case cases[] = {
      {"right below the reference: no distance, no angle", Vector3(0, 0.7f, 0), 1.0f},
      {"half the distance straight ahead", Vector3(0, 0.7f, 0.5f), 0.25f},
      {"at the distance limit", Vector3(0, 0.7f, 1.0f), 0.0f},
      {"90 degrees off the forward", Vector3(0.3f, 0.7f, 0.0f), 0.0f},
      {"45 degrees off, a seventh of the distance away", Vector3(0.1f, 0.7f, 0.1f), 0.25f},
      {"a metre above the effector", Vector3(0, 2.7f, 0), 0.0f},
      {"half a metre above the effector", Vector3(0, 2.2f, 0), 0.25f},
  };
  for (const Case& c : cases) {
    // The case before has turned the chain, and FullTurn measures from +z, so both must face +z
    // again.
    neck_->SetRotation(Quaternion::identity);
    head_->SetRotation(Quaternion::identity);
    EXPECT_NEAR(AskedTurn(c.target), c.weight * FullTurn(c.target), kTolDeg) << c.what;
  }
}

TEST_F(AimConstraintTest, TheSolverIsMadeOnceAndTurnsTheHeadTowardTheTarget) {
  EXPECT_FALSE(aim_->solverReady);
  target_->SetPosition(Vector3(0, 0.7f, 0));  // weight 1
  aim_->AimNow();
  ASSERT_TRUE(aim_->solverReady);
  // Holding the solver across the second aim shows that it is kept and not rebuilt.
  const std::shared_ptr<ChainIkSolver> first = aim_->solver;
  EXPECT_EQ(first->iterations(), 25);
  aim_->AimNow();
  EXPECT_EQ(aim_->solver, first);
  // The head, on the neck's pivot, now looks at the target.
  const Vector3 wanted = (target_->position() - head_->position()).normalized();
  // The head has to pitch down about 63 degrees, to a point 1 m below and 0.5 m ahead. The solver
  // works by iteration, so a degree is left for what remains.
  EXPECT_LT(Vector3::Angle(head_->rotation() * Vector3::forward, wanted), 1.0f);
}

TEST_F(AimConstraintTest, KeepingUprightTakesTheReferencesUpForTheAim) {
  body_->SetRotation(Quaternion::Euler(0, 0, 30));  // rolled: its up leans toward −x
  // Rolled by 30 degrees, the up is (−0.5, 0.87, 0). The forward is still +z, so the roll does not
  // weaken the aim.
  const Vector3 up = body_->rotation() * Vector3::up;
  target_->SetPosition(Vector3(0, 0.7f, 0));
  aim_->AimNow();
  const Quaternion free = aim_->solver->targets().front()->rotation;
  // Without keepUpright the aim is a plain pitch and its right stays (1, 0, 0), which against that
  // up gives −0.5.
  EXPECT_NEAR(Vector3::Dot(free * Vector3::right, up), -0.5f, 1e-4f);
  neck_->SetRotation(Quaternion::identity);
  head_->SetRotation(Quaternion::identity);
  aim_->keepUpright = true;
  aim_->AimNow();
  const Quaternion upright = aim_->solver->targets().front()->rotation;
  // Still along the aim, with no sideways lean against the reference's up.
  const Vector3 wanted = (target_->position() - head_->position()).normalized();
  EXPECT_LT(Vector3::Angle(upright * Vector3::forward, wanted), 0.01f);
  EXPECT_NEAR(Vector3::Dot(upright * Vector3::right, up), 0.0f, 1e-4f);
}

TEST_F(AimConstraintTest, AnglesFromTheReferenceAndTheEffector) {
  target_->SetPosition(Vector3(1, 1, 1));
  // Measured about the reference at (0, 1, 0), positive to its right. Height does not count: the
  // next target is 4 m up and still reads −90.
  EXPECT_NEAR(aim_->GetHorizontalAngle(), 45.0f, kTolDeg);
  target_->SetPosition(Vector3(-1, 5, 0));
  EXPECT_NEAR(aim_->GetHorizontalAngle(), -90.0f, kTolDeg);
  target_->SetPosition(Vector3(0, 2.7f, 0.5f));  // 1 up and 1 ahead of the head
  // Measured from the effector and positive downward, the opposite sign to height.
  EXPECT_NEAR(aim_->GetVerticalAngle(), -45.0f, kTolDeg);
  target_->SetPosition(Vector3(0, 0.7f, 0.5f));
  EXPECT_NEAR(aim_->GetVerticalAngle(), 45.0f, kTolDeg);
}

TEST_F(AimConstraintTest, EachFrameAimsOnlyWhenEnabled) {
  aim_->aimEnabled = false;
  target_->SetPosition(Vector3(0, 0.7f, 0));
  engine::PlayerLoop::RunFrame(0.02);
  // The solver is made by the first aim, so solverReady tells whether the frame aimed at all.
  EXPECT_FALSE(aim_->solverReady);
  aim_->aimEnabled = true;
  engine::PlayerLoop::RunFrame(0.02);
  EXPECT_TRUE(aim_->solverReady);
}

TEST_F(AimConstraintTest, TheReachDiscLiesOnTheFloorUnderTheReferenceWhileNotPlaying) {
  body_->SetPosition(Vector3(2, 1, 3));
  aim_->maxDistance = 1.5f;
  aim_->SendRenderObject();
  EXPECT_EQ(Trace(), "SetPass:GlDrawSolid DrawMesh:GlDrawDisc");
  const engine::Matrix4x4 m = MeshMatrices()[0];
  test_support::ExpectNear(m.MultiplyPoint3x4(Vector3(0, 0, 0)), Vector3(2, 0, 3), 1e-5f, "centre");
  // The mesh point 0.5 from the centre lands 1.5 m away, so the disc is scaled by twice
  // maxDistance, and its local y is laid along world z. The centre above drops to y 0 although the
  // reference stands at 1.
  test_support::ExpectNear(m.MultiplyPoint3x4(Vector3(0, 0.5f, 0)), Vector3(2, 0, 4.5f), 1e-5f, "rim");
  EXPECT_EQ(GlDrawState::Instance().SolidMaterial->color(), engine::Color(1, 0, 1, 0.1f));

  struct Off {
    const char* what;
    bool playing;
    bool show;
    bool reference;
  };
  // Each row breaks one of the three conditions for drawing and sets the other two right, so an
  // empty trace can be put down to that one.
  for (const Off& o : {Off{"playing", true, true, true}, Off{"switched off", false, false, true},
                       Off{"no reference", false, true, false}}) {
    // Without this the disc drawn above would still be in the trace.
    engine::GL::ClearCallLog();
    engine::Application::SetIsPlaying(o.playing);
    aim_->showReachDisc = o.show;
    aim_->reference = o.reference ? body_ : Ref<Transform>();
    aim_->SendRenderObject();
    EXPECT_EQ(Trace(), "") << o.what;
  }
}

}  // namespace
}  // namespace appweave
