// `SolverWeightsPanel`: the studio's section of hand shape weights: two values in [0, 1] (how
// much thumb twist and swing is kept) and four signed finger curl weights in [-1, 1], each a
// slider row. The panel edits its own copy; ApplyTo writes it into solver data. A curl row shows
// the weight negated (right curls in). The section shows only while a key joint (a finger) is
// mapped. Changes raise Changed; a primary press in a curl row's number field raises RowPressed;
// a finished drag that changed the rounded value is reported. Dispose unregisters everything
// (also run by the destructor). Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "app/pose/JointSlot.h"
#include "app/ui/framework/HandlerList.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave {

class SolverDataC;
namespace ui {
class UiPanelBase;
}

class SolverWeightsPanel {
 public:
  static constexpr std::size_t kWeightRows = 4;

  // Finds the section below host and binds its rows through panel's binders; source's hand block
  // gives the values (InvalidDataError when it has none). The section starts hidden.
  SolverWeightsPanel(engine::VisualElement& host, const SolverDataC& source, ui::UiPanelBase& panel);
  ~SolverWeightsPanel();
  SolverWeightsPanel(const SolverWeightsPanel&) = delete;
  SolverWeightsPanel& operator=(const SolverWeightsPanel&) = delete;

  // Shown when map (joint type -> mapped entries) has a key joint with at least one entry.
  void RefreshVisibility(const std::map<std::int32_t, std::vector<JointMapEntry>>* map);
  void ResetToDefaults();
  void ApplyTo(SolverDataC* target) const;
  void Dispose();
  // values[index] clamped to [-1, 1]; 0 past the end.
  static float ClampedWeight(std::span<const float> values, std::size_t index);

  float BlendA() const { return blendA_; }
  float BlendB() const { return blendB_; }
  const std::array<float, kWeightRows>& Weights() const { return weights_; }

  HandlerList<> changed;
  HandlerList<> rowPressed;

 private:
  void AddSliderRow(const char* rowName, const char* label, const char* tooltip, std::function<void(float)> onChanged,
                    float value, float low, float high, float defaultValue);

  std::shared_ptr<engine::VisualElement> root_;
  std::shared_ptr<engine::VisualElement> rowsContainer_;
  std::vector<std::function<void()>> cleanupActions_;
  ui::UiPanelBase* panel_;
  std::array<float, kWeightRows> weights_{};
  float blendA_ = 0.0f;
  float blendB_ = 0.0f;
  // Reached by the row bindings' actions, which may outlive the panel on their elements.
  std::shared_ptr<const char> alive_ = std::make_shared<const char>('\0');
};

}  // namespace appweave
