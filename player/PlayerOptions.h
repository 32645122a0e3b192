// `PlayerOptions`: the studio player's command line.
//
//   studio [--scene studio|review|area|pointcloud] [--script FILE] [--seconds S] [--host HOST]
//          [--service-port N] [--probe-port N]
//   studio --help
#pragma once

#include <optional>
#include <string>

#include "player/SceneKind.h"

namespace appweave::player {

struct PlayerOptions {
  SceneKind Scene = SceneKind::Studio;
  std::string ScriptPath;            // empty: no script
  std::optional<double> Seconds;     // run at most this long (real time)
  std::optional<std::string> Host;   // the local service's host for this run
  int ServicePort = 0;               // 0: the protocol's port
  int ProbePort = 0;                 // 0: the protocol's port
  bool Help = false;

  // Reads argv; false with error naming the bad argument.
  static bool Parse(int argc, const char* const* argv, PlayerOptions& options, std::string& error);
  static const char* Usage();
};

}  // namespace appweave::player
