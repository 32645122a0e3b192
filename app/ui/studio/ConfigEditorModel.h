// The configuration editor's model: what the studio's body-shape editor edits and decides, apart
// from its elements. It works on copies: a primary profile (the character's) and a secondary one
// (the alternate preset), each held in a ScaledValueRef of its own whose chain pass comes from the
// subject the studio controller gives; the seven option values of the solver data's chain stage,
// stance and spring stage; and view-local values (offset, scale pair, three flags) that only the
// subscribers read. Nothing outside changes until ApplyTo. The selector picks which copy the rows
// and the graph show. Events run their handlers in the order they were added. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "app/pose/ProfileCurveSet.h"
#include "app/ui/studio/ConfigProfileRows.h"
#include "app/solver_gen1/StageKinematics.h"
#include "app/ui/framework/HandlerList.h"
#include "app/ui/framework/RangeGraphAction.h"
#include "app/ui/framework/seams/DialogPanel.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class SolverDataC;

// What a focus request asks the studio to highlight: 0 to 5 the graph's handles (3 x view + group),
// 6 to 9 the number fields of four value rows; 10 is the subscriber's own.
enum class ConfigFocusTarget : std::int32_t {
  FrontLowLevels = 0,
  FrontOtherParts = 1,
  FrontTop = 2,
  SideLowLevels = 3,
  SideOtherParts = 4,
  SideTop = 5,
  TailValue = 6,
  OptionCValue1 = 7,
  OptionBValue = 8,
  OptionCValue2 = 9,
  None = 10,
};

// The seven option values the editor copies from the solver data and writes back.
struct ConfigOptionValues {
  float optionAValue = 0.0f;  // the chain stage's value
  bool optionAFlag = false;   // the chain stage's flag
  bool optionBFlag = false;   // the stance's switch
  float optionBValue = 0.0f;  // the stance width
  bool optionCFlag = false;   // the spring stage's switch
  float optionCValue1 = 0.0f;
  float optionCValue2 = 0.0f;

  // The values of the solver data's chain stage, stance and spring stage.
  static ConfigOptionValues From(const SolverDataC& data);
};

class ConfigEditorModel {
 public:
  // The range of both scale values.
  static constexpr float kScaleLow = 0.8f;
  static constexpr float kScaleHigh = 1.2f;

  // Clones both profiles and copies the options. The caller clamps the copies' levels apart.
  ConfigEditorModel(const ProfileCurveSet& primary, const ProfileCurveSet& secondary, const ConfigOptionValues& options);
  ConfigEditorModel(const ConfigEditorModel&) = delete;
  ConfigEditorModel& operator=(const ConfigEditorModel&) = delete;

  // ---- selection and subjects ----
  bool SelectorOn() const { return selector_; }
  void SetSelector(bool on) { selector_ = on; }
  // The subjects' chain passes pair with this editor's copies; null: that subject is absent.
  void SetSubjects(const ScaledValueRef* primary, const ScaledValueRef* secondary, bool flagA, bool flagB);
  void SetActiveFlag(bool active) { active_ = active; }
  bool ActiveFlag() const { return active_; }
  bool SubjectFlagA() const { return flagA_; }
  bool SubjectFlagB() const { return flagB_; }
  bool HasPrimarySubject() const { return hasPrimary_; }
  bool HasSecondarySubject() const { return hasSecondary_; }

  // The editor's copies, each paired with its subject's chain pass (the graph's source).
  ProfileCurveSet& PrimaryProfile() { return primary_.curves; }
  ProfileCurveSet& SecondaryProfile() { return secondary_.curves; }
  ScaledValueRef& PrimarySubject() { return primary_; }
  ScaledValueRef& SecondarySubject() { return secondary_; }

  // The properties of the current selection.
  bool IsSecondaryProfileSelected() const { return !selector_; }
  ProfileCurveSet& CurrentProfile() { return selector_ ? primary_.curves : secondary_.curves; }
  // The graph's source: the selected copy when its subject is present, else null.
  ScaledValueRef* CurrentSubject();
  bool HasCurrentSubject() const { return selector_ ? hasPrimary_ : hasSecondary_; }
  bool SubjectRowsVisible() const { return selector_ ? (active_ && hasPrimary_) : hasSecondary_; }
  bool OptionBRowsVisible() const { return selector_ && active_ && flagA_ && options_.optionBFlag; }
  bool OptionCRowsVisible() const { return selector_ && active_ && flagA_ && flagB_ && options_.optionCFlag; }
  bool ExtraRowsVisible() const { return selector_ && active_ && flagB_; }

  // ---- values ----
  const ConfigOptionValues& Options() const { return options_; }
  // Each setter stores, then raises what that value's change raises: the flags of options A and C
  // OptionFlagsChanged first, every option SettingsChanged.
  void SetOptionAValue(float value);
  void SetOptionAFlag(bool value);
  void SetOptionBFlag(bool value);
  void SetOptionBValue(float value);
  void SetOptionCFlag(bool value);
  void SetOptionCValue1(float value);
  void SetOptionCValue2(float value);
  float Offset() const { return offset_; }
  void SetOffset(float value);
  float ScaleX() const { return scaleX_; }
  float ScaleY() const { return scaleY_; }
  void SetScaleX(float value);
  void SetScaleY(float value);
  // Both at once, one ScaleChanged.
  void SetScale(float x, float y);
  bool LocalFlag() const { return localFlag_; }
  void SetLocalFlag(bool value) { localFlag_ = value; }
  bool SelectorOption1() const { return selectorOption1_; }
  bool SelectorOption2() const { return selectorOption2_; }
  void SetSelectorOption1(bool value) { selectorOption1_ = value; }
  void SetSelectorOption2(bool value) { selectorOption2_ = value; }

  // A profile row's slider moved to t: stores into the current copy, runs profileEdited (the
  // graph's redraw), raises SettingsChanged; returns the position the slider must show instead
  // when the row's setter kept another value.
  std::optional<float> SetProfileRow(const ConfigProfileRow& row, float t);
  std::function<void()> profileEdited;
  // Run when a reset has overwritten the current copy (before anything is raised), and when the
  // options were reset to their defaults (after the copy, before OptionFlagsChanged): the views
  // follow the new values.
  std::function<void()> profileReset;
  std::function<void()> optionsReset;

  // ---- operations ----
  // The target's profile becomes a clone of the primary copy (whatever the selector shows) and
  // its chain stage, stance and spring stage take the seven option values. Raises nothing.
  void ApplyTo(SolverDataC& target) const;
  // The default of the current selection: a fresh profile (selector on) or the alternate preset.
  std::shared_ptr<ProfileCurveSet> CreateDefaultProfile() const;
  // Overwrites the current copy in place from the default's JSON text: the copy keeps its
  // identity, so whoever refers to it (the graph, the subjects) stays valid. Raises nothing.
  void ResetProfileToDefaults();
  // The seven options of a default solver data; then the profile as above. Raises
  // OptionFlagsChanged, then SettingsChanged.
  void ResetOptionsToDefaults();

  // Shows a choice (title, text, confirm button, cancel button) and ends when it is closed; the
  // chosen button is then Pressed.
  using ChoiceRoutine = std::function<engine::IEnumerator(const std::string& title, const std::string& text,
                                                          std::shared_ptr<ui::DialogButton> confirm,
                                                          std::shared_ptr<ui::DialogButton> cancel)>;
  // The profile reset with confirmation (unstarted): asks through choice, sends (16, 0) with the
  // answer, and when confirmed resets the current copy in place and raises SettingsChanged. The
  // model must outlive the routine.
  static engine::IEnumerator ConfirmResetRoutine(ConfigEditorModel* model, ChoiceRoutine choice);

  // ---- pure helpers ----
  // (v - low) / (high - low), not clamped.
  static float Normalize(float low, float high, float value) { return (value - low) / (high - low); }
  // A scale drawn from the engine's random values; ScaleFromRandom shows the rule.
  static float RandomScale();
  // t = round-half-even(random x 100) / 100 clamped to [0, 1]; 0.8 + 0.4 t.
  static float ScaleFromRandom(float random);
  // The focus target of a handle grabbed in view while the graph's mode is mode.
  static ConfigFocusTarget FocusTargetOfGrab(ui::RangeGraphView view, ui::RangeGraphAction mode);
  // A slider drag from one position to another: both rounded to 2 decimals; one usage event
  // (16, 1) when the rounded values differ.
  static void ReportSliderDrag(std::string_view name, float from, float to);
  // Sends (16, 1) with the source, the name ('-' as '_'), the old and the new value.
  static void ReportChange(std::string_view name, float oldValue, float newValue);
  static void ReportChange(std::string_view name, bool oldValue, bool newValue);

  HandlerList<> SettingsChanged;
  HandlerList<> SelectorChanged;
  HandlerList<> OptionFlagsChanged;
  HandlerList<> OffsetChanged;
  HandlerList<> ScaleChanged;
  HandlerList<ConfigFocusTarget> FocusRequested;

 private:
  template <class T>
  static void Store(T& field, T value, HandlerList<>& changed) {
    field = value;
    changed.Raise();
  }

  ScaledValueRef primary_;
  ScaledValueRef secondary_;
  bool selector_ = true;
  bool hasPrimary_ = false;
  bool hasSecondary_ = false;
  bool flagA_ = false;
  bool flagB_ = false;
  bool active_ = false;
  ConfigOptionValues options_;
  bool selectorOption1_ = true;
  bool selectorOption2_ = true;
  float offset_ = 0.0f;
  float scaleX_ = 1.0f;
  float scaleY_ = 1.0f;
  bool localFlag_ = false;
};

}  // namespace appweave
