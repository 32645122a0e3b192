// `LayoutCheckHook`: the layout checker a build of the studio carries for the script's
// check_layout step. The studio a user runs carries none (the checker lives with the tests); a
// test build of the player installs one before the session starts. Main thread only.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Panel;
}

namespace appweave::player {

// One line per finding on a laid-out panel ("rule path: detail"); none when the panel is clean.
using LayoutCheck = std::vector<std::string> (*)(engine::Panel& panel);

class LayoutCheckHook {
 public:
  LayoutCheckHook() = delete;
  static void Install(LayoutCheck check);
  // The installed checker; nullptr when the build carries none.
  static LayoutCheck Installed();
};

}  // namespace appweave::player
