/*
 * Pins down the skeleton tables that get_skeleton_def hands out by type number, and the flat
 * postprocessor_skeleton_* functions that answer the same questions by index. The tests cover
 * which table a type selects, the shape of each joint tree, the joints named by role, and the
 * answers for indices out of range. A last test builds the finger table into a separate object and
 * compares it with the shared one.
 */
#include "clipwright/postprocessor/skeleton_def.h"

#include <gtest/gtest.h>

#include <string>

#include "clipwright/postprocessor/postprocessor_api.h"

namespace clipwright {
namespace {

// The returned table reports its own type, not the one asked for: asking for 7 gives a table whose
// type is 0. The flag is 1 for unknown types too, so it does not tell a caller that a fallback
// took place.
TEST(ClipwrightSkeletonDef, TypeSelectsTableAndUnknownTypesFallBackToType0) {
  struct Case {
    std::int32_t type;
    std::int32_t reported_type;
    std::int32_t joints;
    const char* name;
  };
  const Case cases[] = {{0, 0, 22, "Optitrack22"},  {1, 1, 25, "Vicon25"},
                        {2, 2, 55, "ViconFingers55"}, {7, 0, 22, "Optitrack22"},
                        {-1, 0, 22, "Optitrack22"},  {9, 0, 22, "Optitrack22"}};
  for (const Case& c : cases) {
    const SkeletonDef& def = get_skeleton_def(c.type);
    EXPECT_EQ(def.type, c.reported_type) << c.type;
    EXPECT_EQ(def.joint_count, c.joints) << c.type;
    EXPECT_STREQ(def.name, c.name) << c.type;
    EXPECT_STREQ(postprocessor_skeleton_name(c.type), c.name) << c.type;
    EXPECT_EQ(postprocessor_skeleton_flag(c.type), 1) << c.type;
  }
}

TEST(ClipwrightSkeletonDef, EveryTableIsATreeRootedAtEntityWithHipsAndValidRoles) {
  for (std::int32_t type = 0; type < 3; ++type) {
    const SkeletonDef& def = get_skeleton_def(type);
    // Must hold before the loop below indexes parents by joint number, hence an assertion that
    // ends the test.
    ASSERT_EQ(def.parents.size(), static_cast<std::size_t>(def.joint_count));
    EXPECT_STREQ(def.joint_names[0], "Entity");
    EXPECT_EQ(def.parents[0], -1);
    EXPECT_STREQ(def.joint_names[1], "Hips");
    EXPECT_EQ(def.parents[1], 0);
    // Each parent comes before its child, so one pass in ascending order meets a parent before its
    // children. It also rules out cycles and leaves joint 0 as the single root.
    for (std::int32_t j = 1; j < def.joint_count; ++j) {
      EXPECT_GE(def.parents[static_cast<std::size_t>(j)], 0) << type << " joint " << j;
      EXPECT_LT(def.parents[static_cast<std::size_t>(j)], j) << type << " joint " << j;
    }
    // Role joints carry the names their roles say, and the toes hang off the feet.
    EXPECT_STREQ(def.joint_names[def.left_toe], "LeftToeBase");
    EXPECT_STREQ(def.joint_names[def.right_toe], "RightToeBase");
    EXPECT_STREQ(def.joint_names[def.left_foot], "LeftFoot");
    EXPECT_STREQ(def.joint_names[def.right_foot], "RightFoot");
    EXPECT_EQ(def.parents[static_cast<std::size_t>(def.left_toe)], def.left_foot);
    EXPECT_EQ(def.parents[static_cast<std::size_t>(def.right_toe)], def.right_foot);
    EXPECT_STREQ(def.joint_names[def.left_hand], "LeftHand");
    EXPECT_STREQ(def.joint_names[def.right_hand], "RightHand");
    EXPECT_EQ(def.parents[static_cast<std::size_t>(def.left_hand)], def.left_forearm);
    EXPECT_EQ(def.parents[static_cast<std::size_t>(def.right_forearm)], def.right_arm);
    // Slot 0 of each hand list is the hand joint itself, in every table; slots 1 to 15 are for
    // fingers and hold -1 where the skeleton has none, so check has_fingers before using them as
    // indices.
    EXPECT_EQ(def.left_hand_joints[0], def.left_hand);
    EXPECT_EQ(def.right_hand_joints[0], def.right_hand);
    EXPECT_EQ(def.has_fingers, type == 2);
    for (int i = 1; i < 16; ++i) {
      if (type == 2) {
        // Fingers hang off the hand or the previous phalanx.
        const std::int32_t j = def.left_hand_joints[i];
        const std::string name = def.joint_names[j];
        // Looks at the start of the name, which is enough to catch a left slot that points at a
        // right-hand joint.
        EXPECT_EQ(name.rfind("LeftHand", 0), 0u) << name;
        EXPECT_EQ(std::string(def.joint_names[def.right_hand_joints[i]]).rfind("RightHand", 0), 0u);
      } else {
        EXPECT_EQ(def.left_hand_joints[i], -1);
        EXPECT_EQ(def.right_hand_joints[i], -1);
      }
    }
  }
}

// Joint 55 of type 2 and joint 22 of type 0 are one past the end. A bad index gives an empty name
// or the parent -2, which keeps it apart from the -1 of a valid root.
TEST(ClipwrightSkeletonDef, FlatQueriesBoundTheirIndices) {
  EXPECT_STREQ(postprocessor_skeleton_joint_name(2, 54), "LeftToeBase");
  EXPECT_STREQ(postprocessor_skeleton_joint_name(2, 12), "RightHand");
  EXPECT_STREQ(postprocessor_skeleton_joint_name(2, 55), "");
  EXPECT_STREQ(postprocessor_skeleton_joint_name(2, -1), "");
  EXPECT_EQ(postprocessor_skeleton_joint_parent(0, 0), -1);
  EXPECT_EQ(postprocessor_skeleton_joint_parent(0, 22), -2);
  EXPECT_EQ(postprocessor_skeleton_joint_parent(2, -5), -2);
  EXPECT_EQ(postprocessor_skeleton_joint_parent(2, 54), 53);
  EXPECT_EQ(postprocessor_skeleton_joint_parent(1, 24), 23);
}

// The builder fills an object owned by the caller. The literal indices matter because comparing
// parents alone would still pass if both tables changed together.
TEST(ClipwrightSkeletonDef, BuiltCopyOfTheFingerTableMatchesTheSharedOne) {
  SkeletonDef copy;
  build_fingers55_skeleton_def(copy);
  const SkeletonDef& shared = get_skeleton_def(2);
  EXPECT_EQ(copy.parents, shared.parents);
  EXPECT_EQ(copy.joint_count, 55);
  EXPECT_EQ(copy.left_toe, 54);
  EXPECT_EQ(copy.right_toe, 50);
  EXPECT_EQ(copy.left_hand_joints[15], 46);
  EXPECT_EQ(copy.right_hand_joints[15], 27);
}

}  // namespace
}  // namespace clipwright
