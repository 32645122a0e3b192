// Entry point for the player's script reader: any input is read into steps or refused with
// InvalidDataError; accepted steps hold values inside their documented ranges.
#include <cmath>
#include <cstdint>
#include <string_view>

#include "app/foundation/Errors.h"
#include "fuzz/FuzzSupport.h"
#include "player/PlayerScript.h"

using fuzz_support::Require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  appweave::player::PlayerScript script;
  try {
    script = appweave::player::PlayerScript::Parse(std::string_view(reinterpret_cast<const char*>(data), size));
  } catch (const appweave::InvalidDataError&) {
    return 0;
  }
  Require(script.Steps.size() <= appweave::player::PlayerScript::kMaxSteps, "too many steps");
  for (const auto& step : script.Steps) {
    Require(std::isfinite(step.Seconds) && step.Seconds >= 0.0, "bad time");
    if (step.Action == appweave::player::ScriptAction::WaitMode) Require(step.Value >= 0 && step.Value <= 5, "bad mode");
  }
  return 0;
}
