/*
 * Tests how names for the opposite body side are proposed, and the constant matrix that reflects
 * x. MirrorCandidates yields the results of word, token, letter and camel-case suffix swaps in a
 * fixed order, and those swaps are also tested one by one. Results come as lazy sequences, which
 * the tests turn into vectors for comparison. MatchCase and MatchCharCase give a replacement the
 * letter case of the text it replaces.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/avatar/PoseMirrorNames.h"

namespace appweave {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::vector<std::string> Candidates(const std::string& name) {
  return PoseMirrorNames::MirrorCandidates(name).ToVector();
}

TEST(PoseMirrorNamesTest, CandidatesNameTheOtherSideInTheInputsCase) {
  struct Case {
    std::string name;
    std::vector<std::string> candidates;
  };
  // Order matters and duplicates are kept. "L_Arm_L" first has both tokens swapped, giving
  // "R_Arm_R", then only its first letter, then only its last. "Arm.L" yields "Arm.R" twice, once
  // as a token and once as an end letter.
  const Case cases[] = {
      // The marker word is swapped first, in the case of each occurrence.
      {"LeftArm", {"RightArm"}},
      {"RIGHTHAND", {"LEFTHAND"}},
      {"rig_leftFoot", {"rig_rightFoot"}},
      // Tokens between separators, then side letters at either end, then a camel-case suffix.
      {"Rig01 L Thigh", {"Rig01 R Thigh"}},
      {"Arm.L", {"Arm.R", "Arm.R"}},
      {"L_Arm_L", {"R_Arm_R", "R_Arm_L", "L_Arm_R"}},
      {"hand_r", {"hand_l", "hand_l"}},
      {"ForeArmL", {"ForeArmR"}},
      {"forearmr", {"forearml"}},
      // Nothing to swap: no side word, token, letter or camel suffix.
      {"Hips", {}},
      {"ARML", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_THAT(Candidates(c.name), ElementsAreArray(c.candidates)) << c.name;
    // A name must not propose itself, or a lookup by candidate could find the bone it started
    // from.
    for (const std::string& candidate : Candidates(c.name)) EXPECT_NE(candidate, c.name);
  }
}

TEST(PoseMirrorNamesTest, SwapsRunBothDirectionsAndKeepRegexTextLiteral) {
  // Each direction replaces every occurrence of one word in the original text: left to right gives
  // "RightRight", right to left "LeftLeft".
  EXPECT_THAT(PoseMirrorNames::WordSwaps("LeftRight", "left", "right").ToVector(),
              ElementsAre("RightRight", "LeftLeft"));
  EXPECT_THAT(PoseMirrorNames::WordSwaps("Left(Arm)*.", "left", "right").ToVector(),
              ElementsAre("Right(Arm)*."));
  // Taken as a pattern, "." would match each character and give "+++"; only the literal dot may
  // change.
  EXPECT_THAT(PoseMirrorNames::WordSwaps("a.b", ".", "+").ToVector(), ElementsAre("a+b"));
  EXPECT_THAT(PoseMirrorNames::TokenSwaps("l_arm_l", "l", "r").ToVector(), ElementsAre("r_arm_r"));
  EXPECT_THAT(PoseMirrorNames::TokenSwaps("l-arm", "l", "r").ToVector(), ElementsAre("r-arm"));
  // The l of "lower" is not a whole token between separators, so nothing is swapped.
  EXPECT_THAT(PoseMirrorNames::TokenSwaps("lower", "l", "r").ToVector(), IsEmpty());
  EXPECT_THAT(PoseMirrorNames::LetterSwaps("R.hand", 'l', 'r').ToVector(), ElementsAre("L.hand"));
}

TEST(PoseMirrorNamesTest, SequencesAreLazyAndStartAgainOnEveryEnumeration) {
  const NameSequence seq = PoseMirrorNames::MirrorCandidates("L_Arm_L");
  auto first = seq.begin();
  auto second = seq.begin();
  EXPECT_EQ(*first, "R_Arm_R");
  // Advancing one iterator must not move the other, so the position belongs to the iterator and
  // not to the sequence.
  ++first;
  EXPECT_EQ(*first, "R_Arm_L");
  EXPECT_EQ(*second, "R_Arm_R");  // side by side, each from its own start
  EXPECT_EQ(seq.ToVector().size(), 3u);
  EXPECT_EQ(seq.ToVector().size(), 3u);
}

// The lower-case letter marks the word boundary: "HandL" ends in a side letter, while the L of
// "HANDL" may belong to the word. A digit or nothing before the letter does not count, and "äL"
// shows that the preceding character is decoded as a whole, not as a byte.
TEST(PoseMirrorNamesTest, CamelSuffixNeedsALowerCaseLetterBeforeTheSideLetter) {
  EXPECT_THAT(PoseMirrorNames::CamelSuffixSwap("HandL").ToVector(), ElementsAre("HandR"));
  EXPECT_THAT(PoseMirrorNames::CamelSuffixSwap("handr").ToVector(), ElementsAre("handl"));
  EXPECT_THAT(PoseMirrorNames::CamelSuffixSwap("äL").ToVector(), ElementsAre("äR"));
  EXPECT_THAT(PoseMirrorNames::CamelSuffixSwap("HANDL").ToVector(), IsEmpty());
  EXPECT_THAT(PoseMirrorNames::CamelSuffixSwap("L").ToVector(), IsEmpty());
  EXPECT_THAT(PoseMirrorNames::CamelSuffixSwap("1L").ToVector(), IsEmpty());
}

TEST(PoseMirrorNamesTest, MatchCaseFollowsTheModelsLetters) {
  struct Case {
    const char* replacement;
    const char* model;
    const char* expected;
  };
  const Case cases[] = {
      {"right", "LEFT", "RIGHT"},   // all capitals
      {"right", "_1", "RIGHT"},     // no letters counts as all capitals
      {"right", "left", "right"},   // all small
      {"RIGHT", "Left", "Right"},   // capitalised word
      {"RiGHT", "lEft", "riGHT"},   // small first letter: the rest keeps its own case
      {"right", "_Left", "right"},  // mixed, starting with a non-letter: unchanged
      {"r", "Le", "R"},             // one character: empty rest
      {"right", "", "right"},
      {"", "Left", ""},
      {"ärm", "ÖL", "ÄRM"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(PoseMirrorNames::MatchCase(c.replacement, c.model), c.expected)
        << c.replacement << " / " << c.model;
  }
  EXPECT_EQ(PoseMirrorNames::MatchCharCase(U'r', U'L'), U'R');
  EXPECT_EQ(PoseMirrorNames::MatchCharCase(U'R', U'l'), U'r');
  // A model that is not upper case gives a small letter here, unlike MatchCase, where a model
  // without letters counts as capitals.
  EXPECT_EQ(PoseMirrorNames::MatchCharCase(U'R', U'_'), U'r');
}

TEST(PoseMirrorNamesTest, AnyBytesAreAccepted) {
  // The explicit length of 7 keeps the embedded zero byte, which would otherwise end the string
  // early. "Right" is one letter longer than "Left", hence 8 in the expected value.
  const std::string name = std::string("Left\xFF\x00\xC3", 7) + "Arm\x80_L";
  const std::vector<std::string> candidates = Candidates(name);
  // Stops the test here if the list is empty, since front() on an empty vector is undefined.
  ASSERT_FALSE(candidates.empty());
  EXPECT_EQ(candidates.front(), std::string("Right\xFF\x00\xC3", 8) + "Arm\x80_L");
}

TEST(PoseMirrorNamesTest, MirrorMatrixReflectsX) {
  const engine::Matrix4x4& m = PoseMirrorNames::MirrorMatrix;
  // Only x changes sign: the point (2, 0, 1) maps to (-2, 0, 1).
  EXPECT_EQ(m.m00, -1.0f);
  EXPECT_EQ(m.m11, 1.0f);
  EXPECT_EQ(m.m22, 1.0f);
  EXPECT_EQ(m.m33, 1.0f);
  EXPECT_EQ(m.m03, 0.0f);
  EXPECT_EQ(m.m10, 0.0f);
}

}  // namespace
}  // namespace appweave
