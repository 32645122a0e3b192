/*
 * Fills the three option groups with bound sliders and one toggle, and keeps a single options
 * record in step with them. Build finds the sections and binds the controls; after that a user's
 * edit goes from the control into options_ through a member pointer, and then to the listeners of
 * Changed. Usage reports take their own path, from the end of a slider gesture or from the
 * toggle's callback. The undo steps for both collect in stopActions_, which Unbind runs. Build has
 * to come before UpdateSections and ResetToDefaults, since both dereference the section elements
 * it stores.
 */
#include "app/ui/framework/SkeletonOptionsView.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/StudioControlTexts.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::ui {

namespace Texts = StudioControlTexts;
using engine::VisualElement;

namespace {

// One decimal for ranges wider than 2, else two.
int DecimalsFor(float min, float max) { return max - min > 2.0f ? 1 : 2; }

// Placeholder and body are looked up inside the group, not from root, because the three groups use
// the same names for them. The section holds shared references, so the elements stay valid even if
// they leave the tree.
SkeletonOptionsView::OptionsSection FindSection(VisualElement& root, std::string_view groupName) {
  VisualElement& group = ElementQuery::Require(root, groupName);
  return {group.shared_from_this(), ElementQuery::Require(group, Texts::kOptionsPlaceholder).shared_from_this(),
          ElementQuery::Require(group, Texts::kOptionsBody).shared_from_this()};
}

void MarkTooltip(engine::Label& label, std::string_view tooltip) {
  label.tooltip = std::string(tooltip);
  label.AddToClassList(Texts::kOptionsTooltipClass);
}

}  // namespace

void SkeletonOptionsView::Build(VisualElement& root, const SkeletonOptions& source, UiPanelBase& panel) {
  options_ = SkeletonOptions();
  stopActions_.clear();
  panel_ = &panel;
  sectionA_ = FindSection(root, Texts::kOptionsGroupA);
  sectionB_ = FindSection(root, Texts::kOptionsGroupB);
  sectionC_ = FindSection(root, Texts::kOptionsGroupC);
  // These three switches have no control in this view, so they are set here and ResetToDefaults
  // leaves them as they are.
  options_.alignLegs = options_.alignArms = options_.alignHands = true;
  const SkeletonOptions defaults;
  VisualElement& a = *sectionA_.group;
  VisualElement& b = *sectionB_.group;
  VisualElement& c = *sectionC_.group;
  AddSlider(a, Texts::kOptionsMainSlider, Texts::kLegAngleLabel, Texts::kLegAngleTooltip, &SkeletonOptions::legAngleUp,
            source.legAngleUp, -90.0f, 90.0f, defaults.legAngleUp);
  AddSlider(b, Texts::kOptionsMainSlider, Texts::kArmAngleLabel, Texts::kArmAngleTooltip,
            &SkeletonOptions::armAngleRight, source.armAngleRight, -180.0f, 180.0f, defaults.armAngleRight);
  AddSlider(c, Texts::kOptionsHandUp, Texts::kHandUpLabel, Texts::kHandUpTooltip, &SkeletonOptions::handAngleUp,
            source.handAngleUp, -90.0f, 90.0f, defaults.handAngleUp);
  AddSlider(c, Texts::kOptionsHandForward, Texts::kHandForwardLabel, Texts::kHandForwardTooltip,
            &SkeletonOptions::handAngleForward, source.handAngleForward, -90.0f, 90.0f, defaults.handAngleForward);
  AddSlider(c, Texts::kOptionsMainSlider, Texts::kHandRightLabel, Texts::kHandRightTooltip,
            &SkeletonOptions::handAngleRight, source.handAngleRight, -180.0f, 180.0f, defaults.handAngleRight);
  AddToggle(c, Texts::kOptionsFingerJoints, source.alignEachFingerJoint, Texts::kFingerJointsTooltip,
            &SkeletonOptions::alignEachFingerJoint);
  AddSlider(c, Texts::kOptionsThumbAngle, Texts::kThumbAngleLabel, Texts::kThumbAngleTooltip,
            &SkeletonOptions::thumbAngleRight, source.thumbAngleRight, -90.0f, 90.0f, defaults.thumbAngleRight);
  AddSlider(c, Texts::kOptionsThumbWeight, Texts::kThumbWeightLabel, Texts::kThumbWeightTooltip,
            &SkeletonOptions::thumbAlignWeight, source.thumbAlignWeight, 0.0f, 1.0f, defaults.thumbAlignWeight);
  AddSlider(c, Texts::kOptionsThumbTwist, Texts::kThumbTwistLabel, Texts::kThumbTwistTooltip,
            &SkeletonOptions::thumbTwistScale, source.thumbTwistScale, -90.0f, 90.0f, defaults.thumbTwistScale);
  UpdateSections(nullptr);
}

void SkeletonOptionsView::AddSlider(VisualElement& group, std::string_view name, std::string_view label,
                                    std::string_view tooltip, float SkeletonOptions::*field, float value, float min,
                                    float max, float defaultValue) {
  VisualElement& row = ElementQuery::Require(group, name);
  // Both the field's precision and the rounding of usage reports come from this: a range of -90 to
  // 90 gives 1 decimal and precision 10, the 0 to 1 thumb weight gives 2 decimals and precision
  // 100.
  const int decimals = DecimalsFor(min, max);
  UiPanelBase::SliderFieldBinding binding;
  binding.LabelText = std::string(label);
  // The row can still call this after the view is destroyed, because Unbind does not remove it.
  // The weak token expires with the view, and testing it first keeps the raw this from being used
  // after that.
  binding.OnChange = [this, field, alive = std::weak_ptr<int>(alive_)](float v) {
    if (alive.expired()) return;
    options_.*field = v;
    Changed.Raise();
  };
  binding.Value = value;
  binding.Low = min;
  binding.High = max;
  binding.Precision = static_cast<float>(std::pow(10.0, decimals));
  panel_->BindSliderField(row, binding);
  UiPanelBase::SetSliderFill(row, defaultValue);
  MarkTooltip(UiPanelBase::SliderRowLabel(row), tooltip);
  std::shared_ptr<VisualElement> groupRef = group.shared_from_this();
  stopActions_.push_back(UiPanelBase::TrackSliderDrag(
      row, [groupRef, controlName = std::string(name), decimals](float before, float after) {
        // Rounding first drops gestures too small to show in the field: at one decimal 10.02 and
        // 10.04 both become 10.0 and nothing is sent, while 10.02 to 10.26 reports 10.0 and 10.3.
        const float b = Telemetry::Round(before, decimals);
        const float a = Telemetry::Round(after, decimals);
        if (a == b) return;
        ReportChange(*groupRef, controlName, b, a);
      }));
}

void SkeletonOptionsView::AddToggle(VisualElement& group, std::string_view name, bool value, std::string_view tooltip,
                                    bool SkeletonOptions::*field) {
  auto& toggle = ElementQuery::Require<engine::Toggle>(group, name);
  MarkTooltip(toggle.labelElement(), tooltip);
  // Set before the callback is registered and without notifying, so filling in the initial state
  // neither raises Changed nor sends a usage event.
  toggle.SetValueWithoutNotify(value);
  options_.*field = value;
  std::shared_ptr<VisualElement> groupRef = group.shared_from_this();
  // This callback uses the raw this with no liveness check, so it must be unregistered before the
  // view goes; the destructor does that through Unbind and the stop action added below.
  const engine::CallbackId id = toggle.RegisterValueChangedCallback(
      [this, groupRef, controlName = std::string(name), field](engine::ChangeEvent<bool>& event) {
        ReportChange(*groupRef, controlName, event.previousValue, event.newValue);
        // The record is updated before Changed is raised, so listeners that read Options() see the
        // new value.
        options_.*field = event.newValue;
        Changed.Raise();
      });
  std::shared_ptr<VisualElement> toggleRef = toggle.shared_from_this();
  stopActions_.emplace_back([toggleRef, id] { toggleRef->UnregisterCallback(id); });
}

void SkeletonOptionsView::UpdateSections(const JointMap* jointMap) {
  SetSectionShown(sectionA_, HasAnyJoint(jointMap, kJointSetA));
  SetSectionShown(sectionB_, HasAnyJoint(jointMap, kJointSetB));
  SetSectionShown(sectionC_, HasAnyJoint(jointMap, kJointSetC));
}

bool SkeletonOptionsView::HasAnyJoint(const JointMap* jointMap, std::span<const std::int32_t> jointTypes) {
  if (!jointMap) return false;
  return std::ranges::any_of(jointTypes, [jointMap](std::int32_t type) {
    const auto it = jointMap->find(type);
    // A joint type listed with no entries counts as missing: a map holding only type 7 with an
    // empty list leaves the hands group on its placeholder.
    return it != jointMap->end() && !it->second.empty();
  });
}

void SkeletonOptionsView::SetSectionShown(const OptionsSection& section, bool shown) {
  UiPanelBase::SetShown(shown, *section.body);
  UiPanelBase::SetShown(!shown, *section.placeholder);
}

// The record is written first and the controls are then set from it, with one Changed at the end
// instead of one per control. A further field with a control in these groups needs a line in both
// steps, or record and control drift apart on a reset.
void SkeletonOptionsView::ResetToDefaults(bool groupC) {
  const SkeletonOptions d;
  if (groupC) {
    options_.handAngleUp = d.handAngleUp;
    options_.handAngleForward = d.handAngleForward;
    options_.handAngleRight = d.handAngleRight;
    options_.alignEachFingerJoint = d.alignEachFingerJoint;
    options_.thumbAngleRight = d.thumbAngleRight;
    options_.thumbAlignWeight = d.thumbAlignWeight;
    options_.thumbTwistScale = d.thumbTwistScale;
    VisualElement& c = *sectionC_.group;
    UiPanelBase::SetSliderFieldValue(ElementQuery::Require(c, Texts::kOptionsHandUp), options_.handAngleUp);
    UiPanelBase::SetSliderFieldValue(ElementQuery::Require(c, Texts::kOptionsHandForward), options_.handAngleForward);
    UiPanelBase::SetSliderFieldValue(ElementQuery::Require(c, Texts::kOptionsMainSlider), options_.handAngleRight);
    ElementQuery::Require<engine::Toggle>(c, Texts::kOptionsFingerJoints)
        .SetValueWithoutNotify(options_.alignEachFingerJoint);
    UiPanelBase::SetSliderFieldValue(ElementQuery::Require(c, Texts::kOptionsThumbAngle), options_.thumbAngleRight);
    UiPanelBase::SetSliderFieldValue(ElementQuery::Require(c, Texts::kOptionsThumbWeight), options_.thumbAlignWeight);
    UiPanelBase::SetSliderFieldValue(ElementQuery::Require(c, Texts::kOptionsThumbTwist), options_.thumbTwistScale);
  } else {
    options_.legAngleUp = d.legAngleUp;
    options_.armAngleRight = d.armAngleRight;
    UiPanelBase::SetSliderFieldValue(ElementQuery::Require(*sectionA_.group, Texts::kOptionsMainSlider),
                                     options_.legAngleUp);
    UiPanelBase::SetSliderFieldValue(ElementQuery::Require(*sectionB_.group, Texts::kOptionsMainSlider),
                                     options_.armAngleRight);
  }
  Changed.Raise();
}

// Emptying the list makes a second call do nothing, which matters because the destructor calls
// this again after an explicit Unbind.
void SkeletonOptionsView::Unbind() {
  for (const auto& stop : stopActions_) stop();
  stopActions_.clear();
}

void SkeletonOptionsView::ReportChange(const VisualElement& group, std::string_view controlName,
                                       TelemetryValue oldValue, TelemetryValue newValue) {
  const bool hands = group.name() == Texts::kOptionsGroupC;
  // The group prefix keeps the shared main slider name distinct: for the legs this gives
  // options-legs/options-angle, which the replacement turns into options_legs/options_angle. The
  // slash stays.
  std::string control = group.name() + std::string(Texts::kOptionsEventSeparator) + std::string(controlName);
  std::ranges::replace(control, '-', '_');
  TelemetryProperties properties;
  properties.emplace_back(std::string(Texts::kOptionsEventKeyPart),
                          std::string(hands ? Texts::kOptionsEventPartHands : Texts::kOptionsEventPartBody));
  properties.emplace_back(std::string(Texts::kOptionsEventKeyControl), std::move(control));
  properties.emplace_back(std::string(Texts::kOptionsEventKeyOld), std::move(oldValue));
  properties.emplace_back(std::string(Texts::kOptionsEventKeyNew), std::move(newValue));
  Telemetry::Send(Texts::kOptionsEventCategory, Texts::kOptionsEventKind, properties);
}

}  // namespace appweave::ui
