// The humanoid generator from outside: exit status, the files it writes (read back by the
// readers the import uses) and its usage errors.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <sys/wait.h>
#include <filesystem>
#include <memory>
#include <string>

#include "app/avatar/AvatarPackageReader.h"
#include "app/avatar/BinaryFile.h"
#include "app/avatar/LoopingMotionClip.h"
#include "app/core/TakeDetails.h"
#include "platform/engine/render/GltfDocument.h"
#include "platform/vrm/VrmReader.h"
#include "tests/app/avatar/AvatarTestFiles.h"

namespace appweave {
namespace {

// One run's exit status and text; status stays -1 unless a normal exit is seen, and no exit status
// equals that, as they run from 0 to 255.
struct CliRun {
  int status = -1;
  std::string output;
};

// Runs the generator with arguments, standard error folded into the output.
CliRun Generate(const std::string& arguments) {
  CliRun run;
  const std::string command = std::string(HUMANOID_GENERATOR_EXE) + " " + arguments + " 2>&1";
  // With pclose as the deleter, the child is still waited for if growing the output throws.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  std::array<char, 256> buffer{};
  while (fgets(buffer.data(), buffer.size(), pipe.get()) != nullptr) run.output += buffer.data();
  // release() takes the stream from the pointer, so it is closed once, here, and its wait status
  // is kept. The loop above has read to the end of the output, so the child is not waiting on a
  // full pipe.
  const int raw = pclose(pipe.release());
  // The wait status is not the exit code itself: WEXITSTATUS takes the code out, and only when
  // WIFEXITED says there is one.
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return run;
}

TEST(HumanoidGeneratorCliTest, WritesEveryFileKind) {
  test_support::ScratchFolder folder;
  // The space in the folder's name shows that the path is used whole; the shell needs the single
  // quotes below to pass it as one argument.
  const std::string out = folder.File("humanoid files");
  const CliRun run = Generate("--out '" + out + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  for (const char* name : {"humanoid.gltf", "humanoid.glb", "humanoid_vrm0.vrm", "humanoid_vrm1.vrm", "humanoid_anonymous.vrm",
                           "humanoid.fbx", "humanoid.tqpk", "humanoid.lmc1"}) {
    EXPECT_TRUE(std::filesystem::is_regular_file(out + "/" + name)) << name;
    EXPECT_NE(run.output.find(name), std::string::npos) << name;
  }
  const LoopingMotionClip clip = LoopingMotionClip::Load(BinaryFile::Read(out + "/humanoid.lmc1", 1 << 20, "clip"));
  EXPECT_EQ(clip.frameCount, 30);
  EXPECT_TRUE(clip.FindTrack("Hips").HasPositions());
  EXPECT_EQ(engine::GltfDocument::ParseFile(out + "/humanoid.glb").NodeCount(), 57);
  // The node at index 2 is called n1, so the number in the name is not the node's index.
  EXPECT_EQ(engine::VrmReader::ReadFile(out + "/humanoid_anonymous.vrm", "a").scene.nodes[2].name, "n1");
  const PackageOpenResult package = AvatarPackageReader::TryOpen(out + "/humanoid.tqpk");
  ASSERT_TRUE(package.ok) << package.error;
  EXPECT_TRUE(package.package->HasBundle());
}

TEST(HumanoidGeneratorCliTest, WritesTheStudiosBuiltInClips) {
  test_support::ScratchFolder folder;
  const std::string out = folder.File("clips");
  const CliRun run = Generate("--studio-clips '" + out + "'");
  ASSERT_EQ(run.status, 0) << run.output;
  const LoopingMotionClip body =
      LoopingMotionClip::Load(BinaryFile::Read(out + "/studio_whole_body.lmc1", 1 << 24, "clip"));
  // At 60 frames a second the seek frames reach 4,050: the clip holds frame 4,050 and the loop's.
  constexpr float kTolS = 1e-4f;
  // Frames 0 to 4,050 make 4,051; at 1/60 s each, the last one lies at 67.5 s.
  EXPECT_EQ(body.frameCount, 4051);
  EXPECT_NEAR(body.frameInterval, 1.0f / 60.0f, kTolS);
  EXPECT_EQ(body.tracks.size(), 55u);
  // The squat's frame bends both knees; frame 0 stands.
  constexpr float kTolQ = 1e-3f;
  const LoopingMotionTrack& knee = body.FindTrack("LeftLeg");
  // w is the cosine of half the turn, and q and -q are the same rotation, hence the absolute
  // value. 1 means no turn; below 0.7 means more than 2 acos 0.7, about 91°.
  EXPECT_NEAR(std::abs(knee.rotations[0].w), 1.0f, kTolQ);
  EXPECT_LT(std::abs(knee.rotations[2532].w), 0.7f);
  // Each track carries its bone's default offset with x negated (offset 51 - 1 is LeftUpLeg's).
  EXPECT_NEAR(body.FindTrack("LeftUpLeg").headerVector.x, -TakeDetails::DefaultOffsets()[50].x, kTolS);

  const LoopingMotionClip hand =
      LoopingMotionClip::Load(BinaryFile::Read(out + "/studio_right_hand.lmc1", 1 << 24, "clip"));
  // front() and back() below need a list that is not empty, so a wrong count ends the test here.
  ASSERT_EQ(hand.tracks.size(), 15u);
  EXPECT_EQ(hand.tracks.front().name, "RightHandThumb1");
  EXPECT_EQ(hand.tracks.back().name, "RightHandPinky3");
}

TEST(HumanoidGeneratorCliTest, UsageErrorsExitWithOne) {
  const CliRun missing = Generate("");
  EXPECT_EQ(missing.status, 1);
  EXPECT_NE(missing.output.find("--out <dir> is required"), std::string::npos);
  const CliRun unknown = Generate("--frames 3");
  EXPECT_EQ(unknown.status, 1);
  EXPECT_NE(unknown.output.find("unknown argument '--frames'"), std::string::npos);
  const CliRun help = Generate("--help");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("humanoid.tqpk"), std::string::npos);
  // /proc takes no new folders, even from root, so this fails whichever user runs the test.
  const CliRun unwritable = Generate("--out /proc/humanoid");
  EXPECT_EQ(unwritable.status, 1);
}

}  // namespace
}  // namespace appweave
