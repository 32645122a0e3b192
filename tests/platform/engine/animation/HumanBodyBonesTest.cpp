/*
 * Pins a sample of bones to fixed integers and exact names, and checks that looking up a name and
 * parsing it undo each other.
 */
#include "platform/engine/animation/HumanBodyBones.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(HumanBodyBonesTest, ValuesAndNamesAreTheEnginesOwn) {
  struct Case {
    HumanBodyBones bone;
    int value;
    const char* name;
  };
  for (const Case c : {Case{HumanBodyBones::Hips, 0, "Hips"}, Case{HumanBodyBones::Neck, 9, "Neck"},
                       Case{HumanBodyBones::LeftToes, 19, "LeftToes"},
                       Case{HumanBodyBones::LeftThumbProximal, 24, "LeftThumbProximal"},
                       Case{HumanBodyBones::RightThumbProximal, 39, "RightThumbProximal"},
                       Case{HumanBodyBones::RightLittleDistal, 53, "RightLittleDistal"},
                       Case{HumanBodyBones::UpperChest, 54, "UpperChest"}}) {
    EXPECT_EQ(static_cast<int>(c.bone), c.value);
    EXPECT_EQ(HumanBodyBonesName(c.bone), c.name);
    EXPECT_EQ(ParseHumanBodyBones(c.name), c.bone);
  }
  // The end marker is one past UpperChest (54) and is no bone itself: it has no name, and its
  // identifier does not parse below.
  EXPECT_EQ(static_cast<int>(HumanBodyBones::LastBone), 55);
  EXPECT_EQ(HumanBodyBonesName(HumanBodyBones::LastBone), "");
  // A value below the range gives an empty name, like the end marker.
  EXPECT_EQ(HumanBodyBonesName(static_cast<HumanBodyBones>(-1)), "");
  // Matching is case-sensitive: "Hips" parses, "hips" does not.
  EXPECT_FALSE(ParseHumanBodyBones("hips"));
  EXPECT_FALSE(ParseHumanBodyBones("LastBone"));
}

}  // namespace
}  // namespace engine
