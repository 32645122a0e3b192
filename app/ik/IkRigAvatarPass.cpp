// The static avatar pass of IkRig and its four stance steps (the static twins of the body pass's
// posture stage, without bend memory, stand weight or smoothed feet line).
#include <string>

#include "app/avatar/RigMappingAsset.h"
#include "app/foundation/Errors.h"
#include "app/ik/IkRig.h"
#include "app/ik/IkTexts.h"
#include "app/ik/RigMath.h"

namespace appweave {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;
using rig_math::RotationAbout;

namespace {

constexpr float kKneeSoftness = 0.03f;  // leg reach shortening at knee bend weight 1, fraction of the leg
constexpr float kStanceDegrees = 10.0f;

// The read-only tables every pass shares, built once (thread-safe static initialisation; a build
// that throws is tried again by the next call).
struct AvatarPassTables {
  RigBoneIndices bones;
  RigParentArray parents;
  RigAncestorTable ancestors;
};

const AvatarPassTables& Tables() {
  static const AvatarPassTables tables = [] {
    const BoneToRigTable boneToRig = BuildBoneToRig();
    const RigParentArray parents = BuildRigParents(RigMappingAsset::Instance().ParentBones(), boneToRig);
    return AvatarPassTables{RigBoneIndices::FromBoneToRig(boneToRig), parents, BuildAncestorTable(parents)};
  }();
  return tables;
}

// Each thread's scratch lists; cleared and refilled by every pass, keeping their capacity.
struct AvatarScratch {
  AvatarScratch() {
    chain.reserve(3);
    world.reserve(kRigBoneCount);
    local.reserve(kRigBoneCount);
  }
  std::vector<Matrix4x4> chain;
  std::vector<Matrix4x4> world;
  std::vector<Matrix4x4> local;
};

AvatarScratch& Scratch() {
  thread_local AvatarScratch scratch;
  return scratch;
}

Vector3 Position(const std::vector<Matrix4x4>& list, int32_t i) {
  return list[static_cast<std::size_t>(i)].GetPosition();
}

}  // namespace

void IkRig::SolveAvatar(std::span<const Matrix4x4> restLocals, std::vector<Matrix4x4>& output,
                        const std::array<float, 4>& weights) {
  SolveAvatar(restLocals, output, weights[0], weights[1], weights[2], weights[3]);
}

Matrix4x4 IkRig::WithTranslationOf(const Matrix4x4& kept, const Matrix4x4& computed) {
  Matrix4x4 m = computed;
  m.m03 = kept.m03;
  m.m13 = kept.m13;
  m.m23 = kept.m23;
  m.m33 = kept.m33;
  return m;
}

bool IkRig::AvatarIsAncestorOrSelf(const AvatarPassState& state, int32_t a, int32_t b) {
  if (a < 0 || a >= kRigBoneCount || b < 0 || b >= kRigBoneCount)
    throw IndexError(std::string(ik_texts::kRigIndexRange));
  return (*state.ancestors)[static_cast<std::size_t>(a)][static_cast<std::size_t>(b)];
}

void IkRig::SolveAvatar(std::span<const Matrix4x4> input, std::vector<Matrix4x4>& output, float kneeBend,
                        float footTilt, float torsoPitch, float headPitch) {
  const AvatarPassTables& tables = Tables();
  if (input.size() != static_cast<std::size_t>(kRigBoneCount))
    throw IndexError(std::string(ik_texts::kAvatarInputCount));
  AvatarScratch& scratch = Scratch();
  AvatarPassState state;
  state.ancestors = &tables.ancestors;
  state.chain = &scratch.chain;
  state.world = &scratch.world;
  state.local = &scratch.local;
  state.bones = tables.bones;
  state.parents = &tables.parents;
  state.footTilt = footTilt;
  state.torsoPitch = torsoPitch;
  state.headPitch = headPitch;

  // Both legs take the left leg's lengths.
  const float legLength = input[static_cast<std::size_t>(state.bones.LeftLeg)].GetPosition().magnitude() +
                          input[static_cast<std::size_t>(state.bones.LeftFoot)].GetPosition().magnitude();
  state.legReach = legLength * (1.0f - kKneeSoftness * kneeBend);
  const float drop = state.legReach - legLength;

  std::vector<Matrix4x4>& local = scratch.local;
  std::vector<Matrix4x4>& world = scratch.world;
  local.assign(input.begin(), input.end());
  world.clear();
  for (std::size_t i = 0; i < local.size(); ++i) {
    const int32_t parent = tables.parents[i];
    world.push_back(parent < 0 ? local[i] : world[static_cast<std::size_t>(parent)] * local[i]);
  }

  SolveAvatarLeg(state.bones.LeftUpLeg, state.bones.LeftLeg, state.bones.LeftFoot, state);
  SolveAvatarLeg(state.bones.RightUpLeg, state.bones.RightLeg, state.bones.RightFoot, state);
  TiltAvatarAboutFeetLine(state);
  PitchAvatarTorso(state);
  PitchAvatarHead(state);

  // Lower the hips by the shortening of the leg reach, so the feet keep the straight-leg height.
  const std::size_t hips = static_cast<std::size_t>(state.bones.Hips);
  local[hips] = world[static_cast<std::size_t>(state.bones.Root)].inverse() *
                Matrix4x4::Translate(Vector3(0.0f, drop, 0.0f)) * world[hips];
  output.clear();
  output.insert(output.end(), local.begin(), local.end());
}

void IkRig::SolveAvatarLeg(int32_t upperLeg, int32_t leg, int32_t foot, AvatarPassState& state) {
  std::vector<Matrix4x4>& world = *state.world;
  std::vector<Matrix4x4>& local = *state.local;
  std::vector<Matrix4x4>& chain = *state.chain;
  const std::size_t u = static_cast<std::size_t>(upperLeg);
  const std::size_t l = static_cast<std::size_t>(leg);
  const std::size_t f = static_cast<std::size_t>(foot);
  const std::size_t hips = static_cast<std::size_t>(state.bones.Hips);
  chain.clear();
  chain.push_back(world.at(u));
  chain.push_back(world.at(l));
  chain.push_back(world.at(f));
  // The upper leg's own orientation, leg reach straight below the hip joint.
  const Matrix4x4 target = Matrix4x4::Translate(Vector3(0.0f, -state.legReach, 0.0f)) * world[u];
  SolveLimbChain(chain, false, Vector3(1.0f, 0.0f, 0.0f), target);
  local[u] = WithTranslationOf(local[u], world[hips].inverse() * chain[0]);
  local[l] = WithTranslationOf(local[l], chain[0].inverse() * chain[1]);
  local[f] = WithTranslationOf(local[f], chain[1].inverse() * chain[2]);
  world[u] = world[hips] * local[u];
  world[l] = world[u] * local[l];
  world[f] = world[l] * local[f];
}

void IkRig::TiltAvatarAboutFeetLine(AvatarPassState& state) {
  if (state.footTilt == 0.0f) return;
  std::vector<Matrix4x4>& world = *state.world;
  const RigBoneIndices& b = state.bones;
  const Vector3 pL = Position(world, b.LeftFoot);
  const Vector3 pR = Position(world, b.RightFoot);
  Vector3 a = Vector3::Normalize(pR - pL);
  // Feet at one place make no line to tilt about: the step is skipped.
  if (a == Vector3::zero) return;
  const Vector3 h = Position(world, b.Hips);
  const Vector3 c = pL + a * Vector3::Dot(h - pL, a);
  const Vector3 n = Vector3::Cross(a, h - c);
  // Turn so that the hips move toward their own z axis.
  if (Vector3::Dot(n, world[static_cast<std::size_t>(b.Hips)].MultiplyVector(Vector3::forward)) < 0.0f) a = -a;
  SwingLegs(world, *state.ancestors, b,
            RotationAbout((pL + pR) * 0.5f, Quaternion::AngleAxis(kStanceDegrees * state.footTilt, a)));
  RefreshLocals(*state.local, world, *state.parents);
}

void IkRig::PitchAvatarTorso(AvatarPassState& state) {
  if (state.torsoPitch == 0.0f) return;
  PitchTrunk(*state.world, *state.ancestors, state.bones, -kStanceDegrees * state.torsoPitch);
  RefreshLocals(*state.local, *state.world, *state.parents);
}

void IkRig::PitchAvatarHead(AvatarPassState& state) {
  if (state.headPitch == 0.0f) return;
  NodHead(*state.world, *state.local, *state.parents, state.bones.Head, -kStanceDegrees * state.headPitch);
}

}  // namespace appweave
