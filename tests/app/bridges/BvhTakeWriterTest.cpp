#include "app/bridges/BvhTakeWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>

#include "app/foundation/Errors.h"
#include "tests/app/bridges/ExportTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::ExportFolder;
using test_support::ReadText;

struct OneBone {
  std::vector<std::vector<Vector3>> positions{{Vector3(1.0f, 2.0f, 3.0f)}};
  std::vector<std::vector<Quaternion>> rotations{{Quaternion::identity}};
  BvhTakeData Data(const std::string& path) {
    BvhTakeData d;
    d.path = path;
    d.positions = positions;
    d.rotations = rotations;
    d.parents = {-1};
    d.boneNames = {"Hips"};
    d.restOffsets = {Vector3(5.0f, 5.0f, 5.0f)};
    return d;
  }
};

TEST(BvhTakeWriterTest, SingleBoneFileIsExact) {
  ExportFolder folder;
  OneBone take;
  BvhTakeWriter::Write(take.Data(folder.File("one.bvh")));
  // Root OFFSET is always zero; the leaf's long rest offset becomes its end site (x mirrored);
  // the root position is mirrored too.
  EXPECT_EQ(ReadText(folder.File("one.bvh")),
            "HIERARCHY\n"
            "ROOT Hips\n"
            "{\n"
            "\tOFFSET 0 0 0\n"
            "\tCHANNELS 6 Xposition Yposition Zposition Yrotation Xrotation Zrotation\n"
            "\tEnd Site\n"
            "\t{\n"
            "\t\tOFFSET -5 5 5\n"
            "\t}\n"
            "}\n"
            "MOTION\n"
            "Frames: 1\n"
            "Frame Time: 0.016666667\n"
            "-1 2 3 0 0 0\n");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"one.bvh"});
}

TEST(BvhTakeWriterTest, HierarchyEndSitesAndZeroFrames) {
  ExportFolder folder;
  std::vector<std::vector<Vector3>> positions;
  std::vector<std::vector<Quaternion>> rotations;
  BvhTakeData d;
  d.path = folder.File("chain.bvh");
  d.positions = positions;
  d.rotations = rotations;
  // 0 -> 1 -> 2 (short leaf: default site), 0 -> 3 (leaf with its own site value).
  d.parents = {-1, 0, 1, 0};
  d.boneNames = {"a", "b", "c", "d"};
  d.restOffsets = {Vector3::zero, Vector3(0, 1, 0), Vector3(0.0001f, 0, 0), Vector3(0, 0, 9)};
  d.scale = 2.0f;
  d.endSiteOffset = [](std::int32_t k) -> std::optional<Vector3> {
    if (k == 3) return Vector3(1.0f, 0.0f, 0.0f);
    return std::nullopt;
  };
  BvhTakeWriter::Write(d);
  EXPECT_EQ(ReadText(d.path),
            "HIERARCHY\n"
            "ROOT a\n{\n\tOFFSET 0 0 0\n"
            "\tCHANNELS 6 Xposition Yposition Zposition Yrotation Xrotation Zrotation\n"
            "\tJOINT b\n\t{\n\t\tOFFSET 0 2 0\n\t\tCHANNELS 3 Yrotation Xrotation Zrotation\n"
            "\t\tJOINT c\n\t\t{\n\t\t\tOFFSET -0.0002 0 0\n\t\t\tCHANNELS 3 Yrotation Xrotation Zrotation\n"
            "\t\t\tEnd Site\n\t\t\t{\n\t\t\t\tOFFSET 0 0.1 0\n\t\t\t}\n"
            "\t\t}\n"
            "\t}\n"
            "\tJOINT d\n\t{\n\t\tOFFSET 0 0 18\n\t\tCHANNELS 3 Yrotation Xrotation Zrotation\n"
            "\t\tEnd Site\n\t\t{\n\t\t\tOFFSET -2 0 0\n\t\t}\n"
            "\t}\n"
            "}\n"
            "MOTION\nFrames: 0\nFrame Time: 0.016666667\n");
}

// Angles (degrees) for rotations built in the Z, X, Y order the channels describe.
TEST(BvhTakeWriterTest, EulerAnglesFollowTheChannelOrder) {
  struct Case {
    Vector3 euler;     // degrees about x, y, z
    Vector3 expected;  // in [0, 360]
  } cases[] = {
      {{0, 0, 0}, {0, 0, 0}},
      {{30, 0, 0}, {30, 0, 0}},
      {{0, -40, 0}, {0, 320, 0}},
      {{10, 20, 30}, {10, 20, 30}},
      {{-20, 170, -100}, {340, 170, 260}},
  };
  for (const Case& c : cases) {
    const Quaternion q = Quaternion::AngleAxis(c.euler.y, Vector3::up) * Quaternion::AngleAxis(c.euler.x, Vector3::right) *
                         Quaternion::AngleAxis(c.euler.z, Vector3::forward);
    const Vector3 e = BvhTakeWriter::ToBvhEuler(q);
    EXPECT_NEAR(e.x, c.expected.x, 1e-3f);
    EXPECT_NEAR(e.y, c.expected.y, 1e-3f);
    EXPECT_NEAR(e.z, c.expected.z, 1e-3f);
  }
  // Pitch of exactly 90 degrees: Z is 0, the yaw is absorbed in Y, everything stays in range.
  const Quaternion locked = Quaternion::AngleAxis(25.0f, Vector3::up) * Quaternion::AngleAxis(90.0f, Vector3::right);
  const Vector3 e = BvhTakeWriter::ToBvhEuler(locked);
  EXPECT_NEAR(e.x, 90.0f, 0.05f);
  EXPECT_EQ(e.z, 0.0f);
  EXPECT_NEAR(e.y, 25.0f, 0.05f);
}

TEST(BvhTakeWriterTest, FailuresLeaveNothingUnderTheName) {
  ExportFolder folder;
  OneBone take;
  // Missing folder: an I/O error before anything is written.
  EXPECT_THROW(BvhTakeWriter::Write(take.Data(folder.File("missing/one.bvh"))), IoError);
  // A frame shorter than the exported bones: refused, and an existing file stays as it was.
  const std::string path = folder.File("kept.bvh");
  std::ofstream(path) << "old";
  BvhTakeData d = take.Data(path);
  d.rootIndex = 1;
  EXPECT_THROW(BvhTakeWriter::Write(d), IndexError);
  d = take.Data(path);
  d.parents = {0};
  EXPECT_THROW(BvhTakeWriter::Write(d), InvalidDataError);
  EXPECT_EQ(ReadText(path), "old");
  EXPECT_EQ(folder.Entries(), std::vector<std::string>{"kept.bvh"});
}

}  // namespace
}  // namespace appweave
