// What this library reads of the application core: the global settings' pair-swap switch
// (AppSettings.SwapPairValue), which the tables profile consults when it stores a pair value.
//
// The application core owns the settings and installs a reader here at start-up; until it does
// (tools, tests, benchmarks) the switch reads as its default, false. Main thread only: installing
// and reading happen where the tables profile is driven.
#pragma once

#include <functional>

namespace appweave {

class SwapPairSetting {
 public:
  SwapPairSetting() = delete;

  // Installs reader (replacing any earlier one); an empty function uninstalls.
  static void Install(std::function<bool()> reader);
  static bool IsInstalled();
  // The installed reader's answer, or false when none is installed.
  static bool Read();
};

}  // namespace appweave
