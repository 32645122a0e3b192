/*
 * Holds the joint names, parent indices and role indices of three fixed skeletons and hands them
 * out by type number. Names and parents are parallel arrays, so the position of a joint in one is
 * its index in the other and in the role fields. The builders copy the parents into a SkeletonDef
 * but only point at the names. get_skeleton_def builds the three tables together on its first call
 * and afterwards returns references to them.
 */
#include "clipwright/postprocessor/skeleton_def.h"

#include <algorithm>
#include <iterator>

namespace clipwright {
namespace {

constexpr const char* kOptitrack22Names[22] = {
    "Entity",       "Hips",          "Spine",        "Spine1",       "Neck",
    "Head",         "LeftShoulder",  "LeftArm",      "LeftForeArm",  "LeftHand",
    "RightShoulder", "RightArm",     "RightForeArm", "RightHand",    "LeftUpLeg",
    "LeftLeg",      "LeftFoot",      "LeftToeBase",  "RightUpLeg",   "RightLeg",
    "RightFoot",    "RightToeBase"};
// Entry i is the parent of the joint named at i: entries 6 and 10, the two shoulders, both hold 3,
// which is Spine1. Inserting a joint shifts every later index, so the parents and the role indices
// in the builder must change with the names.
constexpr std::int32_t kOptitrack22Parents[22] = {-1, 0,  1,  2,  3,  4,  3,  6,  7,  8,  3,
                                                  10, 11, 12, 1,  14, 15, 16, 1,  18, 19, 20};

// Unlike the 22-joint table, this one lists the right arm and leg before the left ones, so role
// indices cannot be carried over between the two.
constexpr const char* kVicon25Names[25] = {
    "Entity",      "Hips",         "Spine",        "Spine1",       "Spine2",
    "Spine3",      "Neck",         "Neck1",        "Head",         "RightShoulder",
    "RightArm",    "RightForeArm", "RightHand",    "LeftShoulder", "LeftArm",
    "LeftForeArm", "LeftHand",     "RightUpLeg",   "RightLeg",     "RightFoot",
    "RightToeBase", "LeftUpLeg",   "LeftLeg",      "LeftFoot",     "LeftToeBase"};
constexpr std::int32_t kVicon25Parents[25] = {-1, 0,  1,  2,  3,  4,  5,  6,  7,  5,  9,  10, 11,
                                              5,  13, 14, 15, 1,  17, 18, 19, 1,  21, 22, 23};

// Joints 0 to 12 match the 25-joint table. The 15 right finger joints inserted after RightHand
// move LeftHand from 16 to 31, and the left fingers then move LeftToeBase from 24 to 54.
constexpr const char* kFingers55Names[55] = {
    "Entity",           "Hips",             "Spine",            "Spine1",
    "Spine2",           "Spine3",           "Neck",             "Neck1",
    "Head",             "RightShoulder",    "RightArm",         "RightForeArm",
    "RightHand",        "RightHandThumb1",  "RightHandThumb2",  "RightHandThumb3",
    "RightHandIndex1",  "RightHandIndex2",  "RightHandIndex3",  "RightHandMiddle1",
    "RightHandMiddle2", "RightHandMiddle3", "RightHandRing1",   "RightHandRing2",
    "RightHandRing3",   "RightHandPinky1",  "RightHandPinky2",  "RightHandPinky3",
    "LeftShoulder",     "LeftArm",          "LeftForeArm",      "LeftHand",
    "LeftHandThumb1",   "LeftHandThumb2",   "LeftHandThumb3",   "LeftHandIndex1",
    "LeftHandIndex2",   "LeftHandIndex3",   "LeftHandMiddle1",  "LeftHandMiddle2",
    "LeftHandMiddle3",  "LeftHandRing1",    "LeftHandRing2",    "LeftHandRing3",
    "LeftHandPinky1",   "LeftHandPinky2",   "LeftHandPinky3",   "RightUpLeg",
    "RightLeg",         "RightFoot",        "RightToeBase",     "LeftUpLeg",
    "LeftLeg",          "LeftFoot",         "LeftToeBase"};
// The first joint of each finger hangs from the hand and the next two follow in a chain, as in 12,
// 13, 14 for the right thumb.
constexpr std::int32_t kFingers55Parents[55] = {
    -1, 0,  1,  2,  3,  4,  5,  6,  7,  5,  9,  10, 11,                  // body and right arm
    12, 13, 14, 12, 16, 17, 12, 19, 20, 12, 22, 23, 12, 25, 26,          // right fingers
    5,  28, 29, 30,                                                      // left arm
    31, 32, 33, 31, 35, 36, 31, 38, 39, 31, 41, 42, 31, 44, 45,          // left fingers
    1,  47, 48, 49, 1,  51, 52, 53};                                     // legs

// The slots have to be overwritten with -1 because a new SkeletonDef holds zeros there, and 0 is
// the valid index of the root joint. The hand itself stays in slot 0, so that slot can be read
// with or without fingers.
void fill_no_fingers(std::int32_t (&table)[16], std::int32_t hand) {
  std::fill(std::begin(table), std::end(table), -1);
  table[0] = hand;
}

SkeletonDef build_optitrack22() {
  SkeletonDef d;
  d.type = 0;
  d.name = "Optitrack22";
  d.flag = 1;
  d.joint_names = kOptitrack22Names;
  d.joint_count = 22;
  d.parents.assign(std::begin(kOptitrack22Parents), std::end(kOptitrack22Parents));
  d.hips = 1;
  d.left_foot = 16;
  d.left_toe = 17;
  d.right_foot = 20;
  d.right_toe = 21;
  d.left_arm = 7;
  d.left_forearm = 8;
  d.left_hand = 9;
  d.right_arm = 11;
  d.right_forearm = 12;
  d.right_hand = 13;
  d.has_fingers = false;
  fill_no_fingers(d.left_hand_joints, 9);
  fill_no_fingers(d.right_hand_joints, 13);
  return d;
}

SkeletonDef build_vicon25() {
  SkeletonDef d;
  d.type = 1;
  d.name = "Vicon25";
  d.flag = 1;
  d.joint_names = kVicon25Names;
  d.joint_count = 25;
  d.parents.assign(std::begin(kVicon25Parents), std::end(kVicon25Parents));
  d.hips = 1;
  d.left_foot = 23;
  d.left_toe = 24;
  d.right_foot = 19;
  d.right_toe = 20;
  d.left_arm = 14;
  d.left_forearm = 15;
  d.left_hand = 16;
  d.right_arm = 10;
  d.right_forearm = 11;
  d.right_hand = 12;
  d.has_fingers = false;
  fill_no_fingers(d.left_hand_joints, 16);
  fill_no_fingers(d.right_hand_joints, 12);
  return d;
}

// The first two tables are built by member initialisers and the third in the constructor body,
// because its builder fills an existing object instead of returning one.
struct SkeletonTables {
  SkeletonDef optitrack22 = build_optitrack22();
  SkeletonDef vicon25 = build_vicon25();
  SkeletonDef fingers55;
  SkeletonTables() { build_fingers55_skeleton_def(fingers55); }
};

}  // namespace

// Every field is assigned and the parents are replaced, not appended, so dst may already hold
// another table.
void build_fingers55_skeleton_def(SkeletonDef& dst) {
  dst.type = 2;
  dst.name = "ViconFingers55";
  dst.flag = 1;
  dst.joint_names = kFingers55Names;
  dst.joint_count = 55;
  dst.parents.assign(std::begin(kFingers55Parents), std::end(kFingers55Parents));
  dst.hips = 1;
  dst.left_foot = 53;
  dst.left_toe = 54;
  dst.right_foot = 49;
  dst.right_toe = 50;
  dst.left_arm = 29;
  dst.left_forearm = 30;
  dst.left_hand = 31;
  dst.right_arm = 10;
  dst.right_forearm = 11;
  dst.right_hand = 12;
  dst.has_fingers = true;
  // This relies on the name order: each hand is followed directly by its 15 finger joints in slot
  // order. The left slots become 31 to 46 and the right slots 12 to 27.
  for (std::int32_t i = 0; i < 16; ++i) {
    dst.left_hand_joints[i] = 31 + i;
    dst.right_hand_joints[i] = 12 + i;
  }
}

// The reference points into static storage, so callers can keep it while the program runs without
// copying the table.
const SkeletonDef& get_skeleton_def(std::int32_t type) {
  // Function-local static: built once on first use, thread-safe, all three at once.
  static const SkeletonTables tables;
  if (type == 2) return tables.fingers55;
  if (type == 1) return tables.vicon25;
  return tables.optitrack22;
}

}  // namespace clipwright
