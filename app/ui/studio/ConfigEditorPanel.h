// `ConfigEditorPanel`: the configuration editor on its document. It binds every row of the editor
// (ConfigEditorTexts.h, ConfigProfileRows) to the model: profile rows to the selected profile copy,
// value rows and toggles to the model's option and view values, the range graph's two views to the
// selected subject; it shows exactly the section of the graph's mode and decides which groups show
// from the selector, the subjects and the flags. The model carries the values and the six events
// (Model()); nothing outside changes until ApplyTo. Unbind (or destruction) detaches everything it
// registered. A reset confirmation still open then keeps the model alive until it ends, and
// changes nothing on the elements. Main thread only.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "app/ui/framework/RangeGraphControl.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/ConfigEditorModel.h"
#include "platform/engine/math/Vector2.h"

namespace engine {
class Label;
class Toggle;
class VisualElement;
}  // namespace engine

namespace appweave {

class ConfigEditorPanel {
 public:
  // Finds the editor's parts under root, copies the profiles and options into the model, builds
  // the graph and the rows, and shows the graph mode's section with no subject. choice shows the
  // reset confirmation; without one the reset button does nothing.
  ConfigEditorPanel(engine::VisualElement& root, const ProfileCurveSet& primary, const ProfileCurveSet& secondary,
                    const ConfigOptionValues& options, ui::UiPanelBase& owner,
                    ConfigEditorModel::ChoiceRoutine choice = nullptr);
  ~ConfigEditorPanel();
  ConfigEditorPanel(const ConfigEditorPanel&) = delete;
  ConfigEditorPanel& operator=(const ConfigEditorPanel&) = delete;

  ConfigEditorModel& Model() { return *model_; }
  ui::RangeGraphControl& Graph() { return *graph_; }

  // The subjects the controller builds from the two copies; then Refresh.
  void SetSubjects(const ScaledValueRef* primary, const ScaledValueRef* secondary, bool flagA, bool flagB);
  void SetActive(bool active);
  void SetSelectorRows(bool showGroup, bool showFirst);
  // "Width a.x / b.x   Height a.y / b.y".
  void SetMeasureText(engine::Vector2 a, engine::Vector2 b);
  void ApplyTo(SolverDataC& target) const { model_->ApplyTo(target); }
  // The model's resets, with the rows, toggles and graph following.
  void ResetOptionsToDefaults();
  void ResetProfileToDefaults();
  void SetScale(float x, float y);

  void SetRowValue(engine::VisualElement& row, float value);
  void RefreshProfileRows();
  void RefreshDefaultMarkers();
  void ShowSection(ui::RangeGraphAction mode);
  void Refresh();
  void RefreshRowVisibility();
  // Runs every cleanup action, detaches the graph and hides the selector rows. Idempotent.
  void Unbind();

  // The element of a row, by its name (tests and the studio's highlights).
  engine::VisualElement* Row(const char* name) const;
  engine::VisualElement* Section(ui::RangeGraphAction action) const;

 private:
  struct ProfileRowBinding {
    engine::VisualElement* row;
    const ConfigProfileRow* entry;
  };

  engine::VisualElement& Find(engine::VisualElement& under, const char* name);
  void AddProfileSliderRow(engine::VisualElement& parent, const ConfigProfileRow& row);
  void AddValueSliderRow(engine::VisualElement& parent, const char* name, float low, float high, float value,
                         float marker, std::function<void(float)> setter);
  engine::Toggle& AddToggleRow(engine::VisualElement& parent, const char* name, bool initial, bool report,
                               std::function<void(bool)> setter);
  void WatchNumberField(engine::VisualElement& row, ConfigFocusTarget code);
  void TagSliderLabel(engine::VisualElement& row, const char* name);
  void TrackDrag(engine::VisualElement& row, const char* name);
  void BuildRows();
  void StartReset();
  // Lets go of everything registered; false when that was done already.
  bool Detach();

  std::shared_ptr<ConfigEditorModel> model_;
  ui::UiPanelBase& owner_;
  ConfigEditorModel::ChoiceRoutine choice_;
  std::vector<std::function<void()>> cleanup_;
  std::vector<std::weak_ptr<engine::VisualElement>> buttons_;
  std::unique_ptr<ui::RangeGraphControl> graph_;
  bool bound_ = true;
  // Expires when the editor is detached: the owner's slider bindings check it before they reach it.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool building_ = false;  // the binder's first call carries the value already stored

  engine::VisualElement* container_ = nullptr;
  engine::Toggle* selector_ = nullptr;
  engine::VisualElement* emptyNotice_ = nullptr;
  engine::VisualElement* primaryGroup_ = nullptr;
  engine::VisualElement* resetGroup_ = nullptr;
  engine::VisualElement* resetButton_ = nullptr;
  engine::VisualElement* offsetGroup_ = nullptr;
  engine::VisualElement* scaleGroup_ = nullptr;
  engine::VisualElement* optionAGroup_ = nullptr;
  engine::VisualElement* selectedGroup_ = nullptr;
  engine::VisualElement* plainGroup_ = nullptr;
  engine::VisualElement* optionBToggleGroup_ = nullptr;
  engine::VisualElement* optionCToggleGroup_ = nullptr;
  engine::VisualElement* extraGroup_ = nullptr;
  engine::VisualElement* optionBValueGroup_ = nullptr;
  engine::VisualElement* optionCValue1Group_ = nullptr;
  engine::VisualElement* optionCValue2Group_ = nullptr;
  engine::VisualElement* tailGroup_ = nullptr;
  engine::Label* measureLabel_ = nullptr;
  engine::VisualElement* selectorOptionsGroup_ = nullptr;
  engine::Toggle* selectorOption1_ = nullptr;
  engine::Toggle* selectorOption2_ = nullptr;
  engine::Toggle* optionAFlag_ = nullptr;
  engine::Toggle* optionBFlag_ = nullptr;
  engine::Toggle* optionCFlag_ = nullptr;

  std::map<ui::RangeGraphAction, engine::VisualElement*> sections_;
  std::vector<ProfileRowBinding> profileRows_;
  std::map<const engine::VisualElement*, std::pair<float, float>> rowRanges_;
  std::map<std::string, engine::VisualElement*> rowsByName_;
};

}  // namespace appweave
