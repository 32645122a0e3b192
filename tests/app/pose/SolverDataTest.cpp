/*
 * Checks the solver settings in two generations of the data class, from creation through cloning,
 * comparison, repair, JSON and text rows. Data read from JSON may lack parts, so EnsureDefaults
 * has to run before other methods rely on them; CreateDefault gives a complete object at once.
 * Differs compares floats by a relative rule and skips some values, which is why several tests
 * change a single field and compare again. The final test covers the options object that a solver
 * fills from one limb's parameters.
 */
#include "app/pose/SolverDataC.h"
#include "app/pose/SolverDataC2.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "app/pose/SolverOptionsA.h"
#include "platform/engine/base/JsonUtility.h"

namespace appweave {
namespace {

using engine::JsonUtility;
using engine::Vector3;

TEST(SolverDataTest, DefaultsDescribeFourLimbsAndTheStages) {
  const auto data = SolverDataC::CreateDefault();
  ASSERT_EQ(data->Limbs->size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    const auto& p = *(*data->Limbs)[i]->Params;
    // Limbs 0 and 1 are legs, 2 and 3 are arms; the contact mode and planting depend on that
    // position.
    const bool leg = i < 2;
    EXPECT_TRUE(p.Enabled);
    EXPECT_TRUE(p.FollowSourceDirection);
    EXPECT_EQ(p.ContactMode, leg ? LimbContactMode::Floor : LimbContactMode::Reach);
    EXPECT_EQ(p.Tuning->PlantEnabled, leg);
  }
  EXPECT_EQ(data->ChainStage->Value, 0.35f);
  EXPECT_EQ(data->Stance->Width, 0.11f);
  EXPECT_EQ(data->SpringStage->ValueB, 0.074f);
  EXPECT_EQ(data->Hands->curlA->size(), 4u);
  EXPECT_EQ(data->TrunkChain->Value, 0.3f);
}

TEST(SolverDataTest, CloneComparesEqualUnderTheFloatRule) {
  auto data = SolverDataC::CreateDefault();
  auto copy = data->Clone();
  EXPECT_FALSE(data->Differs(copy.get()));
  EXPECT_TRUE(data->Differs(nullptr));

  // Generation 1 carries ExtraValue3 along without comparing it; generation 2 compares ExtraValue5.
  (*copy->Limbs)[2]->Params->ExtraValue3 = 7.0f;
  EXPECT_FALSE(data->Differs(copy.get()));
  auto data2 = SolverDataC2::CreateDefault();
  auto copy2 = data2->Clone();
  EXPECT_FALSE(data2->Differs(copy2.get()));
  (*copy2->Limbs)[3]->Params->ExtraValue5 = 0.5f;
  EXPECT_TRUE(data2->Differs(copy2.get()));

  struct Case {
    float a, b;
    bool differs;
  };
  // The tolerance grows with the values: a gap of about 0.0005 passes at 1000, while 0.00001
  // already differs at 1. Near zero almost nothing is tolerated, so 0 and 1e-30 differ, and NaN
  // differs even from itself.
  for (const Case& c :
       {Case{1.0f, 1.0000005f, false}, Case{1.0f, 1.00001f, true}, Case{0.0f, 0.0f, false},
        Case{0.0f, 1e-30f, true}, Case{1000.0f, 1000.0005f, false}, Case{1000.0f, 1000.002f, true},
        Case{std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::quiet_NaN(),
             true}}) {
    // Both sides start as fresh defaults, so the floor height is the only value that can decide
    // the result.
    auto a = SolverDataC::CreateDefault();
    auto b = SolverDataC::CreateDefault();
    (*a->Limbs)[0]->Params->FloorHeight = c.a;
    (*b->Limbs)[0]->Params->FloorHeight = c.b;
    EXPECT_EQ(a->Differs(b.get()), c.differs) << c.a << " vs " << c.b;
  }
  // A clone shares nothing: editing it leaves the source alone.
  copy->Offsets->TrunkOffsets->BaseOffset.First = {1, 2, 3};
  EXPECT_EQ(data->Offsets->TrunkOffsets->BaseOffset.First.x, 0.0f);
  // The earlier change to ExtraValue3 is not compared, so the offset alone makes the two differ.
  EXPECT_TRUE(data->Differs(copy.get()));
}

TEST(SolverDataTest, EnsureDefaultsRepairsPartsAndKeepsThePinnedHandValues) {
  SolverDataC onlyHands;
  onlyHands.Hands = std::make_shared<HandShapeOptions>();
  onlyHands.Hands->curlA = std::make_shared<std::vector<float>>(5, 2.0f);
  onlyHands.EnsureDefaults();
  EXPECT_EQ(onlyHands.Hands->firstFingerSwingKeepA, 1.0f);
  EXPECT_TRUE(onlyHands.Hands->swingKeepSet);
  // A list of the wrong length is replaced and not cut: five values of 2 become four zeros, not
  // four twos.
  EXPECT_EQ(*onlyHands.Hands->curlA, std::vector<float>(4, 0.0f));
  EXPECT_EQ(*onlyHands.Hands->curlB, std::vector<float>(4, 0.0f));
  ASSERT_TRUE(onlyHands.Profile && onlyHands.Stance && onlyHands.Limbs);

  // A missing Hands gets constructor values (not CreateDefault's), so it differs from a default.
  SolverDataC noHands;
  noHands.EnsureDefaults();
  EXPECT_EQ(noHands.Hands->firstFingerTwistKeepA, 0.0f);
  EXPECT_EQ(noHands.Hands->firstFingerSwingKeepA, 1.0f);
  EXPECT_FALSE(noHands.Hands->fingerRestBlendA);
  EXPECT_TRUE(noHands.Differs(SolverDataC::CreateDefault().get()));

  // Twice changes nothing.
  const std::string once = JsonUtility::ToJson(noHands);
  noHands.EnsureDefaults();
  EXPECT_EQ(JsonUtility::ToJson(noHands), once);
}

TEST(SolverDataTest, BrokenStoredJsonRepairsIntoUsableData) {
  // Mixes the kinds of damage to repair: null parts, null list entries, lists that are too short
  // and objects with no fields.
  const char* broken = R"({
    "Transform": null,
    "Limbs": [null, {"Params": {"Enabled": false, "Tuning": null}}],
    "Offsets": {"TrunkOffsets": null, "LimbTargets": [{}, null, {}], "LegStarts": null},
    "Hands": {"curlA": [1, 2, 3], "curlB": null}
  })";
  for (int generation : {1, 2}) {
    SCOPED_TRACE(generation);
    // A generic lambda runs the same checks on both generations, whose types are unrelated here. A
    // failed ASSERT leaves only the lambda, so the other generation still runs.
    auto run = [&](auto data) {
      JsonUtility::FromJsonOverwrite(broken, *data);
      data->EnsureDefaults();
      ASSERT_EQ(data->Limbs->size(), 4u);
      EXPECT_TRUE((*data->Limbs)[0]->Params->Enabled);   // a null entry gets the limb default
      EXPECT_FALSE((*data->Limbs)[1]->Params->Enabled);  // a present value stays
      EXPECT_TRUE((*data->Limbs)[1]->Params->Tuning->PlantEnabled);  // a leg's default tuning
      // Three targets with a null among them grow to four, and the null list of leg starts becomes
      // two entries.
      EXPECT_EQ(data->Offsets->LimbTargets->size(), 4u);
      EXPECT_EQ(data->Offsets->LegStarts->size(), 2u);
      EXPECT_EQ(data->Hands->curlA->size(), 4u);
      // Cloning, comparing and formatting read deep into the data, so they show that the repair
      // left no null part on those paths.
      auto copy = data->Clone();
      EXPECT_FALSE(data->Differs(copy.get()));
      EXPECT_EQ(copy->ToTextRows().LegARow.size(), 9u);
      EXPECT_TRUE(copy->ToOffsetRows().BoneRows.empty());
    };
    if (generation == 1)
      run(std::make_shared<SolverDataC>());
    else
      run(std::make_shared<SolverDataC2>());
  }
  // Unrepaired data gives a clear error, never a read of a missing part.
  SolverDataC empty;
  EXPECT_THROW(empty.ToTextRows(), InvalidDataError);
  EXPECT_THROW(empty.ToOffsetRows(), InvalidDataError);
}

TEST(SolverDataTest, ResizeTrunkOffsetsKeepsLeadingPairs) {
  auto data = SolverDataC::CreateDefault();
  data->ResizeTrunkOffsets(5);
  // The argument is one more than the number of pairs: 5 gives 4, 2 gives 1, and both 0 and 1 give
  // none.
  ASSERT_EQ(data->Offsets->TrunkOffsets->BoneOffsets->size(), 4u);
  (*data->Offsets->TrunkOffsets->BoneOffsets)[0].First = {1, 0, 0};
  // Holding the old array keeps it alive, so the new one cannot end up at the same address and
  // spoil the comparison below.
  const auto before = data->Offsets->TrunkOffsets->BoneOffsets;
  data->ResizeTrunkOffsets(2);
  ASSERT_EQ(data->Offsets->TrunkOffsets->BoneOffsets->size(), 1u);
  EXPECT_NE(data->Offsets->TrunkOffsets->BoneOffsets, before);  // a new array
  EXPECT_EQ((*data->Offsets->TrunkOffsets->BoneOffsets)[0].First.x, 1.0f);
  for (int n : {0, 1}) {
    data->ResizeTrunkOffsets(n);
    EXPECT_TRUE(data->Offsets->TrunkOffsets->BoneOffsets->empty());
  }
  data->Offsets->TrunkOffsets->BoneOffsets = nullptr;  // treated as empty
  // Apply(3) resizes as well, by the same rule: 3 - 1 = 2 pairs, even from a null list.
  data->Apply(3);
  EXPECT_EQ(data->Offsets->TrunkOffsets->BoneOffsets->size(), 2u);
}

TEST(SolverDataTest, GenerationOneJsonFillsGenerationTwo) {
  auto first = SolverDataC::CreateDefault();
  (*first->Limbs)[2]->Params->ExtraValue4 = 0.25f;
  (*first->Limbs)[0]->Range->ValueA = 12.0f;
  first->Hands->spreadStrengthB = 0.5f;
  first->ArmTwist->twistWeightA = 0.75f;
  first->TrunkChain->Value = 0.4f;
  // Four gives three pairs, so index 2, set next, is the last one and shows that the whole list
  // survives the transfer.
  first->ResizeTrunkOffsets(4);
  (*first->Offsets->TrunkOffsets->BoneOffsets)[2].Second = {0, 30, 0};
  first->Offsets->HeadOffsets->FollowWeight = 0.6f;

  SolverDataC2 second;
  // The second generation reads the first one's text directly, so a field carries over only while
  // both generations store it under the same name.
  JsonUtility::FromJsonOverwrite(JsonUtility::ToJson(*first), second);
  // Fills in whatever the older text does not contain; the values it does contain must survive
  // this step.
  second.EnsureDefaults();
  EXPECT_EQ((*second.Limbs)[2]->Params->ExtraValue4, 0.25f);
  EXPECT_EQ((*second.Limbs)[0]->Range->ValueA, 12.0f);
  EXPECT_EQ((*second.Limbs)[0]->Params->ContactMode, LimbContactMode::Floor);
  EXPECT_EQ(second.Hands->spreadStrengthB, 0.5f);
  EXPECT_EQ(second.ArmTwist->twistWeightA, 0.75f);
  EXPECT_EQ(second.TrunkChain->Value, 0.4f);
  ASSERT_EQ(second.Offsets->TrunkOffsets->BoneOffsets->size(), 3u);
  EXPECT_EQ((*second.Offsets->TrunkOffsets->BoneOffsets)[2].Second.y, 30.0f);
  EXPECT_EQ(second.Offsets->HeadOffsets->FollowWeight, 0.6f);

  // And the first generation reads its own text back unchanged.
  SolverDataC back;
  // EnsureDefaults is left out on purpose of the check: the text alone has to restore everything
  // that Differs compares.
  JsonUtility::FromJsonOverwrite(JsonUtility::ToJson(*first), back);
  EXPECT_FALSE(back.Differs(first.get()));
}

TEST(SolverDataTest, TextRows) {
  const auto data = SolverDataC::CreateDefault();
  const SolverDataTextRows rows = data->ToTextRows();
  // The row lengths are part of the format: a leg row has 9 cells in both generations, while an
  // arm row has 14 in the first and 20 in the second.
  EXPECT_EQ(rows.TransformRow.size(), 6u);
  EXPECT_EQ(rows.LegARow.size(), 9u);
  EXPECT_EQ(rows.ArmARow.size(), 14u);
  // Booleans are written as True or False with a capital letter, and the contact mode by its name
  // instead of a number.
  EXPECT_EQ(rows.LegARow[0], "True");
  EXPECT_EQ(rows.LegARow[3], "Floor");
  const SolverDataOffsetRows offsets = data->ToOffsetRows();
  // Vectors are written with two decimals, while the plain number checked next keeps its short
  // form, 0.3.
  EXPECT_EQ(offsets.BaseRow,
            (std::vector<std::string>{"(0.00, 0.00, 0.00)", "(0.00, 0.00, 0.00)"}));
  EXPECT_EQ(offsets.EndRow.back(), "0.3");
  EXPECT_EQ(offsets.LegStartRow.size(), 2u);
  EXPECT_TRUE(offsets.BoneRows.empty());

  const SolverDataTextRows rows2 = SolverDataC2::CreateDefault()->ToTextRows();
  EXPECT_EQ(rows2.ArmBRow.size(), 20u);
  EXPECT_EQ(rows2.LegBRow.size(), 9u);
}

TEST(SolverDataTest, ProfileDiffersOverItsTwentyNineValues) {
  ProfileCurveSet a;
  const auto b = a.Clone();
  EXPECT_FALSE(a.Differs(b.get()));
  EXPECT_TRUE(a.Differs(nullptr));
  for (int i = 0; i < ProfileCurveSet::kValueCount; ++i) {
    // A fresh set for each pass keeps the difference to one field at a time.
    ProfileCurveSet c;
    // Row 0's key is 0: move it by an absolute amount; others by a relative one.
    auto values = c.ToArray();
    // The order has to match ToArray, because field i is set from value i plus 0.001. The loop
    // runs to kValueCount, so a value added there needs a pointer here too, or the index would run
    // past the end of this array.
    float* fields[] = {&c.Row0.Key,          &c.Row0.HalfWidth,  &c.Row0.FrontDepth,
                       &c.Row0.BackDepth,    &c.Row1.Key,        &c.Row1.HalfWidth,
                       &c.Row1.FrontDepth,   &c.Row1.BackDepth,  &c.Row2.Key,
                       &c.Row2.HalfWidth,    &c.Row2.FrontDepth, &c.Row2.BackDepth,
                       &c.Row3.Key,          &c.Row3.HalfWidth,  &c.Row3.FrontDepth,
                       &c.Row3.BackDepth,    &c.TopKey,          &c.TopHalfWidth,
                       &c.TopDepth,          &c.BottomCapRadius, &c.HeadRadiusSide,
                       &c.HeadRadiusForward, &c.HeadRadiusUp,    &c.HeadRadiusDown,
                       &c.HeadOffsetForward, &c.HeadOffsetUp,    &c.CrossSectionExponent,
                       &c.BlendWidth,        &c.Margin};
    *fields[i] = values[static_cast<size_t>(i)] + 0.001f;
    EXPECT_TRUE(a.Differs(&c)) << i;
  }
}

TEST(SolverOptionsATest, CopyFromGivesFreshSettingsAndKeepsTheHeightBand) {
  SolverOptionsA options;
  EXPECT_TRUE(options.FollowSourceDirection);
  // No chain settings exist until the first CopyFrom creates them.
  EXPECT_FALSE(options.ChainSettings);
  const auto data = SolverDataC::CreateDefault();
  const SolverDataCParams& params = *(*data->Limbs)[0]->Params;
  options.CopyFrom(params);
  const auto first = options.ChainSettings;
  // Changes the settings object from the first copy. The second copy must build a new one with the
  // tolerance back at 0.001, and not reuse this one.
  first->Tolerance = 0.0001f;
  options.CopyFrom(params);
  EXPECT_NE(options.ChainSettings, first);
  EXPECT_EQ(options.ChainSettings->Tolerance, 0.001f);
  EXPECT_EQ(options.Tuning->HeightBand, 0.001f);
  EXPECT_TRUE(options.Tuning->PlantEnabled);
  SolverDataCParams noTuning;
  // Tuning is required: a null one makes CopyFrom throw instead of falling back to defaults.
  noTuning.Tuning = nullptr;
  EXPECT_THROW(options.CopyFrom(noTuning), ArgumentMissingError);
}

}  // namespace
}  // namespace appweave
