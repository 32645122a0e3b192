/*
 * Tests sampling, binary encoding and validation of looping motion clips. MakeClip builds a clip
 * in memory, Encode turns it into bytes and Load reads them back, and sampling goes from
 * GetFramePair's indices and fraction to a track's SampleRotation or SamplePosition. The refusal
 * test edits copies of one valid encoding, so its byte offsets depend on the header layout and on
 * the first track's name following it.
 */
#include "app/avatar/LoopingMotionClip.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

#include "app/avatar/ByteWriter.h"
#include "app/foundation/Errors.h"
#include "tests/fixtures/AvatarTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;

// A clip of N frames of interval seconds with one rotation track and one with positions.
LoopingMotionClip MakeClip(int32_t frames, float interval) {
  LoopingMotionClip clip;
  clip.frameInterval = interval;
  clip.frameCount = frames;
  LoopingMotionTrack turning;
  turning.name = "Spine";
  turning.altName = "spine_alt";
  turning.headerVector = {1.0f, 2.0f, 3.0f};
  LoopingMotionTrack moving;
  moving.name = "Hips";
  // The bound is inclusive: a clip of 4 frames stores keys 0 to 4, one more than its frame count.
  // Key k turns "Spine" by 10 * k degrees and lifts "Hips" to height k, which gives the sampling
  // tests easy numbers.
  for (int32_t k = 0; k <= frames; ++k) {
    turning.rotations.push_back(Quaternion::Euler(0.0f, 10.0f * static_cast<float>(k), 0.0f));
    moving.rotations.push_back(Quaternion::identity);
    moving.positions.push_back({0.0f, static_cast<float>(k), 0.0f});
  }
  clip.tracks = {turning, moving};
  return clip;
}

TEST(LoopingMotionClipTest, FramePairsWrapIntoTheLoop) {
  const LoopingMotionClip clip = MakeClip(4, 0.5f);
  struct Case {
    float t;
    int32_t first;
    int32_t second;
    float fraction;
  };
  // The loop lasts 4 * 0.5 = 2 seconds. Time 1.75 is 3.5 frames, hence first 3, fraction 0.5, and
  // second wraps to 0 instead of reaching 4. Time -0.25 wraps to 1.75 and gives the same pair; 2.0
  // and -4.0 are whole loops and land on frame 0.
  for (const Case c : {Case{2.0f, 0, 1, 0.0f}, {1.75f, 3, 0, 0.5f}, {-0.25f, 3, 0, 0.5f}, {0.25f, 0, 1, 0.5f},
                       {-4.0f, 0, 1, 0.0f}}) {
    const auto [pair, fraction] = clip.GetFramePair(c.t);
    EXPECT_EQ(pair.first, c.first) << c.t;
    EXPECT_EQ(pair.second, c.second) << c.t;
    EXPECT_NEAR(fraction, c.fraction, 1e-6f) << c.t;
  }
  EXPECT_FLOAT_EQ(clip.GetDuration(), 2.0f);
  // NaN has no place in the loop and falls back to frame 0 with fraction 0, so no index is derived
  // from it.
  const auto [nanPair, nanFraction] = clip.GetFramePair(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(nanPair.first, 0);
  EXPECT_EQ(nanFraction, 0.0f);
}

TEST(LoopingMotionClipTest, RoundTripQuantisesRotationsAndKeepsPositions) {
  const LoopingMotionClip clip = LoopingMotionClip::Load(LoopingMotionClip::Encode(MakeClip(4, 0.5f)));
  EXPECT_FLOAT_EQ(clip.frameInterval, 0.5f);
  ASSERT_EQ(clip.tracks.size(), 2u);
  const LoopingMotionTrack& spine = clip.FindTrack("Spine");
  EXPECT_EQ(spine.altName, "spine_alt");
  EXPECT_TRUE(test_support::Near(spine.headerVector, {1.0f, 2.0f, 3.0f}));
  EXPECT_FALSE(spine.HasPositions());
  ASSERT_EQ(spine.rotations.size(), 5u);
  // Keys 1 and 2 are 10 and 20 degrees, so halfway is 15; the tolerance leaves room for the loss
  // from 16-bit storage.
  EXPECT_TRUE(test_support::SameRotation(spine.SampleRotation({1, 2}, 0.5f), Quaternion::Euler(0.0f, 15.0f, 0.0f), 1e-6f));
  const LoopingMotionTrack& hips = clip.FindTrack("Hips");
  EXPECT_TRUE(hips.HasPositions());
  // Clamped to 1, the fraction yields key 0 at height 0; unclamped it would extrapolate to 3 + 2 *
  // (0 - 3) = -3.
  EXPECT_TRUE(test_support::Near(hips.SamplePosition({3, 0}, 2.0f), {0.0f, 0.0f, 0.0f}));  // fraction clamped
  EXPECT_THROW(clip.FindTrack("Head"), InvalidOperationError);
  // Five keys end at index 4, so the second index of this pair is out of range.
  EXPECT_THROW((void)hips.SampleRotation({4, 5}, 0.0f), IndexError);
}

TEST(LoopingMotionClipTest, StoredComponentsDecodeAsTheFormatSays) {
  ByteWriter out;
  out.Write<uint32_t>(LoopingMotionClip::kMagic);
  out.Write<float>(0.1f);
  out.Write<int32_t>(1);
  // One track; the frame count of 1 written before it means two rotation keys follow, each as four
  // 16-bit integers.
  out.Write<int32_t>(1);
  out.WriteString("Zero");
  out.WriteString("");
  for (int i = 0; i < 3; ++i) out.Write<float>(0.0f);
  out.Write<uint8_t>(0);
  for (int i = 0; i < 4; ++i) out.Write<int16_t>(0);  // four zeros: identity
  for (int16_t c : {int16_t{-32768}, int16_t{0}, int16_t{0}, int16_t{0}}) out.Write<int16_t>(c);
  const LoopingMotionClip clip = LoopingMotionClip::Load(out.Bytes());
  EXPECT_TRUE(test_support::SameRotation(clip.tracks[0].rotations[0], Quaternion::identity));
  EXPECT_FLOAT_EQ(clip.tracks[0].rotations[1].x, -1.0f);  // -32768 / 32767 normalised
}

TEST(LoopingMotionClipTest, BadClipsAreRefusedAtEveryTruncation) {
  const std::vector<uint8_t> bytes = LoopingMotionClip::Encode(MakeClip(3, 0.25f));
  // Each proper prefix is tried, so the cut falls inside every field in turn. The base error type
  // is expected because the kind of failure may depend on where the bytes stop.
  for (size_t length = 0; length < bytes.size(); ++length) {
    EXPECT_THROW(LoopingMotionClip::Load(std::span(bytes).first(length)), AppError) << length;
  }
  auto withTrailing = bytes;
  withTrailing.push_back(0);
  EXPECT_THROW(LoopingMotionClip::Load(withTrailing), InvalidDataError);
  auto wrongMagic = bytes;
  wrongMagic[3] = '2';
  EXPECT_THROW(LoopingMotionClip::Load(wrongMagic), InvalidDataError);

  struct Header {
    float interval;
    int32_t frames;
    int32_t tracks;
  };
  for (const Header h : {Header{0.0f, 3, 1}, {std::numeric_limits<float>::infinity(), 3, 1},
                         {std::numeric_limits<float>::quiet_NaN(), 3, 1}, {-0.1f, 3, 1}, {0.25f, 0, 1},
                         {0.25f, -5, 1}, {0.25f, 3, -1}, {0.25f, INT32_MAX, 1}, {0.25f, 3, INT32_MAX}}) {
    auto edited = bytes;
    // The interval, frame count and track count sit at offsets 4, 8 and 12, after the four-byte
    // magic. memcpy writes them without needing aligned storage.
    std::memcpy(edited.data() + 4, &h.interval, 4);
    std::memcpy(edited.data() + 8, &h.frames, 4);
    std::memcpy(edited.data() + 12, &h.tracks, 4);
    EXPECT_THROW(LoopingMotionClip::Load(edited), AppError) << h.interval << " " << h.frames << " " << h.tracks;
  }
  // A length prefix of six bytes.
  auto longPrefix = bytes;
  // Offset 16 is the first track's name prefix. Each 0xFF has its high bit set, which marks the
  // prefix as continuing, so five of them run on into a sixth byte.
  std::memset(longPrefix.data() + 16, 0xFF, 5);
  EXPECT_THROW(LoopingMotionClip::Load(longPrefix), InvalidDataError);
}

}  // namespace
}  // namespace appweave
