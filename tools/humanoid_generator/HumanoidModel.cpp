/*
 * Builds a complete skinned humanoid in memory: a node tree in T-pose, a body and a head mesh made
 * of boxes placed at the bones, three materials and one animation. nodeOfBone translates skeleton
 * bone numbers into scene node indices, so the nodes are created before the meshes and channels
 * that look them up. The motion comes from two pure functions of time, which the clip writer
 * samples as well. The finished scene is validated before it is returned.
 */
#include "tools/humanoid_generator/HumanoidModel.h"

#include <cmath>

#include "app/avatar/SkeletonDefinition.h"

namespace appweave::synth {

using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

namespace {

constexpr float kBoxHalf = 0.015f;  // metres
constexpr float kPi = 3.14159265f;

// Bones whose box goes into the lower-body sub-mesh (hips and legs).
bool IsLowerBody(int32_t bone) { return bone == SkeletonDefinition::Hips || bone >= SkeletonDefinition::RightUpLeg; }

// A box's weights: slot 0.75 and parentSlot 0.25, or slot alone when there is no parent slot.
engine::BoneWeight BoxWeight(int slot, int parentSlot) {
  // The weights sum to 1 in both cases. Slots index the mesh's own bones list, not the scene's
  // nodes.
  engine::BoneWeight w;
  w.boneIndex0 = slot;
  if (parentSlot >= 0) {
    w.weight0 = 0.75f;
    w.boneIndex1 = parentSlot;
    w.weight1 = 0.25f;
  } else {
    w.weight0 = 1.0f;
  }
  return w;
}

// A box of 8 vertices around centre, weighted to slot (0.75) and parentSlot (0.25), or to slot
// alone when there is no parent slot; 12 triangles appended to triangles.
void AddBox(engine::ModelMesh& mesh, Vector3 centre, int slot, int parentSlot, std::vector<int32_t>& triangles) {
  // Taken before the vertices are appended, so the face indices below can be shifted to this box
  // and many boxes can share one mesh.
  const auto first = static_cast<int32_t>(mesh.vertices.size());
  for (int corner = 0; corner < 8; ++corner) {
    // The three bits of corner choose the signs of x, y and z. Corner 5 is binary 101 and gives
    // (1, -1, 1).
    const Vector3 direction{(corner & 1) ? 1.0f : -1.0f, (corner & 2) ? 1.0f : -1.0f, (corner & 4) ? 1.0f : -1.0f};
    mesh.vertices.push_back(centre + direction * kBoxHalf);
    mesh.normals.push_back(Vector3::Normalize(direction));
    // u follows x and v follows y, so corners that differ only in z share their texture
    // coordinates.
    mesh.uv.push_back({(corner & 1) ? 1.0f : 0.0f, (corner & 2) ? 1.0f : 0.0f});
    mesh.boneWeights.push_back(BoxWeight(slot, parentSlot));
  }
  // Faces wound so that cross(b - a, c - a) points out of the box (the engine's front faces).
  static constexpr int32_t kFaces[12][3] = {{0, 2, 1}, {1, 2, 3}, {4, 5, 6}, {5, 7, 6}, {0, 1, 4}, {1, 5, 4},
                                            {2, 6, 3}, {3, 6, 7}, {0, 4, 2}, {2, 4, 6}, {1, 3, 5}, {3, 7, 5}};
  // For the first face, corners 0, 2 and 1 give the edges (0, 2, 0) and (2, 0, 0), whose cross
  // product (0, 0, -4) points out of the -z side.
  for (const auto& face : kFaces) {
    for (int32_t corner : face) triangles.push_back(first + corner);
  }
}

// A face has 7 by 6 points and 30 quads, so a box comes to 252 vertices and 360 triangles, against
// 8 and 12 in AddBox.
constexpr int kDetailColumns = 6;
constexpr int kDetailRows = 5;
constexpr float kDetailHalf = 0.03f;  // metres: half the rounded box's edge

// The detailed form of AddBox: each face a grid of kDetailColumns × kDetailRows quads whose
// points are pulled halfway towards the box's circumscribed sphere, with the same weights.
void AddDetailedBox(engine::ModelMesh& mesh, Vector3 centre, int slot, int parentSlot, std::vector<int32_t>& triangles) {
  const engine::BoneWeight w = BoxWeight(slot, parentSlot);
  const Vector3 axes[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
  for (const Vector3& n : axes) {
    // The faces along y take z as their up direction, because y would be parallel to the normal
    // and the cross product below would vanish.
    const Vector3 up = std::fabs(n.y) > 0.5f ? Vector3{0, 0, 1} : Vector3{0, 1, 0};
    // The view direction onto the face is -n, which makes right point to the right for someone
    // looking at it from outside. For n = (0, 0, 1) it is (-1, 0, 0).
    const Vector3 right = Vector3::Cross(up, n * -1.0f);
    // Each face starts its own vertices, so points on a shared edge are stored once per face with
    // separate texture coordinates.
    const auto first = static_cast<int32_t>(mesh.vertices.size());
    for (int r = 0; r <= kDetailRows; ++r) {
      for (int c = 0; c <= kDetailColumns; ++c) {
        // Maps the column to -1 to 1: column 0 gives -1, column 3 gives 0 and column 6 gives 1.
        // The rows work alike.
        const float u = 2.0f * static_cast<float>(c) / kDetailColumns - 1.0f;
        const float v = 2.0f * static_cast<float>(r) / kDetailRows - 1.0f;
        const Vector3 onCube = n + right * u + up * v;
        const Vector3 dir = Vector3::Normalize(onCube);
        const Vector3 rounded = (onCube + dir * onCube.magnitude()) * 0.5f;
        mesh.vertices.push_back(centre + rounded * kDetailHalf);
        mesh.normals.push_back(dir);
        mesh.uv.push_back({0.5f * (u + 1.0f), 0.5f * (v + 1.0f)});
        mesh.boneWeights.push_back(w);
      }
    }
    for (int r = 0; r < kDetailRows; ++r) {
      for (int c = 0; c < kDetailColumns; ++c) {
        // A row holds kDetailColumns + 1 points, one more than its quads. With r = 1 and c = 2, a
        // is first + 9 and b, the point above it, is first + 16.
        const int32_t a = first + r * (kDetailColumns + 1) + c;
        const int32_t b = a + kDetailColumns + 1;
        // Bottom-left, top-left, top-right as seen from outside: clockwise, the front face.
        triangles.insert(triangles.end(), {a, b, b + 1, a, b + 1, a + 1});
      }
    }
  }
}

std::string BoneName(int32_t bone, const HumanoidOptions& options, int32_t preorderIndex) {
  // Comes before the other cases so that the root keeps this name under each naming option. The
  // FBX writer looks it up by that name.
  if (bone == SkeletonDefinition::Entity) return "Armature";
  if (options.meaninglessNames) return "n" + std::to_string(preorderIndex);
  return test_support::StyledBoneName(bone, options.style, preorderIndex);
}

}  // namespace

// The motion repeats each second. At t = 0.25 the phase is 1, which turns the right arm by -40
// degrees and the left arm by 40.
Quaternion AnimatedRotation(int32_t bone, float t) {
  const float phase = std::sin(2.0f * kPi * t);
  switch (bone) {
    case SkeletonDefinition::RightArm: return Quaternion::Euler(0.0f, 0.0f, -40.0f * phase);
    case SkeletonDefinition::LeftArm: return Quaternion::Euler(0.0f, 0.0f, 40.0f * phase);
    case SkeletonDefinition::Spine1: return Quaternion::Euler(10.0f * phase, 0.0f, 0.0f);
    // The phase is shifted to 0 to 1 first, so the elbow bends one way only, between 0 and -30
    // degrees. At t = 0 it already stands at -15.
    case SkeletonDefinition::RightForeArm: return Quaternion::Euler(0.0f, -30.0f * (phase + 1.0f) * 0.5f, 0.0f);
    default: return Quaternion::identity;
  }
}

Vector3 AnimatedHipsPosition(float t) {
  const Vector3 rest = test_support::TPosePosition(SkeletonDefinition::Hips);
  // Bobs twice a second by 2 cm either way: at t = 0.125 the hips are 0.02 above their rest
  // height.
  return rest + Vector3{0.0f, 0.02f * std::sin(4.0f * kPi * t), 0.0f};
}

HumanoidModel BuildHumanoidModel(const HumanoidOptions& options) {
  HumanoidModel out;
  engine::ModelScene& scene = out.scene;
  scene.name = options.name;

  // Node 0: Body; nodes 1-55: Armature and the bones in skeleton order (which is the standard
  // hierarchy's pre-order); node 56: HeadMesh.
  scene.nodes.push_back({"Body", -1, Vector3::zero, Quaternion::identity, Vector3::one, 0, {}, true});
  const std::vector<Vector3> locals = test_support::TPoseLocalPositions();
  for (int32_t bone = 0; bone < SkeletonDefinition::Count; ++bone) {
    const int32_t parent = SkeletonDefinition::StandardParents[static_cast<size_t>(bone)];
    engine::ModelNode node;
    node.name = BoneName(bone, options, bone);
    // The parent's entry must already be set, which holds because parents come before their
    // children in skeleton order.
    node.parent = parent < 0 ? -1 : out.nodeOfBone[static_cast<size_t>(parent)];
    node.localPosition = locals[static_cast<size_t>(bone)];
    // Recorded just before the push, when the size is the index the node is about to get. With
    // Body at 0, bone b lands on node b + 1.
    out.nodeOfBone[static_cast<size_t>(bone)] = static_cast<int32_t>(scene.nodes.size());
    scene.nodes.push_back(std::move(node));
  }
  scene.nodes.push_back({"HeadMesh", -1, Vector3::zero, Quaternion::identity, Vector3::one, 1, {}, true});

  // The meshes refer to these by position: 0 and 1 for the body's two sub-meshes, 2 for the head.
  scene.materials = {{"Upper", {0.8f, 0.7f, 0.6f, 1.0f}}, {"Lower", {0.3f, 0.35f, 0.5f, 1.0f}},
                     {"Head", {0.9f, 0.8f, 0.7f, 1.0f}}};

  // Body: bone slots are bones 1-54 in order (slot = bone - 1).
  engine::ModelMesh body;
  body.name = "Body";
  body.subMeshes.resize(2);
  body.subMeshMaterials = {0, 1};
  // Bone 0, the armature root, gets no slot and no box. Bone 10, for example, is slot 9 here but
  // node 11 in the scene.
  for (int32_t bone = 1; bone < SkeletonDefinition::Count; ++bone) {
    body.bones.push_back(out.nodeOfBone[static_cast<size_t>(bone)]);
    // The bones are unrotated in the T-pose, so the inverse of their rest placement is just the
    // negated position. A vertex at the bone's own position maps to the origin.
    body.bindposes.push_back(Matrix4x4::Translate(test_support::TPosePosition(bone) * -1.0f));
  }
  for (int32_t bone = 1; bone < SkeletonDefinition::Count; ++bone) {
    // A parent of 0 or below has no slot, so that box is weighted to its own bone alone.
    const int32_t parent = SkeletonDefinition::StandardParents[static_cast<size_t>(bone)];
    (options.detailed ? AddDetailedBox : AddBox)(body, test_support::TPosePosition(bone), bone - 1,
                                                 parent >= 1 ? parent - 1 : -1, body.subMeshes[IsLowerBody(bone) ? 1 : 0]);
  }
  body.rootBone = out.nodeOfBone[SkeletonDefinition::Hips];
  // Pushed before the head, since the Body node refers to mesh 0 and the HeadMesh node to mesh 1.
  scene.meshes.push_back(std::move(body));

  engine::ModelMesh head;
  head.name = "HeadMesh";
  head.subMeshes.resize(1);
  head.subMeshMaterials = {2};
  // This mesh has its own two slots, 0 for Neck1 and 1 for Head, unrelated to the body's
  // numbering.
  for (int32_t bone : {SkeletonDefinition::Neck1, SkeletonDefinition::Head}) {
    head.bones.push_back(out.nodeOfBone[static_cast<size_t>(bone)]);
    head.bindposes.push_back(Matrix4x4::Translate(test_support::TPosePosition(bone) * -1.0f));
  }
  const auto addBox = options.detailed ? AddDetailedBox : AddBox;
  addBox(head, test_support::TPosePosition(SkeletonDefinition::Neck1), 0, -1, head.subMeshes[0]);
  // Raised by 8 cm above the head joint and weighted a quarter to the neck.
  addBox(head, test_support::TPosePosition(SkeletonDefinition::Head) + Vector3{0.0f, 0.08f, 0.0f}, 1, 0, head.subMeshes[0]);
  head.rootBone = out.nodeOfBone[SkeletonDefinition::Head];
  scene.meshes.push_back(std::move(head));

  engine::ModelAnimation animation;
  animation.name = "Wave";
  animation.duration = options.animationSeconds;
  animation.frameRate = options.keysPerSecond;
  // Counts both ends: one second at 30 keys a second gives 31 keys. Rounding keeps a product just
  // below a whole number from losing its last key.
  const int keys = static_cast<int>(std::lround(options.animationSeconds * options.keysPerSecond)) + 1;
  for (int32_t bone : {SkeletonDefinition::Spine1, SkeletonDefinition::RightArm, SkeletonDefinition::RightForeArm,
                       SkeletonDefinition::LeftArm}) {
    engine::ModelChannel channel;
    channel.node = out.nodeOfBone[static_cast<size_t>(bone)];
    for (int k = 0; k < keys; ++k) {
      const float t = static_cast<float>(k) / options.keysPerSecond;
      channel.rotations.times.push_back(t);
      channel.rotations.values.push_back(AnimatedRotation(bone, t));
    }
    animation.channels.push_back(std::move(channel));
  }
  engine::ModelChannel hips;
  hips.node = out.nodeOfBone[SkeletonDefinition::Hips];
  for (int k = 0; k < keys; ++k) {
    const float t = static_cast<float>(k) / options.keysPerSecond;
    hips.positions.times.push_back(t);
    // Channel values are relative to the parent node, so the armature's position is taken off the
    // absolute hips position.
    hips.positions.values.push_back(AnimatedHipsPosition(t) - test_support::TPosePosition(SkeletonDefinition::Entity));
  }
  animation.channels.push_back(std::move(hips));
  scene.animations.push_back(std::move(animation));
  // Comes last, when the nodes, meshes, materials and animation that refer to each other are all
  // in place.
  scene.Validate();
  return out;
}

}  // namespace appweave::synth
