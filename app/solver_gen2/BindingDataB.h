// The fixed data of the second-generation rig binding, in one place:
//
// - the finger pose table of hand A (the hand that ends arm A, joint types 7-11): one rotation per
//   finger joint, the reference pose from which a finger record measures its rest bend;
// - the finger rest pose of hand A: the relaxed hand every tables profile's rest pose is given at
//   binding (first finger about +45 and -49 degrees about Y on its first two joints, the first
//   joint of each other finger 5 to 12 degrees, the rest straight);
// - the wrist turn of that rest pose: +10 degrees about Y for hand A;
// - the texts of the rig checks and of the limb records' warnings (message texts of the joint-map
//   check and the chain building are the rig binding's, app/avatar/RigBindingTexts.h).
//
// Hand B's tables are the mirrors of hand A's (x and w kept, y and z negated) and hand B's wrist
// turns by -10 degrees; RigProfileTablesB computes them from these. Rotations are (x, y, z, w);
// a value written 0 stands for a stored component within 2e-7 of 0. Compile-time constants.
#pragma once

#include <array>
#include <string_view>

#include "platform/engine/math/Quaternion.h"

namespace appweave::binding_data_b {

// Five fingers (row f is joint type 7 + f: thumb, index, middle, ring, little) of three joints
// (0 the joint at the hand).
using FingerRotations = std::array<std::array<engine::Quaternion, 3>, 5>;

inline constexpr FingerRotations kFingerPoseTableA = {{
    {{{0.4282306f, 0.238214f, 0.1837514f, 0.8521198f},
      {-0.1681618f, -0.3324861f, 0.2707505f, 0.8876198f},
      {-0.008976428f, -0.3417277f, 0.5146108f, 0.7863316f}}},
    {{{-0.008143649f, -0.06902935f, 0.5864696f, 0.8069834f},
      {0.3078267f, 0.1211529f, 0.7021264f, 0.630542f},
      {-0.152639f, 0.2957391f, 0.5445222f, 0.7698931f}}},
    {{{-0.04772729f, -0.08756991f, 0.7336899f, 0.6721256f},
      {0.02128887f, -0.05481408f, 0.6009648f, 0.7971094f},
      {0.1079835f, 0.115441f, 0.5370864f, 0.8285839f}}},
    {{{0.001623794f, 0.06668998f, 0.6844649f, 0.7259874f},
      {-0.1335884f, 0.08242064f, 0.6300577f, 0.7605185f},
      {0.08948442f, 0.2083091f, 0.5785705f, 0.7834897f}}},
    {{{-0.1380565f, -0.04594155f, 0.7468007f, 0.6489365f},
      {-0.07087933f, 0.07237641f, 0.5986305f, 0.7945939f},
      {0.09469216f, 0.194539f, 0.4977337f, 0.8399102f}}},
}};

inline constexpr engine::Quaternion kIdentity{0.0f, 0.0f, 0.0f, 1.0f};

inline constexpr FingerRotations kFingerRestPoseA = {{
    {{{0.0f, 0.3843287f, 0.0f, 0.9231963f}, {0.0f, -0.413365f, 0.0f, 0.9105655f}, kIdentity}},
    {{{0.0f, -0.04561489f, 0.0f, 0.9989591f}, kIdentity, kIdentity}},
    {{{0.0f, -0.09659934f, 0.0f, 0.9953234f}, kIdentity, kIdentity}},
    {{{0.0f, -0.08822661f, 0.0f, 0.9961005f}, kIdentity, kIdentity}},
    {{{0.0f, -0.1027995f, 0.0f, 0.9947022f}, kIdentity, kIdentity}},
}};

// Hand A's wrist turn about Y in radians (10 degrees), converted by the engine's Euler rule.
inline constexpr float kWristTurnRadians = 0.17453292f;

// The rotation of hand B for a rotation of hand A: mirrored across the x plane.
constexpr engine::Quaternion MirrorToSideB(engine::Quaternion q) { return {q.x, -q.y, -q.z, q.w}; }

// ---- rig checks: a check bone that the rig's skeleton component does not hold ----
inline constexpr std::string_view kCheckBonePrefix = "Rig check failed: the bone '";
inline constexpr std::string_view kCheckBoneSuffix = "' is not a bone of the avatar's skeleton.";
inline constexpr std::string_view kCheckKeypointPrefix = "Rig check failed: no skeleton bone matches the transform ";
inline constexpr std::string_view kCheckKeypointSuffix = ".";
// The name of a missing transform in those messages.
inline constexpr std::string_view kNoTransformName = "None";

// ---- limb records: the finger frame solve's aim step on degenerate geometry ----
inline constexpr std::string_view kAimTargetAtPivot = "Finger frame: the aim target coincides with the pivot; no turn.";
inline constexpr std::string_view kAimNormalAlongAxis =
    "Finger frame: the bend plane's normal is parallel to the aim axis; no turn.";

// ---- limb records: a record that cannot be solved and is skipped every frame ----
inline constexpr std::string_view kSkipPrefix = "Limb record of joint type ";
inline constexpr std::string_view kSkipFingerJoints = " skipped: a finger chain needs three joints, it has ";
inline constexpr std::string_view kSkipDepth =
    " skipped: a target bone's keypoint has no place on the source chain (depth ";
inline constexpr std::string_view kSkipSuffix = ").";

}  // namespace appweave::binding_data_b
