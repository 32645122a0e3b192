// `BeginScope`: what the studio controller arms at start: a one-shot report of a take that the
// user interrupted (the first page change or the application's closing notice while a count-down
// or a recording runs sends one usage event; either trigger disarms both), and the solver
// warm-up that settles the live avatar's solver whenever the mirror setting changes. Main thread
// only.
#pragma once

#include <string_view>

#include "app/core/ExitTriggers.h"

namespace appweave {

class MainController;

class BeginScope {
 public:
  static constexpr std::string_view kReasonPageChanged = "page changed";
  static constexpr std::string_view kReasonClosing = "application closing";
  static constexpr int kWarmUpSteps = 20;

  explicit BeginScope(MainController& controller) : controller_(controller) {}
  BeginScope(const BeginScope&) = delete;
  BeginScope& operator=(const BeginScope&) = delete;

  // Subscribes the two triggers.
  void Arm();
  bool Armed() const { return triggers_.Subscribed(); }

  void OnPageChanged();
  void OnClosing();
  // Disarms both triggers; in modes 3 and 4 sends the interrupted-take event (18, 6).
  void ReportInterruptedTake(std::string_view reason);
  // Resets the live avatar's solver and solves it kWarmUpSteps times at 1/60 s.
  void WarmUpSolver();

 private:
  MainController& controller_;
  ExitTriggers triggers_;
};

}  // namespace appweave
