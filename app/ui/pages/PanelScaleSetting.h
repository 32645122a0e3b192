// `PanelScaleSetting`: the scale of the UI, kept as the scale of its UI document's panel settings
// on a 0.1 grid within [0.5, 2.0], persisted and restored at start. The framework's scale controls
// set it (SetAndKeep); Ctrl with plus or minus steps it by 0.1. Bursts of changes are reported as
// one usage event once the scale has stayed put for 3 s, when the changing control switches, or
// when the page changes or the application quits. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "app/foundation/StoredValue.h"
#include "app/ui/framework/seams/UiScaleSetting.h"

namespace appweave::ui {

class PanelScaleSetting final : public UiScaleSetting {
 public:
  static constexpr float kQuietSeconds = 3.0f;

  PanelScaleSetting();

  // (value × 10 to the nearest integer, halves to even) / 10, clamped to [0.5, 2.0].
  static float Quantize(float value);
  float Get() const override;
  // Quantizes, applies to the panel settings and stores the value.
  void Set(float value);
  void SetAndKeep(std::string_view source, float factor) override;
  engine::IEnumerator ReportChangesRoutine();

  StoredFloat scalePreference;
  std::string changeSource;

 protected:
  void Start() override;
  void Update() override;

 private:
  struct Reporter;
  static engine::IEnumerator Report(PanelScaleSetting* setting, std::shared_ptr<Reporter> reporter);
};

}  // namespace appweave::ui
