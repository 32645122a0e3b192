// The live output section's shared state (the page's builder, its controls' callbacks and the run
// reporting use it): the choices it offers, its controls and the current output run. Main thread
// only; it lives as long as the callbacks registered on the controls hold it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/ui/browser/BrowserPages.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/ScheduledItem.h"

namespace appweave::browser {

// One uninterrupted period of flowing output.
struct LiveOutputRun {
  bool Active = false;
  std::int32_t Target = 1;
  float StartTime = 0.0f;       // real time at the start
  float LastActiveTime = 0.0f;  // real time of the last frame with flow
  float LastSeenTime = 0.0f;    // game time of the last frame with flow
};

struct LiveOutputSection : std::enable_shared_from_this<LiveOutputSection> {
  AppSettings* Settings = nullptr;
  BrowserPages* Owner = nullptr;
  engine::VisualElement* EnableToggle = nullptr;
  std::vector<std::pair<std::string, std::int32_t>> OptionChoices;
  std::vector<std::pair<std::string, std::int32_t>> TargetChoices;
  engine::VisualElement* TargetContainer = nullptr;
  engine::VisualElement* OptionChoiceField = nullptr;
  engine::Button* CommandButton = nullptr;
  engine::FloatField* ParameterFieldA = nullptr;
  engine::FloatField* ParameterFieldB = nullptr;
  LiveOutputRun Run;
  engine::Coroutine RunRoutine;
  // The tear-down's subscriptions (-1: none).
  int PageChangedId = -1;
  int ClosingId = -1;

  void SetLiveOutputEnabled(bool value);
  int GetOptionIndex() const;
  void SetOption(int index);
  int GetTargetIndex() const;
  void SetTarget(int index);
  // (19, 5) with the target for on, (19, 6) for off.
  void ReportEnabled(bool on) const;
  // The target-3 command; trigger says how it was started.
  void RunTargetCommand(const std::string& trigger) const;
  void CheckCommandShortcut() const;

  // ---- output runs ----
  bool IsOutputFlowing() const;
  static engine::IEnumerator RunReportRoutine(std::shared_ptr<LiveOutputSection> self);
  void ReportRunEnd();
  // Ends reporting for the page's life: unsubscribes, stops the run routine, reports a running
  // run's end and, with output on, (19, 6). A second call does nothing.
  void Teardown();
  // Drops both subscriptions (the page going away).
  void Unsubscribe();
  // Subscribes Teardown to the page change and the telemetry's closing notification.
  void SubscribeTeardown();
};

}  // namespace appweave::browser
