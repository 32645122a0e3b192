// `PanelScaleSetting`: the scale of the UI on a 0.1 grid within [0.5, 2.0], persisted and restored
// at start. The framework's scale controls set it (SetAndKeep); Ctrl with plus or minus steps it by
// 0.1. Bursts of changes are reported as one usage event once the scale has stayed put for 3 s,
// when the changing control switches, or when the page changes or the application quits.
//
// The UI document's panel settings take the chosen scale as far as the screen holds a page of at
// least kMinPageWidth x kMinPageHeight panel units at it (the pages' fixed panes and bars need that
// much to keep every control on screen); on a smaller screen they take the largest tenth that does,
// and follow the screen's size as it changes. Main thread only.
#pragma once

#include <optional>
#include <string>

#include "app/foundation/StoredValue.h"
#include "app/ui/framework/seams/UiScaleSetting.h"

namespace appweave::ui {

class PanelScaleSetting final : public UiScaleSetting {
 public:
  static constexpr float kQuietSeconds = 3.0f;
  // The smallest page, in panel units, that a scale may leave on the screen.
  static constexpr float kMinPageWidth = 960.0f;
  static constexpr float kMinPageHeight = 540.0f;

  PanelScaleSetting();

  // (value × 10 to the nearest integer, halves to even) / 10, clamped to [0.5, 2.0].
  static float Quantize(float value);
  // The scale the panel takes for the chosen one on a screen of that many pixels: the chosen
  // scale, or the largest tenth (at least 0.5) that leaves a page of the minimum size.
  static float Fitted(float chosen, int screenWidth, int screenHeight);
  // The chosen scale (what the controls show and step from).
  float Get() const override;
  // The scale the panel settings have now (1 when there are none).
  float Applied() const;
  // Quantizes, applies the fitted scale to the panel settings and stores the chosen value.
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
  // Gives the panel settings the fitted scale for the present screen.
  void Apply();
  float chosen_ = 1.0f;
  int appliedWidth_ = 0;
  int appliedHeight_ = 0;
  static engine::IEnumerator Report(PanelScaleSetting* setting, std::shared_ptr<Reporter> reporter);
};

}  // namespace appweave::ui
