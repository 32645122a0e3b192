// `PlayerOptions`: the studio player's command line.
//
//   studio [--scene studio|review|area|pointcloud] [--script FILE] [--seconds S] [--host HOST]
//          [--service-port N] [--probe-port N] [--objs-port N] [--image-port N] [--cloud-port N]
//          [--discovery-port N] [--screen WxH] [--render] [--headless]
//   studio --check-take FOLDER | --check-postprocessed FOLDER | --check-export FILE
//          | --check-hand-store FILE ...                   (reads outputs back; no session)
//   studio --help
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "player/SceneKind.h"

namespace appweave::player {

struct PlayerOptions {
  // The first scene: the start page, the first page a user sees, unless --scene names another
  // (a scene name or a page name; the scene is loaded under the name given).
  SceneKind Scene = SceneKind::Start;
  std::string SceneName = "start";
  std::string ScriptPath;            // empty: no script
  std::optional<double> Seconds;     // run at most this long (real time)
  std::optional<std::string> Host;   // the local service's host for this run
  int ServicePort = 0;               // 0: the protocol's port
  int ProbePort = 0;                 // 0: the protocol's port
  int ObjsPort = 0;                  // the service's streams; 0: the link's port
  int ImagePort = 0;
  int CloudPort = 0;
  int DiscoveryPort = 0;             // --discovery-port: the set-up's discovery asks 127.0.0.1 on it
                                     // instead of the network's multicast DNS; 0: the network
  int ScreenWidth = 0;               // --screen WxH; 0: the engine's default resolution
  int ScreenHeight = 0;
  std::vector<std::string> CheckTakes;    // --check-take, in order
  std::vector<std::string> CheckPostprocessed;  // --check-postprocessed, in order
  std::vector<std::string> CheckExports;  // --check-export, in order
  std::vector<std::string> CheckHandStores;  // --check-hand-store, in order
  bool Help = false;
  bool Render = false;               // --render: the cameras draw every frame
  bool Headless = false;             // --headless: no window even when a display is there

  // Reads argv; false with error naming the bad argument.
  static bool Parse(int argc, const char* const* argv, PlayerOptions& options, std::string& error);
  static const char* Usage();

  static constexpr int kMaxScreenSide = 8192;
};

}  // namespace appweave::player
