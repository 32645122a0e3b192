// Every output format of one snapshot, decoded by liblo from a loopback socket.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <set>
#include <string>

#include "app/avatar/RigMappingAsset.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/bridges/OscProtocol.h"
#include "app/bridges/OscStreamer.h"
#include "app/core/AppState.h"
#include "tests/app/bridges/OscTestSupport.h"

namespace appweave {
namespace {

using test_support::DecodedOscMessage;
using test_support::LoopbackReceiver;
using test_support::MemoryRig;
using test_support::PosedSnapshot;
using test_support::SolvedSnapshot;
using test_support::StreamingScope;

// Sends frames over a real UDP loopback and reads them back, so each test checks the datagrams
// themselves. The scope starts the settings at format 0; a test that needs another format calls
// Use before it sends.
class OscFormatsTest : public ::testing::Test {
 protected:
  void Use(std::int32_t format) { AppState::Settings->OscOutputFormat = format; }
  // A refused frame does not throw here but is left in AppState::LastStreamError, so that is
  // checked after each send. The snapshot comes back so that a test can compare the messages with
  // the very object that was sent. Tests that expect a refusal must call the streamer directly.
  std::shared_ptr<OscFrameScratch> Send(const std::shared_ptr<OscFrameScratch>& snapshot) {
    streamer.SendFrameByFormat(snapshot);
    EXPECT_EQ(AppState::LastStreamError, nullptr) << "frame failed";
    return snapshot;
  }

  // The order of these members matters: the receiver has to be bound before the scope asks for its
  // port, and destruction in reverse puts the settings back while the socket is still open.
  LoopbackReceiver receiver;
  StreamingScope scope{"127.0.0.1", receiver.Port(), 0};
  OscStreamer streamer;
  std::shared_ptr<MemoryRig> rig = MemoryRig::Make(SkeletonDefinition::Count);
};

TEST_F(OscFormatsTest, Format0SendsOneMessagePerStreamedBoneEqualToTheSnapshot) {
  auto snapshot = Send(PosedSnapshot(rig));
  const auto messages = receiver.DrainMessages();
  ASSERT_EQ(messages.size(), 55u - 30u);  // fingers are not streamed
  EXPECT_EQ(messages[0].Address, OscProtocol::kFormat0RootAddress);
  // Ten floats for the root against seven for the other bones: position in arguments 2 to 4,
  // rotation in 5 to 8 with w last, then three more that only the root carries.
  EXPECT_EQ(messages[0].Types, "isffffffffff");
  std::set<std::string> names;
  for (const DecodedOscMessage& m : messages) {
    EXPECT_EQ(m.Int(0), 0);
    // A name that is not in the rig gives Names.size(), which the next assertion catches before
    // the value is used as an index.
    const auto bone =
        static_cast<std::size_t>(std::find(rig->Names.begin(), rig->Names.end(), m.Str(1)) - rig->Names.begin());
    ASSERT_LT(bone, rig->Names.size());
    EXPECT_FALSE(SkeletonDefinition::IsFinger(static_cast<std::int32_t>(bone)));
    const engine::Vector3 p = (*snapshot->LocalPositions)[bone];
    EXPECT_EQ(m.Float(2), p.x);
    EXPECT_EQ(m.Float(3), p.y);
    EXPECT_EQ(m.Float(4), p.z);
    EXPECT_EQ(m.Float(8), (*snapshot->LocalRotations)[bone].w);
    if (bone != 0) {
      EXPECT_EQ(m.Types, "isfffffff");
    }
    names.insert(m.Str(1));
  }
  // A set drops duplicates, so equal sizes mean that no bone was sent twice.
  EXPECT_EQ(names.size(), messages.size());
  EXPECT_EQ(AppState::SentFrameCount, 1);
  EXPECT_EQ(AppState::CurrentStreamObject, snapshot);
}

TEST_F(OscFormatsTest, Format4BundlesWholeSixesOfChannels) {
  Use(4);
  Send(PosedSnapshot(rig));
  const auto datagrams = receiver.Drain();
  std::size_t total = 0;
  for (const auto& d : datagrams) {
    ASSERT_TRUE(d.IsBundle);
    EXPECT_LE(d.Bytes.size(), 1400u);
    // A bone has six channels, and a bundle is closed only between bones. A receiver that loses
    // one datagram therefore never holds half of a bone.
    EXPECT_EQ(d.Messages.size() % 6, 0u);
    total += d.Messages.size();
  }
  EXPECT_EQ(total, 25u * 6u);
  // Bone 0 of a posed character sits at the origin with the identity: channels 0, 0, -0.
  const auto& first = datagrams.at(0).Messages;
  EXPECT_EQ(first[0].Address, "/character/Bone0/tx");
  EXPECT_EQ(first[3].Float(0), 0.0f);
  EXPECT_EQ(first[4].Float(0), 0.0f);
  EXPECT_EQ(first[5].Float(0), 0.0f);
  // 0.0f == -0.0f is true, so the comparisons above cannot see the sign; only signbit tells the
  // negated zero of the third channel from the plain zero of the first.
  EXPECT_TRUE(std::signbit(first[5].Float(0)));
  EXPECT_FALSE(std::signbit(first[3].Float(0)));
}

TEST_F(OscFormatsTest, Format4ChannelValues) {
  struct Case {
    engine::Quaternion rotation;
    float rx, ry, rz;
  };
  // The second quaternion has unit length (4 * 0.25 = 1) and turns by 90 degrees on the first two
  // channels, while the third stays at negative zero as for the identity.
  for (const Case c : {Case{{0, 0, 0, 1}, 0, 0, -0.0f}, Case{{0.5f, -0.5f, 0.5f, 0.5f}, 90, 90, -0.0f}}) {
    auto small = MemoryRig::Make(2);
    small->Positions[1] = {0.5f, 0.25f, 0.125f};
    small->Rotations[1] = c.rotation;
    Use(4);
    Send(SolvedSnapshot(small));
    const auto messages = receiver.DrainMessages();
    ASSERT_EQ(messages.size(), 12u);
    // Bone 1 starts at message 6, after the six channels of bone 0. Positions go out times 100
    // with x negated: 0.5 becomes -50, 0.25 becomes 25 and 0.125 becomes 12.5.
    EXPECT_FLOAT_EQ(messages[6].Float(0), -50.0f);
    EXPECT_FLOAT_EQ(messages[7].Float(0), 25.0f);
    EXPECT_FLOAT_EQ(messages[8].Float(0), 12.5f);
    EXPECT_NEAR(messages[9].Float(0), c.rx, 1e-3);
    EXPECT_NEAR(messages[10].Float(0), c.ry, 1e-3);
    EXPECT_EQ(messages[11].Float(0), 0.0f);
    EXPECT_TRUE(std::signbit(messages[11].Float(0)));
  }
}

TEST_F(OscFormatsTest, Format5SpeaksTheProtocolInBundlesOfWholeMessages) {
  Use(5);
  Send(PosedSnapshot(rig));
  const auto datagrams = receiver.Drain();
  // One bundle cannot hold the frame. A bone named "Hips" takes 20 bytes of address, 12 of type
  // tags, 8 of name and 28 of floats, plus 4 for its size in the bundle: 72 bytes, so 22 such
  // bones already need 1,584.
  ASSERT_GE(datagrams.size(), 2u);
  std::vector<DecodedOscMessage> all;
  for (const auto& d : datagrams) {
    ASSERT_TRUE(d.IsBundle);
    EXPECT_LE(d.Bytes.size(), 1200u);
    all.insert(all.end(), d.Messages.begin(), d.Messages.end());
  }
  // The root comes first, then 22 bones, then the two closing messages. The fixed indices 23 and
  // 24 below rely on this order across the bundles.
  ASSERT_EQ(all.size(), 1u + 22u + 2u);
  EXPECT_EQ(all[0].Address, "/VMC/Ext/Root/Pos");
  EXPECT_EQ(all[0].Types, "sfffffff");
  EXPECT_EQ(all[0].Str(0), "root");
  EXPECT_EQ(all[0].Float(7), 1.0f);
  std::set<std::string> bones;
  for (std::size_t i = 1; i <= 22; ++i) {
    EXPECT_EQ(all[i].Address, "/VMC/Ext/Bone/Pos");
    EXPECT_EQ(all[i].Types, "sfffffff");
    bones.insert(all[i].Str(0));
  }
  for (const char* name : {"Hips", "Spine", "Chest", "UpperChest", "Neck", "Head", "LeftUpperArm", "RightHand",
                           "LeftToes", "RightUpperLeg"}) {
    EXPECT_TRUE(bones.contains(name)) << name;
  }
  const DecodedOscMessage& status = all[23];
  EXPECT_EQ(status.Address, "/VMC/Ext/OK");
  EXPECT_EQ(status.Types, "iiii");
  EXPECT_EQ((std::array{status.Int(0), status.Int(1), status.Int(2), status.Int(3)}), (std::array{1, 3, 0, 1}));
  EXPECT_EQ(all[24].Address, "/VMC/Ext/T");
  EXPECT_EQ(all[24].Types, "f");
}

TEST_F(OscFormatsTest, Format5MapsASolvedAvatarThroughTheRigMapping) {
  // An avatar whose rig follows the system skeleton: each keypoint sits on its linked bone.
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> joints;
  // Turns the mapping asset around into a lookup from joint type and keypoint to skeleton bone,
  // which the solver stub below answers from. If a pair occurs twice, the later link wins.
  for (const RigJointEntry& entry : RigMappingAsset::Instance().Joints()) {
    for (const RigJointLink& link : entry.Links()) joints[{entry.JointType(), link.Keypoint()}] = link.LinkedId();
  }
  OscSolvedAvatarSource source;
  source.Rig = rig;
  source.Record.Name = "avatar";
  source.Record.ExportNames = rig->Names;
  // The stub answers -1 for a pair without a link. It captures the map by reference, so the map
  // has to outlive the snapshot's construction.
  source.Solver.FindJointBone = [&](std::int32_t type, std::int32_t keypoint) {
    const auto at = joints.find({type, keypoint});
    return at == joints.end() ? -1 : at->second;
  };
  Use(5);
  Send(OscFrameScratch::FromSolvedAvatar(source));
  std::map<std::string, const DecodedOscMessage*> bones;
  const auto messages = receiver.DrainMessages();
  for (const DecodedOscMessage& m : messages) {
    // The map keeps pointers into messages, so that vector must be a named local and stay
    // unchanged while bones is in use.
    if (m.Address == "/VMC/Ext/Bone/Pos") bones[m.Str(0)] = &m;
  }
  for (const char* name : {"Hips", "Spine", "Chest", "UpperChest", "Neck", "Head"}) {
    EXPECT_TRUE(bones.contains(name)) << name;
  }
  // Spine (skeleton bone 2) has a mapped parent: its own local pose goes out.
  ASSERT_TRUE(bones.contains("Spine"));
  // Argument 0 is the name, so the position starts at 1. Unlike format 4, x is neither negated nor
  // scaled here.
  EXPECT_FLOAT_EQ(bones["Spine"]->Float(1), rig->Positions[2].x);
  EXPECT_EQ(messages.back().Address, "/VMC/Ext/T");
}

TEST_F(OscFormatsTest, Format5GivesAShortSpineOnlyItsFirstNameAndABoneClaimedTwiceToTheLowerProtocolBone) {
  using S = SkeletonDefinition;
  std::map<std::pair<std::int32_t, std::int32_t>, std::int32_t> joints;
  for (const RigJointEntry& entry : RigMappingAsset::Instance().Joints()) {
    for (const RigJointLink& link : entry.Links()) joints[{entry.JointType(), link.Keypoint()}] = link.LinkedId();
  }
  // A spine of one bone between the hips and the head, which the left arm's ancestry reaches.
  rig->Parents[S::Head] = S::Spine;
  rig->Parents[S::LeftShoulder] = S::Spine;
  OscSolvedAvatarSource source;
  source.Rig = rig;
  source.Record.Name = "avatar";
  source.Record.ExportNames = rig->Names;
  // Every keypoint of the left forearm lands on the upper arm's bone as well.
  source.Solver.FindJointBone = [&](std::int32_t type, std::int32_t keypoint) {
    const auto at = joints.find({type, keypoint});
    if (at == joints.end()) return -1;
    // Upper arm and forearm now resolve to the same rig bone, S::LeftArm, which makes two protocol
    // bones compete for it.
    return at->second == S::LeftForeArm ? S::LeftArm : at->second;
  };
  Use(5);
  Send(OscFrameScratch::FromSolvedAvatar(source));
  std::set<std::string> bones;  // the protocol bones sent
  for (const DecodedOscMessage& m : receiver.DrainMessages()) {
    if (m.Address == "/VMC/Ext/Bone/Pos") bones.insert(m.Str(0));
  }
  EXPECT_TRUE(bones.contains("Spine"));
  // With one bone between hips and head there is nothing left for the other spine names, and they
  // are left out instead of repeating the same pose.
  for (const char* name : {"Chest", "UpperChest", "Neck"}) EXPECT_FALSE(bones.contains(name)) << name;
  EXPECT_TRUE(bones.contains("Head"));
  // "Lower" in the test's name means the order of the protocol bones, not LeftLowerArm: the upper
  // arm keeps the shared bone and the forearm is not sent.
  EXPECT_TRUE(bones.contains("LeftUpperArm"));
  EXPECT_FALSE(bones.contains("LeftLowerArm"));
}

TEST_F(OscFormatsTest, Format3SendsNamedMessagesAndRefusesASolvedAvatar) {
  Use(3);
  Send(PosedSnapshot(rig));
  const auto datagrams = receiver.Drain();
  // This format does not bundle: each message is a datagram of its own, with the root first.
  ASSERT_EQ(datagrams.size(), 23u);
  for (const auto& d : datagrams) {
    EXPECT_FALSE(d.IsBundle);
    EXPECT_EQ(d.Messages.at(0).Types, "ssfffffffi");
    EXPECT_EQ(d.Messages.at(0).Str(0), "character");
  }
  EXPECT_EQ(datagrams[0].Messages[0].Str(1), "Root");

  // Calls the streamer directly because Send would report the expected error as a failure.
  streamer.SendFrameByFormat(SolvedSnapshot(rig));
  EXPECT_NE(AppState::LastStreamError, nullptr);
  // A refused frame also switches the streaming activity off, and the count stays at the 1 of the
  // posed frame before it.
  EXPECT_FALSE(AppState::ActivityRunning);
  EXPECT_EQ(AppState::SentFrameCount, 1);
  EXPECT_TRUE(receiver.DrainRaw().empty());
}

// A bone takes at least 89 bytes (its 64 bytes of values, its name and 17 type tags), so 1,200
// bytes hold 12 short-named bones with the header: 23 bones go out as 12 + 11.
TEST_F(OscFormatsTest, Formats2And8CutTheLayoutIntoChunksOfOneFrame) {
  for (const std::int32_t format : {2, 8}) {
    SCOPED_TRACE(format);
    Use(format);
    auto chain = MemoryRig::Make(23);
    chain->Rotations[3] = {std::numeric_limits<float>::quiet_NaN(), 0, 0, 1};
    auto snapshot = SolvedSnapshot(chain);
    // The NaN component would be refused by the frame check; the layout's own rule is tested
    // on the sender directly.
    OscSender client("127.0.0.1", receiver.Port());
    // The same pose is sent as frames 7 and 8, so any difference in the identifiers checked below
    // comes from the frame and not from the content.
    streamer.SendLayout(*snapshot, 7, client);
    streamer.SendLayout(*snapshot, 8, client);
    const auto datagrams = receiver.Drain();
    ASSERT_EQ(datagrams.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
      const DecodedOscMessage& m = datagrams[i].Messages.at(0);
      EXPECT_LE(datagrams[i].Bytes.size(), 1200u);
      EXPECT_EQ(m.Address, OscProtocol::kLayoutAddress);
      EXPECT_EQ(m.Str(0).size(), 32u);
      EXPECT_EQ(m.Int(3), 2);                        // chunks
      // Datagrams 0 and 1 belong to frame 7, 2 and 3 to frame 8, so the chunk index is i % 2.
      EXPECT_EQ(m.Int(4), static_cast<int>(i % 2));  // chunk index
      EXPECT_EQ(m.Int(5), 23);
      EXPECT_EQ(m.Int(6), i % 2 == 0 ? 12 : 11);
    }
    // The 32-character text is shared by the chunks of one frame and differs between frames, so
    // chunks of different frames can be told apart.
    EXPECT_EQ(datagrams[0].Messages[0].Str(0), datagrams[1].Messages[0].Str(0));
    EXPECT_NE(datagrams[0].Messages[0].Str(0), datagrams[2].Messages[0].Str(0));
    // Bone 3's NaN x of its rotation goes out as 0, the rest of the bone unchanged.
    const DecodedOscMessage& m = datagrams[0].Messages[0];
    // Seven header arguments come first, then 17 per bone, so bone 3 starts at 7 + 51 = 58. Its
    // floats begin three arguments later; the rotation's x is the eighth of them, argument 68, and
    // w is argument 71.
    const std::size_t bone3 = 7 + 3 * 17;
    EXPECT_EQ(m.Int(bone3), 3);
    EXPECT_EQ(m.Int(bone3 + 1), 2);
    EXPECT_EQ(m.Float(bone3 + 3 + 7), 0.0f);
    EXPECT_EQ(m.Float(bone3 + 3 + 10), 1.0f);
  }
}

TEST_F(OscFormatsTest, Format9DescribesOnChangeAndEveryTenthFrame) {
  Use(9);
  std::vector<std::size_t> described;
  // Eleven frames are the fewest that show both the first description and the next regular one at
  // frame 10.
  for (int frame = 0; frame <= 10; ++frame) {
    Send(PosedSnapshot(rig));
    const auto messages = receiver.DrainMessages();
    for (const DecodedOscMessage& m : messages) {
      rapidjson::Document json;
      json.Parse(m.Str(0).c_str());
      ASSERT_FALSE(json.HasParseError()) << m.Str(0);
      EXPECT_EQ(json["frame"].GetInt(), frame);
      if (m.Address == OscProtocol::kDescriptionAddress) {
        described.push_back(static_cast<std::size_t>(frame));
        EXPECT_EQ(json["bones"].Size(), 25u);
      } else {
        ASSERT_EQ(m.Address, OscProtocol::kPoseAddress);
        ASSERT_EQ(json["pose"].Size(), 25u);
        EXPECT_EQ(json["pose"][24][0].GetInt(), 24);
      }
    }
  }
  // The bone names never change in this loop, so only the first frame and the ten-frame rule cause
  // a description.
  EXPECT_EQ(described, (std::vector<std::size_t>{0, 10}));
}

// With point clouds on, the point-cloud job takes a frame index before every pose frame (as the
// controller does: count += 1, send the cloud with the new count), so the pose frames carry the
// odd indices 1, 3, 5, ... and none is a multiple of ten. The descriptions still come with pose
// messages 0, 10 and 20 (frame indices 1, 21 and 41), the frame numbers unchanged.
TEST_F(OscFormatsTest, Format9DescribesEveryTenthPoseWhilePointCloudsStream) {
  Use(9);
  const std::vector<engine::Vector3> cloud{{0.5f, 1.0f, 2.0f}};
  std::vector<int> describedFrames;
  std::vector<int> poseFrames;
  std::size_t clouds = 0;
  for (int pose = 0; pose <= 20; ++pose) {
    // Each turn raises the count twice, here and inside Send. Pose 0 goes out as frame 1 and
    // leaves the count at 2, pose 1 goes out as frame 3, and so on.
    AppState::SentFrameCount += 1;
    streamer.SendPointCloud(cloud, AppState::SentFrameCount);
    Send(PosedSnapshot(rig));
    for (const DecodedOscMessage& m : receiver.DrainMessages()) {
      // A cloud message starts with integers, so reading its argument 0 as text further down would
      // throw.
      if (m.Address == OscProtocol::kPointCloudAddress) {
        ++clouds;
        continue;
      }
      rapidjson::Document json;
      json.Parse(m.Str(0).c_str());
      ASSERT_FALSE(json.HasParseError()) << m.Str(0);
      (m.Address == OscProtocol::kDescriptionAddress ? describedFrames : poseFrames).push_back(json["frame"].GetInt());
    }
  }
  EXPECT_EQ(clouds, 21u);
  ASSERT_EQ(poseFrames.size(), 21u);
  for (int k = 0; k < 21; ++k) EXPECT_EQ(poseFrames[static_cast<std::size_t>(k)], 2 * k + 1);
  EXPECT_EQ(describedFrames, (std::vector<int>{1, 21, 41}));

  // A renamed bone is described at once, and the next regular one is ten poses after that.
  describedFrames.clear();
  for (int pose = 0; pose <= 14; ++pose) {
    auto snapshot = PosedSnapshot(rig);
    // Only this snapshot is renamed, not the rig, so pose 4 carries the old name again and counts
    // as a second change. Each change restarts the count of ten; without that the next description
    // would come at frame 51 instead of 56.
    if (pose == 3) snapshot->BoneNames[1] = "Renamed";
    Send(snapshot);
    for (const DecodedOscMessage& m : receiver.DrainMessages()) {
      if (m.Address != OscProtocol::kDescriptionAddress) continue;
      rapidjson::Document json;
      json.Parse(m.Str(0).c_str());
      describedFrames.push_back(json["frame"].GetInt());
    }
  }
  // Poses continue at frame 42 (the cloud loop ended at 41); the rename at frame 45 and the name
  // back at frame 46 are both changes; ten pose messages after frame 46 is frame 56.
  EXPECT_EQ(describedFrames, (std::vector<int>{45, 46, 56}));
}

TEST_F(OscFormatsTest, Format9RoundsToFiveDecimals) {
  // 0.000004 is 0.4 units of the fifth decimal and rounds to 0. In the last case 4.712389 is
  // 471238.9 such units and becomes 4.71239. NaN has to become 0 because JSON has no way to write
  // it.
  EXPECT_EQ(OscStreamer::RoundForJson(0.000004f), 0.0f);
  EXPECT_EQ(OscStreamer::RoundForJson(2.5f), 2.5f);
  EXPECT_EQ(OscStreamer::RoundForJson(std::numeric_limits<float>::quiet_NaN()), 0.0f);
  EXPECT_NEAR(OscStreamer::RoundForJson(4.712389f), 4.71239f, 1e-6);
}

TEST_F(OscFormatsTest, Format11SendsTrackersHeadAndHandsOnlyForAPosedCharacter) {
  Use(11);
  AppState::Settings->OscHost = "203.0.113.9";  // ignored: format 11 goes to the companion's port
  const OscEndpoint target = OscStreamer::GetTarget();
  EXPECT_EQ(target.Host, "127.0.0.1");
  EXPECT_EQ(target.Port, 39580);
  // The target's port is fixed, so the poses are sent through a sender of the test's own, aimed at
  // the receiver.
  OscSender client("127.0.0.1", receiver.Port());
  OscStreamer::CompanionCheckRequested = true;
  streamer.SendTrackerPoses(*PosedSnapshot(rig), client);
  const auto messages = receiver.DrainMessages();
  // Eight trackers, the requested check, then head and hands. The check is sent once per request:
  // sending it clears the flag.
  ASSERT_EQ(messages.size(), 8u + 1u + 2u);
  for (int t = 0; t < 8; ++t) EXPECT_EQ(messages[static_cast<std::size_t>(t)].Int(0), t);
  EXPECT_EQ(messages[8].Address, OscProtocol::kCheckAddress);
  EXPECT_EQ(messages[9].Address, OscProtocol::kHeadAddress);
  EXPECT_EQ(messages[10].Address, OscProtocol::kHandsAddress);
  EXPECT_FALSE(OscStreamer::CompanionCheckRequested);

  OscStreamer::CompanionCheckRequested = true;
  streamer.SendTrackerPoses(*SolvedSnapshot(rig), client);
  EXPECT_TRUE(receiver.DrainRaw().empty());
  // A solved avatar sends nothing at all, so the request stays pending for a later posed frame.
  EXPECT_TRUE(OscStreamer::CompanionCheckRequested);
  // The flag is static and outlives the fixture, so it is cleared by hand to keep it out of later
  // tests.
  OscStreamer::CompanionCheckRequested = false;
}

TEST_F(OscFormatsTest, Format1PacketLayout) {
  auto two = MemoryRig::Make(2);
  two->Positions[0] = {0, 0, 0};
  two->Positions[1] = {0.1f, 0.2f, 0.3f};
  AppState::Settings->RotationOffset = {0, 0, 0};
  Use(1);
  Send(PosedSnapshot(two));
  const auto datagrams = receiver.DrainRaw();
  ASSERT_EQ(datagrams.size(), 1u);
  const auto& b = datagrams[0];
  auto i32 = [&](std::size_t at) {
    std::int32_t v;
    // The names have variable length, so fields can start at any offset, and memcpy reads them
    // without an alignment requirement. The value is taken in the host's byte order, not OSC's
    // big-endian one.
    std::memcpy(&v, b.data() + at, 4);
    return v;
  };
  auto f32 = [&](std::size_t at) { return std::bit_cast<float>(i32(at)); };
  // The leading length counts the bytes after itself. Here the packet is 4 + 10 + 8 + 2 * (6 + 40)
  // = 114 bytes, so it holds 110.
  EXPECT_EQ(i32(0), static_cast<std::int32_t>(b.size()) - 4);
  ASSERT_EQ(b[4], 9);  // "character"
  std::size_t at = 5 + 9;
  EXPECT_EQ(i32(at), 0);
  EXPECT_EQ(i32(at + 4), 2);
  at += 8;
  at += 1 + 5;  // "Bone0"
  at += 40;     // bone 0's record
  at += 1 + 5;  // "Bone1"
  // Positions are scaled by 100 as in format 4, but x keeps its sign: 0.1 becomes 10.
  EXPECT_NEAR(f32(at), 10.0f, 1e-4);
  EXPECT_NEAR(f32(at + 4), 20.0f, 1e-4);
  EXPECT_NEAR(f32(at + 8), 30.0f, 1e-4);
  EXPECT_EQ(at + 40, b.size());
}

TEST_F(OscFormatsTest, Format1RefusesBadNames) {
  Use(1);
  auto twin = MemoryRig::Make(3);
  // The two names differ only in case, and that is enough for a refusal: names must be unique
  // without regard to case.
  twin->Names = {"Bone0", "Arm", "ARM"};
  OscSnapshotSource source;
  source.Tag = 1;
  source.First = {twin, twin->Names};
  streamer.SendFrameByFormat(std::make_shared<OscFrameScratch>(source));
  EXPECT_NE(AppState::LastStreamError, nullptr);
  EXPECT_TRUE(receiver.DrainRaw().empty());
  // The size includes the length prefix: one byte up to 127 characters, giving 128, and two bytes
  // from 128 on, giving 130.
  EXPECT_EQ(OscStreamer::EncodedTextSize(std::string(127, 'a')), 128);
  EXPECT_EQ(OscStreamer::EncodedTextSize(std::string(128, 'a')), 130);
}

TEST_F(OscFormatsTest, PointCloudChunksByFormat) {
  // 152 points fill two messages of 76 exactly in format 2, and one of 100 plus a rest of 52 in
  // format 0, so both a full and a partial last chunk are covered.
  std::vector<engine::Vector3> points(152, engine::Vector3(1, 2, 3));
  struct Case {
    std::int32_t format;
    std::vector<std::int32_t> chunks;
  };
  for (const Case& c : {Case{2, {76, 76}}, Case{0, {100, 52}}}) {
    Use(c.format);
    streamer.SendPointCloud(points, 42);
    const auto messages = receiver.DrainMessages();
    ASSERT_EQ(messages.size(), c.chunks.size());
    for (std::size_t i = 0; i < messages.size(); ++i) {
      EXPECT_EQ(messages[i].Int(0), 42);
      EXPECT_EQ(messages[i].Int(1), 152);
      EXPECT_EQ(messages[i].Int(2), static_cast<std::int32_t>(i));
      EXPECT_EQ(messages[i].Int(3), static_cast<std::int32_t>(c.chunks.size()));
      EXPECT_EQ(messages[i].Int(4), c.chunks[i]);
      // Five integers lead each chunk, then x, y and z per point: 76 points make 233 arguments.
      EXPECT_EQ(messages[i].Args.size(), 5u + 3u * static_cast<std::size_t>(c.chunks[i]));
    }
  }
  // An empty cloud still sends one message with just the five integers, so a receiver learns that
  // there are no points.
  streamer.SendPointCloud({}, 1);
  const auto empty = receiver.DrainMessages();
  ASSERT_EQ(empty.size(), 1u);
  EXPECT_EQ(empty[0].Types, "iiiii");

  // Unlike a frame, a bad cloud throws to the caller, and the text names the point's index. The
  // points are checked before the first send: not even the second chunk, which has no bad point,
  // goes out.
  points[7].y = std::numeric_limits<float>::quiet_NaN();
  try {
    streamer.SendPointCloud(points, 1);
    ADD_FAILURE() << "sent";
  } catch (const InvalidDataError& error) {
    EXPECT_NE(std::string(error.what()).find('7'), std::string::npos);
  }
  EXPECT_TRUE(receiver.DrainRaw().empty());
}

}  // namespace
}  // namespace appweave
