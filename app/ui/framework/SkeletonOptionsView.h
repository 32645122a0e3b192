// `SkeletonOptionsView`: binds the studio's skeleton-options section: three groups of slider rows
// and one toggle that edit a SkeletonOptions record (leg, arm and hand alignment angles, the
// per-finger-joint switch and the thumb settings). A group shows its controls only when the
// character's joint map has joints of the group's kinds (legs, arms, fingers); otherwise its
// placeholder. Every change writes the record and raises Changed; a usage event (16, 1) reports
// each toggle change and each slider gesture whose start and end differ at the slider's decimals.
//
// Created empty, bound with Build, torn down with Unbind (also NotifyAll). Elements are found by
// name (UiTexts) under the root; a missing one is an InvalidDataError naming it. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "app/avatar/seams/PoseKinematicsSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/solver_gen1/SkeletonOptions.h"
#include "app/ui/framework/HandlerList.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class UiPanelBase;

class SkeletonOptionsView {
 public:
  // One group: the placeholder shown when the group does not apply, the body holding its controls.
  struct OptionsSection {
    std::shared_ptr<engine::VisualElement> group;
    std::shared_ptr<engine::VisualElement> placeholder;
    std::shared_ptr<engine::VisualElement> body;
  };
  using JointMap = std::map<std::int32_t, std::vector<JointMapEntry>>;

  // Joint types of the groups: legs (A), arms (B), the ten fingers of both hands (C).
  static constexpr std::array<std::int32_t, 2> kJointSetA{1, 2};
  static constexpr std::array<std::int32_t, 2> kJointSetB{4, 5};
  static constexpr std::array<std::int32_t, 10> kJointSetC{7, 8, 9, 10, 11, 12, 13, 14, 15, 16};

  SkeletonOptionsView() = default;
  ~SkeletonOptionsView() { Unbind(); }
  SkeletonOptionsView(const SkeletonOptionsView&) = delete;
  SkeletonOptionsView& operator=(const SkeletonOptionsView&) = delete;

  // Binds the controls under root to a new record holding source's values (the alignment switches
  // on); panel owns the slider bindings. Every group shows its placeholder until UpdateSections.
  void Build(engine::VisualElement& root, const SkeletonOptions& source, UiPanelBase& panel);
  // Shows each group whose joint types the map holds (nullptr: none does).
  void UpdateSections(const JointMap* jointMap);
  static bool HasAnyJoint(const JointMap* jointMap, std::span<const std::int32_t> jointTypes);
  static void SetSectionShown(const OptionsSection& section, bool shown);
  // Group C's controls (groupC) or groups A and B's sliders back to a new record's values, without
  // control events or usage events; then Changed once.
  void ResetToDefaults(bool groupC);
  // Stops the drag tracking and the toggle callback (runs and empties the undo list).
  void Unbind();
  void NotifyAll() { Unbind(); }
  // Sends the usage event (16, 1) of one control's change.
  static void ReportChange(const engine::VisualElement& group, std::string_view controlName,
                           TelemetryValue oldValue, TelemetryValue newValue);

  const SkeletonOptions& Options() const { return options_; }
  SkeletonOptions& Options() { return options_; }
  const OptionsSection& SectionA() const { return sectionA_; }
  const OptionsSection& SectionB() const { return sectionB_; }
  const OptionsSection& SectionC() const { return sectionC_; }

  HandlerList<> Changed;

 private:
  void AddSlider(engine::VisualElement& group, std::string_view name, std::string_view label,
                 std::string_view tooltip, float SkeletonOptions::*field, float value, float min, float max,
                 float defaultValue);
  void AddToggle(engine::VisualElement& group, std::string_view name, bool value, std::string_view tooltip,
                 bool SkeletonOptions::*field);

  SkeletonOptions options_;
  std::vector<std::function<void()>> stopActions_;
  UiPanelBase* panel_ = nullptr;
  OptionsSection sectionA_;
  OptionsSection sectionB_;
  OptionsSection sectionC_;
  // The slider rows keep their value callbacks after Unbind; they do nothing once the view is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace appweave::ui
