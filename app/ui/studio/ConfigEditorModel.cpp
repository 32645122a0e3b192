/*
 * Holds the editor's working copies of two profiles and the option values, and announces edits
 * through handler lists. Setters write a copy and then raise, so handlers read the new state;
 * ApplyTo is the step that writes the result into solver data. Resets overwrite the copies first,
 * run the view callbacks next and raise events last. The selector decides which profile copy the
 * row edits and resets act on, while ApplyTo uses the primary one regardless. Value changes and
 * the answer to the reset dialog are also reported as usage events.
 */
#include "app/ui/studio/ConfigEditorModel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ik/ProfilePresets.h"
#include "app/pose/SolverDataC.h"
#include "app/ui/studio/StudioTexts.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/base/Random.h"

namespace appweave {
namespace {

// The usage-event category and kind of a committed value change.
constexpr std::int32_t kSettingsCategory = 16;
constexpr std::int32_t kValueChangedKind = 1;
constexpr std::int32_t kResetDialogKind = 0;
// Dialog button styles.
constexpr int kCancelStyle = 1;
constexpr int kConfirmStyle = 2;

void SendChange(std::string_view name, TelemetryValue oldValue, TelemetryValue newValue) {
  std::string reported(name);
  // A name such as "row-width" is sent as "row_width".
  std::replace(reported.begin(), reported.end(), '-', '_');
  TelemetryProperties payload;
  payload.emplace_back(StudioTexts::kSourceKey, std::string(StudioTexts::kSourceValue));
  payload.emplace_back(StudioTexts::kNameKey, std::move(reported));
  payload.emplace_back(StudioTexts::kOldValueKey, std::move(oldValue));
  payload.emplace_back(StudioTexts::kNewValueKey, std::move(newValue));
  Telemetry::Send(kSettingsCategory, kValueChangedKind, payload);
}

}  // namespace

// A stage the data lacks is skipped, so its values keep the zero and false defaults of
// ConfigOptionValues.
ConfigOptionValues ConfigOptionValues::From(const SolverDataC& data) {
  ConfigOptionValues values;
  if (data.ChainStage) {
    values.optionAValue = data.ChainStage->Value;
    values.optionAFlag = data.ChainStage->Flag;
  }
  if (data.Stance) {
    values.optionBFlag = data.Stance->Enabled;
    values.optionBValue = data.Stance->Width;
  }
  if (data.SpringStage) {
    values.optionCFlag = data.SpringStage->Enabled;
    values.optionCValue1 = data.SpringStage->ValueA;
    values.optionCValue2 = data.SpringStage->ValueB;
  }
  return values;
}

ConfigEditorModel::ConfigEditorModel(const ProfileCurveSet& primary, const ProfileCurveSet& secondary,
                                     const ConfigOptionValues& options)
    : options_(options) {
  primary_.curves = primary;
  secondary_.curves = secondary;
}

void ConfigEditorModel::SetSubjects(const ScaledValueRef* primary, const ScaledValueRef* secondary, bool flagA,
                                    bool flagB) {
  hasPrimary_ = primary != nullptr;
  hasSecondary_ = secondary != nullptr;
  // Only the shape comes from the given subject; its curves are ignored, so the edits in the
  // copies survive a change of subject. An absent subject clears the shape.
  primary_.shape = primary ? primary->shape : nullptr;
  secondary_.shape = secondary ? secondary->shape : nullptr;
  flagA_ = flagA;
  flagB_ = flagB;
}

ScaledValueRef* ConfigEditorModel::CurrentSubject() {
  if (selector_) return hasPrimary_ ? &primary_ : nullptr;
  return hasSecondary_ ? &secondary_ : nullptr;
}

void ConfigEditorModel::SetOptionAValue(float value) { Store(options_.optionAValue, value, SettingsChanged); }

void ConfigEditorModel::SetOptionAFlag(bool value) {
  options_.optionAFlag = value;
  OptionFlagsChanged.Raise();
  SettingsChanged.Raise();
}

void ConfigEditorModel::SetOptionBFlag(bool value) { Store(options_.optionBFlag, value, SettingsChanged); }
void ConfigEditorModel::SetOptionBValue(float value) { Store(options_.optionBValue, value, SettingsChanged); }

void ConfigEditorModel::SetOptionCFlag(bool value) {
  options_.optionCFlag = value;
  OptionFlagsChanged.Raise();
  SettingsChanged.Raise();
}

void ConfigEditorModel::SetOptionCValue1(float value) { Store(options_.optionCValue1, value, SettingsChanged); }
void ConfigEditorModel::SetOptionCValue2(float value) { Store(options_.optionCValue2, value, SettingsChanged); }
void ConfigEditorModel::SetOffset(float value) { Store(offset_, value, OffsetChanged); }
void ConfigEditorModel::SetScaleX(float value) { Store(scaleX_, value, ScaleChanged); }
void ConfigEditorModel::SetScaleY(float value) { Store(scaleY_, value, ScaleChanged); }

void ConfigEditorModel::SetScale(float x, float y) {
  scaleX_ = x;
  scaleY_ = y;
  ScaleChanged.Raise();
}

std::optional<float> ConfigEditorModel::SetProfileRow(const ConfigProfileRow& row, float t) {
  // The row writes into the copy before the callback and the event run, so both see the new value,
  // including one the row's setter adjusted.
  const std::optional<float> shown = ConfigProfileRows::Apply(row, CurrentProfile(), t);
  if (profileEdited) profileEdited();
  SettingsChanged.Raise();
  return shown;
}

void ConfigEditorModel::ApplyTo(SolverDataC& target) const {
  // Must come first: the three stages are dereferenced below without a null check.
  target.EnsureDefaults();
  // The target gets a new set rather than a reference to the copy, so later edits here do not
  // replace its profile until ApplyTo runs again.
  target.Profile = std::make_shared<ProfileCurveSet>(primary_.curves);
  target.ChainStage->Value = options_.optionAValue;
  target.ChainStage->Flag = options_.optionAFlag;
  target.Stance->Enabled = options_.optionBFlag;
  target.Stance->Width = options_.optionBValue;
  target.SpringStage->Enabled = options_.optionCFlag;
  target.SpringStage->ValueA = options_.optionCValue1;
  target.SpringStage->ValueB = options_.optionCValue2;
}

std::shared_ptr<ProfileCurveSet> ConfigEditorModel::CreateDefaultProfile() const {
  return selector_ ? std::make_shared<ProfileCurveSet>() : ProfilePresets::CreateAlternate();
}

void ConfigEditorModel::ResetProfileToDefaults() {
  const std::string text = engine::JsonUtility::ToJson(*CreateDefaultProfile());
  engine::JsonUtility::FromJsonOverwrite(text, CurrentProfile());
  if (profileReset) profileReset();
}

void ConfigEditorModel::ResetOptionsToDefaults() {
  const std::shared_ptr<SolverDataC> defaults = SolverDataC::CreateDefault();
  // Replaced before the profile reset, so the profileReset callback already sees the default
  // options. The profile that follows is still the one the selector picks.
  options_ = ConfigOptionValues::From(*defaults);
  ResetProfileToDefaults();
  if (optionsReset) optionsReset();
  OptionFlagsChanged.Raise();
  SettingsChanged.Raise();
}

// choice is taken by value so that it lives in the coroutine's frame across the wait; model is a
// bare pointer used after it.
engine::IEnumerator ConfigEditorModel::ConfirmResetRoutine(ConfigEditorModel* model, ChoiceRoutine choice) {
  auto confirm = std::make_shared<ui::DialogButton>(ui::DialogButton{StudioTexts::kResetConfirm, kConfirmStyle, false});
  auto cancel = std::make_shared<ui::DialogButton>(ui::DialogButton{StudioTexts::kResetCancel, kCancelStyle, false});
  co_yield choice(StudioTexts::kResetTitle, StudioTexts::kResetText, confirm, cancel);
  // Read only once the yielded choice has ended. Just the confirm button counts, so closing
  // without pressing it is treated as a cancel.
  const bool confirmed = confirm->Pressed;
  TelemetryProperties payload;
  payload.emplace_back(StudioTexts::kSourceKey, std::string(StudioTexts::kSourceValue));
  payload.emplace_back(StudioTexts::kNameKey, std::string(StudioTexts::kResetName));
  payload.emplace_back(StudioTexts::kConfirmedKey, confirmed);
  payload.emplace_back(StudioTexts::kReasonKey,
                       confirmed ? TelemetryValue{} : TelemetryValue{std::string(StudioTexts::kResetCancelled)});
  // Sent before the early exit, so a cancelled dialog is reported too; a confirmed one carries an
  // empty reason.
  Telemetry::Send(kSettingsCategory, kResetDialogKind, payload);
  if (!confirmed) co_return;
  model->ResetProfileToDefaults();
  model->SettingsChanged.Raise();
}

float ConfigEditorModel::RandomScale() { return ScaleFromRandom(engine::Random::value()); }

// For example, 0.376 becomes 37.6, rounds to 38 and gives t = 0.38, so the scale is 0.8 + 0.4 x
// 0.38 = 0.952.
float ConfigEditorModel::ScaleFromRandom(float random) {
  // nearbyint rounds halves to even in the default rounding mode.
  const float t = std::clamp(static_cast<float>(std::nearbyint(random * 100.0f)) / 100.0f, 0.0f, 1.0f);
  return kScaleLow + (kScaleHigh - kScaleLow) * t;
}

ConfigFocusTarget ConfigEditorModel::FocusTargetOfGrab(ui::RangeGraphView view, ui::RangeGraphAction mode) {
  using ui::RangeGraphAction;
  // Levels 2 and 3 form one group, the end level and the cap another, the rest a third.
  const std::int32_t column = view == ui::RangeGraphView::Front ? 0 : 1;
  std::int32_t group = 1;
  if (mode == RangeGraphAction::Level2 || mode == RangeGraphAction::Level3) group = 0;
  if (mode == RangeGraphAction::LevelEnd || mode == RangeGraphAction::Cap) group = 2;
  // The sum relies on the numeric order of ConfigFocusTarget: Level2 in the front view gives 0,
  // FrontLowLevels, and Cap in the other view gives 3 + 2 = 5, SideTop. Reordering the enum's
  // first six values would break this.
  return static_cast<ConfigFocusTarget>(3 * column + group);
}

void ConfigEditorModel::ReportSliderDrag(std::string_view name, float from, float to) {
  const float roundedFrom = Telemetry::Round(from, 2);
  const float roundedTo = Telemetry::Round(to, 2);
  // Both ends went through the same rounding, so exact comparison works: a drag from 0.501 to
  // 0.504 is 0.50 on both sides and sends nothing.
  if (roundedFrom != roundedTo) ReportChange(name, roundedFrom, roundedTo);
}

void ConfigEditorModel::ReportChange(std::string_view name, float oldValue, float newValue) {
  SendChange(name, oldValue, newValue);
}

void ConfigEditorModel::ReportChange(std::string_view name, bool oldValue, bool newValue) {
  SendChange(name, oldValue, newValue);
}

}  // namespace appweave
