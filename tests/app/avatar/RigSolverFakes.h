// Fakes of the two body-solver seams for the rig-binding tests and the pose benchmark. Each does
// what the seam's contract says and records its calls: a first-generation definition over a rig
// component, an alias table whose sixteen chains a test gives, a body solver that re-applies the
// plain profile's working pose, and a second-generation host that only records.
//
// Also builds the sixteen alias chains of the synthetic humanoid (side A = the avatar's left).
// Header-only so that the benchmark can share it.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/avatar/JointType.h"
#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/RigChainLayout.h"
#include "app/avatar/RigProfilePlain.h"
#include "app/avatar/RigProfileTables.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/seams/BodySolverGen1Seam.h"
#include "app/avatar/seams/BodySolverGen2Seam.h"
#include "tests/fixtures/FakePoseKinematics.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave::test_support {

class FakeSkeletonOptions : public ISkeletonOptions {
 public:
  bool SetupSwitch(int32_t which) const override { return switches.at(static_cast<size_t>(which)); }
  void SetSetupSwitch(int32_t which, bool value) override { switches.at(static_cast<size_t>(which)) = value; }
  float Scale() const override { return 1.0f; }
  std::array<bool, 3> switches{};
};

class FakeSkeletonDefinitionA : public ISkeletonDefinitionA,
                                public std::enable_shared_from_this<FakeSkeletonDefinitionA> {
 public:
  // Sixteen empty slots, options (scale 1), the rig's captured local matrices, solver data that
  // still lacks its sub-records.
  explicit FakeSkeletonDefinitionA(const RestPoseSolver& rig)
      : locals(rig.LocalMatrices()), solverData(std::make_shared<FakeSolverDataC>()) {
    for (auto& slot : slots) slot = std::make_shared<FakeJointSlot>();
  }

  bool IsComplete() const override { return complete; }
  void SetComplete(bool value) override { complete = value; }
  std::span<const engine::Matrix4x4> BoneLocalMatrices() const override { return locals; }
  std::shared_ptr<IJointSlot> GetJointSlot(int32_t type) const override {
    return HasJointSlot(type) ? slots[static_cast<size_t>(type - 1)] : nullptr;
  }
  std::shared_ptr<ISolverDataC> SolverData() const override { return solverData; }
  void SetSolverData(std::shared_ptr<ISolverDataC> data) override { solverData = std::move(data); }
  ISkeletonOptions* Options() override { return hasOptions ? &options : nullptr; }
  const std::vector<JointSlotLink>& JointSlotLinks() const override { return links; }
  void SetJointSlotLinks(std::vector<JointSlotLink> value) override { links = std::move(value); }
  bool PrefersGeneration2() const override {
    return !options.switches[0] && !options.switches[1] && !options.switches[2];
  }
  void SetupFromRig(RestPoseSolver&) override { ++setupFromRigCalls; }
  std::shared_ptr<ISkeletonDefinitionA> ApplySetupIfFlagged(RestPoseSolver&) override {
    ++applySetupCalls;
    return shared_from_this();
  }
  std::string ToJson() const override { return json; }

  // Fills the slots with the chains' rig bones at the layout's keypoints and kinds, the way the
  // tables profile's binding does.
  void FillFromChains(const RestPoseSolver& rig,
                      const std::array<std::vector<engine::Ref<engine::Transform>>, kJointSlotCount>& chains);

  bool complete = false;
  std::vector<engine::Matrix4x4> locals;
  std::array<std::shared_ptr<IJointSlot>, kJointSlotCount> slots;
  std::shared_ptr<ISolverDataC> solverData;
  FakeSkeletonOptions options;
  bool hasOptions = true;
  std::vector<JointSlotLink> links;
  std::string json = "{\"complete\":false}";
  int setupFromRigCalls = 0;
  int applySetupCalls = 0;
};

class FakeRigBoneFlags : public IRigBoneFlags {
 public:
  CheckResult RunChecks(const RigProfileTables&) override {
    ++runs;
    return result;
  }
  CheckResult result = CheckResult::Success();
  int runs = 0;
};

class FakeBoneNameAliasTable : public IBoneNameAliasTable {
 public:
  using Chains = std::array<std::vector<engine::Ref<engine::Transform>>, kJointSlotCount>;
  explicit FakeBoneNameAliasTable(Chains chainsIn) : chains(std::move(chainsIn)) {}
  std::span<const engine::Ref<engine::Transform>> Chain(int32_t chain) const override {
    return chains.at(static_cast<size_t>(chain));
  }
  std::shared_ptr<IRigBoneFlags> BoneFlags() const override { return flags; }

  Chains chains;
  std::shared_ptr<FakeRigBoneFlags> flags = std::make_shared<FakeRigBoneFlags>();
};

// A solver whose step writes the plain profile's working pose (its rest pose until a test changes
// it) back to the rig through ApplySolvedPose; with no input pose it first captures the tables
// profile's world pose, as the real one does.
class FakeBodySolverA : public IBodySolverA {
 public:
  FakeBodySolverA(RigProfileTables& tablesIn, RigProfilePlain& plainIn) : tables(tablesIn), plain(plainIn) {}

  bool IsInitialised() const override { return initialised; }
  void Init(std::vector<RigValidationIssue>& issues) override {
    ++initCalls;
    for (const auto& text : initMessages) issues.emplace_back(RigValidationIssue::kSolverSetup, nullptr, text);
    initialised = plain.IsBound();
    if (initialised) {
      const IPoseHierarchy& rest = *plain.RestPose();
      working = PoseKinematicsSeam::Get().CreatePoseHierarchy(
          PoseHierarchyParts{rest.ParentIndices(), rest.ChildIndices(), rest.LocalMatrices()});
    }
  }
  void CreateStages(ISolverDataC&) override { ++createStagesCalls; }
  void Reset() override { ++resetCalls; }
  void Update(const SolveSwitches& steps, IPoseHierarchy* pose, float dt,
              const std::shared_ptr<void>& passThrough) override {
    ++updateCalls;
    lastSteps = steps;
    lastDt = dt;
    lastPassThrough = passThrough;
    if (!initialised || !tables.IsBound() || !plain.IsBound()) return;
    if (pose == nullptr && captureWhenNoPose) lastCapture = tables.CaptureWorldPose();
    if (working->BoneCount() > 0) working->UpdateGlobalsFrom(0);
    plain.ApplySolvedPose(*working);
  }

  RigProfileTables& tables;
  RigProfilePlain& plain;
  std::shared_ptr<IPoseHierarchy> working;
  std::shared_ptr<IRigWorldPoseSnapshot> lastCapture;
  std::vector<std::string> initMessages;
  bool captureWhenNoPose = true;
  bool initialised = false;
  int initCalls = 0;
  int createStagesCalls = 0;
  int resetCalls = 0;
  int updateCalls = 0;
  SolveSwitches lastSteps{};
  float lastDt = 0.0f;
  std::shared_ptr<void> lastPassThrough;
};

class FakeBodySolverGen1Factory : public IBodySolverGen1Factory {
 public:
  std::shared_ptr<ISkeletonDefinitionA> CreateDefinitionFromBinding(RestPoseSolver& rig) override {
    auto definition = std::make_shared<FakeSkeletonDefinitionA>(rig);
    definitions.push_back(definition);
    return definition;
  }
  std::shared_ptr<IBoneNameAliasTable> CreateBoneNameAliasTable(RestPoseSolver& rig) override {
    return aliasMaker ? aliasMaker(rig) : nullptr;
  }
  std::unique_ptr<IBodySolverA> CreateBodySolver(RigProfileTables& tables, RigProfilePlain& plain) override {
    auto solver = std::make_unique<FakeBodySolverA>(tables, plain);
    solvers.push_back(solver.get());
    return solver;
  }

  std::function<std::shared_ptr<IBoneNameAliasTable>(RestPoseSolver&)> aliasMaker;
  std::vector<std::shared_ptr<FakeSkeletonDefinitionA>> definitions;
  std::vector<FakeBodySolverA*> solvers;  // owned by their hosts
};

// ---- second generation ----

class FakeSkeletonDefinitionB : public ISkeletonDefinitionB {
 public:
  std::vector<int32_t>& NodeIds() override { return nodeIds; }
  std::vector<int32_t>& ParentPositions() override { return parentPositions; }
  std::vector<engine::Matrix4x4>& RestLocals() override { return restLocals; }
  std::shared_ptr<ISkeletonDefinitionB> Clone() const override {
    return std::make_shared<FakeSkeletonDefinitionB>(*this);
  }
  void FromJsonOverwrite(std::string_view text) override {
    json = std::string(text);
    if (jsonFillsIds) nodeIds = {7, 8, 9};
  }

  std::vector<int32_t> nodeIds;
  std::vector<int32_t> parentPositions;
  std::vector<engine::Matrix4x4> restLocals;
  std::string json;
  bool jsonFillsIds = false;
};

class FakeRigSourceB : public IRigSourceB {
 public:
  SkeletonPose* pose = nullptr;
  RestPoseSolver* rig = nullptr;
  std::shared_ptr<IBoneNameAliasTable> aliases;
};

class FakeRigProfileB : public IRigProfileB {
 public:
  void SetPairValue(bool consultSwap, bool alwaysSwap, engine::Vector2 value) override {
    pairCalls.push_back({consultSwap, alwaysSwap, value});
  }
  int32_t IndexOfJoint(int32_t position) const override { return position == 0 ? 1 : -1; }
  std::span<const engine::Ref<engine::Transform>> Bones() const override { return bones; }
  std::shared_ptr<IJointSlot> HeadSlot() const override { return head; }
  int32_t TrunkRootPosition() const override { return 0; }
  std::pair<int32_t, int32_t> LegEndBoneIds() const override { return {54, 50}; }

  struct PairCall {
    bool consultSwap;
    bool alwaysSwap;
    engine::Vector2 value;
  };
  std::vector<PairCall> pairCalls;
  std::vector<engine::Ref<engine::Transform>> bones;
  std::shared_ptr<IJointSlot> head;
};

class FakeSolverHostB : public ISolverHostB {
 public:
  void Setup(std::shared_ptr<ISkeletonDefinitionB> definitionIn, RestPoseSolver& rig) override {
    definition = std::move(definitionIn);
    setupRig = &rig;
  }
  void BindRig(std::shared_ptr<IRigSourceB> sourceIn) override {
    source = std::move(sourceIn);
    bound = true;
  }
  bool IsRigBound() const override { return bound; }
  bool IsReady() const override { return bound; }
  std::shared_ptr<BoneHierarchyList> GetRigObject() const override { return nullptr; }
  void ResetSolver() override { ++resets; }
  void Solve(const SolveSwitches&, IPoseHierarchy*, float dt,
             const std::optional<engine::Matrix4x4>& rootPlacement) override {
    ++solves;
    lastDt = dt;
    lastPlacement = rootPlacement;
  }
  IRigProfileB& TablesProfile() override { return tables; }
  IRigProfileB& PlainProfile() override { return plain; }
  const std::vector<bool>& BoneFlags() const override { return flags; }

  std::shared_ptr<ISkeletonDefinitionB> definition;
  RestPoseSolver* setupRig = nullptr;
  std::shared_ptr<IRigSourceB> source;
  bool bound = false;
  int resets = 0;
  int solves = 0;
  float lastDt = 0.0f;
  std::optional<engine::Matrix4x4> lastPlacement;
  FakeRigProfileB tables;
  FakeRigProfileB plain;
  std::vector<bool> flags{false, true};
};

class FakeBodySolverGen2Factory : public IBodySolverGen2Factory {
 public:
  std::shared_ptr<ISkeletonDefinitionB> CreateDefinition(RestPoseSolver&) override {
    auto definition = std::make_shared<FakeSkeletonDefinitionB>();
    definition->jsonFillsIds = jsonFillsIds;
    definitions.push_back(definition);
    return definition;
  }
  std::shared_ptr<IRigSourceB> CreateRigSource(SkeletonPose* pose, RestPoseSolver* rig,
                                               std::shared_ptr<IBoneNameAliasTable> aliases) override {
    auto source = std::make_shared<FakeRigSourceB>();
    source->pose = pose;
    source->rig = rig;
    source->aliases = std::move(aliases);
    return source;
  }
  std::unique_ptr<ISolverHostB> CreateSolverHost() override {
    auto host = std::make_unique<FakeSolverHostB>();
    hosts.push_back(host.get());
    return host;
  }

  bool jsonFillsIds = false;
  std::vector<std::shared_ptr<FakeSkeletonDefinitionB>> definitions;
  std::vector<FakeSolverHostB*> hosts;  // owned by their solver hosts
};

// ---- the humanoid's chains ----

// The sixteen alias chains of a humanoid fixture in chain order (trunk, head, legs A/B, arms
// A/B, fingers A1-A5, B1-B5), side A being the avatar's left. The trunk runs hips to Spine3, the
// head Neck to Head; bones the variant lacks are left out.
inline FakeBoneNameAliasTable::Chains HumanoidChains(const HumanoidFixture& humanoid) {
  using S = SkeletonDefinition;
  auto run = [&](std::initializer_list<int32_t> bones) {
    std::vector<engine::Ref<engine::Transform>> chain;
    for (const int32_t b : bones) {
      if (humanoid.Bone(b)) chain.push_back(humanoid.Bone(b));
    }
    return chain;
  };
  auto fingers = [&](int32_t first) { return run({first, first + 1, first + 2}); };
  return {run({S::Hips, S::Spine, S::Spine1, S::Spine2, S::Spine3}),
          run({S::Neck, S::Neck1, S::Head}),
          run({S::LeftUpLeg, S::LeftLeg, S::LeftFoot, S::LeftToeBase}),
          run({S::RightUpLeg, S::RightLeg, S::RightFoot, S::RightToeBase}),
          run({S::LeftShoulder, S::LeftArm, S::LeftForeArm, S::LeftHand}),
          run({S::RightShoulder, S::RightArm, S::RightForeArm, S::RightHand}),
          fingers(32), fingers(35), fingers(38), fingers(41), fingers(44),
          fingers(13), fingers(16), fingers(19), fingers(22), fingers(25)};
}

inline void FakeSkeletonDefinitionA::FillFromChains(
    const RestPoseSolver& rig,
    const std::array<std::vector<engine::Ref<engine::Transform>>, kJointSlotCount>& chains) {
  for (const ChainLayout& layout : kChainLayouts) {
    const auto& chain = chains[static_cast<size_t>(ChainPosition(layout.type))];
    std::vector<JointMapEntry> entries(chain.size());
    for (size_t i = 0; i < chain.size(); ++i) {
      entries[i].nodeIndex = rig.IndexOfTransform(chain[i]);
      if (i < static_cast<size_t>(layout.length)) {
        entries[i].keypoint = layout.points[i].keypoint;
        entries[i].kind = layout.points[i].kind;
      }
    }
    GetJointSlot(ToInt(layout.type))->SetEntries(std::move(entries));
  }
}

// A humanoid fixture with its rig component added to the avatar root and captured.
struct RiggedHumanoid {
  HumanoidFixture humanoid;
  engine::Ref<RestPoseSolver> rig;

  // The rig bone id of skeleton bone b.
  int32_t Id(int32_t b) const { return rig->IndexOfTransform(humanoid.Bone(b)); }
};

inline RiggedHumanoid BuildRiggedHumanoid(const HumanoidOptions& options = {}) {
  RiggedHumanoid rigged{BuildHumanoid(options), {}};
  rigged.rig = rigged.humanoid.avatar->AddComponent<RestPoseSolver>();
  rigged.rig->ComputeRestPose();
  return rigged;
}

// A definition over the rig whose slots hold the humanoid's chains with the layout's keypoints
// and kinds.
inline std::shared_ptr<FakeSkeletonDefinitionA> LayoutDefinition(const RiggedHumanoid& rigged) {
  auto definition = std::make_shared<FakeSkeletonDefinitionA>(*rigged.rig);
  definition->FillFromChains(*rigged.rig, HumanoidChains(rigged.humanoid));
  return definition;
}

}  // namespace appweave::test_support
