/*
 * Builds synthetic takes for the export tests and reads exported files back for comparison.
 * Explicit per-frame poses go through SourceOf into a TakeExportSource; the walk builders produce
 * such poses, and the tracked walk starts from a plain one and replaces its clip. On the other
 * side, ReadFbx copies an FBX file's nodes and keys into plain vectors, whose rotations can be
 * sampled between keys and compared as angles. Bones are addressed by index throughout, with
 * parents ahead of their children.
 */
#include <assimp/Importer.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <random>
#include <sstream>

#include "app/avatar/SkeletonDefinition.h"
#include "tests/app/bridges/ExportTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"
#include "tools/take_generator/performer.h"

namespace appweave::test_support {
namespace {

engine::Quaternion ToEngine(const clipwright::synth::Quat& q) {
  return engine::Quaternion(static_cast<float>(q.x), static_cast<float>(q.y), static_cast<float>(q.z),
                            static_cast<float>(q.w));
}

engine::Vector3 ToEngine(const clipwright::synth::Vec3& v) {
  return engine::Vector3(static_cast<float>(v.x), static_cast<float>(v.y), static_cast<float>(v.z));
}

}  // namespace

ExportFolder::ExportFolder() {
  // The generator is shared by all folders of the process and seeded once, so each new folder
  // draws the next number instead of repeating a name.
  static std::mt19937_64 random{std::random_device{}()};
  path_ = std::filesystem::temp_directory_path() / ("export-test-" + std::to_string(random()));
  std::filesystem::create_directories(path_);
}

ExportFolder::~ExportFolder() {
  // With an error_code, remove_all reports a file that cannot be deleted here instead of throwing,
  // which would end the program from a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> ExportFolder::Entries() const {
  std::vector<std::string> names;
  // The iterator's order is unspecified and it does not descend, so callers expecting several
  // names should sort them; a subfolder appears as one entry.
  for (const auto& entry : std::filesystem::directory_iterator(path_)) names.push_back(entry.path().filename().string());
  return names;
}

TakeExportSource SourceOf(std::vector<std::int32_t> parents, std::vector<engine::Vector3> restOffsets,
                          std::vector<std::vector<engine::Vector3>> positions,
                          std::vector<std::vector<engine::Quaternion>> rotations) {
  TakeExportSource source;
  // Counted before parents is moved from below.
  const std::size_t n = parents.size();
  source.parents = std::move(parents);
  source.restOffsets = std::move(restOffsets);
  source.restRotations.assign(n, engine::Quaternion::identity);
  source.localScales.assign(n, engine::Vector3::one);
  for (std::size_t i = 0; i < n; ++i) source.boneNames.push_back("bone" + std::to_string(i));
  source.sourceBoneNames = source.boneNames;
  auto clip = std::make_shared<RecordedClip>();
  // The number of position frames sets the clip's length; rotations must hold as many frames. The
  // loop runs before the move, which would leave positions empty.
  for (std::size_t f = 0; f < positions.size(); ++f) {
    clip->FrameIds.push_back(static_cast<std::uint32_t>(f));
    clip->FrameValues.emplace_back(0.0f, 0.0f);
    clip->HasData.push_back(true);
  }
  clip->Positions = std::move(positions);
  clip->Rotations = std::move(rotations);
  source.clip = std::make_shared<RecordedClipView>(clip);
  return source;
}

const RecordedClip& ClipOf(const TakeExportSource& source) {
  // The cast is unchecked, so this works only on sources whose clip is a RecordedClipView, as the
  // builders here make them. The reference must not outlive that clip.
  return *std::static_pointer_cast<const RecordedClipView>(source.clip)->Clip();
}

TakeExportSource WalkSource(std::int32_t frames) {
  using clipwright::synth::Performer;
  const Performer performer(clipwright::synth::Gait::kWalk, 0.0);
  const std::vector<engine::Vector3> rest = TPoseLocalPositions();
  const auto& bodyToSkeleton = Performer::body_to_skeleton();
  std::vector<std::vector<engine::Vector3>> positions;
  std::vector<std::vector<engine::Quaternion>> rotations;
  for (std::int32_t f = 0; f < frames; ++f) {
    const auto pose = performer.pose_at(f / 60.0, 0.0);
    // Every frame starts from the T-pose, so a bone that the performer does not drive keeps its
    // rest offset and an identity rotation.
    std::vector<engine::Vector3> p = rest;
    std::vector<engine::Quaternion> r(rest.size(), engine::Quaternion::identity);
    // Starts at 1: the performer's joint 0 is not copied, which leaves the entity root still. The
    // table maps a body joint to its bone index.
    for (int j = 1; j < clipwright::synth::kBodyJoints; ++j) {
      r[static_cast<std::size_t>(bodyToSkeleton[static_cast<std::size_t>(j)])] = ToEngine(pose.local_rotation[static_cast<std::size_t>(j)]);
    }
    // Only the hips take a performed position; the other bones keep their rest offsets and so
    // their lengths.
    p[1] = ToEngine(pose.local_position[1]);
    for (std::size_t k = 0; k < 15; ++k) {
      r[SkeletonDefinition::LeftFingers[k]] = ToEngine(pose.fingers[0][k]);
      r[SkeletonDefinition::RightFingers[k]] = ToEngine(pose.fingers[1][k]);
    }
    positions.push_back(std::move(p));
    rotations.push_back(std::move(r));
  }
  std::vector<std::int32_t> parents(SkeletonDefinition::StandardParents.begin(), SkeletonDefinition::StandardParents.end());
  TakeExportSource source = SourceOf(std::move(parents), rest, std::move(positions), std::move(rotations));
  // SourceOf filled in placeholder names such as "bone0" and copied them to sourceBoneNames, so
  // both lists have to be replaced.
  for (std::size_t i = 0; i < source.boneNames.size(); ++i) source.boneNames[i] = std::string(SkeletonDefinition::BoneNames[i]);
  source.sourceBoneNames = source.boneNames;
  return source;
}

TakeExportSource TrackedWalkSource(std::int32_t frames) {
  // One pose serves three frames, and the extra one covers a partial group: 7 frames read poses 0
  // to 2, and 7 / 3 + 1 gives 3.
  TakeExportSource source = WalkSource(frames / 3 + 1);
  const RecordedClip& walk = ClipOf(source);
  // A copy, because the loop below still reads the original walk while it fills this clip.
  auto clip = std::make_shared<RecordedClip>(walk);
  clip->Positions.clear();
  clip->Rotations.clear();
  for (std::int32_t f = 0; f < frames; ++f) {
    const auto pose = static_cast<std::size_t>(f / 3);
    clip->Positions.push_back(walk.Positions[pose]);
    clip->Rotations.push_back(walk.Rotations[pose]);
    // Multiplying from the left turns the hips about the parent's vertical, after the pose's own
    // rotation. Frame 4 takes pose 1 turned by 0.4 degrees, so even held frames differ from each
    // other.
    clip->Rotations.back()[1] = engine::Quaternion::AngleAxis(0.1f * static_cast<float>(f), engine::Vector3::up) * walk.Rotations[pose][1];
  }
  clip->FrameIds.resize(static_cast<std::size_t>(frames));
  clip->FrameValues.resize(static_cast<std::size_t>(frames));
  clip->HasData.assign(static_cast<std::size_t>(frames), true);
  for (std::int32_t f = 0; f < frames; ++f) clip->FrameIds[static_cast<std::size_t>(f)] = static_cast<std::uint32_t>(f);
  // Replaced last: walk refers to the source's previous clip, which this assignment may release.
  source.clip = std::make_shared<RecordedClipView>(clip);
  return source;
}

std::vector<std::pair<engine::Vector3, engine::Quaternion>> WorldPoses(const TakeExportSource& source, std::size_t frame) {
  const RecordedClip& clip = ClipOf(source);
  std::vector<std::pair<engine::Vector3, engine::Quaternion>> world;
  // A parent's world pose must already be in the list when its child is reached, so parents need
  // lower indices than their children. A negative parent marks a root.
  for (std::size_t b = 0; b < source.parents.size(); ++b) {
    const engine::Vector3 p = clip.Positions[frame][b];
    const engine::Quaternion q = clip.Rotations[frame][b];
    const std::int32_t parent = source.parents[b];
    if (parent < 0) {
      world.emplace_back(p, q);
      continue;
    }
    const auto& [up, turn] = world[static_cast<std::size_t>(parent)];
    // Both arguments are computed before the vector grows, so the references into it are not used
    // after a reallocation.
    world.emplace_back(up + turn * p, turn * q);
  }
  return world;
}

namespace {
void CollectNames(const aiNode* node, std::vector<std::string>& names) {
  names.emplace_back(node->mName.C_Str());
  for (unsigned c = 0; c < node->mNumChildren; ++c) CollectNames(node->mChildren[c], names);
}
}  // namespace

FbxReadBack ReadFbx(const std::string& path) {
  FbxReadBack out;
  // The importer owns the scene and frees it on return, hence everything is copied into the
  // result.
  Assimp::Importer importer;
  // Flags of 0 ask for no post-processing, which leaves axes and units as assimp imports them.
  const aiScene* scene = importer.ReadFile(path, 0);
  if (scene == nullptr || scene->mRootNode == nullptr) {
    out.error = importer.GetErrorString();
    return out;
  }
  if (scene->mMetaData != nullptr) {
    double unit = 0.0;
    float unitFloat = 0.0f;
    // Get succeeds only if the stored type matches, so double is tried first, then float. With
    // neither, the factor stays 0.
    if (scene->mMetaData->Get("UnitScaleFactor", unit)) {
      out.unitScaleFactor = unit;
    } else if (scene->mMetaData->Get("UnitScaleFactor", unitFloat)) {
      out.unitScaleFactor = unitFloat;
    }
  }
  CollectNames(scene->mRootNode, out.nodeNames);
  if (scene->mNumAnimations > 0) {
    const aiAnimation* animation = scene->mAnimations[0];
    out.ticksPerSecond = animation->mTicksPerSecond;
    out.durationTicks = animation->mDuration;
    for (unsigned c = 0; c < animation->mNumChannels; ++c) {
      const aiNodeAnim* channel = animation->mChannels[c];
      // Keys are appended, so channels sharing a node name end up in one track.
      FbxReadBack::Track& track = out.tracks[channel->mNodeName.C_Str()];
      for (unsigned k = 0; k < channel->mNumRotationKeys; ++k) {
        const aiQuatKey& key = channel->mRotationKeys[k];
        track.times.push_back(key.mTime);
        track.rotations.emplace_back(key.mValue.x, key.mValue.y, key.mValue.z, key.mValue.w);
      }
      for (unsigned k = 0; k < channel->mNumPositionKeys; ++k) {
        const aiVectorKey& key = channel->mPositionKeys[k];
        track.positionTimes.push_back(key.mTime);
        track.positions.emplace_back(key.mValue.x, key.mValue.y, key.mValue.z);
      }
    }
  }
  return out;
}

// The track needs at least one key and ascending times, and frame must be in the same unit as
// those times.
engine::Quaternion RotationAt(const FbxReadBack::Track& track, double frame) {
  const auto& t = track.times;
  // Finds the first key later than frame. A frame exactly on a key therefore gets s = 0 from that
  // key, and the divisor below is positive even with duplicate times. With keys at 0 and 4, frame
  // 1 gives s = 0.25.
  const auto after = static_cast<std::size_t>(std::upper_bound(t.begin(), t.end(), frame) - t.begin());
  if (after == 0) return track.rotations.front();
  if (after == t.size()) return track.rotations.back();
  const auto s = static_cast<float>((frame - t[after - 1]) / (t[after] - t[after - 1]));
  const engine::Quaternion a = track.rotations[after - 1];
  engine::Quaternion b = track.rotations[after];
  // q and -q are the same rotation; flipping one makes the blend take the shorter way.
  if (engine::Quaternion::Dot(a, b) < 0.0f) b = engine::Quaternion(-b.x, -b.y, -b.z, -b.w);
  return engine::Quaternion(a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), a.z + s * (b.z - a.z), a.w + s * (b.w - a.w))
      .normalized();
}

float AngleBetween(engine::Quaternion a, engine::Quaternion b) {
  // The absolute value treats q and -q as equal, and the min keeps rounding above 1 from making
  // acos return NaN. Rotations 90 degrees apart have a dot of 0.7071, whose acos is 45 degrees,
  // doubled to 90.
  const float dot = std::fabs(engine::Quaternion::Dot(a.normalized(), b.normalized()));
  return 2.0f * std::acos(std::min(dot, 1.0f)) * 57.29578f;
}

double AngleDegrees(engine::Quaternion a, engine::Quaternion b) {
  const engine::Quaternion r = engine::Quaternion::Inverse(a.normalized()) * b.normalized();
  // The relative rotation's vector part has the length of the half angle's sine, which stays
  // precise where the cosine rounds to 1: at 0.01 degrees it is about 0.000087.
  const double vector = std::sqrt(static_cast<double>(r.x) * r.x + static_cast<double>(r.y) * r.y +
                                  static_cast<double>(r.z) * r.z);
  return 2.0 * std::atan2(vector, std::fabs(static_cast<double>(r.w))) * 57.29577951308232;
}

std::string ReadText(const std::string& path) {
  // Binary mode keeps line endings as written. A file that cannot be opened yields an empty
  // string.
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::int32_t BvhFrameCount(const std::string& path) {
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    // The label must start the line. stoi skips the space after it and stops at a trailing
    // carriage return, so "Frames: 120" gives 120; a label without a number throws.
    if (line.rfind("Frames:", 0) == 0) return std::stoi(line.substr(7));
  }
  return -1;
}

}  // namespace appweave::test_support
