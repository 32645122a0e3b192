/*
 * Keeps an editable copy of two blend values and four curl weights and ties each to a slider row.
 * The constructor reads them, clamped, from the source's A side and binds the rows; a slider move
 * writes its field and raises changed, and ApplyTo copies the fields into both sides of a target.
 * Curl weights are stored in the solver's sign and negated only on the way to and from a row.
 * Dispose runs the queued cleanup actions and expires the token that the row callbacks check.
 */
#include "app/ui/studio/SolverWeightsPanel.h"

#include <algorithm>

#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/Errors.h"
#include "app/pose/SolverDataC.h"
#include "app/pose/SolverDataHands.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/studio/StudioPanelTexts.h"
#include "app/ui/studio/data/StudioStaticData.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {
namespace {

constexpr std::int32_t kStudioCategory = 16;
constexpr std::int32_t kChangedKind = 1;
constexpr std::int32_t kReportDecimals = 2;
constexpr float kSliderPrecision = 100.0f;

float Clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }

// The span views a vector owned by the hand block, so the block must outlive it. Without a curlA
// list it is empty, and ClampedWeight then gives 0 for each row.
std::span<const float> Curls(const HandShapeOptions& hands) {
  return hands.curlA ? std::span<const float>(*hands.curlA) : std::span<const float>();
}

const HandShapeOptions& HandsOf(const SolverDataC& data) {
  if (!data.Hands) throw InvalidDataError("solver weights: the solver data has no hand block");
  return *data.Hands;
}

// A curl row shows the weight negated (and a row's value is the negated weight); zero stays 0,
// never "-0".
float Shown(float weight) { return 0.0f - weight; }

std::string ReportName(std::string rowName) {
  std::replace(rowName.begin(), rowName.end(), '-', '_');
  return rowName;
}

}  // namespace

// With a list of two values, indices 0 and 1 are clamped while 2 and 3 give 0, so a short list is
// not read past its end.
float SolverWeightsPanel::ClampedWeight(std::span<const float> values, std::size_t index) {
  return index < values.size() ? std::clamp(values[index], -1.0f, 1.0f) : 0.0f;
}

SolverWeightsPanel::SolverWeightsPanel(engine::VisualElement& host, const SolverDataC& source, ui::UiPanelBase& panel)
    : panel_(&panel) {
  root_ = ui::ElementQuery::Require(host, StudioPanelTexts::kWeightsSection).shared_from_this();
  rowsContainer_ = ui::ElementQuery::Require(*root_, StudioPanelTexts::kWeightsRows).shared_from_this();
  const HandShapeOptions& hands = HandsOf(source);
  blendA_ = Clamp01(hands.firstFingerTwistKeepA);
  blendB_ = Clamp01(hands.firstFingerSwingKeepA);
  for (std::size_t i = 0; i < kWeightRows; ++i) weights_[i] = ClampedWeight(Curls(hands), i);

  // Held in a local because defaultHands refers into it until the last row is bound.
  const std::shared_ptr<SolverDataC> defaults = SolverDataC::CreateDefault();
  const HandShapeOptions& defaultHands = HandsOf(*defaults);
  AddSliderRow(StudioPanelTexts::kBlendARow, StudioPanelTexts::kBlendALabel, StudioPanelTexts::kBlendATooltip,
               [this](float v) { blendA_ = v; }, blendA_, 0.0f, 1.0f, Clamp01(defaultHands.firstFingerTwistKeepA));
  AddSliderRow(StudioPanelTexts::kBlendBRow, StudioPanelTexts::kBlendBLabel, StudioPanelTexts::kBlendBTooltip,
               [this](float v) { blendB_ = v; }, blendB_, 0.0f, 1.0f, Clamp01(defaultHands.firstFingerSwingKeepA));
  auto& heading = ui::ElementQuery::Require(*rowsContainer_, StudioPanelTexts::kWeightsHeading);
  heading.tooltip = StudioPanelTexts::kWeightsHeadingTooltip;
  heading.AddToClassList(StudioPanelTexts::kRowLabelClass);

  for (std::size_t i = 0; i < kWeightRows; ++i) {
    // Negation is its own inverse, so Shown serves both directions: a stored weight of -0.3
    // appears as 0.3, and moving the row to 0.5 stores -0.5.
    AddSliderRow(StudioPanelTexts::kWeightRowNames[i], StudioPanelTexts::kWeightRowLabels[i],
                 StudioPanelTexts::kWeightRowTooltip, [this, i](float v) { weights_[i] = Shown(v); }, Shown(weights_[i]), -1.0f,
                 1.0f, Shown(ClampedWeight(Curls(defaultHands), i)));
    auto& row = ui::ElementQuery::Require(*rowsContainer_, StudioPanelTexts::kWeightRowNames[i]);
    auto field = std::static_pointer_cast<engine::FloatField>(
        ui::ElementQuery::Require<engine::FloatField>(row, ui::UiTexts::kSliderRowField).shared_from_this());
    const engine::CallbackId id = field->RegisterCallback<engine::PointerDownEvent>(
        [this](engine::PointerDownEvent& e) {
          if (e.button == 0) rowPressed.Raise();
        },
        engine::TrickleDown::TrickleDown);
    cleanupActions_.push_back([field, id] { field->UnregisterCallback(id); });
  }
  RefreshVisibility(nullptr);
}

SolverWeightsPanel::~SolverWeightsPanel() { Dispose(); }

void SolverWeightsPanel::AddSliderRow(const char* rowName, const char* label, const char* tooltip,
                                      std::function<void(float)> onChanged, float value, float low, float high,
                                      float defaultValue) {
  auto& row = ui::ElementQuery::Require(*rowsContainer_, rowName);
  ui::UiPanelBase::SliderFieldBinding binding;
  binding.LabelText = label;
  binding.Value = value;
  binding.Low = low;
  binding.High = high;
  binding.Precision = kSliderPrecision;
  // The token is tested first because the panel may be gone, and then neither this nor onChanged,
  // which captures it, may be used. The field is written before changed is raised, so a listener
  // that calls ApplyTo gets the new value.
  binding.OnChange = [this, onChanged = std::move(onChanged), alive = std::weak_ptr<const char>(alive_)](float v) {
    if (!alive.lock()) return;
    onChanged(v);
    changed.Raise();
  };
  panel_->BindSliderField(row, binding);
  ui::UiPanelBase::SetSliderFill(row, defaultValue);
  auto& slider = ui::ElementQuery::Require<engine::Slider>(row, ui::UiTexts::kSliderRowSlider);
  slider.tooltip = tooltip;
  slider.AddToClassList(StudioPanelTexts::kRowLabelClass);
  // The row name is copied into a string because the callback runs after this call returns. A drag
  // from 0.501 to 0.504 rounds to 0.50 at both ends and is not reported; one from 0.50 to 0.52 is.
  cleanupActions_.push_back(ui::UiPanelBase::TrackSliderDrag(row, [rowName = std::string(rowName)](float start, float end) {
    const float a = Telemetry::Round(start, kReportDecimals);
    const float b = Telemetry::Round(end, kReportDecimals);
    if (a == b) return;
    TelemetryProperties payload;
    payload.emplace_back(StudioPanelTexts::kKeyTab, std::string(StudioStaticData::kTabTelemetryNames[4]));
    payload.emplace_back(StudioPanelTexts::kKeySetting, ReportName(rowName));
    payload.emplace_back(StudioPanelTexts::kKeyPrevious, a);
    payload.emplace_back(StudioPanelTexts::kKeyValue, b);
    Telemetry::Send(kStudioCategory, kChangedKind, payload);
  }));
}

// A joint type that is in the map with an empty entry list does not count, and a null map hides
// the section.
void SolverWeightsPanel::RefreshVisibility(const std::map<std::int32_t, std::vector<JointMapEntry>>* map) {
  bool found = false;
  if (map != nullptr) {
    for (std::int32_t id : StudioStaticData::kKeyJointIds) {
      const auto entry = map->find(id);
      if (entry != map->end() && !entry->second.empty()) {
        found = true;
        break;
      }
    }
  }
  ui::UiPanelBase::SetShown(found, *root_);
}

void SolverWeightsPanel::ResetToDefaults() {
  const std::shared_ptr<SolverDataC> defaults = SolverDataC::CreateDefault();
  const HandShapeOptions& hands = HandsOf(*defaults);
  blendA_ = Clamp01(hands.firstFingerTwistKeepA);
  blendB_ = Clamp01(hands.firstFingerSwingKeepA);
  ui::UiPanelBase::SetSliderFieldValue(ui::ElementQuery::Require(*rowsContainer_, StudioPanelTexts::kBlendARow), blendA_);
  ui::UiPanelBase::SetSliderFieldValue(ui::ElementQuery::Require(*rowsContainer_, StudioPanelTexts::kBlendBRow), blendB_);
  for (std::size_t i = 0; i < kWeightRows; ++i) {
    weights_[i] = ClampedWeight(Curls(hands), i);
    ui::UiPanelBase::SetSliderFieldValue(ui::ElementQuery::Require(*rowsContainer_, StudioPanelTexts::kWeightRowNames[i]),
                                         Shown(weights_[i]));
  }
  // Raised after the last row, so listeners find all six values at their defaults.
  changed.Raise();
}

// A null target or one without a hand block is left alone, where the constructor would throw. The
// panel edits one set of values, so sides A and B receive the same ones.
void SolverWeightsPanel::ApplyTo(SolverDataC* target) const {
  if (target == nullptr || !target->Hands) return;
  HandShapeOptions& hands = *target->Hands;
  hands.firstFingerTwistKeepA = hands.firstFingerTwistKeepB = blendA_;
  hands.firstFingerSwingKeepA = hands.firstFingerSwingKeepB = blendB_;
  // These settings have no row; fixed values replace whatever the target held.
  hands.fingerRestBlendA = hands.fingerRestBlendB = true;
  hands.spreadStrengthA = hands.spreadStrengthB = 1.0f;
  // Each side gets its own new vector: a later write to one does not change the other, and a
  // vector the target shared with other data is replaced, not modified.
  hands.curlA = std::make_shared<std::vector<float>>(weights_.begin(), weights_.end());
  hands.curlB = std::make_shared<std::vector<float>>(weights_.begin(), weights_.end());
}

// The list is emptied after its actions run, so the destructor's call after an explicit Dispose
// does not unregister anything twice.
void SolverWeightsPanel::Dispose() {
  for (const std::function<void()>& action : cleanupActions_) action();
  cleanupActions_.clear();
  // Dropping the strong reference expires the weak pointers in the row bindings, so their
  // callbacks return at once. The new token keeps alive_ non-null but does not revive them.
  alive_.reset();
  alive_ = std::make_shared<const char>('\0');
}

}  // namespace appweave
