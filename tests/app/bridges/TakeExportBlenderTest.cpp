// Imports exported takes into Blender (when it is installed) as an independent reader of both
// file formats, and compares every bone at every frame with the take. Skips itself without a
// `blender` on the path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "app/bridges/MotionFileExporter.h"
#include "app/core/TakeRecord.h"
#include "tests/app/bridges/ExportTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;

// The FBX key thinning keeps each bone's own rotation within 0.05 degrees and its translation
// within 1 mm of the take; the BVH carries every frame. Along a chain of bones the rotation
// errors add up, so world poses are held to what each bone's chain allows (the fingertips' come
// to a few tenths of a degree and a couple of millimetres).
constexpr double kBoneToleranceDeg = 0.1;
constexpr double kThresholdDeg = 0.05;
constexpr double kThresholdMm = 1.0;
constexpr double kRoundingMm = 0.01;
constexpr double kRoundingDeg = 0.005;
constexpr std::int32_t kFrames = 600;

// Prints "bones N", "frames N" and, per bone and frame of the action, "pose <bone> <frame> px py
// pz qw qx qy qz": the bone's world position and rotation. Both importers are told that the file's
// axes are Blender's own (forward y, up z) and the FBX one keeps its units, so the world values
// are the file's. Debian's Blender 3.4 BVH importer opens files with mode 'rU', which its Python
// refuses: that one open call gets the mode without 'U'.
constexpr const char* kScript = R"PY(
import bpy, sys
kind, path, out = sys.argv[sys.argv.index('--') + 1:]
if kind == 'bvh':
    import builtins
    import io_anim_bvh.import_bvh as import_bvh
    def open_without_u(file, mode='r', *args, **kwargs):
        return builtins.open(file, mode.replace('U', ''), *args, **kwargs)
    import_bvh.open = open_without_u
    bpy.ops.import_anim.bvh(filepath=path, axis_forward='Y', axis_up='Z', global_scale=1.0,
                            update_scene_fps=True, update_scene_duration=True)
else:
    bpy.ops.import_scene.fbx(filepath=path, use_manual_orientation=True, axis_forward='Y', axis_up='Z')
armature = next(o for o in bpy.context.scene.objects if o.type == 'ARMATURE')
action = armature.animation_data.action
start, end = (int(round(v)) for v in action.frame_range)
lines = ['bones %d' % len(armature.data.bones), 'frames %d' % (end - start + 1)]
for f in range(start, end + 1):
    bpy.context.scene.frame_set(f)
    for pb in armature.pose.bones:
        m = armature.matrix_world @ pb.matrix
        p, q = m.translation, m.to_quaternion()
        lines.append('pose %s %d %.7f %.7f %.7f %.8f %.8f %.8f %.8f' % (pb.name, f - start, p.x, p.y, p.z, q.w, q.x, q.y, q.z))
with open(out, 'w') as handle:
    handle.write('\n'.join(lines) + '\n')
)PY";

struct BlenderPose {
  Vector3 position;
  Quaternion rotation;
};

struct BlenderResult {
  std::int32_t bones = -1;
  std::int32_t frames = -1;
  std::map<std::pair<std::string, std::int32_t>, BlenderPose> poses;
};

BlenderResult ImportIntoBlender(const test_support::ExportFolder& folder, const std::string& kind, const std::string& path) {
  const std::string script = folder.File("check.py");
  std::ofstream(script) << kScript;
  const std::string out = folder.File(kind + ".txt");
  const std::string command = "blender -b --factory-startup --python '" + script + "' -- " + kind + " '" + path + "' '" +
                              out + "' > '" + folder.File(kind + ".log") + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << test_support::ReadText(folder.File(kind + ".log"));
  BlenderResult result;
  std::ifstream in(out);
  std::string word;
  while (in >> word) {
    if (word == "bones") {
      in >> result.bones;
    } else if (word == "frames") {
      in >> result.frames;
    } else if (word == "pose") {
      std::string name;
      std::int32_t frame = 0;
      BlenderPose pose;
      in >> name >> frame >> pose.position.x >> pose.position.y >> pose.position.z >> pose.rotation.w >> pose.rotation.x >>
          pose.rotation.y >> pose.rotation.z;
      result.poses[{name, frame}] = pose;
    }
  }
  return result;
}

// The file's right-handed frame: x mirrored.
Vector3 Mirrored(Vector3 p) { return {-p.x, p.y, p.z}; }
Quaternion Mirrored(Quaternion q) { return {q.x, -q.y, -q.z, q.w}; }

// Per bone the largest world errors its chain allows when every bone stays within the thinning's
// thresholds: rotation errors add up along the chain, and a parent's rotation error swings the
// bone's offset.
struct ChainBounds {
  std::vector<double> degrees;
  std::vector<double> millimetres;
};
ChainBounds BoundsOf(const TakeExportSource& source) {
  const RecordedClip& clip = test_support::ClipOf(source);
  ChainBounds bounds;
  for (std::size_t b = 0; b < source.parents.size(); ++b) {
    const Vector3 p0 = clip.Positions[0][b];
    const Quaternion q0 = clip.Rotations[0][b];
    const bool translated = std::any_of(clip.Positions.begin(), clip.Positions.end(), [&](const auto& frame) {
      return frame[b].x != p0.x || frame[b].y != p0.y || frame[b].z != p0.z;
    });
    const bool turning = std::any_of(clip.Rotations.begin(), clip.Rotations.end(), [&](const auto& frame) {
      return frame[b].x != q0.x || frame[b].y != q0.y || frame[b].z != q0.z || frame[b].w != q0.w;
    });
    const std::int32_t parent = source.parents[b];
    const double upDeg = parent < 0 ? 0.0 : bounds.degrees[static_cast<std::size_t>(parent)];
    const double upMm = parent < 0 ? 0.0 : bounds.millimetres[static_cast<std::size_t>(parent)];
    bounds.degrees.push_back(upDeg + (turning ? kThresholdDeg : 0.0) + kRoundingDeg);
    bounds.millimetres.push_back(upMm + upDeg * 3.14159265358979 / 180.0 * 1000.0 * source.restOffsets[b].magnitude() +
                                 (translated ? kThresholdMm : 0.0) + kRoundingMm);
  }
  return bounds;
}

TEST(TakeExportBlender, EveryBoneOfEveryFrameMatchesTheTake) {
  if (std::system("blender --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "blender is not installed";
  constexpr std::int32_t kBlenderBones = 54;  // the entity root stays out of the armature
  const TakeExportSource walk = test_support::TrackedWalkSource(kFrames);
  const std::size_t bones = walk.boneNames.size();
  std::vector<std::vector<std::pair<Vector3, Quaternion>>> world;
  for (std::size_t f = 0; f < static_cast<std::size_t>(kFrames); ++f) world.push_back(test_support::WorldPoses(walk, f));
  const ChainBounds bounds = BoundsOf(walk);
  const TakeRecord take;
  test_support::ExportFolder folder;
  for (const auto& [kind, format] : {std::pair<std::string, std::int32_t>{"bvh", 0}, {"fbx", 1}}) {
    SCOPED_TRACE(kind);
    const std::string path = folder.File("walk." + kind);
    SettingsDataSubsection settings;
    settings.Format = format;
    MotionFileExporter::Export(walk, take, path, settings);
    const BlenderResult result = ImportIntoBlender(folder, kind, path);
    EXPECT_EQ(result.bones, kBlenderBones);
    EXPECT_EQ(result.frames, kFrames);
    std::int32_t compared = 0;
    double worstBoneDeg = 0.0;
    double worstWorldMm = 0.0;
    double worstWorldDeg = 0.0;
    for (std::int32_t f = 0; f < kFrames; ++f) {
      const auto& poses = world[static_cast<std::size_t>(f)];
      // Blender's bones carry their own rest orientation, so rotations compare as turns since
      // frame 0 (keyed exactly): world turns, and each bone's turn within its parent's.
      std::vector<Quaternion> readTurn(bones, Quaternion::identity);
      std::vector<Quaternion> takeTurn(bones, Quaternion::identity);
      for (std::size_t b = 1; b < bones; ++b) {
        const auto found = result.poses.find({walk.boneNames[b], f});
        const auto first = result.poses.find({walk.boneNames[b], 0});
        ASSERT_NE(found, result.poses.end()) << walk.boneNames[b] << " frame " << f;
        readTurn[b] = found->second.rotation * Quaternion::Inverse(first->second.rotation);
        takeTurn[b] = Mirrored(poses[b].second * Quaternion::Inverse(world[0][b].second));
        const auto parent = static_cast<std::size_t>(walk.parents[b]);
        const double boneDeg = test_support::AngleDegrees(Quaternion::Inverse(readTurn[parent]) * readTurn[b],
                                                          Quaternion::Inverse(takeTurn[parent]) * takeTurn[b]);
        const double worldMm = 1000.0 * (found->second.position - Mirrored(poses[b].first)).magnitude();
        const double worldDeg = test_support::AngleDegrees(readTurn[b], takeTurn[b]);
        ASSERT_LT(boneDeg, kBoneToleranceDeg) << walk.boneNames[b] << " frame " << f;
        ASSERT_LT(worldMm, bounds.millimetres[b]) << walk.boneNames[b] << " frame " << f;
        ASSERT_LT(worldDeg, bounds.degrees[b]) << walk.boneNames[b] << " frame " << f;
        worstBoneDeg = std::max(worstBoneDeg, boneDeg);
        worstWorldMm = std::max(worstWorldMm, worldMm);
        worstWorldDeg = std::max(worstWorldDeg, worldDeg);
        ++compared;
      }
    }
    EXPECT_EQ(compared, kBlenderBones * kFrames);
    std::cout << kind << ": largest error per bone " << worstBoneDeg << " deg; in the world " << worstWorldMm << " mm, "
              << worstWorldDeg << " deg\n";
  }
}

}  // namespace
}  // namespace appweave
