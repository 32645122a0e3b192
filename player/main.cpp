// studio: the studio player, in a window or headless (see StudioPlayer.h and PlayerOptions.h).
//
// Exit status: the script's quit status (0 after its last step, 1 when a step failed), 0 after
// SIGINT/SIGTERM, the window's close button, the display's loss or --seconds, 1 when start-up failed, 2 for a bad argument or script. With
// --check-take / --check-postprocessed / --check-export / --check-hand-store no session runs: 0
// when every output reads back, else 1.
#include <cstdio>
#include <exception>
#include <string>

#include "player/OutputCheck.h"
#include "player/PlayerOptions.h"
#include "player/StudioPlayer.h"

int main(int argc, char** argv) {
  appweave::player::PlayerOptions options;
  std::string error;
  if (!appweave::player::PlayerOptions::Parse(argc, argv, options, error)) {
    std::fprintf(stderr, "studio: %s\n%s", error.c_str(), appweave::player::PlayerOptions::Usage());
    return 2;
  }
  if (options.Help) {
    std::printf("%s", appweave::player::PlayerOptions::Usage());
    return 0;
  }
  if (!options.CheckTakes.empty() || !options.CheckPostprocessed.empty() || !options.CheckExports.empty() ||
      !options.CheckHandStores.empty()) {
    using appweave::player::OutputCheck;
    int status = 0;
    const auto check = [&](const std::string& path, std::string (*read)(const std::string&)) {
      try {
        std::printf("studio: %s\n", read(path).c_str());
      } catch (const std::exception& failure) {
        std::fprintf(stderr, "studio: %s does not read back: %s\n", path.c_str(), failure.what());
        status = 1;
      }
    };
    for (const auto& folder : options.CheckTakes) check(folder, &OutputCheck::CheckTake);
    for (const auto& folder : options.CheckPostprocessed) check(folder, &OutputCheck::CheckPostprocessed);
    for (const auto& file : options.CheckExports) check(file, &OutputCheck::CheckExport);
    for (const auto& file : options.CheckHandStores) check(file, &OutputCheck::CheckHandStore);
    return status;
  }
  return appweave::player::StudioPlayer::Run(options);
}
