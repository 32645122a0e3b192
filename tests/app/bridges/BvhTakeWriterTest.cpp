#include "app/bridges/BvhTakeWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "app/foundation/Errors.h"
#include "platform/modelimport/ModelFileReader.h"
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
      // Pitch at the poles with both yaw and roll: only Y - Z (+90) or Y + Z (-90) is defined,
      // so Z is 0 and Y takes the combination.
      {{90, 10, 30}, {90, 340, 0}},
      {{-90, 20, -40}, {270, 340, 0}},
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

TEST(BvhTakeWriterTest, ContinuousAnglesStayNearThePreviousFrameAndKeepTheRotation) {
  constexpr float kTolDeg = 1e-3f;
  // Angles (x, y, z) rebuilt in the channels' order, R = Ry Rx Rz.
  const auto rotation = [](Vector3 e) {
    return Quaternion::AngleAxis(e.y, Vector3::up) * Quaternion::AngleAxis(e.x, Vector3::right) *
           Quaternion::AngleAxis(e.z, Vector3::forward);
  };
  struct Case {
    const char* name;
    Quaternion q;
    Vector3 previous;
    Vector3 expected;
  } cases[] = {
      // Whole turns towards the previous frame.
      {"yaw past a turn", Quaternion::AngleAxis(181.0f, Vector3::up), Vector3(0, 540, 0), Vector3(0, 541, 0)},
      {"yaw below zero", Quaternion::AngleAxis(-2.0f, Vector3::up), Vector3(0, 1, 0), Vector3(0, -2, 0)},
      // Pitch over the pole: the alternative solution (180 - x, y + 180, z + 180) goes on from 95.
      {"pitch past 90", Quaternion::AngleAxis(97.0f, Vector3::right), Vector3(95, 0, 0), Vector3(97, 0, 0)},
      // Exactly at the poles only y -+ z is defined: z stays, y takes the rest.
      {"locked at +90", rotation(Vector3(90, 10, 30)), Vector3(89, 12, 30), Vector3(90, 10, 30)},
      {"locked at -90", rotation(Vector3(-90, 20, -40)), Vector3(-89, 15, -40), Vector3(-90, 20, -40)},
  };
  for (const Case& c : cases) {
    const Vector3 e = BvhTakeWriter::ContinuousBvhEuler(c.q, c.previous);
    EXPECT_NEAR(e.x, c.expected.x, kTolDeg) << c.name;
    EXPECT_NEAR(e.y, c.expected.y, kTolDeg) << c.name;
    EXPECT_NEAR(e.z, c.expected.z, kTolDeg) << c.name;
    EXPECT_LT(test_support::AngleDegrees(rotation(e), c.q), kTolDeg) << c.name;
  }
}

// The numbers of each motion line.
std::vector<std::vector<float>> MotionRows(const std::string& path) {
  std::istringstream in(ReadText(path));
  std::string line;
  while (std::getline(in, line) && line.rfind("Frame Time:", 0) != 0) {
  }
  std::vector<std::vector<float>> rows;
  while (std::getline(in, line)) {
    std::istringstream numbers(line);
    rows.emplace_back();
    for (float v = 0.0f; numbers >> v;) rows.back().push_back(v);
  }
  return rows;
}

TEST(BvhTakeWriterTest, TurningJointsKeepCountingAndReadBackToTheSamePoses) {
  constexpr float kStepDeg = 3.0f;
  // Near the poles (x near +-90) a float rotation fixes x to about 0.02 degrees only.
  constexpr float kAngleTolDeg = 0.03f;
  constexpr float kPoseTolDeg = 0.03f;
  constexpr float kPoseTolM = 1e-4f;  // 0.02 degrees over the chain's 0.5 m
  constexpr std::size_t kFrames = 241;  // 720 degrees at 3 degrees per frame
  // A chain root -> a -> b -> c, each turning steadily about its own axis: the root about y while
  // it slides along x, a about x (through the poles of the Y-X-Z angles), b about z, c about a
  // slanted axis.
  const std::vector<Vector3> rest{Vector3::zero, Vector3(0, 0.5f, 0), Vector3(0.3f, 0, 0), Vector3(0, 0, 0.2f)};
  const Vector3 slanted = Vector3(1, 2, 3).normalized();
  std::vector<std::vector<Vector3>> positions;
  std::vector<std::vector<Quaternion>> rotations;
  for (std::size_t f = 0; f < kFrames; ++f) {
    const float angle = kStepDeg * static_cast<float>(f);
    positions.push_back({Vector3(0.01f * static_cast<float>(f), 1.0f, 0.0f), rest[1], rest[2], rest[3]});
    rotations.push_back({Quaternion::AngleAxis(angle, Vector3::up), Quaternion::AngleAxis(angle, Vector3::right),
                         Quaternion::AngleAxis(angle, Vector3::forward), Quaternion::AngleAxis(angle, slanted)});
  }
  ExportFolder folder;
  BvhTakeData d;
  d.path = folder.File("turns.bvh");
  d.positions = positions;
  d.rotations = rotations;
  d.parents = {-1, 0, 1, 2};
  d.boneNames = {"root", "a", "b", "c"};
  d.restOffsets = rest;
  BvhTakeWriter::Write(d);

  // Channels per line: root position, then Y, X, Z of each joint. The mirrored frame turns y and
  // z the other way: the root's Y and b's Z count down to -720, a's X up to 720.
  const std::vector<std::vector<float>> rows = MotionRows(d.path);
  ASSERT_EQ(rows.size(), kFrames);
  for (std::size_t f = 1; f < kFrames; ++f) {
    ASSERT_EQ(rows[f].size(), 15u);
    for (std::size_t c = 3; c < 15; ++c) EXPECT_LE(std::fabs(rows[f][c] - rows[f - 1][c]), 180.0f) << "frame " << f << " channel " << c;
    EXPECT_NEAR(rows[f][3] - rows[f - 1][3], -kStepDeg, kAngleTolDeg) << "root Y, frame " << f;
    EXPECT_NEAR(rows[f][7] - rows[f - 1][7], kStepDeg, kAngleTolDeg) << "a X, frame " << f;
    EXPECT_NEAR(rows[f][11] - rows[f - 1][11], -kStepDeg, kAngleTolDeg) << "b Z, frame " << f;
  }
  EXPECT_NEAR(rows.back()[3], -720.0f, kAngleTolDeg);
  EXPECT_NEAR(rows.back()[7], 720.0f, kAngleTolDeg);
  EXPECT_NEAR(rows.back()[11], -720.0f, kAngleTolDeg);

  // Read back by an independent reader: every joint's world pose at every frame is the take's.
  const engine::ModelScene scene = engine::ModelFileReader::Read(d.path, "turns");
  ASSERT_EQ(scene.animations.size(), 1u);
  std::vector<std::int32_t> nodeOf;
  for (const std::string& name : d.boneNames) {
    const auto found = std::find_if(scene.nodes.begin(), scene.nodes.end(), [&name](const auto& n) { return n.name == name; });
    ASSERT_NE(found, scene.nodes.end()) << name;
    nodeOf.push_back(static_cast<std::int32_t>(found - scene.nodes.begin()));
  }
  for (std::size_t f = 0; f < kFrames; ++f) {
    Vector3 expectedPosition = Vector3::zero;
    Quaternion expectedRotation = Quaternion::identity;
    Vector3 readPosition = Vector3::zero;
    Quaternion readRotation = Quaternion::identity;
    for (std::size_t b = 0; b < d.boneNames.size(); ++b) {
      expectedPosition = expectedPosition + expectedRotation * positions[f][b];
      expectedRotation = expectedRotation * rotations[f][b];
      const engine::ModelNode& node = scene.nodes[static_cast<std::size_t>(nodeOf[b])];
      Vector3 local = node.localPosition;
      Quaternion turn = node.localRotation;
      for (const engine::ModelChannel& channel : scene.animations[0].channels) {
        if (channel.node != nodeOf[b]) continue;
        if (channel.positions.values.size() == kFrames) local = channel.positions.values[f];
        turn = channel.rotations.values.at(f);
      }
      readPosition = readPosition + readRotation * local;
      readRotation = readRotation * turn;
      EXPECT_LT((readPosition - expectedPosition).magnitude(), kPoseTolM) << d.boneNames[b] << " frame " << f;
      EXPECT_LT(test_support::AngleDegrees(readRotation, expectedRotation), kPoseTolDeg) << d.boneNames[b] << " frame " << f;
    }
  }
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
