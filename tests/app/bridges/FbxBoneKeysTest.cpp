#include "app/bridges/FbxBoneKeys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;

constexpr float kRotationThresholdDeg = 0.05f;
constexpr float kPositionThreshold = 0.001f;

// A bone turning about x by angle(f) degrees and moving along x by position(f); the Euler track
// holds the angle on its X channel as the FBX curves would.
FbxBoneTrack Track(std::size_t frames, const std::function<float(std::size_t)>& angle,
                   const std::function<float(std::size_t)>& position) {
  FbxBoneTrack track;
  for (std::size_t f = 0; f < frames; ++f) {
    track.euler.emplace_back(angle(f), 0.0f, 0.0f);
    track.rotations.push_back(Quaternion::AngleAxis(angle(f), Vector3::right));
    if (position) track.positions.emplace_back(position(f), 0.0f, 0.0f);
  }
  return track;
}

// Value v held for three frames, then the next: what the tracking service's repeated frames give.
float Held(std::size_t f, float step) { return static_cast<float>(f / 3) * step; }

TEST(FbxBoneKeysTest, KeysBoundEveryHoldAndBridgeWhatInterpolates) {
  struct Case {
    const char* name;
    FbxBoneTrack track;
    std::vector<std::uint32_t> expected;
  } cases[] = {
      // A hold ends with a key before each jump: a key on the jump alone would drag the held
      // frames a third and two thirds of the way into it.
      {"held positions, 1 m jumps", Track(9, [](std::size_t) { return 0.0f; }, [](std::size_t f) { return Held(f, 1.0f); }),
       {0, 2, 3, 5, 6, 8}},
      {"held rotations, 10 degree jumps", Track(9, [](std::size_t f) { return Held(f, 10.0f); }, nullptr), {0, 2, 3, 5, 6, 8}},
      // Steady motion on a line (and a turn of 10 degrees about one axis, whose quaternion blend
      // errs by 0.0012 degrees at most) needs only its ends.
      {"steady slide and turn", Track(1000, [](std::size_t f) { return 0.01f * static_cast<float>(f); },
                                      [](std::size_t f) { return 0.0001f * static_cast<float>(f); }),
       {0, 999}},
      {"still bone", Track(5000, [](std::size_t) { return 3.0f; }, [](std::size_t) { return 0.2f; }), {0, 4999}},
      // A corner: still, then moving on at 2.5 mm per frame; the last still frame is needed.
      {"corner", Track(7, [](std::size_t) { return 0.0f; },
                       [](std::size_t f) { return f < 3 ? 0.0f : 0.0025f * static_cast<float>(f - 2); }),
       {0, 2, 6}},
      {"one frame", Track(1, [](std::size_t) { return 1.0f; }, nullptr), {0}},
      {"two frames", Track(2, [](std::size_t f) { return Held(f, 1.0f); }, nullptr), {0, 1}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FbxBoneKeys::Select(c.track, kRotationThresholdDeg, kPositionThreshold), c.expected) << c.name;
  }
}

TEST(FbxBoneKeysTest, ThresholdsBoundTheErrorsLeftBetweenKeys) {
  // Three held frames and a jump j: keys on the first and the jumping frame alone leave errors
  // j/3 and 2j/3 on the held frames, so the hold's last frame is keyed once 2j/3 reaches the
  // threshold (j of 1.5 thresholds).
  const std::vector<std::uint32_t> bridged{0, 3};
  const std::vector<std::uint32_t> kept{0, 2, 3};
  const auto positions = [](float jump) {
    return Track(4, [](std::size_t) { return 0.0f; }, [jump](std::size_t f) { return Held(f, jump); });
  };
  EXPECT_EQ(FbxBoneKeys::Select(positions(0.0014f), kRotationThresholdDeg, kPositionThreshold), bridged);
  EXPECT_EQ(FbxBoneKeys::Select(positions(0.0016f), kRotationThresholdDeg, kPositionThreshold), kept);
  const auto rotations = [](float jump) { return Track(4, [jump](std::size_t f) { return Held(f, jump); }, nullptr); };
  EXPECT_EQ(FbxBoneKeys::Select(rotations(0.07f), kRotationThresholdDeg, kPositionThreshold), bridged);
  EXPECT_EQ(FbxBoneKeys::Select(rotations(0.08f), kRotationThresholdDeg, kPositionThreshold), kept);
  // A threshold of 0 keys every frame, as a key after any change always did.
  EXPECT_EQ(FbxBoneKeys::Select(rotations(0.0f), 0.0f, 0.0f), (std::vector<std::uint32_t>{0, 1, 2, 3}));
}

TEST(FbxBoneKeysTest, ASteadyTurnIsKeyedForQuaternionBlendingReaders) {
  // 180 degrees about x at 0.2 degrees per frame: linear on the Euler channel, but a reader that
  // blends quaternions between keys far apart cuts the turn short: the normalised blend of two
  // keys d degrees apart errs by 0.0012 (d / 10)^3 degrees at most, so keys 34.4 degrees (172
  // frames) apart stay within 0.05 degrees and 34.6 degrees do not.
  const FbxBoneTrack track = Track(901, [](std::size_t f) { return 0.2f * static_cast<float>(f); }, nullptr);
  EXPECT_EQ(FbxBoneKeys::Select(track, kRotationThresholdDeg, kPositionThreshold),
            (std::vector<std::uint32_t>{0, 172, 344, 516, 688, 860, 900}));
}

}  // namespace
}  // namespace appweave
