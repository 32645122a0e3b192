// studio: the headless studio player (see StudioPlayer.h and PlayerOptions.h).
//
// Exit status: the script's quit status (0 after its last step, 1 when a step failed), 0 after
// SIGINT/SIGTERM or --seconds, 1 when start-up failed, 2 for a bad argument or script.
#include <cstdio>
#include <string>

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
  return appweave::player::StudioPlayer::Run(options);
}
