// Imports the exported walk into Blender (when it is installed) as an independent reader of both
// file formats. Skips itself without a `blender` on the path.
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

constexpr float kRotationToleranceDeg = 0.5f;
constexpr std::int32_t kFrames = 600;
constexpr std::int32_t kFrameStep = 7;

// Prints "bones N", "frames N" and, per bone and sampled take frame, "angle <bone> <frame>
// <degrees>": the angle of the bone's local rotation relative to the first frame. Debian's
// Blender 3.4 BVH importer opens files with mode 'rU', which its Python refuses: that one open
// call gets the mode without 'U'.
constexpr const char* kScript = R"PY(
import bpy, sys, math
kind, path, out, step, count = sys.argv[sys.argv.index('--') + 1:]
step, count = int(step), int(count)
if kind == 'bvh':
    import builtins
    import io_anim_bvh.import_bvh as import_bvh
    def open_without_u(file, mode='r', *args, **kwargs):
        return builtins.open(file, mode.replace('U', ''), *args, **kwargs)
    import_bvh.open = open_without_u
    bpy.ops.import_anim.bvh(filepath=path, update_scene_fps=True, update_scene_duration=True)
else:
    bpy.ops.import_scene.fbx(filepath=path)
armature = next(o for o in bpy.context.scene.objects if o.type == 'ARMATURE')
action = armature.animation_data.action
start, end = action.frame_range
lines = ['bones %d' % len(armature.data.bones), 'frames %d' % (round(end - start) + 1)]
def local(pose_bone):
    m = pose_bone.matrix
    return pose_bone.parent.matrix.inverted() @ m if pose_bone.parent else m
first = {}
bpy.context.scene.frame_set(int(round(start)))
for pb in armature.pose.bones:
    first[pb.name] = local(pb).to_quaternion()
for f in range(0, count, step):
    bpy.context.scene.frame_set(int(round(start)) + f)
    for pb in armature.pose.bones:
        relative = first[pb.name].inverted() @ local(pb).to_quaternion()
        angle = math.degrees(relative.angle)
        lines.append('angle %s %d %.6f' % (pb.name, f, min(angle, 360.0 - angle)))
with open(out, 'w') as handle:
    handle.write('\n'.join(lines) + '\n')
)PY";

struct BlenderResult {
  std::int32_t bones = -1;
  std::int32_t frames = -1;
  std::map<std::pair<std::string, std::int32_t>, float> angles;
};

BlenderResult ImportIntoBlender(const test_support::ExportFolder& folder, const std::string& kind, const std::string& path) {
  const std::string script = folder.File("check.py");
  std::ofstream(script) << kScript;
  const std::string out = folder.File(kind + ".txt");
  const std::string command = "blender -b --factory-startup --python '" + script + "' -- " + kind + " '" + path + "' '" +
                              out + "' " + std::to_string(kFrameStep) + " " + std::to_string(kFrames) + " > '" +
                              folder.File(kind + ".log") + "' 2>&1";
  EXPECT_EQ(std::system(command.c_str()), 0) << test_support::ReadText(folder.File(kind + ".log"));
  BlenderResult result;
  std::ifstream in(out);
  std::string word;
  while (in >> word) {
    if (word == "bones") {
      in >> result.bones;
    } else if (word == "frames") {
      in >> result.frames;
    } else if (word == "angle") {
      std::string name;
      std::int32_t frame = 0;
      float angle = 0.0f;
      in >> name >> frame >> angle;
      result.angles[{name, frame}] = angle;
    }
  }
  return result;
}

TEST(TakeExportBlender, BothFilesImportIntoBlender) {
  if (std::system("blender --version > /dev/null 2>&1") != 0) GTEST_SKIP() << "blender is not installed";
  const TakeExportSource walk = test_support::WalkSource(kFrames);
  const RecordedClip& clip = test_support::ClipOf(walk);
  const TakeRecord take;
  test_support::ExportFolder folder;
  for (const auto& [kind, format] : {std::pair<std::string, std::int32_t>{"bvh", 0}, {"fbx", 1}}) {
    SCOPED_TRACE(kind);
    const std::string path = folder.File("walk." + kind);
    SettingsDataSubsection settings;
    settings.Format = format;
    MotionFileExporter::Export(walk, take, path, settings);
    const BlenderResult result = ImportIntoBlender(folder, kind, path);
    EXPECT_EQ(result.bones, 54);
    EXPECT_EQ(result.frames, kFrames);
    std::int32_t compared = 0;
    float largest = 0.0f;
    for (std::size_t bone = 2; bone < walk.boneNames.size(); ++bone) {
      for (std::int32_t f = 0; f < kFrames; f += kFrameStep) {
        const auto found = result.angles.find({walk.boneNames[bone], f});
        ASSERT_NE(found, result.angles.end()) << walk.boneNames[bone] << " " << f;
        const engine::Quaternion relative =
            engine::Quaternion::Inverse(clip.Rotations[0][bone]) * clip.Rotations[static_cast<std::size_t>(f)][bone];
        const float expected = test_support::AngleBetween(relative, engine::Quaternion::identity);
        EXPECT_NEAR(found->second, expected, kRotationToleranceDeg) << walk.boneNames[bone] << " frame " << f;
        largest = std::max(largest, found->second);
        ++compared;
      }
    }
    EXPECT_EQ(compared, 53 * ((kFrames + kFrameStep - 1) / kFrameStep));
    EXPECT_GT(largest, 10.0f);  // the walk really turns the joints
  }
}

}  // namespace
}  // namespace appweave
