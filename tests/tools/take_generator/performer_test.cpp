/*
 * Samples a generated performer's poses over time and checks the feet against the floor, the
 * distance walked and the turn of the right hand. Performers are built from a gait and a foot
 * slide; pose_at then gives the pose for a time and an added hand turn in radians, and toe_world
 * places a toe of that pose in the world. Lengths are in metres.
 */
#include "tools/take_generator/performer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace clipwright::synth {
namespace {

constexpr double kMm = 0.001;

// Planted feet must really stand on the floor (slipping only by the configured slide), and swing
// feet must leave it: the stages downstream are tested against exactly this.
TEST(Performer, FeetPlantOnTheFloorAndSlideOnlyByTheConfiguredAmount) {
  for (Gait gait : {Gait::kWalk, Gait::kMarch}) {
    for (double slide : {0.0, 0.03}) {
      const Performer performer(gait, slide);
      for (int side = 0; side < 2; ++side) {
        bool in_stance = false;
        Vec3 start{};
        Vec3 last{};
        double max_swing_y = 0.0;
        int stances = 0;
        for (int k = 0; k < 200; ++k) {
          const BodyPose pose = performer.pose_at(k * 0.05, 0.0);
          const Vec3 toe = Performer::toe_world(pose, side);
          if (pose.stance[static_cast<size_t>(side)]) {
            EXPECT_NEAR(toe.y, Performer::kFloorToeY, 0.5 * kMm) << "row " << k;
            if (!in_stance) start = toe;
            last = toe;
            in_stance = true;
          } else {
            // A stance is judged on the first swing row after it, so one still open at row 199 is
            // not counted, nor is one that has ended by 2 s (row 40 at 0.05 s a row).
            if (in_stance && k > 40) {
              const double drift = std::hypot(last.x - start.x, last.z - start.z);
              EXPECT_LE(drift, slide + 1 * kMm);
              // For a slide of 0.03 the drift must lie between 0.018 and 0.031; rows can miss the
              // ends of a stance, so it may measure short.
              if (slide > 0.0) {
                EXPECT_GE(drift, 0.6 * slide);
              }
              ++stances;
            }
            in_stance = false;
            max_swing_y = std::fmax(max_swing_y, toe.y);
          }
        }
        EXPECT_GE(stances, 6);
        EXPECT_GT(max_swing_y, Performer::kFloorToeY + 0.05);
      }
    }
  }
}

TEST(Performer, WalkAdvancesAndMarchStaysInPlace) {
  const Performer walk(Gait::kWalk, 0.0);
  const Performer march(Gait::kMarch, 0.0);
  EXPECT_NEAR(walk.pose_at(10.0, 0.0).local_position[1].z, 7.0, 0.01);
  EXPECT_NEAR(march.pose_at(10.0, 0.0).local_position[1].z, 0.0, 0.01);
}

TEST(Performer, SpinTurnsTheRightHandAboutItsBoneAxis) {
  const Performer p(Gait::kWalk, 0.0);
  const Quat a = p.pose_at(1.0, 0.0).local_rotation[12];
  const Quat b = p.pose_at(1.0, 1.0).local_rotation[12];
  const Quat d = b * conj(a);  // the added turn, applied on the parent side
  // A turn of 1 rad has |w| = cos 0.5 = 0.878. fabs treats q and -q alike, and fmin keeps a w
  // rounded above 1 from turning acos into NaN.
  const double angle = 2.0 * std::acos(std::fmin(1.0, std::fabs(d.w)));
  EXPECT_NEAR(angle, 1.0, 1e-9);
  const Vec3 axis = normalized(Vec3{d.x, d.y, d.z});
  EXPECT_NEAR(std::fabs(axis.x), 1.0, 1e-9);
}

}  // namespace
}  // namespace clipwright::synth
