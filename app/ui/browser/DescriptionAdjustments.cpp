// The selected body description's five adjustments: four posture weights and the rig scale, each
// applied at once to the live performer's IK rig and written into the entry. The workspace is
// saved once per editing spell (the block open with an entry selected) rather than on every step:
// when the spell ends, another entry is selected, the page changes or the page goes away.
#include <array>
#include <memory>
#include <string>
#include <tuple>

#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/ValueWatch.h"
#include "app/ik/IkRig.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/LiveOutputSection.h"
#include "app/ui/browser/SelectionLookup.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/framework/ElementQuery.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/NumberFields.h"

namespace appweave::browser {

using engine::VisualElement;

namespace {

// Indices 0 to 3 are the weights and index 4 is the scale, in the rows, labels, tooltips and
// initial values alike.
constexpr int kWeights = 4;
constexpr int kSliders = 5;

// A description's adjustments as the block edits them: rig options present, four weights.
void Repair(TakeDetails& entry) {
  if (!entry.RigOptions) entry.RigOptions = std::make_shared<IkRigOptions>();
  // A short list is replaced, not padded: two stored weights of 0.5 and 0.2 become four zeros. A
  // list of four or more is left as it is.
  if (entry.Values.size() < kWeights) entry.Values.assign(kWeights, 0.0f);
}

}  // namespace

// The state behind the block's callbacks, owned by the page through adjustments_. Owner, Container
// and Rows are plain pointers to things the block does not own.
struct BrowserPages::AdjustmentBlock {
  // True while a spell is open on an entry with its weights present. It is set when the spell
  // starts, not by a slider step, so ending a spell saves even if nothing was moved.
  bool Dirty = false;
  BrowserPages* Owner = nullptr;
  engine::Foldout* Container = nullptr;
  std::array<VisualElement*, kSliders> Rows{};
  int PageChangedId = -1;

  // The live performer's IK rig, or null.
  IkRig* PerformerRig() const {
    // Looked up on every call, so a step reaches the character that is live at that moment.
    // Callers use the pointer at once and do not keep it.
    if (!Owner->Controller || !Owner->Controller->LiveCharacter.Object) return nullptr;
    const engine::Ref<IkRig> rig = Owner->Controller->LiveCharacter.Object->GetComponent<IkRig>();
    return rig ? rig.get() : nullptr;
  }

  void SaveIfDirty() {
    if (!Dirty) return;
    SaveCurrentWorkspace();
    Dirty = false;
  }
  // A save in the middle of a spell (page change, page gone): the spell goes on, so later steps
  // are still pending.
  void SavePending() const {
    if (Dirty) SaveCurrentWorkspace();
  }

  void Refresh() {
    const std::shared_ptr<TakeDetails> entry = SelectedDescription();
    if (!entry) return;
    // Repairing first makes the reads below valid: the options exist and there are at least four
    // weights.
    Repair(*entry);
    SetSliderFieldValue(*Rows[4], entry->RigOptions->first);
    for (int i = 0; i < kWeights; ++i) SetSliderFieldValue(*Rows[i], entry->Values[i]);
  }

  void ResetAdjustments() {
    const std::shared_ptr<TakeDetails> entry = SelectedDescription();
    if (!entry) return;
    // The entry is zeroed first, because the rig is rebuilt from its options and Refresh then
    // copies its values to the sliders.
    entry->Values.assign(kWeights, 0.0f);
    if (!entry->RigOptions) entry->RigOptions = std::make_shared<IkRigOptions>();
    entry->RigOptions->first = 0.0f;
    if (IkRig* rig = PerformerRig()) {
      rig->SetTargetBlend(0, 0, 0, 0);
      rig->Rebuild(*entry->RigOptions);
    }
    Refresh();
    // A reset is saved at once instead of waiting for the spell to end. Dirty is untouched, so an
    // open spell still saves when it closes.
    SaveCurrentWorkspace();
    Telemetry::Send(UsageEvents::kDescriptions, UsageEvents::kReset,
                    {{std::string(BrowserTexts::kKeySetting), std::string(BrowserTexts::kSettingReset)}});
  }

  // The rig and the entry are updated independently: without a live rig the value is still stored,
  // and without a selected entry the performer still moves. Saving is left to the end of the
  // spell.
  void SetWeight(int i, float value) const {
    if (IkRig* rig = PerformerRig()) {
      switch (i) {
        case 0: rig->SetLegExtendWeight(value); break;
        case 1: rig->SetFootTiltWeight(value); break;
        case 2: rig->SetTorsoPitchWeight(value); break;
        default: rig->SetHeadPitchWeight(value); break;
      }
    }
    const std::shared_ptr<TakeDetails> entry = SelectedDescription();
    // A list with fewer than four weights is not written to, which keeps the index in range.
    if (entry && entry->Values.size() >= kWeights) entry->Values[i] = value;
  }

  void SetScale(float value) const {
    // Unlike a weight, the scale is applied by rebuilding the rig.
    if (IkRig* rig = PerformerRig()) rig->RebuildWithScale(value);
    const std::shared_ptr<TakeDetails> entry = SelectedDescription();
    if (entry) {
      if (!entry->RigOptions) entry->RigOptions = std::make_shared<IkRigOptions>();
      entry->RigOptions->first = value;
    }
  }
};

void BrowserPages::BuildAdjustmentBlock(engine::Foldout& block) {
  adjustments_ = std::make_shared<AdjustmentBlock>();
  AdjustmentBlock* self = adjustments_.get();
  self->Owner = this;
  self->Container = &block;
  // 0 means no editing; 1 and 2 are set by the two view markers below, and either one counts as
  // editing.
  AdjustmentEditState = 0;

  // Stays all zeros when no description is selected, so the sliders still have a value to start
  // from.
  std::array<float, kSliders> initial{};
  if (const std::shared_ptr<TakeDetails> entry = SelectedDescription()) {
    Repair(*entry);
    for (int i = 0; i < kWeights; ++i) initial[i] = entry->Values[i];
    initial[4] = entry->RigOptions->first;
  }
  // Static because each binding takes the address of one of these, which has to stay valid after
  // this function returns.
  static const SliderSnapOptions kWeightSnap{0.02f, {0.0f}};
  static const SliderSnapOptions kScaleSnap{0.06f, {0.0f}};
  for (int i = 0; i < kSliders; ++i) {
    VisualElement& row = ui::ElementQuery::Require(block, BrowserTexts::kAdjustmentRows[i]);
    self->Rows[i] = &row;
    SliderFieldBinding binding;
    binding.LabelText = std::string(BrowserTexts::kAdjustmentLabels[i]);
    if (i < kWeights) {
      binding.OnChange = [self, i](float value) { self->SetWeight(i, value); };
    } else {
      binding.OnChange = [self](float value) { self->SetScale(value); };
    }
    binding.Snap = i < kWeights ? &kWeightSnap : &kScaleSnap;
    binding.Value = initial[i];
    binding.Low = -1.0f;
    binding.High = 1.0f;
    binding.Precision = 1000.0f;
    BindSliderField(row, binding);
  }

  VisualElement& ikMarker = ui::ElementQuery::Require(block, BrowserTexts::kIkViewMarker);
  VisualElement& blendMarker = ui::ElementQuery::Require(block, BrowserTexts::kBlendViewMarker);
  // Trickle-down lets the marker see the press on its way to a child element, before that child
  // can handle or stop it.
  ikMarker.RegisterCallback<engine::PointerDownEvent>([this](engine::PointerDownEvent&) { AdjustmentEditState = 1; },
                                                      engine::TrickleDown::TrickleDown);
  blendMarker.RegisterCallback<engine::PointerDownEvent>([this](engine::PointerDownEvent&) { AdjustmentEditState = 2; },
                                                         engine::TrickleDown::TrickleDown);

  for (int i = 0; i < kSliders; ++i) {
    auto& number = ui::ElementQuery::Require<engine::FloatField>(*self->Rows[i], ui::UiTexts::kSliderRowField);
    number.textInput().tooltip = std::string(BrowserTexts::kAdjustmentTooltips[i]);
    number.textInput().AddToClassList(std::string(BrowserTexts::kAdjustmentFieldClassA));
    number.textInput().AddToClassList(std::string(BrowserTexts::kAdjustmentFieldClassB));
    // The same display property as the tab labels: plain numbers, no rich text.
    number.textInput().enableRichText = false;
    TrackSliderDrag(*self->Rows[i], [fieldName = std::string(BrowserTexts::kAdjustmentRows[i])](float before, float after) {
      // Three decimals decide whether a drag counts: from 0.5001 to 0.5004 both ends round to 0.5
      // and nothing is sent.
      const float b = Telemetry::Round(before, 3);
      const float a = Telemetry::Round(after, 3);
      if (a == b) return;
      Telemetry::Send(UsageEvents::kDescriptions, UsageEvents::kChanged,
                      {{std::string(BrowserTexts::kKeySetting), fieldName},
                       {std::string(BrowserTexts::kKeyPrevious), b},
                       {std::string(BrowserTexts::kKeyValue), a}});
    });
  }

  // Selecting another description loads its values into the sliders, so the next step does not
  // start from the previous entry's numbers.
  StartCoroutine(ValueWatch::Observe([] { return SelectedDescription(); },
                                     [self](const std::shared_ptr<TakeDetails>&) { self->Refresh(); }));
  OnClick(ui::ElementQuery::Require(block, BrowserTexts::kResetAdjustmentsButton), [self] { self->ResetAdjustments(); });
  engine::Foldout* container = &block;
  // Opening the block with an entry selected starts in state 1; folding it or losing the selection
  // gives 0. Going from one entry to another leaves both flags true, so a state of 2 is kept.
  StartCoroutine(ValueWatch::Observe(
      [container] { return std::tuple<bool, bool>(container->value(), SelectedDescription() != nullptr); },
      [this](const std::tuple<bool, bool>& value) {
        AdjustmentEditState = std::get<0>(value) && std::get<1>(value) ? 1 : 0;
      }));
  StartCoroutine(ValueWatch::Observe(
      [this] { return std::tuple<bool, std::shared_ptr<TakeDetails>>(AdjustmentEditState != 0, SelectedDescription()); },
      [self](const std::tuple<bool, std::shared_ptr<TakeDetails>>& value) {
        // The old spell is closed before the new one is judged. Going from entry A to entry B
        // saves A's steps and then sets Dirty for B; folding the block saves and leaves Dirty
        // false.
        self->SaveIfDirty();
        const auto& [editing, entry] = value;
        if (editing && entry) self->Dirty = entry->Values.size() > 3;
      }));
  // Pending adjustments are not lost when the user leaves the page or the studio.
  std::weak_ptr<AdjustmentBlock> weak = adjustments_;
  // The tracker's callback is not tied to this page's lifetime, so it holds a weak pointer and
  // does nothing once the block is gone.
  self->PageChangedId = PageTracker::AddPageChanged([weak](const std::string&) {
    if (const auto pending = weak.lock()) pending->SavePending();
  });
  self->Refresh();
}

void BrowserPages::OnDestroy() {
  // Null when the adjustment block was never built; there is then no callback to remove and
  // nothing to save.
  if (adjustments_) {
    PageTracker::RemovePageChanged(adjustments_->PageChangedId);
    // The last chance to keep an open spell's steps, taken before the base class tears the page
    // down.
    adjustments_->SavePending();
  }
  if (liveOutput_) liveOutput_->Unsubscribe();
  UiPagePanel::OnDestroy();
}

}  // namespace appweave::browser
