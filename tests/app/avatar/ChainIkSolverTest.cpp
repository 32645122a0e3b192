#include "app/avatar/ChainIkSolver.h"

#include <gtest/gtest.h>

#include "app/avatar/ChainIkBehaviour.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/GameObject.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::GameObject;
using engine::Quaternion;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

constexpr float kAngleTolerance = 1e-3f;  // degrees

// A chain of count joints 0.3 m apart along +y, below root (the first joint).
std::vector<Ref<Transform>> Chain(int count, const Ref<Transform>& parent = Ref<Transform>()) {
  std::vector<Ref<Transform>> chain;
  for (int i = 0; i < count; ++i) {
    const Ref<Transform> t = GameObject::Create("joint" + std::to_string(i))->transform();
    t->SetParent(i == 0 ? parent : chain.back(), false);
    t->SetLocalPosition(i == 0 ? Vector3::zero : Vector3{0.0f, 0.3f, 0.0f});
    chain.push_back(t);
  }
  return chain;
}

class ChainIkSolverTest : public test_support::SceneTest {};

TEST_F(ChainIkSolverTest, HingeLimitClampsOrWrapsTheAngle) {
  const auto chain = Chain(1);
  ChainIkJoint joint;
  joint.transform = chain[0];
  joint.CaptureRest();
  joint.SetLimitType(JointLimitType::HingeX);
  joint.SetMinAngle(-30.0f);
  joint.SetMaxAngle(45.0f);
  chain[0]->SetLocalRotation(Quaternion::AngleAxis(60.0f, Vector3::right));
  EXPECT_NEAR(joint.CurrentLimitAngle(), 60.0f, kAngleTolerance);
  joint.ApplyLimit(false);
  EXPECT_NEAR(joint.CurrentLimitAngle(), 45.0f, kAngleTolerance);
  chain[0]->SetLocalRotation(Quaternion::AngleAxis(60.0f, Vector3::right));
  joint.ApplyLimit(true);  // -30 + (90 mod 75)
  EXPECT_NEAR(joint.CurrentLimitAngle(), -15.0f, kAngleTolerance);
  // A new type resets the angles; clamps keep their ranges.
  joint.SetLimitType(JointLimitType::HingeY);
  EXPECT_EQ(joint.maxAngle(), 0.0f);
  joint.SetMinAngle(20.0f);
  joint.SetMaxAngle(500.0f);
  EXPECT_EQ(joint.minAngle(), 0.0f);
  EXPECT_EQ(joint.maxAngle(), 180.0f);
}

TEST_F(ChainIkSolverTest, ConeLimitSlerpsBackToItsAngle) {
  const auto chain = Chain(1);
  ChainIkJoint joint;
  joint.transform = chain[0];
  joint.CaptureRest();
  joint.SetLimitType(JointLimitType::Cone);
  joint.SetMaxAngle(20.0f);
  chain[0]->SetLocalRotation(Quaternion::AngleAxis(40.0f, Vector3::forward));
  joint.ApplyLimit(false);
  EXPECT_TRUE(test_support::SameRotation(chain[0]->localRotation(), Quaternion::AngleAxis(20.0f, Vector3::forward)));
  joint.SetMaxAngle(0.0f);
  joint.ApplyLimit(false);
  EXPECT_TRUE(test_support::SameRotation(chain[0]->localRotation(), Quaternion::identity));
  engine::LogCapture log;
  joint.SetLimitType(JointLimitType::None);
  EXPECT_EQ(joint.CurrentLimitAngle(), 0.0f);
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "no limit"));
}

TEST_F(ChainIkSolverTest, SolveBringsTheEndOntoItsTarget) {
  const auto chain = Chain(5);
  const auto solver = ChainIkSolver::Create(chain[0], std::vector{chain[4]});
  ASSERT_EQ(solver->joints().size(), 5u);
  ASSERT_EQ(solver->targets().size(), 1u);
  solver->targets()[0]->usePosition = true;
  solver->targets()[0]->useRotation = false;
  solver->targets()[0]->SetPosition({0.6f, 0.8f, 0.2f});
  solver->SetIterations(50);
  solver->Solve();
  EXPECT_LT(Vector3::Distance(chain[4]->position(), {0.6f, 0.8f, 0.2f}), 0.01f);
  // Every joint was turned and kept its offset.
  EXPECT_TRUE(test_support::Near(chain[0]->position(), Vector3::zero));
  EXPECT_NEAR(Vector3::Distance(chain[1]->position(), chain[2]->position()), 0.3f, 1e-5f);
}

// Rotation targets alone (no position pull): each joint is slerped toward the world turn that
// would carry the end onto the target rotation, by its weight.
TEST_F(ChainIkSolverTest, RotationTargetTurnsEachJointByItsWeight) {
  // Linear weights on a straight chain of three: depths 1, 2, 3 give 1/3, 2/3 and 1. With every
  // rotation about z the turns add: joint 0 goes 90 / 3 = 30 degrees, joint 1 (carried to 30) goes
  // 2/3 of the remaining 60 to 70, the end the rest of the way to 90. After that pass the end's
  // rotation error is 0 and the solve stops.
  const auto chain = Chain(3);
  const auto solver = ChainIkSolver::Create(chain[0], std::vector{chain[2]});
  solver->targets()[0]->usePosition = false;
  solver->targets()[0]->SetRotation(Quaternion::AngleAxis(90.0f, Vector3::forward));
  solver->Solve();
  EXPECT_TRUE(test_support::SameRotation(chain[0]->rotation(), Quaternion::AngleAxis(30.0f, Vector3::forward)));
  EXPECT_TRUE(test_support::SameRotation(chain[1]->rotation(), Quaternion::AngleAxis(70.0f, Vector3::forward)));
  EXPECT_TRUE(test_support::SameRotation(chain[2]->rotation(), Quaternion::AngleAxis(90.0f, Vector3::forward)));
  // Joint 1 at 0.3 (-sin 30, cos 30) = (-0.15, 0.25981); the end 0.3 (-sin 70, cos 70) further.
  EXPECT_TRUE(test_support::Near(chain[1]->position(), {-0.15f, 0.2598076f, 0.0f}));
  EXPECT_TRUE(test_support::Near(chain[2]->position(), {-0.4319078f, 0.3624137f, 0.0f}));
}

TEST_F(ChainIkSolverTest, RotationTargetTurnIsTakenInWorldSpaceAfterTheJoint) {
  // A root and an end turned 90 degrees about x below it (its bone still along the root's y).
  // Uniform weight 1 with one target: the root takes target x inverse(end) x root =
  // turnZ90 x turnX-90. turnX-90 takes the root's up (0, 1, 0) to (0, 0, -1) and turnZ90 keeps
  // it, so the end lands at (0, 0, -0.3); the other order would put it at (-0.3, 0, 0).
  const auto chain = Chain(2);
  chain[1]->SetLocalRotation(Quaternion::AngleAxis(90.0f, Vector3::right));
  const auto solver = ChainIkSolver::Create(chain[0], std::vector{chain[1]});
  solver->weightMode = ChainWeightMode::Uniform;
  solver->targets()[0]->usePosition = false;
  const Quaternion target = Quaternion::AngleAxis(90.0f, Vector3::forward);
  solver->targets()[0]->SetRotation(target);
  solver->Solve();
  EXPECT_TRUE(test_support::Near(chain[0]->rotation() * Vector3::forward, {-1.0f, 0.0f, 0.0f}));
  EXPECT_TRUE(test_support::Near(chain[0]->rotation() * Vector3::up, {0.0f, 0.0f, -1.0f}));
  EXPECT_TRUE(test_support::Near(chain[1]->position(), {0.0f, 0.0f, -0.3f}));
  EXPECT_TRUE(test_support::SameRotation(chain[1]->rotation(), target));
}

TEST_F(ChainIkSolverTest, SharedJointsServeBothEndsAndRebuildsReuse) {
  const auto spine = Chain(3);
  const auto left = Chain(2, spine[2]);
  const auto right = Chain(2, spine[2]);
  const std::vector ends{left[1], right[1]};
  auto solver = ChainIkSolver::Create(spine[0], ends);
  ASSERT_EQ(solver->joints().size(), 7u);
  EXPECT_EQ(solver->FindJoint(spine[1])->targetIndices, (std::vector<int32_t>{0, 1}));
  EXPECT_EQ(solver->FindJoint(left[1])->targetIndices, (std::vector<int32_t>{0}));
  EXPECT_EQ(solver->FindJoint(spine[2])->children.size(), 2u);
  solver->SetIterations(7);
  solver->FindJoint(spine[1])->SetLimitType(JointLimitType::Cone);
  EXPECT_EQ(ChainIkSolver::Build(solver, spine[0], ends), solver);  // same root and ends: kept
  const auto rebuilt = ChainIkSolver::Build(solver, spine[0], std::vector{right[1]});
  EXPECT_NE(rebuilt, solver);
  EXPECT_EQ(rebuilt->iterations(), 7);
  EXPECT_EQ(rebuilt->FindJoint(spine[1])->limitType(), JointLimitType::Cone);  // reused with its settings
  EXPECT_EQ(rebuilt->joints().size(), 5u);
}

TEST_F(ChainIkSolverTest, InvalidEndsAreLeftOutWithAMessage) {
  const auto chain = Chain(3);
  const auto stranger = Chain(2);
  engine::LogCapture log;
  const auto solver = ChainIkSolver::Create(chain[0], std::vector{chain[2], Ref<Transform>(), chain[2], stranger[1]});
  EXPECT_EQ(solver->targets().size(), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "missing"));
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "listed twice"));
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "not below"));
  const std::vector<engine::Matrix4x4> two(2, engine::Matrix4x4::identity);
  const Vector3 before = solver->targets()[0]->position;
  solver->SetTargetMatrices(two);
  EXPECT_TRUE(test_support::Near(solver->targets()[0]->position, before));
  EXPECT_TRUE(log.Contains(engine::LogType::Log, "2 target matrices"));
  const auto none = ChainIkSolver::Create(Ref<Transform>(), std::vector{chain[2]});
  EXPECT_TRUE(none->joints().empty());
  none->Solve();  // nothing to solve
}

TEST_F(ChainIkSolverTest, RootOnlyChainAndSolvedTargetsChangeNothing) {
  const auto chain = Chain(2);
  const auto solver = ChainIkSolver::Create(chain[0], std::vector{chain[0]});
  ASSERT_EQ(solver->joints().size(), 1u);
  EXPECT_TRUE(solver->IsSolved());  // targets start at the ends
  chain[1]->SetLocalRotation(Quaternion::Euler(10.0f, 0.0f, 0.0f));
  const Quaternion before = chain[1]->localRotation();
  solver->Solve();
  EXPECT_TRUE(test_support::SameRotation(chain[1]->localRotation(), before));
}

// A behaviour on a root object over a chain of count joints below it, its one goal snapped to the
// chain's end.
struct GoalRig {
  Ref<GameObject> root;
  std::vector<Ref<Transform>> chain;
  Ref<ChainIkBehaviour> behaviour;
};

GoalRig BehaviourOverChain(int count) {
  GoalRig rig;
  rig.root = GameObject::Create("Root");
  rig.chain = Chain(count, rig.root->transform());
  rig.behaviour = rig.root->AddComponent<ChainIkBehaviour>();
  rig.behaviour->ends = {rig.chain.back()};
  rig.behaviour->goals = {GameObject::Create("Goal")->transform()};
  rig.behaviour->Rebuild();
  rig.behaviour->SnapGoalsToEnds();
  return rig;
}

TEST_F(ChainIkSolverTest, BehaviourSolvesTowardsItsGoals) {
  const GoalRig rig = BehaviourOverChain(4);
  const auto& chain = rig.chain;
  const auto& behaviour = rig.behaviour;
  behaviour->goals[0]->SetPosition({0.5f, 0.5f, 0.0f});
  behaviour->solver->targets()[0]->useRotation = false;
  behaviour->Update();
  EXPECT_LT(Vector3::Distance(chain[3]->position(), {0.5f, 0.5f, 0.0f}), 0.01f);
}

TEST_F(ChainIkSolverTest, BehaviourPassesTheGoalRotationToItsTarget) {
  // Uniform weight 1: the root takes the goal's 90-degree turn about z and the joints below follow
  // it unchanged, so the end (0, 0.6, 0) goes to (-0.6, 0, 0).
  const GoalRig rig = BehaviourOverChain(3);
  const auto& behaviour = rig.behaviour;
  const Quaternion turn = Quaternion::AngleAxis(90.0f, Vector3::forward);
  behaviour->goals[0]->SetRotation(turn);
  behaviour->solver->weightMode = ChainWeightMode::Uniform;
  behaviour->solver->targets()[0]->usePosition = false;
  behaviour->Update();
  EXPECT_TRUE(test_support::SameRotation(rig.root->transform()->rotation(), turn));
  EXPECT_TRUE(test_support::SameRotation(rig.chain[2]->rotation(), turn));
  EXPECT_TRUE(test_support::Near(rig.chain[2]->position(), {-0.6f, 0.0f, 0.0f}));
}

}  // namespace
}  // namespace appweave
