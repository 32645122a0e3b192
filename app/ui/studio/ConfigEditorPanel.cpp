/*
 * Wires a tree of sliders, toggles, buttons and a graph to one shared model, so that an edit on a
 * control lands in the model and a change in the model is pushed back to the controls. The
 * constructor looks up the elements, creates the graph, binds the rows and ends with a full
 * Refresh; the rows need the group and section pointers, so that order matters. Slider positions
 * travel as 0 to 1 and become real values at the row bindings. Three hooks on the model call back
 * into the panel after edits and resets. Detach undoes the registrations once, guarded by bound_,
 * and drops alive_, which the slider callbacks test before they touch the panel.
 */
#include "app/ui/studio/ConfigEditorPanel.h"

#include <cstdio>
#include <string>

#include "app/pose/SolverDataC.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/studio/ConfigEditorTexts.h"
#include "app/ui/studio/StudioTexts.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {
namespace {

namespace T = ConfigEditorTexts;
using ui::RangeGraphAction;
using ui::UiPanelBase;

// The sliders run from 0 to 1 at two decimals.
constexpr float kSliderPrecision = 100.0f;
// Ranges of the option and view rows.
constexpr float kOptionALow = 0.1f, kOptionAHigh = 1.0f;
constexpr float kOptionBLow = 0.05f, kOptionBHigh = 0.3f;
constexpr float kOptionC1Low = 0.1f, kOptionC1High = 1.0f;
constexpr float kOptionC2Low = 0.03f, kOptionC2High = 0.4f;
constexpr float kOffsetLow = -1.0f, kOffsetHigh = 1.0f;
// Zero is the middle of the offset range, so the fill stands for "no offset".
constexpr float kOffsetMarker = 0.0f;
// Serves both as the marker of the two scale rows and as the value the unit button writes.
constexpr float kUnitScale = 1.0f;

// A confirmation still showing when the editor goes keeps the model alive until it ends.
engine::IEnumerator KeepModelForReset(std::shared_ptr<ConfigEditorModel> model, ConfigEditorModel::ChoiceRoutine choice) {
  // The inner routine gets only a raw pointer. The shared_ptr parameter lives in this coroutine's
  // frame, so the model stays valid for as long as the inner routine is being run from here.
  co_yield ConfigEditorModel::ConfirmResetRoutine(model.get(), std::move(choice));
}

// An undo action that lets go of an element's callback when the element still exists.
std::function<void()> UnregisterLater(engine::VisualElement& element, engine::CallbackId id) {
  // Holding the element weakly lets the action run after the document has been torn down; it then
  // does nothing.
  return [weak = element.weak_from_this(), id] {
    if (const auto e = weak.lock()) e->UnregisterCallback(id);
  };
}

}  // namespace

engine::VisualElement& ConfigEditorPanel::Find(engine::VisualElement& under, const char* name) {
  return ui::ElementQuery::Require(under, name);
}

ConfigEditorPanel::ConfigEditorPanel(engine::VisualElement& root, const ProfileCurveSet& primary,
                                     const ProfileCurveSet& secondary, const ConfigOptionValues& options,
                                     ui::UiPanelBase& owner, ConfigEditorModel::ChoiceRoutine choice)
    : model_(std::make_shared<ConfigEditorModel>(primary, secondary, options)), owner_(owner), choice_(std::move(choice)) {
  // The thresholds are clamped on the model's profiles before the graph and the rows read them, so
  // both start from the same clamped values.
  ui::RangeGraphControl::ClampThresholds(model_->PrimaryProfile());
  ui::RangeGraphControl::ClampThresholds(model_->SecondaryProfile());

  // Parts of the container are searched under container_, the other groups from root, so those
  // need not lie inside the container. plainGroup_ is searched under selectedGroup_, which
  // therefore has to be found first.
  container_ = &Find(root, T::kContainer);
  selector_ = &ui::ElementQuery::Require<engine::Toggle>(*container_, T::kSelector);
  primaryGroup_ = &Find(*container_, T::kPrimaryGroup);
  resetGroup_ = &Find(*container_, T::kResetGroup);
  resetButton_ = &Find(*container_, T::kResetButton);
  offsetGroup_ = &Find(root, T::kOffsetGroup);
  scaleGroup_ = &Find(root, T::kScaleGroup);
  optionAGroup_ = &Find(root, T::kOptionAGroup);
  selectedGroup_ = &Find(root, T::kSelectedGroup);
  plainGroup_ = &Find(*selectedGroup_, T::kPlainGroup);
  optionBToggleGroup_ = &Find(root, T::kOptionBToggleGroup);
  optionCToggleGroup_ = &Find(root, T::kOptionCToggleGroup);
  emptyNotice_ = &Find(root, T::kEmptyNotice);
  extraGroup_ = &Find(root, T::kExtraGroup);
  optionBValueGroup_ = &Find(root, T::kOptionBValueGroup);
  optionCValue1Group_ = &Find(root, T::kOptionCValue1Group);
  optionCValue2Group_ = &Find(root, T::kOptionCValue2Group);
  tailGroup_ = &Find(root, T::kTailGroup);
  selectorOptionsGroup_ = &Find(root, T::kSelectorOptionsGroup);

  // The selector starts on (the character's own shape) and hidden until the studio shows it.
  selector_->SetValueWithoutNotify(true);
  UiPanelBase::Hide(*selector_);
  // The model is updated first, then the panel, and the event is raised last, so listeners of
  // SelectorChanged find the rows already showing the newly selected subject.
  const engine::CallbackId selectorId =
      selector_->RegisterValueChangedCallback([this](engine::ChangeEvent<bool>& e) {
        model_->SetSelector(e.newValue);
        Refresh();
        model_->SelectorChanged.Raise();
      });
  cleanup_.push_back(UnregisterLater(*selector_, selectorId));

  graph_ = std::make_unique<ui::RangeGraphControl>(Find(*container_, T::kGraphFront), Find(*container_, T::kGraphSide));
  graph_->ModeChanged.Add([this](RangeGraphAction mode) { ShowSection(mode); });
  // An edit made on the graph flows this way: the slider rows are rewritten from the profile, then
  // SettingsChanged tells the outside.
  graph_->Changed.Add([this] {
    RefreshProfileRows();
    model_->SettingsChanged.Raise();
  });
  // Taking hold of a graph point asks for focus on the matching target, worked out from the view
  // and the graph's current mode. With no listener the mapping is skipped.
  graph_->PointChanged.Add([this](ui::RangeGraphView view) {
    if (model_->FocusRequested.empty()) return;
    model_->FocusRequested.Raise(ConfigEditorModel::FocusTargetOfGrab(view, graph_->Mode()));
  });
  owner_.StartCoroutine(graph_->CreateRoutine());
  // The opposite direction to the graph's own events: the model asks for a redraw. After a reset
  // the slider rows have to be reread as well, because their values changed without anyone moving
  // them. Both hooks capture this, so Detach clears them.
  model_->profileEdited = [this] { graph_->Redraw(); };
  model_->profileReset = [this] {
    graph_->Redraw();
    RefreshProfileRows();
  };

  // The index is used both for the name and for the enum value, so kActionNames has to follow the
  // order of RangeGraphAction, counted from 0. The map must be filled before BuildRows, which
  // places profile rows by section.
  for (int i = 0; i < ui::kRangeGraphActionCount; ++i) {
    const std::string name = std::string(StudioTexts::kSectionPrefix) + StudioTexts::kActionNames[i];
    sections_[static_cast<RangeGraphAction>(i)] = &Find(*container_, name.c_str());
  }

  // While this is set, the slider callbacks return at once, so binding a row doesn't write its
  // initial value back into the model as if the user had changed it.
  building_ = true;
  BuildRows();
  building_ = false;

  // These calls need the finished rows: SetSelectorRows dereferences the option toggles that
  // BuildRows stores.
  ShowSection(graph_->Mode());
  SetSelectorRows(false, false);
  Refresh();
}

// Uses Detach and not Unbind, because Unbind also hides rows through raw element pointers. After
// an earlier Unbind it returns without doing anything.
ConfigEditorPanel::~ConfigEditorPanel() {
  // The document may be gone already: only what is held weakly is touched.
  Detach();
}

void ConfigEditorPanel::TagSliderLabel(engine::VisualElement& row, const char* name) {
  engine::Label& label = ui::ElementQuery::Require<engine::Slider>(row, ui::UiTexts::kSliderRowSlider).labelElement();
  label.tooltip = std::string(T::TextsOf(name).tooltip);
  label.AddToClassList(T::kRowClass);
}

void ConfigEditorPanel::TrackDrag(engine::VisualElement& row, const char* name) {
  // TrackSliderDrag hands back an undo action, which is kept for Detach. The name is copied into a
  // string because the callback outlives this call.
  cleanup_.push_back(UiPanelBase::TrackSliderDrag(row, [reported = std::string(name)](float from, float to) {
    ConfigEditorModel::ReportSliderDrag(reported, from, to);
  }));
}

// Binds one row of the profile table. The entry's address is kept in the callback and in
// profileRows_, so the table must outlive the panel and must not move its entries.
void ConfigEditorPanel::AddProfileSliderRow(engine::VisualElement& parent, const ConfigProfileRow& entry) {
  engine::VisualElement& row = Find(parent, entry.name.c_str());
  rowRanges_[&row] = {entry.low, entry.high};
  rowsByName_[entry.name] = &row;
  UiPanelBase::SliderFieldBinding binding;
  binding.LabelText = std::string(T::TextsOf(entry.name).label);
  binding.Value = entry.ToPosition(entry.get(model_->CurrentProfile()));
  binding.Precision = kSliderPrecision;
  engine::VisualElement* rowPtr = &row;
  binding.OnChange = [this, alive = std::weak_ptr<int>(alive_), rowPtr, &entry](float t) {
    // The expired test has to come first: once the panel is gone, reading building_ would go
    // through a dangling this.
    if (alive.expired() || building_) return;
    // The model may answer with a position of its own; the slider is then moved there, so it shows
    // what was accepted and not what was dragged. An empty answer leaves the slider alone.
    if (const std::optional<float> shown = model_->SetProfileRow(entry, t)) UiPanelBase::SetSliderFieldValue(*rowPtr, *shown);
  };
  owner_.BindSliderField(row, binding);
  TagSliderLabel(row, entry.name.c_str());
  TrackDrag(row, entry.name.c_str());
  profileRows_.push_back({&row, &entry});
}

// Binds a slider for a plain number. value sets the starting position, marker only the fill, and
// both are normalized against the same low and high. The range is also stored by element so that
// SetRowValue can place the slider later.
void ConfigEditorPanel::AddValueSliderRow(engine::VisualElement& parent, const char* name, float low, float high,
                                          float value, float marker, std::function<void(float)> setter) {
  engine::VisualElement& row = Find(parent, name);
  rowRanges_[&row] = {low, high};
  rowsByName_[name] = &row;
  UiPanelBase::SliderFieldBinding binding;
  binding.LabelText = std::string(T::TextsOf(name).label);
  binding.Value = ConfigEditorModel::Normalize(low, high, value);
  binding.Precision = kSliderPrecision;
  binding.OnChange = [this, alive = std::weak_ptr<int>(alive_), low, high, setter = std::move(setter)](float t) {
    // Turns the position back into the row's own units. For the offset row, from -1 to 1, a
    // position of 0.75 gives -1 + 2 * 0.75 = 0.5.
    if (!alive.expired() && !building_) setter(low + (high - low) * t);
  };
  owner_.BindSliderField(row, binding);
  // The fill marks the default value.
  UiPanelBase::SetSliderFill(row, ConfigEditorModel::Normalize(low, high, marker));
  TagSliderLabel(row, name);
  TrackDrag(row, name);
}

// Binds a toggle by name. It gets no entry in rowRanges_, so its element must not be passed to
// SetRowValue. report decides whether user changes are also sent to ReportChange.
engine::Toggle& ConfigEditorPanel::AddToggleRow(engine::VisualElement& parent, const char* name, bool initial,
                                                bool report, std::function<void(bool)> setter) {
  auto& toggle = ui::ElementQuery::Require<engine::Toggle>(parent, name);
  rowsByName_[name] = &toggle;
  // A toggle without label text carries the tooltip and the row class itself, since its empty
  // label would give the pointer nothing to rest on.
  engine::VisualElement& target =
      toggle.label().empty() ? static_cast<engine::VisualElement&>(toggle) : toggle.labelElement();
  target.tooltip = std::string(T::TextsOf(name).tooltip);
  target.AddToClassList(T::kRowClass);
  // Set before the callback is registered and without notifying, so the starting value counts
  // neither as a change nor as a report.
  toggle.SetValueWithoutNotify(initial);
  const engine::CallbackId id = toggle.RegisterValueChangedCallback(
      [this, report, reported = std::string(name), setter = std::move(setter)](engine::ChangeEvent<bool>& e) {
        if (report) ConfigEditorModel::ReportChange(reported, e.previousValue, e.newValue);
        // The setter runs before the visibility pass, which reads the model and would otherwise
        // decide on the old flag.
        setter(e.newValue);
        RefreshRowVisibility();
      });
  cleanup_.push_back(UnregisterLater(toggle, id));
  return toggle;
}

// Asks for focus on a target when the number field of a slider row is pressed. The callback holds
// the model weakly and doesn't touch the panel.
void ConfigEditorPanel::WatchNumberField(engine::VisualElement& row, ConfigFocusTarget code) {
  auto& field = ui::ElementQuery::Require<engine::FloatField>(row, ui::UiTexts::kSliderRowField);
  const std::weak_ptr<ConfigEditorModel> model = model_;
  const engine::CallbackId id = field.RegisterCallback<engine::PointerDownEvent>(
      [model, code](engine::PointerDownEvent& e) {
        const auto m = model.lock();
        if (m && e.button == 0 && !m->FocusRequested.empty()) m->FocusRequested.Raise(code);
      },
      engine::TrickleDown::TrickleDown);
  cleanup_.push_back(UnregisterLater(field, id));
}

void ConfigEditorPanel::BuildRows() {
  // The setters below capture m by reference. That binds them to the model object and not to this
  // local name, so they stay valid after the function returns, as long as the model lives.
  ConfigEditorModel& m = *model_;
  for (const ConfigProfileRow& entry : ConfigProfileRows::All()) {
    if (entry.parent == ConfigRowParent::TailGroup) {
      // The reset button sits between the shape-wide rows and the tail row.
      UiPanelBase::OnClick(*resetButton_, [this] { StartReset(); });
      buttons_.push_back(resetButton_->weak_from_this());
    }
    // Rows that belong to neither special group go into the section of their own action. at()
    // throws if that action has no section, so each section used by the table must have been found
    // by the constructor.
    engine::VisualElement* parent = entry.parent == ConfigRowParent::ResetGroup  ? resetGroup_
                                    : entry.parent == ConfigRowParent::TailGroup ? tailGroup_
                                                                                : sections_.at(entry.section);
    AddProfileSliderRow(*parent, entry);
  }

  // The markers show the values of a default solver data.
  const ConfigOptionValues defaults = ConfigOptionValues::From(*SolverDataC::CreateDefault());
  const ConfigOptionValues& o = m.Options();
  // The current option value places the slider and the default one places the marker, so the two
  // differ as soon as the user's options do.
  AddValueSliderRow(*optionAGroup_, T::kOptionAValue, kOptionALow, kOptionAHigh, o.optionAValue, defaults.optionAValue,
                    [&m](float v) { m.SetOptionAValue(v); });
  optionAFlag_ = &AddToggleRow(*optionAGroup_, T::kOptionAFlag, o.optionAFlag, true, [&m](bool v) { m.SetOptionAFlag(v); });
  optionBFlag_ =
      &AddToggleRow(*optionBToggleGroup_, T::kOptionBFlag, o.optionBFlag, true, [&m](bool v) { m.SetOptionBFlag(v); });
  AddValueSliderRow(*optionBValueGroup_, T::kOptionBValue, kOptionBLow, kOptionBHigh, o.optionBValue,
                    defaults.optionBValue, [&m](float v) { m.SetOptionBValue(v); });
  optionCFlag_ =
      &AddToggleRow(*optionCToggleGroup_, T::kOptionCFlag, o.optionCFlag, true, [&m](bool v) { m.SetOptionCFlag(v); });
  optionBFlag_->labelElement().AddToClassList(T::kEmphasisClass);
  optionCFlag_->labelElement().AddToClassList(T::kEmphasisClass);
  AddValueSliderRow(*optionCValue1Group_, T::kOptionCValue1, kOptionC1Low, kOptionC1High, o.optionCValue1,
                    defaults.optionCValue1, [&m](float v) { m.SetOptionCValue1(v); });
  AddValueSliderRow(*optionCValue2Group_, T::kOptionCValue2, kOptionC2Low, kOptionC2High, o.optionCValue2,
                    defaults.optionCValue2, [&m](float v) { m.SetOptionCValue2(v); });

  // Row returns null for an unknown name and is dereferenced here directly, so these calls must
  // stay below the ones that add the rows.
  WatchNumberField(*Row("cfg-tail"), ConfigFocusTarget::TailValue);
  WatchNumberField(*Row(T::kOptionCValue1), ConfigFocusTarget::OptionCValue1);
  WatchNumberField(*Row(T::kOptionBValue), ConfigFocusTarget::OptionBValue);
  WatchNumberField(*Row(T::kOptionCValue2), ConfigFocusTarget::OptionCValue2);

  AddValueSliderRow(*offsetGroup_, T::kOffset, kOffsetLow, kOffsetHigh, m.Offset(), kOffsetMarker,
                    [&m](float v) { m.SetOffset(v); });
  measureLabel_ = &ui::ElementQuery::Require<engine::Label>(*scaleGroup_, T::kMeasureLabel);
  AddValueSliderRow(*scaleGroup_, T::kScaleX, ConfigEditorModel::kScaleLow, ConfigEditorModel::kScaleHigh, m.ScaleX(),
                    kUnitScale, [&m](float v) { m.SetScaleX(v); });
  AddValueSliderRow(*scaleGroup_, T::kScaleY, ConfigEditorModel::kScaleLow, ConfigEditorModel::kScaleHigh, m.ScaleY(),
                    kUnitScale, [&m](float v) { m.SetScaleY(v); });
  engine::VisualElement& randomButton = Find(*scaleGroup_, T::kRandomScale);
  engine::VisualElement& unitButton = Find(*scaleGroup_, T::kUnitScale);
  // Kept weakly so that Detach can replace the click handlers, which capture this, if the buttons
  // still exist.
  buttons_.push_back(randomButton.weak_from_this());
  buttons_.push_back(unitButton.weak_from_this());
  UiPanelBase::OnClick(randomButton, [this] {
    // Two locals fix the order of the draws; C++ doesn't specify in which order two calls in one
    // argument list are evaluated.
    const float x = ConfigEditorModel::RandomScale();  // X is drawn first
    const float y = ConfigEditorModel::RandomScale();
    SetScale(x, y);
  });
  UiPanelBase::OnClick(unitButton, [this] { SetScale(kUnitScale, kUnitScale); });

  // The view-local toggles raise SettingsChanged themselves (the option setters already do).
  AddToggleRow(*scaleGroup_, T::kLocalFlag, m.LocalFlag(), false, [&m](bool v) {
    m.SetLocalFlag(v);
    m.SettingsChanged.Raise();
  });
  selectorOption1_ = &AddToggleRow(*selectorOptionsGroup_, T::kSelectorOption1, m.SelectorOption1(), false, [&m](bool v) {
    m.SetSelectorOption1(v);
    m.SettingsChanged.Raise();
  });
  selectorOption2_ = &AddToggleRow(*selectorOptionsGroup_, T::kSelectorOption2, m.SelectorOption2(), false, [&m](bool v) {
    m.SetSelectorOption2(v);
    m.SettingsChanged.Raise();
  });

  // Brings the controls in line after the model's options were reset. The toggles are set without
  // notifying, so their setters don't run again and nothing is reported as a user change.
  // Visibility comes last because it depends on the flags.
  model_->optionsReset = [this] {
    const ConfigOptionValues& values = model_->Options();
    optionAFlag_->SetValueWithoutNotify(values.optionAFlag);
    optionBFlag_->SetValueWithoutNotify(values.optionBFlag);
    optionCFlag_->SetValueWithoutNotify(values.optionCFlag);
    SetRowValue(*Row(T::kOptionAValue), values.optionAValue);
    SetRowValue(*Row(T::kOptionBValue), values.optionBValue);
    SetRowValue(*Row(T::kOptionCValue1), values.optionCValue1);
    SetRowValue(*Row(T::kOptionCValue2), values.optionCValue2);
    RefreshRowVisibility();
  };
}

// Needs a confirmation routine and a panel that is still attached. The model and the choice are
// passed as copies, so the running confirmation doesn't depend on the panel's members and a later
// click can start another.
void ConfigEditorPanel::StartReset() {
  if (!choice_ || !bound_) return;
  owner_.StartCoroutine(KeepModelForReset(model_, choice_));
}

// Covers slider rows and toggles alike; null when no row was bound under that name.
engine::VisualElement* ConfigEditorPanel::Row(const char* name) const {
  const auto it = rowsByName_.find(name);
  return it == rowsByName_.end() ? nullptr : it->second;
}

engine::VisualElement* ConfigEditorPanel::Section(RangeGraphAction action) const {
  const auto it = sections_.find(action);
  return it == sections_.end() ? nullptr : it->second;
}

void ConfigEditorPanel::SetSubjects(const ScaledValueRef* primary, const ScaledValueRef* secondary, bool flagA,
                                    bool flagB) {
  model_->SetSubjects(primary, secondary, flagA, flagB);
  Refresh();
}

void ConfigEditorPanel::SetActive(bool active) {
  model_->SetActiveFlag(active);
  Refresh();
}

// The second option shows when at least one of the five conditions holds, whatever the arguments
// say, but it sits in the group that showGroup controls. Refresh doesn't call this, so it has to
// be called again when the subjects or flags change.
void ConfigEditorPanel::SetSelectorRows(bool showGroup, bool showFirst) {
  const ConfigEditorModel& m = *model_;
  UiPanelBase::SetShown(showGroup, *selectorOptionsGroup_);
  UiPanelBase::SetShown(showFirst, *selectorOption1_);
  const bool any = m.HasCurrentSubject() || m.SubjectRowsVisible() || m.OptionBRowsVisible() ||
                   m.OptionCRowsVisible() || m.ExtraRowsVisible();
  UiPanelBase::SetShown(any, *selectorOption2_);
}

void ConfigEditorPanel::SetMeasureText(engine::Vector2 a, engine::Vector2 b) {
  char text[128];
  // The order is by axis, not by vector: a = (1, 2) and b = (3, 4) are passed as 1, 3, 2, 4, and
  // the format must take four doubles in that order. Text beyond 127 characters is cut off, still
  // terminated.
  std::snprintf(text, sizeof text, T::kMeasureFormat, static_cast<double>(a.x), static_cast<double>(b.x),
                static_cast<double>(a.y), static_cast<double>(b.y));
  measureLabel_->SetText(text);
}

void ConfigEditorPanel::ResetOptionsToDefaults() { model_->ResetOptionsToDefaults(); }

void ConfigEditorPanel::ResetProfileToDefaults() { model_->ResetProfileToDefaults(); }

// Moves both sliders, then stores the pair, so the model ends with exactly x and y and not with
// values derived from slider positions.
void ConfigEditorPanel::SetScale(float x, float y) {
  SetRowValue(*Row(T::kScaleX), x);
  SetRowValue(*Row(T::kScaleY), y);
  model_->SetScale(x, y);
}

void ConfigEditorPanel::SetRowValue(engine::VisualElement& row, float value) {
  // value is in the row's own units, not a slider position. at() throws for an element that has no
  // stored range, such as a toggle or a profile row's child.
  const auto& [low, high] = rowRanges_.at(&row);
  UiPanelBase::SetSliderFieldValue(row, ConfigEditorModel::Normalize(low, high, value));
}

// Rereads each profile slider from the profile the selector currently picks, converting through
// the entry's own ToPosition.
void ConfigEditorPanel::RefreshProfileRows() {
  const ProfileCurveSet& profile = model_->CurrentProfile();
  for (const ProfileRowBinding& b : profileRows_) {
    UiPanelBase::SetSliderFieldValue(*b.row, b.entry->ToPosition(b.entry->get(profile)));
  }
}

// Moves only the fills, to where a default profile would put each slider; the slider values stay
// as they are.
void ConfigEditorPanel::RefreshDefaultMarkers() {
  const std::shared_ptr<ProfileCurveSet> defaults = model_->CreateDefaultProfile();
  for (const ProfileRowBinding& b : profileRows_) {
    UiPanelBase::SetSliderFill(*b.row, b.entry->ToPosition(b.entry->get(*defaults)));
  }
}

// Each section is set on every call, so the one shown before is hidden without having to be
// remembered.
void ConfigEditorPanel::ShowSection(RangeGraphAction mode) {
  for (const auto& [action, element] : sections_) UiPanelBase::SetShown(action == mode, *element);
}

// Full pass from the model to the elements, needed after a change of selector, subjects or active
// flag. It changes no model values itself, so callers update the model first.
void ConfigEditorPanel::Refresh() {
  ConfigEditorModel& m = *model_;
  const bool selector = m.SelectorOn();
  ScaledValueRef* current = m.CurrentSubject();
  UiPanelBase::SetShown(current == nullptr, *emptyNotice_);
  // With the selector on, the active flag set, flag A true and flag B false, the option B toggle
  // shows while the option C toggle and the plain group are hidden. With the selector off, a is
  // false and plainGroup_ is marked shown, but its parent selectedGroup_ is hidden.
  const bool a = selector && m.ActiveFlag();
  UiPanelBase::SetShown(!selector, {offsetGroup_, scaleGroup_});
  UiPanelBase::SetShown(a && m.HasPrimarySubject(), *primaryGroup_);
  UiPanelBase::SetShown(a && m.SubjectFlagA(), *optionBToggleGroup_);
  UiPanelBase::SetShown(a && m.SubjectFlagA() && m.SubjectFlagB(), *optionCToggleGroup_);
  UiPanelBase::SetShown(selector, *selectedGroup_);
  UiPanelBase::SetShown(!a || !m.SubjectFlagA(), *plainGroup_);
  // Without a secondary subject there is nothing to switch to, so the selector can't be operated.
  selector_->SetEnabled(m.HasSecondarySubject());
  RefreshRowVisibility();
  // current is null when there is no subject and is handed on as such, which takes the graph off
  // the previous subject.
  graph_->SetSource(current);
  RefreshProfileRows();
  RefreshDefaultMarkers();
}

// The part of Refresh that depends on the option flags. It is separate so that a toggle can update
// the groups without giving the graph a new source or rewriting the sliders.
void ConfigEditorPanel::RefreshRowVisibility() {
  const ConfigEditorModel& m = *model_;
  UiPanelBase::SetShown(m.HasCurrentSubject(), {resetGroup_, resetButton_});
  UiPanelBase::SetShown(m.SubjectRowsVisible(), *tailGroup_);
  UiPanelBase::SetShown(m.SelectorOn() && m.ActiveFlag() && m.HasPrimarySubject(), *optionAGroup_);
  UiPanelBase::SetShown(m.OptionBRowsVisible(), *optionBValueGroup_);
  UiPanelBase::SetShown(m.OptionCRowsVisible(), *optionCValue2Group_);
  UiPanelBase::SetShown(m.ExtraRowsVisible(), *extraGroup_);
}

bool ConfigEditorPanel::Detach() {
  if (!bound_) return false;
  // Cleared before the work starts, so a second call returns false and no undo action runs twice.
  bound_ = false;
  // The slider rows' bindings belong to the owner panel and stay: they reach nothing from now on.
  alive_.reset();
  for (const auto& action : cleanup_) action();
  cleanup_.clear();
  // Clicks that would reach this editor after it is gone do nothing.
  for (const auto& weak : buttons_) {
    if (const auto button = weak.lock()) UiPanelBase::OnClick(*button, [] {});
  }
  // The model can outlive the panel while a reset confirmation is open, and these hooks capture
  // this. Left in place, they would call into a destroyed panel.
  model_->profileEdited = nullptr;
  model_->profileReset = nullptr;
  model_->optionsReset = nullptr;
  graph_->BeginEdit();
  return true;
}

void ConfigEditorPanel::Unbind() {
  // The rows are hidden only by the call that really detached; later calls touch no elements.
  if (Detach()) SetSelectorRows(false, false);
}

}  // namespace appweave
