/*
 * Tests the host that chooses between two generations of body solver, binds one to an avatar's rig
 * and writes solved poses to the rig's transforms. Setup picks the generation from the
 * definition's option switches, BindRig makes it ready, and until then Solve does nothing. Rebind,
 * ApplySolverData and SetSolverData replace inputs afterwards. Fake factories sit in the seams, so
 * the tests read call counts and received arguments from the fakes. The final tests run
 * CreateRoutine, a coroutine that builds a definition from a bare rig over many frames.
 */
#include "app/avatar/SolverHost.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/avatar/BoneHierarchyList.h"
#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/RigSource.h"
#include "app/foundation/Errors.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/avatar/RigSolverFakes.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;
using test_support::FakeSkeletonDefinitionA;
using test_support::FakeSolverDataC;
using test_support::Near;
using test_support::SameRotation;

constexpr SolveSwitches kAllSteps{true, true, true, true};
constexpr float kStep = 1.0f / 60.0f;

// Prepares a rigged humanoid, the fake factories and helpers to build a definition and a rig
// source. Each test creates its own host and decides how far to take it through Setup, BindRig and
// Solve.
class SolverHostTest : public test_support::SceneTest {
 protected:
  void SetUp() override { r_ = test_support::BuildRiggedHumanoid(); }

  // A definition whose options select the first generation (or, with gen2, the second).
  std::shared_ptr<FakeSkeletonDefinitionA> Definition(bool gen2 = false) const {
    auto definition = test_support::LayoutDefinition(r_);
    // One switch is enough to select the first generation. With none of the first three on, the
    // host takes the second.
    definition->options.switches[0] = !gen2;
    return definition;
  }
  std::shared_ptr<RigSource> Source() const {
    // The pose reference stays empty here; the rig and the bone name chains are what these tests
    // bind with.
    return std::make_shared<RigSource>(pose_, r_.rig,
                                       std::make_shared<test_support::FakeBoneNameAliasTable>(
                                           test_support::HumanoidChains(r_.humanoid)));
  }
  // Returns the solver created last, so a host must have been through Setup first: back() on an
  // empty list is undefined.
  test_support::FakeBodySolverA& Solver() const { return *gen1_->solvers.back(); }
  // Compares with the local pose the rig itself recorded, so it holds for whatever skeleton the
  // fixture built.
  void ExpectAtRest() const {
    for (int32_t i = 0; i < r_.rig->BoneCount(); ++i) {
      const auto& bone = r_.rig->Bones()[static_cast<size_t>(i)];
      EXPECT_TRUE(Near(bone->localPosition(), r_.rig->LocalPositions()[static_cast<size_t>(i)])) << i;
      EXPECT_TRUE(SameRotation(bone->localRotation(), r_.rig->LocalRotations()[static_cast<size_t>(i)])) << i;
    }
  }

  test_support::ScopedSeam<IPoseKinematicsFactory> kinematics_{
      std::make_shared<test_support::FakePoseKinematicsFactory>()};
  std::shared_ptr<test_support::FakeBodySolverGen1Factory> gen1_ =
      std::make_shared<test_support::FakeBodySolverGen1Factory>();
  std::shared_ptr<test_support::FakeBodySolverGen2Factory> gen2_ =
      std::make_shared<test_support::FakeBodySolverGen2Factory>();
  // Members are initialised in declaration order, so the seams must stay below the factories they
  // read. Placed above them, they would copy pointers that do not exist yet.
  test_support::ScopedSeam<IBodySolverGen1Factory> gen1Seam_{gen1_};
  test_support::ScopedSeam<IBodySolverGen2Factory> gen2Seam_{gen2_};
  test_support::RiggedHumanoid r_;
  engine::Ref<SkeletonPose> pose_;
};

TEST_F(SolverHostTest, SetupChoosesTheGenerationFromTheOptions) {
  // The value -1 turns no switch on and must give the second generation; 0, 1 and 2 each turn on
  // one switch, and any of them alone gives the first.
  for (int32_t which = -1; which < 3; ++which) {
    SCOPED_TRACE(which);
    auto definition = test_support::LayoutDefinition(r_);
    if (which >= 0) definition->options.switches[static_cast<size_t>(which)] = true;
    SolverHost host;
    host.Setup(definition, r_.rig);
    EXPECT_EQ(host.HostB() != nullptr, which < 0);
    // Only the first generation sets the definition up from the rig, while the solver data gets
    // its defaults in both cases.
    EXPECT_EQ(definition->setupFromRigCalls, which < 0 ? 0 : 1);
    EXPECT_EQ(static_cast<FakeSolverDataC&>(*definition->solverData).ensureDefaultsCalls, 1);
    EXPECT_EQ(host.FrameRate(), 60);
  }
  SolverHost host;
  auto noData = Definition();
  // Missing solver data is refused in Setup already, before any rig is bound.
  noData->solverData = nullptr;
  EXPECT_THROW(host.Setup(noData, r_.rig), ArgumentMissingError);
}

TEST_F(SolverHostTest, SecondGenerationSetupCopiesTheDefinitionThroughJson) {
  auto definition = Definition(/*gen2=*/true);
  definition->json = R"({"complete":true})";
  SolverHost host;
  host.Setup(definition, r_.rig);
  ASSERT_EQ(gen2_->definitions.size(), 1u);
  const auto& built = *gen2_->definitions[0];
  EXPECT_EQ(built.json, definition->json);
  // The lists that the copied text leaves empty are filled in from elsewhere: node ids count up
  // from 0 to 54, parents come from the rig, and rest matrices from the source definition.
  ASSERT_EQ(built.nodeIds.size(), 55u);
  for (int32_t i = 0; i < 55; ++i) EXPECT_EQ(built.nodeIds[static_cast<size_t>(i)], i);
  EXPECT_EQ(built.parentPositions, r_.rig->ParentIndices());
  EXPECT_EQ(built.restLocals, definition->locals);
  // The second-generation host got a copy on the rig.
  const auto& hostB = *gen2_->hosts.back();
  EXPECT_NE(hostB.definition.get(), gen2_->definitions[0].get());
  EXPECT_EQ(hostB.setupRig, r_.rig.get());

  // Index lists that arrive filled from the copy are not refilled.
  gen2_->jsonFillsIds = true;
  SolverHost other;
  other.Setup(Definition(true), r_.rig);
  EXPECT_EQ(gen2_->definitions.back()->nodeIds, (std::vector<int32_t>{7, 8, 9}));
  // The parents stay empty even though only the node ids arrived filled, so the host does not
  // complete such a definition piecemeal.
  EXPECT_TRUE(gen2_->definitions.back()->parentPositions.empty());
}

TEST_F(SolverHostTest, FirstGenerationBindsReadiesAndAppliesTheRestPose) {
  SolverHost host;
  host.Setup(Definition(), r_.rig);
  EXPECT_EQ(host.HostB(), nullptr);

  // Before binding a solve does nothing.
  host.Solve(kAllSteps, nullptr, kStep, nullptr, std::nullopt);
  EXPECT_EQ(Solver().updateCalls, 0);
  EXPECT_FALSE(host.IsReady());
  EXPECT_EQ(host.GetRigObject(), nullptr);

  host.BindRig(Source());
  ASSERT_TRUE(host.IsRigBound());
  ASSERT_TRUE(host.IsReady());
  EXPECT_TRUE(host.IsBound());
  EXPECT_TRUE(host.ProfileTables().IsBound());
  EXPECT_EQ(Solver().initCalls, 1);
  EXPECT_EQ(Solver().createStagesCalls, 1);
  // The solver data was sized to the bound trunk's five bones.
  const auto& data = static_cast<FakeSolverDataC&>(*host.SolverData());
  ASSERT_TRUE(data.perJoint.has_value());
  // Five trunk bones have four joints between neighbours, 5 - 1 = 4, and the data holds one entry
  // for each.
  EXPECT_EQ(data.perJoint->size(), 4u);

  // One flag per rig bone, true only at the trunk root.
  const auto& flags = host.BoneFlags();
  ASSERT_EQ(flags.size(), static_cast<size_t>(r_.rig->BoneCount()));
  for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(flags[i], static_cast<int32_t>(i) == r_.Id(S::Hips)) << i;

  EXPECT_EQ(host.GetReferenceBoneIndex(), r_.Id(S::Hips));
  // The pair is ordered left, then right.
  EXPECT_EQ(host.GetLegEndBoneIds(), std::make_pair(r_.Id(S::LeftToeBase), r_.Id(S::RightToeBase)));
  EXPECT_EQ(host.GetHeadBone(), r_.humanoid.Bone(S::Head));
  ASSERT_NE(host.GetRigObject(), nullptr);
  EXPECT_EQ(host.GetRigObject()->SourceIndexOf(S::Head), r_.Id(S::Head));

  // Solving with the rest pose moves no transform.
  host.Solve(kAllSteps, nullptr, kStep, nullptr, std::nullopt);
  EXPECT_EQ(Solver().updateCalls, 1);
  EXPECT_EQ(Solver().lastDt, kStep);
  // Both pointer arguments of Solve were null, yet the solver must still be handed a capture
  // object it can read.
  EXPECT_NE(Solver().lastCapture, nullptr);
  ExpectAtRest();
}

TEST_F(SolverHostTest, RootPlacementAppliesAfterTheTrunkRootsOwnTransform) {
  SolverHost host;
  host.Setup(Definition(), r_.rig);
  host.BindRig(Source());
  const auto& hips = r_.humanoid.Bone(S::Hips);
  // An identity placement must give the same result as passing none: the root stays where the
  // solver left it.
  host.Solve(kAllSteps, nullptr, kStep, nullptr, engine::Matrix4x4::identity);
  EXPECT_TRUE(Near(hips->position(), {0.0f, 1.0f, 0.0f}));
  EXPECT_TRUE(SameRotation(hips->rotation(), engine::Quaternion::identity));

  const engine::Quaternion turn = engine::Quaternion::Euler(0.0f, 90.0f, 0.0f);
  host.Solve(kAllSteps, nullptr, kStep, nullptr,
             engine::Matrix4x4::TRS({0.0f, 0.0f, 1.0f}, turn, engine::Vector3::one));
  EXPECT_TRUE(Near(hips->position(), {0.0f, 1.0f, 1.0f}));
  EXPECT_TRUE(SameRotation(hips->rotation(), turn));
  // The legs follow their root.
  EXPECT_TRUE(Near(r_.humanoid.Bone(S::LeftUpLeg)->position(), {0.0f, 0.95f, 1.09f}));
}

// In the test above the trunk root has no rotation, so both multiplication orders give the same
// answer. The pitched root used here separates them.
TEST_F(SolverHostTest, RootPlacementTurnsARotatedRootFromOutside) {
  constexpr float kPlacementTolerance = 1e-5f;  // metres, and unit-axis components
  SolverHost host;
  host.Setup(Definition(), r_.rig);
  host.BindRig(Source());
  // The solver leaves the trunk root at (0, 1, 0) pitched 30 degrees about x.
  Solver().working->SetLocalMatrix(
      0, engine::Matrix4x4::TRS({0.0f, 1.0f, 0.0f}, engine::Quaternion::Euler(30.0f, 0.0f, 0.0f),
                                engine::Vector3::one));
  host.Solve(kAllSteps, nullptr, kStep, nullptr,
             engine::Matrix4x4::TRS({0.0f, 0.0f, 1.0f}, engine::Quaternion::Euler(0.0f, 90.0f, 0.0f),
                                    engine::Vector3::one));
  const auto& hips = r_.humanoid.Bone(S::Hips);
  // placement x root: position (0, 0, 1) + turn90y (0, 1, 0) = (0, 1, 1) (root after the other
  // way round: (0, 1, 0) + pitch30 (0, 0, 1) = (0, 0.5, 0.866)).
  EXPECT_TRUE(Near(hips->position(), {0.0f, 1.0f, 1.0f}, kPlacementTolerance));
  // Rotation turn90y x pitch30, applied to axes: pitch30 takes up to (0, cos 30, sin 30) and
  // forward to (0, -sin 30, cos 30); the turn about y maps (x, y, z) to (z, y, -x).
  EXPECT_TRUE(Near(hips->rotation() * engine::Vector3::up, {0.5f, 0.8660254f, 0.0f}, kPlacementTolerance));
  EXPECT_TRUE(Near(hips->rotation() * engine::Vector3::forward, {0.8660254f, -0.5f, 0.0f}, kPlacementTolerance));
}

TEST_F(SolverHostTest, RebindAndSolverDataReFeedTheFirstGeneration) {
  SolverHost host;
  host.Setup(Definition(), r_.rig);
  host.BindRig(Source());
  // Set after the first binding, so the message can reach the host only when the second binding
  // initialises the solver again.
  Solver().initMessages = {"arm chain short"};

  auto second = Definition();
  // Setup fills the defaults only for the definition it receives. This one arrives through Rebind,
  // so the test fills them itself.
  second->solverData->EnsureDefaults();
  host.Rebind(second);
  EXPECT_EQ(host.Definition(), second);
  EXPECT_TRUE(host.IsReady());
  // The same solver object is initialised a second time; no new one is created for the new
  // definition.
  EXPECT_EQ(Solver().initCalls, 2);
  ASSERT_EQ(host.Issues().size(), 1u);
  EXPECT_EQ(host.Issues()[0].Message(), "arm chain short");
  host.Rebind(second);
  EXPECT_EQ(host.Issues().size(), 1u);  // cleared before each binding

  FakeSolverDataC data;
  data.EnsureDefaults();
  // The data is copied into the definition bound at the moment, and the copy is applied to the
  // solver. Later changes to the local object therefore have no effect on the host.
  host.SetSolverData(data);
  const auto stored = std::dynamic_pointer_cast<FakeSolverDataC>(second->solverData);
  ASSERT_NE(stored, nullptr);
  EXPECT_EQ(stored->applyCalls, 1);
  EXPECT_EQ(data.applyCalls, 0);  // the argument itself is not kept
  EXPECT_THROW(host.ApplySolverData(nullptr), ArgumentMissingError);

  host.SetPairValue({0.1f, 0.7f});
  EXPECT_EQ(*host.ProfileTables().PairValue(), engine::Vector2(0.1f, 0.7f));
  host.ResetSolver();
  EXPECT_EQ(Solver().resetCalls, 1);
  // A null source is an error even on a host that is already bound, unlike a Solve before binding,
  // which is quietly ignored.
  EXPECT_THROW(host.BindRig(nullptr), ArgumentMissingError);
}

// ---- a definition the rig binding refuses ----

TEST_F(SolverHostTest, ADefinitionMadeForAnotherRigLeavesTheAvatarUndrivenAndSaysWhy) {
  ASSERT_EQ(r_.rig->BoneCount(), 55);
  auto definition = Definition();
  definition->locals.pop_back();  // 54 rest matrices for the rig's 55 bones
  SolverHost host;
  host.Setup(definition, r_.rig);
  engine::LogCapture log;
  host.BindRig(Source());
  // The two flags differ on purpose: the host has accepted a source, but the rig binding behind it
  // was refused. Code that wants to know whether the avatar moves must ask IsReady.
  EXPECT_TRUE(host.IsBound());
  EXPECT_FALSE(host.IsRigBound());
  EXPECT_FALSE(host.IsReady());
  EXPECT_EQ(Solver().initCalls, 0);
  ASSERT_EQ(host.Issues().size(), 1u);
  EXPECT_EQ(host.Issues()[0].Code(), RigValidationIssue::kBindingRefused);
  EXPECT_EQ(host.Issues()[0].Subject(), nullptr);
  EXPECT_EQ(host.Issues()[0].Message(),
            "The avatar's skeleton definition holds 54 bone matrices but its rig has 55 bones: it was made for "
            "another rig, so the avatar is not driven. Import the avatar again.");
  // A refusal does not throw. It leaves one issue for callers to show and writes one warning to
  // the log.
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
  host.Solve(kAllSteps, nullptr, kStep, nullptr, std::nullopt);
  EXPECT_EQ(Solver().updateCalls, 0);
  // The transforms must keep their rest pose, since a half-bound solver writing to them would
  // distort the avatar.
  ExpectAtRest();

  // A fitting definition binds again and leaves no issue behind.
  auto fitting = Definition();
  fitting->solverData->EnsureDefaults();
  host.Rebind(fitting);
  EXPECT_TRUE(host.IsReady());
  EXPECT_TRUE(host.Issues().empty());
  // The stored refusal text goes away with a successful binding, so it always describes the latest
  // attempt.
  EXPECT_TRUE(host.ProfilePlain().BindRefusal().empty());
}

TEST_F(SolverHostTest, SecondGenerationForwardsAndSurvivesTheFirstGenerationEntries) {
  SolverHost host;
  host.Setup(Definition(/*gen2=*/true), r_.rig);
  // Taken right after Setup, when the host created last is the one this test drives.
  auto& hostB = *gen2_->hosts.back();
  const auto source = Source();
  host.BindRig(source);
  const auto& sourceB = static_cast<test_support::FakeRigSourceB&>(*hostB.source);
  // The source is wrapped in the second generation's own type, but it still refers to the same rig
  // and the same alias table.
  EXPECT_EQ(sourceB.rig, r_.rig.get());
  EXPECT_EQ(sourceB.aliases, source->Aliases());
  EXPECT_TRUE(host.IsReady());
  EXPECT_FALSE(host.ProfilePlain().IsBound());

  // The four entries that would read the never-bound first-generation profile only store.
  auto replacement = Definition(true);
  host.Rebind(replacement);
  EXPECT_EQ(host.Definition(), replacement);
  auto data = std::make_shared<FakeSolverDataC>();
  host.ApplySolverData(data);
  EXPECT_EQ(data->applyCalls, 0);
  host.SetSolverData(*data);
  // The stored object is another one of the same class, so this entry copies its argument here
  // too, whereas ApplySolverData takes a shared pointer.
  EXPECT_NE(replacement->solverData, data);
  EXPECT_NE(std::dynamic_pointer_cast<FakeSolverDataC>(replacement->solverData), nullptr);
  host.RebuildBoneFlags();
  // After a rebuild the flags come from the second-generation host, not from the unbound
  // first-generation profile.
  EXPECT_EQ(host.BoneFlags(), hostB.flags);
  // Setup creates a first-generation solver even when the second is chosen, but it must stay
  // uninitialised throughout.
  EXPECT_EQ(gen1_->solvers.back()->initCalls, 0);

  const engine::Matrix4x4 placement = engine::Matrix4x4::Translate({1.0f, 0.0f, 0.0f});
  host.Solve(kAllSteps, nullptr, kStep, std::make_shared<int>(3), placement);
  EXPECT_EQ(hostB.solves, 1);
  EXPECT_EQ(hostB.lastDt, kStep);
  ASSERT_TRUE(hostB.lastPlacement.has_value());
  EXPECT_EQ(*hostB.lastPlacement, placement);
  host.SetPairValue({0.3f, 0.4f});
  ASSERT_EQ(hostB.tables.pairCalls.size(), 1u);
  // The host forwards the pair value with a request to consult the swap setting, and does not
  // force a swap.
  EXPECT_TRUE(hostB.tables.pairCalls[0].consultSwap);
  EXPECT_FALSE(hostB.tables.pairCalls[0].alwaysSwap);
  host.ResetSolver();
  EXPECT_EQ(hostB.resets, 1);
  EXPECT_EQ(host.GetLegEndBoneIds(), std::make_pair(54, 50));
  EXPECT_EQ(host.GetReferenceBoneIndex(), 1);
  // The head bone comes back empty with this generation, so callers have to check it before use.
  EXPECT_FALSE(host.GetHeadBone());
}

// ---- the definition routine ----

std::shared_ptr<ISkeletonDefinitionA> RunRoutine(const RigMappingAsset& asset, const engine::Ref<RestPoseSolver>& rig,
                                                 int* frames = nullptr) {
  // Steps the coroutine by hand until it ends, in place of an engine loop. The callback writes to
  // this local by reference, so the routine must not outlive the function. A null result means
  // that nothing was delivered.
  std::shared_ptr<ISkeletonDefinitionA> delivered;
  engine::IEnumerator routine =
      SolverHost::CreateRoutine(asset, rig, [&](std::shared_ptr<ISkeletonDefinitionA> d) { delivered = std::move(d); });
  int steps = 0;
  while (routine.MoveNext()) ++steps;
  if (frames != nullptr) *frames = steps;
  return delivered;
}

TEST_F(SolverHostTest, CreateRoutineWithoutCallbackEndsAtOnce) {
  // Without a receiver there is no point in building anything: the first step already ends the
  // routine, and no definition is created.
  engine::IEnumerator routine = SolverHost::CreateRoutine(RigMappingAsset::Instance(), r_.rig, nullptr);
  EXPECT_FALSE(routine.MoveNext());
  EXPECT_TRUE(gen1_->definitions.empty());
}

TEST_F(SolverHostTest, CreateRoutineBuildsADefinitionThatPassesTheSlotCheckInEveryNameStyle) {
  // Removes the humanoid built by SetUp. Each round clears the scene again at its end, so one
  // skeleton exists at a time.
  engine::Scene::Clear();
  for (const auto variant : {test_support::HumanoidVariant::Standard, test_support::HumanoidVariant::Extended70}) {
    for (const auto style : test_support::kAllBoneNameStyles) {
      SCOPED_TRACE(test_support::StyleName(style));
      const auto r = test_support::BuildRiggedHumanoid({.style = style, .variant = variant});
      int frames = 0;
      engine::LogCapture log;
      const auto definition = RunRoutine(RigMappingAsset::Instance(), r.rig, &frames);
      ASSERT_NE(definition, nullptr);
      // A rig of 55 bones therefore needs at least 56 steps. Squeezing the work into fewer would
      // bring back long pauses in a single frame.
      EXPECT_GT(frames, r.rig->BoneCount());  // spread over frames, one at least per rig bone
      EXPECT_EQ(log.Count(engine::LogType::Warning), 0u);
      EXPECT_TRUE(definition->IsComplete());
      std::vector<std::string> report;
      EXPECT_TRUE(RigProfileBase::ValidateJointSlots(*definition, *r.rig, &report));
      // The streamed part is evaluated only when the check fails, so front() is not called on an
      // empty report.
      EXPECT_TRUE(report.empty()) << report.front();
      // A failed match leaves the slot empty: say so instead of reading past its end.
      const auto armB = definition->GetJointSlot(ToInt(JointType::ArmB))->Entries();
      ASSERT_FALSE(armB.empty());
      EXPECT_EQ(armB.back().nodeIndex, r.Id(S::RightHand));

      // Slot links 1-16 in order, each a copy of its slot.
      const auto& links = definition->JointSlotLinks();
      ASSERT_EQ(links.size(), 16u);
      // Joint types count from 1 while the list counts from 0, hence t - 1 for the lookup.
      for (int32_t t = 1; t <= 16; ++t) {
        const auto& link = links[static_cast<size_t>(t - 1)];
        EXPECT_EQ(link.jointType, t);
        const auto slot = definition->GetJointSlot(t);
        // The link must hold an object of its own, so that changing the slot later does not alter
        // the link.
        EXPECT_NE(link.slot, slot);
        EXPECT_EQ(link.slot->Entries().size(), slot->Entries().size());
      }
      EXPECT_GE(static_cast<FakeSolverDataC&>(*definition->SolverData()).ensureDefaultsCalls, 1);
      engine::Scene::Clear();
    }
  }
}

TEST_F(SolverHostTest, CreateRoutineWarnsOnceAndStillDeliversForAnUnrecognisedRig) {
  engine::Scene::Clear();
  // Arms that hang from the hips do not fit the expected body layout, so matching fails for the
  // whole rig and not just for the arms.
  const auto r = test_support::BuildRiggedHumanoid({.variant = test_support::HumanoidVariant::ArmsFromHips});
  engine::LogCapture log;
  const auto definition = RunRoutine(RigMappingAsset::Instance(), r.rig);
  ASSERT_NE(definition, nullptr);
  EXPECT_EQ(log.Count(engine::LogType::Warning), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Rig validation failed: "));
  // Failure leaves all sixteen slots empty, yet the definition still counts as complete.
  // Completeness alone therefore does not tell whether the rig was recognised.
  for (int32_t t = 1; t <= 16; ++t) EXPECT_TRUE(definition->GetJointSlot(t)->Entries().empty());
  EXPECT_TRUE(definition->IsComplete());
}

TEST_F(SolverHostTest, CreateRoutineGivesTheMatcherEachReferenceNameOnce) {
  // Copies the shared asset first, because the overwrite below changes its target in place and
  // would otherwise affect every later test.
  RigMappingAsset asset(RigMappingAsset::Instance());
  std::vector<std::string> names = asset.BoneNames();
  names.push_back(names[S::Hips]);  // a repeated name: its later position stands
  std::string json = R"({"boneNames":[)";
  // Puts a comma before every name but the first. The names go in without escaping, which works as
  // long as none contains a quote or a backslash.
  for (size_t i = 0; i < names.size(); ++i) json += (i > 0 ? ",\"" : "\"") + names[i] + "\"";
  engine::JsonUtility::FromJsonOverwrite(json + "]}", asset);
  // Confirms that the repeated name really reached the asset: 55 names and one duplicate make 56.
  ASSERT_EQ(asset.BoneNames().size(), 56u);
  const auto definition = RunRoutine(asset, r_.rig);
  ASSERT_NE(definition, nullptr);
  std::vector<std::string> report;
  // The slots must still pass the check, so the duplicate neither breaks the match nor shifts the
  // other bones.
  EXPECT_TRUE(RigProfileBase::ValidateJointSlots(*definition, *r_.rig, &report));
}

}  // namespace
}  // namespace appweave
