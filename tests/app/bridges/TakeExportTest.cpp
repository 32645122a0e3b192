/*
 * Exports takes as BVH and FBX, reads the files back and compares skeleton, timing and motion with
 * the source take. Rotations are compared relative to frame 0, so a constant difference in rest
 * orientation between file and take cancels out. The walk tests share one 600-frame source built
 * once for the suite, while the folder is new for each test. Small hand-built chains then pin down
 * the choice of root, scaled bones and the FBX target formats with exact numbers, and the last
 * test checks the usage events through a recording telemetry service.
 */
#include "app/bridges/MotionFileExporter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>

#include "app/avatar/SkeletonDefinition.h"
#include "app/core/TakeRecord.h"
#include "app/core/seams/AvatarDescriptorRecord.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/Errors.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/modelimport/ModelFileReader.h"
#include "tests/app/bridges/ExportTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::ExportFolder;

// In degrees, for the BVH comparison, which holds the last key at or before a frame instead of
// interpolating.
constexpr float kRotationToleranceDeg = 0.5f;
// The key thinning's 0.05 degrees, and float rounding near angle 0 (acos of a float dot).
constexpr float kFbxRotationToleranceDeg = 0.1f;

SettingsDataSubsection Settings(std::int32_t format) {
  SettingsDataSubsection s;
  s.Format = format;
  return s;
}

// Returns the first node with this name and stores its position, which is needed because animation
// channels refer to nodes by number. When nothing matches it returns null and leaves the index as
// it was, so callers start it at -1. The pointer is valid only while the scene's node list is
// unchanged.
const engine::ModelNode* FindNode(const engine::ModelScene& scene, const std::string& name, std::int32_t* index) {
  for (std::size_t i = 0; i < scene.nodes.size(); ++i) {
    if (scene.nodes[i].name == name) {
      *index = static_cast<std::int32_t>(i);
      return &scene.nodes[i];
    }
  }
  return nullptr;
}

// Returns null for a node without a channel, so callers can tell a joint that is not animated from
// one with keys.
const engine::ModelChannel* ChannelOf(const engine::ModelAnimation& animation, std::int32_t node) {
  for (const auto& channel : animation.channels) {
    if (channel.node == node) return &channel;
  }
  return nullptr;
}

// Each animated joint's rotation relative to frame 0, read back, against the take's.
void ExpectRelativeRotations(const engine::ModelScene& scene, const TakeExportSource& source, std::int32_t frames) {
  ASSERT_FALSE(scene.animations.empty());
  const engine::ModelAnimation& animation = scene.animations.front();
  const RecordedClip& clip = test_support::ClipOf(source);
  std::int32_t checked = 0;
  // Bones 0 and 1 are left out: the walk's BVH starts at bone 1, and a root can carry its
  // ancestors' rotation as well, so its local rotation need not equal the take's.
  for (std::size_t bone = 2; bone < source.boneNames.size(); ++bone) {
    std::int32_t node = -1;
    // A bone absent from the file is passed over here; the count after the loop keeps the check
    // from succeeding with too few bones.
    if (FindNode(scene, source.boneNames[bone], &node) == nullptr) continue;
    const engine::ModelChannel* channel = ChannelOf(animation, node);
    ASSERT_NE(channel, nullptr) << source.boneNames[bone];
    const auto& keys = channel->rotations;
    ASSERT_FALSE(keys.values.empty());
    // Inverse(first) * current removes a fixed rotation in front of both. If the take turns about
    // an axis from 10 to 40 degrees and the file from 100 to 130, both relative rotations are 30
    // degrees.
    const Quaternion take0 = clip.Rotations[0][bone];
    const Quaternion read0 = keys.values.front();
    // Every seventh frame is enough of a sample: 600 frames give 86 comparisons per bone, the last
    // at frame 595.
    for (std::int32_t f = 0; f < frames; f += 7) {
      // The key at or before frame f (thinned keys hold until the next one).
      const float t = static_cast<float>(f) / 60.0f + 1e-4f;
      // upper_bound finds the first key later than t, so the one before it is the key in force.
      // With keys at 0, 0.05 and 0.1 s, frame 3 gives t = 0.0501, the search stops at 0.1 and k is
      // 1. The small addition to t keeps float rounding from missing a key that lies exactly on
      // the frame, and max() keeps k at 0 if the first key comes later than t.
      const auto it = std::upper_bound(keys.times.begin(), keys.times.end(), t);
      const std::size_t k = static_cast<std::size_t>(std::max<std::ptrdiff_t>(0, (it - keys.times.begin()) - 1));
      const Quaternion takeRelative = Quaternion::Inverse(take0) * clip.Rotations[static_cast<std::size_t>(f)][bone];
      const Quaternion readRelative = Quaternion::Inverse(read0) * keys.values[k];
      ASSERT_LT(test_support::AngleBetween(takeRelative, readRelative), kRotationToleranceDeg)
          << source.boneNames[bone] << " frame " << f;
    }
    ++checked;
  }
  // Without this bound, a file whose joint names matched nothing would pass with no rotation
  // compared.
  EXPECT_GE(checked, 40);
}

// Tests in this suite read the shared walk and must not change it, since the next test sees the
// same object; a test that needs other values copies it or builds its own.
class TakeExportWalk : public ::testing::Test {
 protected:
  // Runs once before the suite's first test, so the 600 frames are generated a single time. The
  // suite owns the pointer and releases it in TearDownTestSuite.
  static void SetUpTestSuite() { walk_ = new TakeExportSource(test_support::WalkSource(600)); }
  static void TearDownTestSuite() {
    delete walk_;
    walk_ = nullptr;
  }
  static TakeExportSource* walk_;
  // The framework constructs a new fixture for each test, so checks on the folder's entries see
  // only that test's files.
  ExportFolder folder_;
  TakeRecord emptyTake_;
};
TakeExportSource* TakeExportWalk::walk_ = nullptr;

TEST_F(TakeExportWalk, BvhReadsBackWithItsJointsRateFramesAndRotations) {
  const std::string path = folder_.File("walk.bvh");
  MotionFileExporter::Export(*walk_, emptyTake_, path, Settings(0));
  EXPECT_EQ(test_support::BvhFrameCount(path), 600);
  const std::string text = test_support::ReadText(path);
  const auto joints = [&text] {
    std::size_t n = 0;
    // Restarting one character after each hit moves the search past it, so each occurrence is
    // counted once.
    for (std::size_t at = text.find("JOINT "); at != std::string::npos; at = text.find("JOINT ", at + 1)) ++n;
    return n + (text.find("ROOT Hips") != std::string::npos ? 1 : 0);
  }();
  // 53 JOINT lines and the root make 54 of the 55 bones; bone 0 lies above the hips and is not
  // written.
  EXPECT_EQ(joints, 54u);

  const engine::ModelScene scene = engine::ModelFileReader::Read(path, "walk");
  ASSERT_EQ(scene.animations.size(), 1u);
  EXPECT_NEAR(scene.animations[0].frameRate, 60.0f, 1e-3f);
  std::int32_t hips = -1;
  ASSERT_NE(FindNode(scene, "Hips", &hips), nullptr);
  // One rotation key per frame: the hips keep all 600 after reading.
  EXPECT_EQ(ChannelOf(scene.animations[0], hips)->rotations.values.size(), 600u);
  ExpectRelativeRotations(scene, *walk_, 600);
}

// The take's rotation as the FBX file holds it (mirrored across the YZ plane).
Quaternion Mirrored(Quaternion q) { return Quaternion(q.x, -q.y, -q.z, q.w); }

TEST_F(TakeExportWalk, FbxReadsBackWithSkeletonRateSpanUnitAndRotations) {
  // The unit changes the declared scale and the positions, while the rotations must match the take
  // in both passes.
  for (const bool centimetres : {false, true}) {
    TakeExportSource source = *walk_;
    source.centimetres = centimetres;
    const std::string path = folder_.File(centimetres ? "walk_cm.fbx" : "walk_m.fbx");
    MotionFileExporter::Export(source, emptyTake_, path, Settings(1));

    const test_support::FbxReadBack file = test_support::ReadFbx(path);
    ASSERT_EQ(file.error, "");
    // The FBX unit factor is the number of centimetres in one file unit: 1 for centimetres, 100
    // for metres.
    EXPECT_EQ(file.unitScaleFactor, centimetres ? 1.0 : 100.0);
    for (const std::string_view name : SkeletonDefinition::BoneNames) {
      EXPECT_NE(std::find(file.nodeNames.begin(), file.nodeNames.end(), name), file.nodeNames.end()) << name;
    }
    EXPECT_EQ(file.ticksPerSecond, 60.0);
    // 600 frames have 599 intervals between them, and at 60 ticks per second each interval is one
    // tick.
    EXPECT_NEAR(file.durationTicks, 599.0, 1e-6);

    // The hips carry the walk's translation (x mirrored), scaled to the declared unit.
    const RecordedClip& clip = test_support::ClipOf(source);
    const auto& hips = file.tracks.at("Hips");
    ASSERT_FALSE(hips.positions.empty());
    const float unit = centimetres ? 100.0f : 1.0f;
    // Bone 1 is the hips, and 599 is the last frame. The key list may be thinned, so the file's
    // side is read with back() and not by frame number.
    const Vector3 lastTake = clip.Positions[599][1] * unit;
    // The tolerance grows with the unit, so it is one millimetre in both files: 0.001 m or 0.1 cm.
    EXPECT_NEAR(hips.positions.back().x, -lastTake.x, 1e-3f * unit);
    EXPECT_NEAR(hips.positions.back().z, lastTake.z, 1e-3f * unit);

    std::int32_t checked = 0;
    for (std::size_t bone = 2; bone < source.boneNames.size(); ++bone) {
      const auto found = file.tracks.find(source.boneNames[bone]);
      // Unlike the BVH comparison, a bone without a track fails at once, so all bones from 2 up
      // must be present.
      ASSERT_NE(found, file.tracks.end()) << source.boneNames[bone];
      const auto& track = found->second;
      ASSERT_FALSE(track.rotations.empty());
      const Quaternion take0 = clip.Rotations[0][bone];
      for (std::int32_t f = 0; f < 600; ++f) {
        // Mirroring after taking the relative rotation gives the same result as mirroring both
        // rotations first, because the mirror preserves products and inverses. A turn of 30
        // degrees about y becomes one of -30, while a turn about x stays as it is.
        const Quaternion takeRelative = Mirrored(Quaternion::Inverse(take0) * clip.Rotations[static_cast<std::size_t>(f)][bone]);
        // The track is sampled at the frame because thinning leaves frames without a key of their
        // own.
        const Quaternion readRelative = Quaternion::Inverse(track.rotations.front()) * test_support::RotationAt(track, f);
        ASSERT_LT(test_support::AngleBetween(takeRelative, readRelative), kFbxRotationToleranceDeg)
            << source.boneNames[bone] << " frame " << f;
      }
      ++checked;
    }
    // Bones 2 to 54 of the 55.
    EXPECT_EQ(checked, 53);
  }
}

TEST_F(TakeExportWalk, RangeSelectsFramesAndEmptyRangesFail) {
  TakeExportSource source = test_support::WalkSource(100);
  SettingsDataSubsection s = Settings(0);
  s.RangeStart = 0.25f;
  s.RangeEnd = 0.75f;
  MotionFileExporter::Export(source, emptyTake_, folder_.File("range.bvh"), s);
  // The range is given as fractions of the take: 0.25 and 0.75 of 100 frames are 25 and 75.
  // Counting both ends would give 51 frames, so 50 shows that one end is left out.
  EXPECT_EQ(test_support::BvhFrameCount(folder_.File("range.bvh")), 50);

  // An empty range and a reversed one must fail alike, for BVH and for FBX.
  for (const auto& [start, end] : {std::pair{0.5f, 0.5f}, std::pair{0.75f, 0.25f}}) {
    for (const std::int32_t format : {0, 1}) {
      s = Settings(format);
      s.RangeStart = start;
      s.RangeEnd = end;
      EXPECT_THROW(MotionFileExporter::Export(source, emptyTake_, folder_.File("empty.out"), s), InvalidDataError);
    }
  }
  // A format outside 0-4 writes nothing and raises nothing.
  MotionFileExporter::Export(source, emptyTake_, folder_.File("none.out"), Settings(5));
  // Only the valid export left a file, so the refused ranges did not leave an empty or partial one
  // either.
  EXPECT_EQ(folder_.Entries(), std::vector<std::string>{"range.bvh"});
}

TEST_F(TakeExportWalk, StillTakeExportsTheWholeSkeletonWithItsEndSites) {
  // One frame: nothing counts as moving, so bone 0 is the root and all 55 bones are written; the
  // fixed end sites are found by the bones' own numbers (x mirrored).
  const TakeExportSource still = test_support::WalkSource(1);
  // Uses its own one-frame source, because in the shared walk the hips move and would become the
  // root.
  const std::string path = folder_.File("still.bvh");
  MotionFileExporter::Export(still, emptyTake_, path, Settings(0));
  const std::string text = test_support::ReadText(path);
  EXPECT_NE(text.find("ROOT Entity"), std::string::npos);
  // Counts substrings. The offsets searched for below end in a newline so that a number with more
  // digits does not match.
  const auto count = [&text](const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };
  // With ROOT Entity these make 55 bones, one more than the moving walk writes.
  EXPECT_EQ(count("JOINT "), 54u);
  EXPECT_EQ(count("OFFSET 0 0.1518 0\n"), 1u);   // head
  EXPECT_EQ(count("OFFSET 0 0 0.1438\n"), 2u);    // toes
  EXPECT_EQ(count("OFFSET 0.0255 0 0\n"), 5u);   // left finger tips
  // The sign of x is all that separates the two hands. The minus follows the space, so neither
  // pattern matches the other hand's lines.
  EXPECT_EQ(count("OFFSET -0.0255 0 0\n"), 5u);  // right finger tips
  EXPECT_EQ(test_support::BvhFrameCount(path), 1);
}

// Forward kinematics of a BVH read back: world position of node index.
Vector3 WorldPosition(const engine::ModelScene& scene, std::int32_t node) {
  // Walks from the node to the root and multiplies each parent on the left, which yields root *
  // ... * node. A root's parent is negative and ends the loop. Multiplying on the right would
  // apply the transforms in the wrong order.
  engine::Matrix4x4 m = engine::Matrix4x4::identity;
  for (std::int32_t n = node; n >= 0; n = scene.nodes[static_cast<std::size_t>(n)].parent) {
    const auto& s = scene.nodes[static_cast<std::size_t>(n)];
    m = engine::Matrix4x4::TRS(s.localPosition, s.localRotation, s.localScale) * m;
  }
  return m.GetPosition();
}

TEST(TakeExportBvh, ScaledBoneJointsLandOnTheRigsWorldPositions) {
  // Chain 0 -> 1 -> 2 -> 3 with bone 1 scaled by 2: its children's offsets lie in its scaled space.
  std::vector<Vector3> rest{Vector3::zero, Vector3(0, 1, 0), Vector3(0, 1, 0), Vector3(1, 0, 0)};
  std::vector<std::vector<Vector3>> positions(2, rest);
  positions[1][0] = Vector3(0.5f, 0, 0);  // bone 0 moves most: it is the exported root
  std::vector<std::vector<Quaternion>> rotations(2, std::vector<Quaternion>(4, Quaternion::identity));
  TakeExportSource source = test_support::SourceOf({-1, 0, 1, 2}, rest, positions, rotations);
  // The scale doubles the offsets of everything below bone 1. Bone 1 stays at (0, 1, 0), bone 2
  // lands at (0, 3, 0) instead of (0, 2, 0), and bone 3 at (2, 3, 0) instead of (1, 2, 0).
  source.localScales[1] = Vector3(2, 2, 2);
  ExportFolder folder;
  TakeRecord take;
  take.AvatarSnapshot = std::make_shared<AvatarDescriptorRecord>();
  MotionFileExporter::Export(source, take, folder.File("scaled.bvh"), Settings(0));

  // The rig's world positions at rest, scales included.
  std::vector<engine::Matrix4x4> world(4);
  // One pass is enough because each parent has a lower index than its child, so its world matrix
  // is ready when it is needed.
  for (std::size_t i = 0; i < 4; ++i) {
    const engine::Matrix4x4 local = engine::Matrix4x4::TRS(rest[i], Quaternion::identity, source.localScales[i]);
    world[i] = i == 0 ? local : world[static_cast<std::size_t>(source.parents[i])] * local;
  }
  const engine::ModelScene scene = engine::ModelFileReader::Read(folder.File("scaled.bvh"), "scaled");
  for (std::size_t i = 1; i < 4; ++i) {
    std::int32_t node = -1;
    ASSERT_NE(FindNode(scene, source.boneNames[i], &node), nullptr);
    const Vector3 expected = world[i].GetPosition();
    // Both sides are taken relative to the root, so only the offsets inside the chain are
    // compared, not where the root stands.
    const Vector3 actual = WorldPosition(scene, node) - WorldPosition(scene, 0);
    EXPECT_LT((actual - (expected - world[0].GetPosition())).magnitude(), 1e-4f) << source.boneNames[i];
  }
}

TEST(TakeExportBvh, MotionOutsideTheRootsHierarchyIsRefused) {
  // Two branches under bone 0: 1 -> 2 moves most, 3 turns as well.
  std::vector<Vector3> rest{Vector3::zero, Vector3(1, 0, 0), Vector3(1, 0, 0), Vector3(-1, 0, 0)};
  std::vector<std::vector<Vector3>> positions(2, rest);
  // Bone 2 moves by one unit along x in the second frame, which makes it the exported root.
  positions[1][2] = Vector3(2, 0, 0);
  std::vector<std::vector<Quaternion>> rotations(2, std::vector<Quaternion>(4, Quaternion::identity));
  // A turn in place counts as motion too. Bone 3 is a sibling branch of the one that holds bone 2,
  // so a file rooted at bone 2 has no place for it.
  rotations[1][3] = Quaternion::AngleAxis(30, Vector3::up);
  TakeExportSource source = test_support::SourceOf({-1, 0, 1, 0}, rest, positions, rotations);
  ExportFolder folder;
  TakeRecord take;
  take.AvatarSnapshot = std::make_shared<AvatarDescriptorRecord>();
  // A try block instead of EXPECT_THROW, because the message must name both the chosen root and
  // the bone whose motion would be lost.
  try {
    MotionFileExporter::Export(source, take, folder.File("arm.bvh"), Settings(0));
    FAIL() << "exported despite motion outside the hierarchy";
  } catch (const InvalidDataError& e) {
    EXPECT_EQ(std::string(e.what()),
              "BVH export with root bone2 would lose the motion of 'bone3'; these bones are outside its hierarchy");
  }
  // The refusal comes without an output file being left behind.
  EXPECT_TRUE(folder.Entries().empty());
  // Without the turning bone the moving branch is exported with its ancestors baked in.
  source = test_support::SourceOf({-1, 0, 1, 0}, rest, positions,
                                  std::vector<std::vector<Quaternion>>(2, std::vector<Quaternion>(4, Quaternion::identity)));
  MotionFileExporter::Export(source, take, folder.File("arm.bvh"), Settings(0));
  const std::string text = test_support::ReadText(folder.File("arm.bvh"));
  EXPECT_NE(text.find("ROOT bone2"), std::string::npos);
  // Bone 3 is still now, so leaving it out loses no motion and the export goes through.
  EXPECT_EQ(text.find("bone3"), std::string::npos);
  // The root's rows hold its position with bone 1's offset added and x mirrored: 1 + 1 = 2 becomes
  // -2 in the first frame, 1 + 2 = 3 becomes -3 in the second. The three rotation values stay 0.
  EXPECT_NE(text.find("\n-2 0 0 0 0 0\n-3 0 0 0 0 0\n"), std::string::npos) << text;
}

TEST(TakeExportFbx, TargetFormatsShapeTheHierarchy) {
  std::vector<Vector3> rest{Vector3(0, 0, 0), Vector3(0, 1, 0), Vector3(0, 1, 0)};
  std::vector<std::vector<Vector3>> positions(2, rest);
  std::vector<std::vector<Quaternion>> rotations(2, std::vector<Quaternion>(3, Quaternion::identity));
  rotations[1][2] = Quaternion::AngleAxis(20, Vector3::right);
  TakeExportSource source = test_support::SourceOf({-1, 0, 1}, rest, positions, rotations);
  source.sourceKind = 1;
  source.rootNameFlag = true;
  // Runs parallel to the bones, so bone 1 is called pelvis in the source. Format 3 writes these
  // names; the other formats keep the bone names.
  source.sourceBoneNames = {"ROOT", "pelvis", "spine"};
  TakeRecord take;
  take.AvatarSnapshot = std::make_shared<AvatarDescriptorRecord>();
  ExportFolder folder;
  struct Case {
    std::int32_t format;
    std::vector<std::string> names;  // pre-order below the file's root
  } cases[] = {
      {1, {"Root", "bone0", "bone1", "bone2"}},  // a root added above a model without its own
      {2, {"bone0", "bone1", "bone2"}},
      {3, {"pelvis", "spine"}},  // the source's names, its matching root folded away
      {4, {"bone0", "bone1", "bone2"}},
  };
  for (const Case& c : cases) {
    const std::string path = folder.File("f" + std::to_string(c.format) + ".fbx");
    MotionFileExporter::Export(source, take, path, Settings(c.format));
    const test_support::FbxReadBack file = test_support::ReadFbx(path);
    ASSERT_EQ(file.error, "");
    const std::vector<std::string>& names = file.nodeNames;
    for (const std::string& name : c.names) {
      EXPECT_NE(std::find(names.begin(), names.end(), name), names.end()) << c.format << " " << name;
    }
    // No format may write the source's root name. The comparison is case-sensitive, so the Root
    // added by format 1 does not count as a match.
    EXPECT_EQ(std::find(names.begin(), names.end(), "ROOT"), names.end());
  }
  // Formats 2 and 4 must give identical files for this source, which also means the content cannot
  // depend on the output path or on the moment of export.
  EXPECT_EQ(test_support::ReadText(folder.File("f2.fbx")), test_support::ReadText(folder.File("f4.fbx")));
}

// Stores each event in the order it was sent, so tests can address events by position and compare
// whole property lists.
class RecordingTelemetry : public ITelemetry {
 public:
  void Send(std::int32_t category, std::int32_t kind, const TelemetryProperties& properties) override {
    events.push_back({category, kind, properties});
  }
  void ClearUser() override {}
  struct Event {
    std::int32_t category;
    std::int32_t kind;
    TelemetryProperties properties;
  };
  std::vector<Event> events;
};

TEST(TakeExportReport, FileTypesAndExportEvent) {
  EXPECT_EQ(MotionFileExporter::GetFileTypeFilter(0), (std::pair<std::string, std::string>{"bvh", ""}));
  EXPECT_EQ(MotionFileExporter::GetFileTypeFilter(1).first, "fbx");
  // The second string must tell formats 2 and 4 apart, although their files can be identical.
  EXPECT_NE(MotionFileExporter::GetFileTypeFilter(2).second, MotionFileExporter::GetFileTypeFilter(4).second);
  // An unknown format yields two empty strings and no error.
  EXPECT_EQ(MotionFileExporter::GetFileTypeFilter(5), (std::pair<std::string, std::string>{}));

  auto telemetry = std::make_shared<RecordingTelemetry>();
  test_support::ScopedSeam<ITelemetry> seam(telemetry);
  // The two spellings of fbx count together as 2. With the two other counters at 1 each that makes
  // 4 of the 5 files, so one file appears only in the total.
  const std::vector<std::string> files{"/a/take.FBX", "/b/take.fbx", "/c/noext", "/d.x/walk.bvh", "e.csv"};
  MotionFileExporter::ReportExport(&files, "button");
  const std::vector<std::string> none;
  // An empty list is still reported, with its counters at 0, whereas a null list throws and sends
  // nothing. That leaves two events.
  MotionFileExporter::ReportExport(&none, "button");
  EXPECT_THROW(MotionFileExporter::ReportExport(nullptr, "button"), ArgumentMissingError);
  ASSERT_EQ(telemetry->events.size(), 2u);
  const auto& e = telemetry->events[0];
  EXPECT_EQ(e.category, 15);
  EXPECT_EQ(e.kind, 5);
  ASSERT_EQ(e.properties.size(), 6u);
  EXPECT_EQ(e.properties[2].second, TelemetryValue(std::int32_t{5}));
  EXPECT_EQ(e.properties[3], (std::pair<std::string, TelemetryValue>{"fbx", std::int32_t{2}}));
  EXPECT_EQ(e.properties[4].second, TelemetryValue(std::int32_t{1}));
  EXPECT_EQ(e.properties[5].second, TelemetryValue(std::int32_t{1}));
  for (std::size_t k = 3; k < 6; ++k) EXPECT_EQ(telemetry->events[1].properties[k].second, TelemetryValue(std::int32_t{0}));

  // Files chosen for import count the three model extensions; other files only in the total.
  const std::vector<std::string> models{"/m/a.glb", "/m/b.VRM", "/m/c.fbx", "/m/d.fbx", "/m/e.gltf"};
  MotionFileExporter::ReportImport(&models, std::nullopt);
  MotionFileExporter::ReportImport(&models, std::string("drop"));
  EXPECT_THROW(MotionFileExporter::ReportImport(nullptr, std::nullopt), ArgumentMissingError);
  ASSERT_EQ(telemetry->events.size(), 4u);
  // The whole list is compared, so order matters as well. An import without a source keeps its
  // entry with an empty value, VRM is matched regardless of case, and the gltf file appears only
  // in the total: 1 + 1 + 2 of 5.
  const TelemetryProperties imported{{"origin", std::string("avatar import")}, {"source", std::monostate{}},
                                     {"files", std::int32_t{5}},  {"glb", std::int32_t{1}},
                                     {"vrm", std::int32_t{1}},    {"fbx", std::int32_t{2}}};
  EXPECT_EQ(telemetry->events[2].category, 15);
  EXPECT_EQ(telemetry->events[2].kind, 5);
  EXPECT_EQ(telemetry->events[2].properties, imported);
  EXPECT_EQ(telemetry->events[3].properties[1].second, TelemetryValue(std::string("drop")));
  // Drops the two import events so that the counts below continue from 2.
  telemetry->events.resize(2);

  TakeRecord take;
  take.Name = "walk";
  // Creating the coroutine runs none of its body. The first MoveNext sends the event and returns
  // false, so the routine ends without a wait in between.
  engine::IEnumerator routine = MotionFileExporter::CreateRequest(take);
  EXPECT_EQ(telemetry->events.size(), 2u);  // not started yet
  EXPECT_FALSE(routine.MoveNext());
  ASSERT_EQ(telemetry->events.size(), 3u);
  EXPECT_EQ(telemetry->events[2].kind, 7);
}

}  // namespace
}  // namespace appweave
