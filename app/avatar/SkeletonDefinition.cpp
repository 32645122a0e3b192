/*
 * Defines the tables of the 55-bone skeleton that are too long for the class body, and the two
 * lookups that translate a bone index. The bone-to-slot table is derived from the slot-to-bone
 * list at compile time, so an edit to that list carries over by itself. Both lookups take the same
 * path: refuse an index outside 0-54, read one table entry, and turn a negative entry into an
 * empty optional. The quaternion tables hold no bone indices; a row gets its bone from its
 * position in Fingers, so the list and the tables must change together.
 */
#include "app/avatar/SkeletonDefinition.h"

#include "app/avatar/SkeletonLiterals.h"

namespace appweave {

namespace {

using engine::Quaternion;

// Slot -> bone of the 36-slot arm-and-hand layout: left arm, hand and fingers in slots 0-17,
// right in 18-35; within a hand index, middle, pinky, ring, then thumb.
constexpr std::array<int32_t, 36> kHandSlotBones{
    29, 30, 31, 35, 36, 37, 38, 39, 40, 44, 45, 46, 41, 42, 43, 32, 33, 34,
    10, 11, 12, 16, 17, 18, 19, 20, 21, 25, 26, 27, 22, 23, 24, 13, 14, 15};

// Bone -> slot, -1 where a bone has none.
constexpr std::array<int32_t, 55> kSlotOfBone = [] {
  std::array<int32_t, 55> slots{};
  // Value initialisation leaves zeros, and 0 is a real slot (LeftArm). Without this fill, Entity,
  // the trunk, the shoulders and the legs would all appear to sit in slot 0.
  slots.fill(-1);
  for (size_t slot = 0; slot < kHandSlotBones.size(); ++slot) {
    // Inverts the list: slot 0 holds bone 29, so slots[29] becomes 0; slot 18 holds bone 10, so
    // slots[10] becomes 18. The bones in the list must be distinct, since a repeated one would
    // keep just its last slot. An entry outside 0-54 cannot be evaluated as a constant and stops
    // the build.
    slots[static_cast<size_t>(kHandSlotBones[slot])] = static_cast<int32_t>(slot);
  }
  return slots;
}();

}  // namespace

// The position in this array is the bone index, so the order must match the constants in the
// header: entry 12 is RightHand and entry 31 is LeftHand. The views point at string literals and
// stay valid for the whole run.
const std::array<std::string_view, 55> SkeletonDefinition::BoneNames{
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

// Components are x, y, z, w. Three rows make a finger, proximal joint first, in the order thumb,
// index, middle, ring, pinky. The row of a right finger bone is bone - 13 and that of a left one
// is bone - 17: bone 16 reads row 3, bone 32 row 15 and bone 46 row 29. The left rows repeat the
// right ones with y and z negated, up to small rounding differences, so a change to one hand needs
// its mirrored counterpart 15 rows away.
const std::array<Quaternion, 30> SkeletonDefinition::FingerRestCorrections{{
    {-0.02430992f, 0.02203976f, 0.01452805f, 0.9993559f},
    {0.05536804f, 0.007316356f, -0.06697802f, 0.9961902f},
    {0.0553681f, 0.007316351f, -0.06697802f, 0.9961902f},
    {-0.002394465f, -0.01095424f, 0.02429857f, 0.9996419f},
    {0.002228759f, 0.04825905f, -0.05725437f, 0.9971901f},
    {0.002228763f, 0.04825905f, -0.05725437f, 0.9971901f},
    {0.001021191f, -0.01785576f, 0.006464937f, 0.9998192f},
    {-0.008975661f, 0.002729001f, -0.05010241f, 0.9987f},
    {-0.008975661f, 0.002729001f, -0.05010241f, 0.9987f},
    {0.002278527f, -0.04601704f, 0.01039599f, 0.998884f},
    {-0.01247336f, 0.008207945f, -0.04506598f, 0.9988725f},
    {-0.01247335f, 0.008207945f, -0.04506599f, 0.9988725f},
    {-0.0239589f, 0.002630352f, -0.03402575f, 0.9991303f},
    {-0.0283385f, -0.009415461f, -0.04129473f, 0.9987007f},
    {-0.0283385f, -0.009415534f, -0.04129473f, 0.9987007f},
    {-0.02430992f, -0.02203971f, -0.01452805f, 0.9993559f},
    {0.05530957f, -0.006446876f, 0.06702631f, 0.9961962f},
    {0.05530962f, -0.006446873f, 0.06702631f, 0.9961962f},
    {-0.002395923f, 0.01095423f, -0.02431337f, 0.9996415f},
    {0.002228759f, -0.04825905f, 0.05725437f, 0.9971901f},
    {0.002228763f, -0.04825905f, 0.05725437f, 0.9971901f},
    {0.001021191f, 0.01785578f, -0.006464937f, 0.9998192f},
    {-0.008975662f, -0.002728986f, 0.05010241f, 0.9987f},
    {-0.008975662f, -0.002728986f, 0.05010241f, 0.9987f},
    {0.002278527f, 0.04601704f, -0.01039599f, 0.998884f},
    {-0.01247336f, -0.008207945f, 0.04506598f, 0.9988725f},
    {-0.01247335f, -0.008207945f, 0.04506599f, 0.9988725f},
    {-0.02395908f, -0.002630358f, 0.03402575f, 0.9991303f},
    {-0.02833866f, 0.009415454f, 0.04129475f, 0.9987007f},
    {-0.02833866f, 0.009415529f, 0.04129475f, 0.9987007f},
}};

const std::array<Quaternion, 30> SkeletonDefinition::FingerPresetNeutral = [] {
  std::array<Quaternion, 30> table{};
  // Writes the identity out in full, w last, so the table does not depend on what a
  // default-constructed Quaternion holds. Composing a rotation with one of these rows leaves it
  // unchanged.
  table.fill(Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
  return table;
}();

// Nearly the identity except at the first thumb joints. Rows 0 and 15 (bones 13 and 32) turn about
// 34 degrees, since 2 * acos(0.9567) is about 33.8, mainly around y and with opposite signs for
// the two hands. The first joints of the other fingers turn by little more than one degree, and
// the remaining rows are identity to within rounding.
const std::array<Quaternion, 30> SkeletonDefinition::FingerPresetOne{{
    {-0.01161944f, -0.2908179f, 0.003509533f, 0.9567015f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {-0.01213413f, 0.000107582f, -2.142031e-05f, 0.9999264f},
    {1.275669e-06f, -1.840981e-06f, -8.46866e-06f, 1.0f},
    {-1.293977e-05f, -6.113588e-07f, 7.296692e-06f, 1.0f},
    {-0.01213839f, 0.0001050436f, -1.962995e-05f, 0.9999263f},
    {8.094813e-06f, -5.484235e-07f, 1.449131e-06f, 1.0f},
    {-1.295996e-05f, 4.277718e-07f, -1.00188e-05f, 1.0f},
    {-0.01213094f, 0.0001051917f, -2.018107e-05f, 0.9999264f},
    {4.714043e-06f, 5.360944e-07f, -7.334292e-06f, 1.0f},
    {-1.285937e-05f, 6.337978e-07f, 7.334313e-06f, 1.0f},
    {-0.01214159f, 0.000107935f, -2.86278e-05f, 0.9999263f},
    {1.282878e-05f, -3.151652e-06f, -5.292517e-06f, 1.0f},
    {-6.250933e-06f, 8.281349e-07f, 2.258816e-05f, 1.0f},
    {-0.007699972f, 0.2909462f, 0.009382314f, 0.9566624f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {0.0f, 0.0f, 0.0f, 1.0f},
    {-0.01213493f, -4.691382e-05f, -3.497188e-05f, 0.9999264f},
    {8.752402e-07f, 1.502889e-06f, 7.410025e-06f, 1.0f},
    {-1.29005e-05f, 8.340976e-07f, -7.334506e-06f, 1.0f},
    {-0.01213919f, -4.436716e-05f, -3.692658e-05f, 0.9999263f},
    {7.521624e-06f, 4.718568e-07f, -3.591535e-06f, 1.0f},
    {3.889721e-06f, -2.030556e-07f, -5.009431e-06f, 1.0f},
    {-0.01213226f, -4.462034e-05f, -3.666267e-05f, 0.9999264f},
    {3.293222e-06f, -4.049726e-07f, -3.175814e-06f, 1.0f},
    {-1.303234e-05f, -8.140742e-07f, 1.327043e-05f, 1.0f},
    {-0.01214132f, -4.716611e-05f, -3.251055e-05f, 0.9999263f},
    {1.310581e-05f, 2.973813e-06f, 1.091393e-11f, 1.0f},
    {-6.618778e-06f, -9.47448e-07f, -4.183676e-11f, 1.0f},
}};

// Bends the joints of the four long fingers mainly around z, negative in the right hand and
// positive in the left. Row 3 (bone 16) has z = -0.2115, a turn of about 24 degrees; row 12 (bone
// 25) has -0.3377, about 39 degrees. The first thumb joints, rows 0 and 15, instead turn about 82
// degrees, mostly around x with the same sign on both sides.
const std::array<Quaternion, 30> SkeletonDefinition::FingerPresetTwo{{
    {0.6117072f, -0.2323169f, -0.03474616f, 0.7554045f},
    {-2.741814e-06f, -4.798174e-06f, -0.07181576f, 0.997418f},
    {-2.615303e-06f, -8.247824e-06f, -0.1049414f, 0.9944784f},
    {0.01626956f, 0.002570778f, -0.2115478f, 0.9772289f},
    {0.02281467f, 0.004076941f, -0.1714042f, 0.9849282f},
    {0.008214558f, 0.00147115f, -0.06180672f, 0.9980533f},
    {-0.01193943f, -0.00219132f, -0.1890304f, 0.9818962f},
    {8.074567e-06f, 6.705523e-07f, -0.1495071f, 0.9887607f},
    {-1.294938e-05f, -6.754612e-07f, -0.08566619f, 0.9963239f},
    {-0.01186093f, -0.00254745f, -0.2184617f, 0.9757701f},
    {4.550443e-06f, 1.369277e-06f, -0.1732565f, 0.9848768f},
    {-1.287322e-05f, -5.651316e-07f, -0.09531966f, 0.9954467f},
    {-0.01146486f, -0.003998394f, -0.3376831f, 0.9411815f},
    {1.299288e-05f, -2.369517e-06f, -0.0598078f, 0.99821f},
    {-6.310027e-06f, 1.94904e-07f, -0.1010576f, 0.9948806f},
    {0.6117067f, 0.2323153f, 0.03475121f, 0.7554051f},
    {0.0f, 0.0f, 0.0718195f, 0.9974176f},
    {1.82322e-05f, 6.831634e-06f, 0.104945f, 0.994478f},
    {0.01587901f, -0.004392998f, 0.2115755f, 0.9772229f},
    {0.02285066f, -0.003870353f, 0.1713992f, 0.984929f},
    {0.008333651f, 0.0004457742f, 0.06178751f, 0.9980544f},
    {-0.01189975f, 0.002397473f, 0.1890313f, 0.981896f},
    {-8.701996e-06f, 1.315821e-06f, 0.1495095f, 0.9887603f},
    {0.0f, 0.0f, 0.08566905f, 0.9963237f},
    {-0.01181391f, 0.0027522f, 0.2184605f, 0.9757705f},
    {0.0f, 0.0f, 0.1732529f, 0.9848774f},
    {-8.760845e-06f, 8.388671e-07f, 0.0953159f, 0.9954471f},
    {-0.01138993f, 0.004197795f, 0.3376876f, 0.94118f},
    {8.6917e-06f, -5.207971e-07f, 0.05981163f, 0.9982097f},
    {0.0f, 0.0f, 0.1010563f, 0.9948807f},
}};

std::optional<int32_t> SkeletonDefinition::HandSlot(int32_t bone) {
  // Must come before the table read: a negative index cast to size_t would become a huge one, far
  // beyond the 55 entries.
  if (!IsBone(bone)) return std::nullopt;
  const int32_t slot = kSlotOfBone[static_cast<size_t>(bone)];
  // Keeps the table's -1 from reaching callers. Bone 29 gives 0, bone 10 gives 18 and bone 28
  // (LeftShoulder) gives none. Because 0 is a valid slot, callers have to test the optional itself
  // and not the number in it.
  if (slot < 0) return std::nullopt;
  return slot;
}

std::optional<engine::HumanBodyBones> SkeletonDefinition::HumanBone(int32_t bone) {
  if (!IsBone(bone)) return std::nullopt;
  const int32_t human = SkeletonLiterals::kHumanBoneOfSkeletonBone[static_cast<size_t>(bone)];
  // Only negative entries mean no counterpart, so an enumerator whose value is 0 still counts as a
  // result. Bone 5 (Spine3) yields UpperChest, while bone 4 (Spine2) stops here.
  if (human < 0) return std::nullopt;
  return static_cast<engine::HumanBodyBones>(human);
}

}  // namespace appweave
