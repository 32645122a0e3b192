// The configuration editor's model: which copy ApplyTo writes, resets that keep the copy's
// identity, the random scale's steps, the slider-drag reports, the focus targets of graph grabs
// and the events each change raises.
#include "app/ui/studio/ConfigEditorModel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ik/ProfilePresets.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/studio/StudioTexts.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

// Drives the configuration model directly, with no document or controls. Tests build a model from
// the fixture's two profile sets and its option values, then change it through setters or resets.
// They check the result in the model's copies, in a log of raised events and in a telemetry
// recorder. The log keeps events in the order raised, so its comparisons also fix which event
// comes first. The recorder sits behind a static seam, so it is installed before each test and
// removed after it.
constexpr float kTol = 1e-6f;

class ConfigEditorModelTest : public ::testing::Test {
 protected:
  // The starting values are chosen so a wrong write shows. The half widths 0.61 and 0.27 tell the
  // two copies apart, and the seven option values differ from the defaults the reset test expects,
  // such as 0.5 against 0.35 for option A's value.
  void SetUp() override {
    TelemetrySeam::Install(telemetry);
    primary.Row1.HalfWidth = 0.61f;
    secondary.Row1.HalfWidth = 0.27f;
    options.optionAValue = 0.5f;
    options.optionAFlag = false;
    options.optionBFlag = true;
    options.optionBValue = 0.2f;
    options.optionCFlag = true;
    options.optionCValue1 = 0.6f;
    options.optionCValue2 = 0.1f;
  }
  // The seam is global to the process, so without this the recorder of one test would stay
  // installed for the next.
  void TearDown() override { TelemetrySeam::Install(nullptr); }

  // Counts every event of the model into one log, in the order raised.
  void Watch(ConfigEditorModel& model) {
    // The handlers capture the fixture, which outlives the models the tests create as locals. Only
    // what happens after this call is logged, so tests call it straight after building the model.
    model.SettingsChanged.Add([this] { log.push_back("settings"); });
    model.SelectorChanged.Add([this] { log.push_back("selector"); });
    model.OptionFlagsChanged.Add([this] { log.push_back("flags"); });
    model.OffsetChanged.Add([this] { log.push_back("offset"); });
    model.ScaleChanged.Add([this] { log.push_back("scale"); });
  }

  std::shared_ptr<test_support::RecordingTelemetry> telemetry =
      std::make_shared<test_support::RecordingTelemetry>();
  ProfileCurveSet primary;
  ProfileCurveSet secondary;
  ConfigOptionValues options;
  std::vector<std::string> log;
};

// The key must be present, since the result of the lookup is dereferenced unchecked. A value of
// another type makes std::get throw std::bad_variant_access, which fails the test.
const std::string& TextOf(const TelemetryProperties& properties, const char* key) {
  return std::get<std::string>(*Telemetry::Find(properties, key));
}

TEST_F(ConfigEditorModelTest, ApplyToWritesThePrimaryCopyAndTheOptionsWhateverTheSelector) {
  ConfigEditorModel model(primary, secondary, options);
  Watch(model);
  model.SetSelector(false);
  // With the selector off, CurrentProfile is the secondary copy, so 0.9 must not turn up in the
  // target; the check below expects the primary's 0.61.
  model.CurrentProfile().Row1.HalfWidth = 0.9f;  // an edit of the secondary copy
  model.PrimaryProfile().Row2.Key = 1.2f;

  const std::shared_ptr<SolverDataC> target = SolverDataC::CreateDefault();
  // Holding the old pointers keeps the old objects alive, so a newly made profile cannot land on
  // the same address and pass for the old one.
  const auto oldProfile = target->Profile;
  const auto oldStance = target->Stance;
  model.ApplyTo(*target);

  ASSERT_NE(target->Profile, oldProfile);
  EXPECT_NE(target->Profile.get(), &model.PrimaryProfile());  // a clone, not the editor's copy
  EXPECT_FLOAT_EQ(target->Profile->Row1.HalfWidth, 0.61f);
  EXPECT_FLOAT_EQ(target->Profile->Row2.Key, 1.2f);
  EXPECT_EQ(target->Stance, oldStance);  // option records are overwritten in place
  EXPECT_FLOAT_EQ(target->ChainStage->Value, 0.5f);
  EXPECT_FALSE(target->ChainStage->Flag);
  EXPECT_TRUE(target->Stance->Enabled);
  EXPECT_FLOAT_EQ(target->Stance->Width, 0.2f);
  EXPECT_TRUE(target->SpringStage->Enabled);
  EXPECT_FLOAT_EQ(target->SpringStage->ValueA, 0.6f);
  EXPECT_FLOAT_EQ(target->SpringStage->ValueB, 0.1f);
  // Watching began before SetSelector, so the empty log covers that call as well as the edits
  // through the profile references and ApplyTo: none of them raises an event.
  EXPECT_TRUE(log.empty());
  EXPECT_TRUE(telemetry->events.empty());
}

TEST_F(ConfigEditorModelTest, ProfileResetsKeepTheCopyAndLoadTheSelectionsDefault) {
  ConfigEditorModel model(primary, secondary, options);
  ScaledValueRef subject;
  model.SetSubjects(&subject, &subject, false, false);
  // Addresses are kept rather than values, because whoever holds a pointer to the copy or the
  // subject must still see the right object after a reset.
  ProfileCurveSet* const primaryCopy = &model.PrimaryProfile();
  ScaledValueRef* const graphSource = model.CurrentSubject();

  model.ResetProfileToDefaults();
  EXPECT_EQ(&model.PrimaryProfile(), primaryCopy);
  EXPECT_EQ(model.CurrentSubject(), graphSource);
  // The first reset runs with the primary selected, whose default is a freshly constructed curve
  // set. The temporary lives to the end of the full expression, so the raw pointer stays valid
  // during the comparison.
  EXPECT_FALSE(model.PrimaryProfile().Differs(std::make_shared<ProfileCurveSet>().get()));
  EXPECT_FLOAT_EQ(model.SecondaryProfile().Row1.HalfWidth, 0.27f);  // untouched

  model.SetSelector(false);
  model.ResetProfileToDefaults();
  // The secondary copy has another default, the alternate preset, so the same reset call loads
  // different values depending on the selector.
  EXPECT_FALSE(model.SecondaryProfile().Differs(ProfilePresets::CreateAlternate().get()));
}

TEST_F(ConfigEditorModelTest, ResetOptionsLoadsTheSolverDefaultsAndReportsFlagsFirst) {
  ConfigEditorModel model(primary, secondary, options);
  Watch(model);
  model.ResetOptionsToDefaults();
  const ConfigOptionValues& v = model.Options();
  EXPECT_FLOAT_EQ(v.optionAValue, 0.35f);
  EXPECT_TRUE(v.optionAFlag);
  EXPECT_FALSE(v.optionBFlag);
  EXPECT_FLOAT_EQ(v.optionBValue, 0.11f);
  EXPECT_FALSE(v.optionCFlag);
  EXPECT_FLOAT_EQ(v.optionCValue1, 0.37f);
  EXPECT_FLOAT_EQ(v.optionCValue2, 0.074f);
  // The options reset also takes the selected profile back: the half width of 0.61 from the
  // fixture is gone.
  EXPECT_FALSE(model.PrimaryProfile().Differs(std::make_shared<ProfileCurveSet>().get()));
  // Three flags change here, yet "flags" is raised once, and "settings" follows once for the whole
  // reset.
  EXPECT_EQ(log, (std::vector<std::string>{"flags", "settings"}));
}

TEST_F(ConfigEditorModelTest, ChangesRaiseTheirEvents) {
  ConfigEditorModel model(primary, secondary, options);
  Watch(model);
  struct Case {
    const char* name;
    std::function<void()> change;
    std::vector<std::string> raised;
  };
  // The cases share one model and run in order, each setting a value that differs from the current
  // one. Option B's flag raises only "settings", while the flags of A and C raise "flags" first.
  // Setting both scales together raises one event, not two.
  const Case cases[] = {
      {"option A flag", [&] { model.SetOptionAFlag(true); }, {"flags", "settings"}},
      {"option B flag", [&] { model.SetOptionBFlag(false); }, {"settings"}},
      {"option C flag", [&] { model.SetOptionCFlag(false); }, {"flags", "settings"}},
      {"option A value", [&] { model.SetOptionAValue(0.4f); }, {"settings"}},
      {"option C value 2", [&] { model.SetOptionCValue2(0.2f); }, {"settings"}},
      {"offset", [&] { model.SetOffset(0.3f); }, {"offset"}},
      {"scale X", [&] { model.SetScaleX(0.9f); }, {"scale"}},
      {"both scales", [&] { model.SetScale(1.1f, 0.85f); }, {"scale"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    c.change();
    EXPECT_EQ(log, c.raised);
  }
  // The last case overwrote the 0.9 that the scale X case had set.
  EXPECT_FLOAT_EQ(model.ScaleX(), 1.1f);
  EXPECT_FLOAT_EQ(model.ScaleY(), 0.85f);
}

TEST_F(ConfigEditorModelTest, RandomScaleStepsByHundredthsWithHalvesToEven) {
  struct Case {
    float random;
    float t;
  };
  // The first two inputs are exact in binary, so they are true ties: 62.5 hundredths goes down to
  // the even 62, 37.5 goes up to the even 38. For 0.625 the scale is then 0.8 + 0.4 * 0.62 =
  // 1.048.
  const Case cases[] = {{0.625f, 0.62f}, {0.375f, 0.38f}, {0.0f, 0.0f}, {1.0f, 1.0f}, {0.123f, 0.12f}, {0.996f, 1.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.random);
    EXPECT_NEAR(ConfigEditorModel::ScaleFromRandom(c.random), 0.8f + 0.4f * c.t, kTol);
  }
  for (int i = 0; i < 200; ++i) {
    const float scale = ConfigEditorModel::RandomScale();
    // One hundredth of the 0.4 span is 0.004, so k should be a whole number from 0 to 100.
    // Dividing by so small a step enlarges float error about 250 times, hence the looser 1e-3 in
    // place of kTol.
    const float k = (scale - 0.8f) / 0.004f;
    EXPECT_NEAR(k, std::round(k), 1e-3f) << scale;
    EXPECT_GE(scale, 0.8f - kTol);
    EXPECT_LE(scale, 1.2f + kTol);
  }
}

TEST_F(ConfigEditorModelTest, SliderDragsReportOnlyChangesSeenAtTwoDecimals) {
  // Both values read 0.50 at two decimals, so the drag counts as no change. The next call goes
  // from 0.50 to 0.51 and is reported.
  ConfigEditorModel::ReportSliderDrag("row-width", 0.501f, 0.504f);
  EXPECT_TRUE(telemetry->events.empty());

  ConfigEditorModel::ReportSliderDrag("row-width-2", 0.5f, 0.51f);
  ASSERT_EQ(telemetry->events.size(), 1u);
  const auto& event = telemetry->events[0];
  EXPECT_EQ(event.category, 16);
  EXPECT_EQ(event.kind, 1);
  ASSERT_EQ(event.properties.size(), 4u);
  EXPECT_EQ(TextOf(event.properties, StudioTexts::kSourceKey), StudioTexts::kSourceValue);
  // Hyphens in the row name become underscores in the reported name.
  EXPECT_EQ(TextOf(event.properties, StudioTexts::kNameKey), "row_width_2");
  EXPECT_FLOAT_EQ(std::get<float>(*Telemetry::Find(event.properties, StudioTexts::kOldValueKey)), 0.5f);
  EXPECT_FLOAT_EQ(std::get<float>(*Telemetry::Find(event.properties, StudioTexts::kNewValueKey)), 0.51f);
}

TEST_F(ConfigEditorModelTest, GraphGrabsMapToFocusTargets) {
  using ui::RangeGraphAction;
  using ui::RangeGraphView;
  struct Case {
    RangeGraphView view;
    RangeGraphAction mode;
    int target;
  };
  // Different grabs may share a target: in the side view both Base and Level1 lead to 4.
  const Case cases[] = {
      {RangeGraphView::Side, RangeGraphAction::LevelEnd, 5}, {RangeGraphView::Front, RangeGraphAction::Level0, 1},
      {RangeGraphView::Side, RangeGraphAction::Level3, 3},   {RangeGraphView::Front, RangeGraphAction::Level2, 0},
      {RangeGraphView::Front, RangeGraphAction::Cap, 2},     {RangeGraphView::Side, RangeGraphAction::Base, 4},
      {RangeGraphView::Side, RangeGraphAction::Level1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.view) << " " << static_cast<int>(c.mode));
    EXPECT_EQ(static_cast<int>(ConfigEditorModel::FocusTargetOfGrab(c.view, c.mode)), c.target);
  }
}

// Runs the reset routine with a dialog whose user presses confirm or cancel.
void RunReset(ConfigEditorModel& model, bool confirm) {
  engine::IEnumerator routine = ConfigEditorModel::ConfirmResetRoutine(
      &model, [confirm](const std::string&, const std::string&, std::shared_ptr<ui::DialogButton> yes,
                        std::shared_ptr<ui::DialogButton> no) {
        EXPECT_EQ(yes->Style, 2);
        EXPECT_EQ(no->Style, 1);
        (confirm ? yes : no)->Pressed = true;
        return engine::IEnumerator();
      });
  // Stepping to the end matters, because a routine left part way would not have carried out what
  // follows the dialog.
  while (routine.MoveNext()) {
  }
}

TEST_F(ConfigEditorModelTest, ConfirmedResetReportsAndResetsInPlaceCancelledOnlyReports) {
  ConfigEditorModel model(primary, secondary, options);
  Watch(model);
  ProfileCurveSet* const copy = &model.PrimaryProfile();

  RunReset(model, false);
  // Cancelling still sends an event, with the confirmed key false and a reason, while the profile
  // and the event log stay untouched.
  ASSERT_EQ(telemetry->Of(16, 0).size(), 1u);
  const auto& cancelled = telemetry->Of(16, 0)[0]->properties;
  EXPECT_FALSE(std::get<bool>(*Telemetry::Find(cancelled, StudioTexts::kConfirmedKey)));
  EXPECT_EQ(TextOf(cancelled, StudioTexts::kReasonKey), StudioTexts::kResetCancelled);
  EXPECT_FLOAT_EQ(model.PrimaryProfile().Row1.HalfWidth, 0.61f);
  EXPECT_TRUE(log.empty());

  RunReset(model, true);
  ASSERT_EQ(telemetry->Of(16, 0).size(), 2u);
  const auto& confirmed = telemetry->Of(16, 0)[1]->properties;
  EXPECT_EQ(TextOf(confirmed, StudioTexts::kNameKey), StudioTexts::kResetName);
  EXPECT_TRUE(std::get<bool>(*Telemetry::Find(confirmed, StudioTexts::kConfirmedKey)));
  // The reason key is still sent on confirmation but holds no value, so a reader must expect the
  // empty alternative as well as a string.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*Telemetry::Find(confirmed, StudioTexts::kReasonKey)));
  EXPECT_EQ(&model.PrimaryProfile(), copy);
  EXPECT_FLOAT_EQ(model.PrimaryProfile().Row1.HalfWidth, ProfileCurveSet().Row1.HalfWidth);
  // Unlike the options reset, this one raises no "flags".
  EXPECT_EQ(log, (std::vector<std::string>{"settings"}));
}

TEST_F(ConfigEditorModelTest, VisibilityFollowsSelectorSubjectsAndFlags) {
  ConfigEditorModel model(primary, secondary, options);  // option B and C flags on
  ScaledValueRef subject;
  EXPECT_FALSE(model.HasCurrentSubject());
  EXPECT_EQ(model.CurrentSubject(), nullptr);

  model.SetSubjects(&subject, nullptr, true, false);
  EXPECT_TRUE(model.HasCurrentSubject());
  EXPECT_EQ(model.CurrentSubject(), &model.PrimarySubject());
  EXPECT_FALSE(model.SubjectRowsVisible());  // not active yet
  model.SetActiveFlag(true);
  EXPECT_TRUE(model.SubjectRowsVisible());
  EXPECT_TRUE(model.OptionBRowsVisible());
  EXPECT_FALSE(model.OptionCRowsVisible());  // needs flag B
  EXPECT_FALSE(model.ExtraRowsVisible());

  // Only the last argument differs from the earlier call, and it brings in both the option C rows
  // and the extra rows.
  model.SetSubjects(&subject, nullptr, true, true);
  EXPECT_TRUE(model.OptionCRowsVisible());
  EXPECT_TRUE(model.ExtraRowsVisible());

  // The active flag and both subject flags are still set, so the missing secondary subject alone
  // hides the rows. The profile does not depend on a subject: CurrentProfile still gives the
  // secondary copy.
  model.SetSelector(false);  // the secondary subject is absent
  EXPECT_TRUE(model.IsSecondaryProfileSelected());
  EXPECT_FALSE(model.HasCurrentSubject());
  EXPECT_EQ(model.CurrentSubject(), nullptr);
  EXPECT_FALSE(model.SubjectRowsVisible());
  EXPECT_FALSE(model.OptionBRowsVisible());
  EXPECT_FALSE(model.ExtraRowsVisible());
  EXPECT_EQ(&model.CurrentProfile(), &model.SecondaryProfile());
}

}  // namespace
}  // namespace appweave
