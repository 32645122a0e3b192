#include "player/PlayerOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace appweave::player {

const char* PlayerOptions::Usage() {
  return "usage: studio [--scene studio|review|area|pointcloud] [--script FILE] [--seconds S]\n"
         "              [--host HOST] [--service-port N] [--probe-port N]\n"
         "       studio --help\n"
         "Runs the studio headless at its target frame rate until the script quits, the time is up,\n"
         "or SIGINT/SIGTERM arrives. Folders: STUDIO_PERSISTENT_DATA_PATH, STUDIO_TEMPORARY_CACHE_PATH,\n"
         "STUDIO_STREAMING_ASSETS_PATH redirect the data, temporary and streaming-assets folders.\n";
}

bool PlayerOptions::Parse(int argc, const char* const* argv, PlayerOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
      continue;
    }
    if (arg != "--scene" && arg != "--script" && arg != "--seconds" && arg != "--host" &&
        arg != "--service-port" && arg != "--probe-port") {
      error = "unknown argument '" + arg + "'";
      return false;
    }
    if (i + 1 >= argc) {
      error = arg + " needs a value";
      return false;
    }
    const std::string value = argv[++i];
    const std::string bad = "bad value for " + arg + ": '" + value + "'";
    if (arg == "--scene") {
      const auto kind = SceneKindNamed(value);
      if (!kind) {
        error = bad + " (expected studio, review, area or pointcloud)";
        return false;
      }
      options.Scene = *kind;
    } else if (arg == "--script") {
      options.ScriptPath = value;
    } else if (arg == "--host") {
      options.Host = value;
    } else if (arg == "--seconds") {
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0 || seconds > 86400.0) {
        error = bad + " (expected 0 to 86400)";
        return false;
      }
      options.Seconds = seconds;
    } else {
      char* end = nullptr;
      errno = 0;
      const long port = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || errno != 0 || port < 1 || port > 65535) {
        error = bad + " (expected 1 to 65535)";
        return false;
      }
      (arg == "--service-port" ? options.ServicePort : options.ProbePort) = static_cast<int>(port);
    }
  }
  return true;
}

}  // namespace appweave::player
