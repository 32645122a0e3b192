/*
 * Checks how VrmReader turns VRM humanoid descriptions into engine bones. The first test maps bone
 * names directly, with the file version deciding what a name means; the second reads whole
 * generated models of both versions and follows each mapped bone to its scene node. Models without
 * a VRM description must be refused.
 */
#include "platform/vrm/VrmReader.h"

#include <gtest/gtest.h>

#include "platform/engine/base/EngineException.h"
#include "tests/app/avatar/AvatarTestFiles.h"

namespace engine {
namespace {

using appweave::test_support::GeneratedHumanoidFiles;

TEST(VrmReaderTest, BoneNamesOfBothVersions) {
  struct Case {
    const char* name;
    int version;
    std::optional<HumanBodyBones> bone;
  };
  // The thumb names shift between versions: version 1 calls the first joint metacarpal, so its
  // "leftThumbProximal" is the middle joint, while in version 0 the same name is the first. A name
  // the given version does not know yields nullopt.
  const Case cases[] = {{"hips", 0, HumanBodyBones::Hips},
                        {"leftThumbProximal", 0, HumanBodyBones::LeftThumbProximal},
                        {"leftThumbProximal", 1, HumanBodyBones::LeftThumbIntermediate},
                        {"rightThumbMetacarpal", 1, HumanBodyBones::RightThumbProximal},
                        {"rightThumbDistal", 1, HumanBodyBones::RightThumbDistal},
                        {"upperChest", 1, HumanBodyBones::UpperChest},
                        {"rightThumbMetacarpal", 0, std::nullopt},
                        {"tail", 1, std::nullopt},
                        {"", 1, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(VrmReader::BoneOfName(c.name, c.version), c.bone) << c.name << " v" << c.version;
}

TEST(VrmReaderTest, GeneratedModelsCarryTheirHumanoidMap) {
  const auto& files = GeneratedHumanoidFiles();
  for (const auto& [path, version] : {std::pair{files.vrm0, 0}, std::pair{files.vrm1, 1}}) {
    SCOPED_TRACE(path);
    const VrmModel model = VrmReader::ReadFile(path, "avatar");
    EXPECT_EQ(model.version, version);
    ASSERT_EQ(model.humanBones.size(), 52u);  // every skeleton bone with a humanoid counterpart
    for (const VrmHumanBone& human : model.humanBones) {
      if (human.bone == HumanBodyBones::LeftThumbProximal) {
        // human.node indexes the scene's nodes. Both versions must reach the same first thumb
        // joint despite their different names for it.
        EXPECT_EQ(model.scene.nodes[static_cast<size_t>(human.node)].name, "LeftHandThumb1");
      }
      if (human.bone == HumanBodyBones::LeftUpperArm) {
        // Mirrored back into the engine's frame from either file frame.
        EXPECT_LT(model.scene.nodes[static_cast<size_t>(human.node)].localPosition.x, 0.0f);
        // Exact equality still accepts a negative zero left by mirroring, as -0.0f == 0.0f.
        EXPECT_EQ(model.scene.nodes[static_cast<size_t>(human.node)].localPosition.z, 0.0f);
      }
    }
  }
  EXPECT_THROW(VrmReader::ReadFile(files.glb, "plain"), ArgumentException);  // no VRM description
  EXPECT_THROW(VrmReader::ReadFile(files.fbx, "fbx"), ArgumentException);
}

}  // namespace
}  // namespace engine
