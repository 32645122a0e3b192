// studio_layout_sweep: the studio player with the layout checker installed for the script's
// check_layout step; otherwise the same command line and exit status as `studio`.
#include <cstdio>
#include <string>
#include <vector>

#include "player/LayoutCheckHook.h"
#include "player/PlayerOptions.h"
#include "player/StudioPlayer.h"
#include "tests/support/LayoutChecker.h"

namespace {

std::vector<std::string> Check(engine::Panel& panel) {
  std::vector<std::string> lines;
  for (const appweave::test_support::LayoutFinding& finding : appweave::test_support::CheckLayout(panel)) {
    lines.push_back(appweave::test_support::Describe(finding));
  }
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  appweave::player::PlayerOptions options;
  std::string error;
  if (!appweave::player::PlayerOptions::Parse(argc, argv, options, error)) {
    std::fprintf(stderr, "studio_layout_sweep: %s\n", error.c_str());
    return 2;
  }
  appweave::player::LayoutCheckHook::Install(&Check);
  return appweave::player::StudioPlayer::Run(options);
}
