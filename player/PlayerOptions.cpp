/*
 * Turns the command line into a PlayerOptions and holds the help text. Parse walks the arguments
 * once from left to right: plain switches set a flag, the others take the following argument as
 * their value. The first bad argument ends the walk with a message in error, while options keeps
 * what earlier arguments set, so use it only after a true result. A repeated option overwrites its
 * earlier value, except the check options, which collect theirs in lists.
 */
#include "player/PlayerOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace appweave::player {

namespace {

// "WxH" with both sides whole numbers in 1..kMaxScreenSide.
bool ParseScreen(const std::string& value, int& width, int& height) {
  // 1920x1080 splits at index 4 into 1920 and 1080. The first x decides, so in 1x2x3 the second
  // part is 2x3 and fails the digit test.
  const auto x = value.find('x');
  if (x == std::string::npos || x == 0 || x + 1 >= value.size()) return false;
  const auto side = [&](const std::string& text, int& out) {
    // Allowing digits only rules out signs and spaces, and the limit of five keeps std::stoi from
    // overflowing: 99999 is the largest number it sees.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) return false;
    const int v = std::stoi(text);
    if (v < 1 || v > PlayerOptions::kMaxScreenSide) return false;
    out = v;
    return true;
  };
  return side(value.substr(0, x), width) && side(value.substr(x + 1), height);
}

}  // namespace

const char* PlayerOptions::Usage() {
  return "usage: studio [--scene NAME] [--script FILE] [--seconds S]\n"
         "              [--host HOST] [--service-port N] [--probe-port N] [--objs-port N]\n"
         "              [--image-port N] [--cloud-port N] [--screen WxH] [--render] [--headless]\n"
         "       studio --check-take FOLDER | --check-postprocessed FOLDER | --check-export FILE\n"
         "              | --check-hand-store FILE ...\n"
         "       studio --help\n"
         "Starts on the start page and goes on by the pages' own routes. --scene NAME opens one scene\n"
         "directly: studio, review, area, pointcloud, ui-gallery, setup, start or stream, or a page\n"
         "name (Setup, StreamCheck, CaptureArea, Studio, Library, SignIn, Update, ServiceUnavailable).\n"
         "Runs the studio at its target frame rate until the script quits, the time is up, the window\n"
         "is closed or SIGINT/SIGTERM arrives: in a window when a display is there (DISPLAY or\n"
         "WAYLAND_DISPLAY set), headless without one or with --headless. Folders: STUDIO_PERSISTENT_DATA_PATH, STUDIO_TEMPORARY_CACHE_PATH,\n"
         "STUDIO_STREAMING_ASSETS_PATH redirect the data, temporary and streaming-assets folders.\n"
         "--check-take, --check-export and --check-hand-store read a take folder, an exported model or\n"
         "a take's hand store back and exit 1 when one does not read (no session runs);\n"
         "--check-postprocessed also requires the take of the folder to point at its post-processed\n"
         "store in the workspace index.\n"
         "The port options reach a local service on other ports than its own (the HTTP service and\n"
         "probe, the object, camera-image and point-cloud streams), e.g. a second one on the machine.\n"
         "Headless, the cameras draw only for the frames a screenshot step needs, unless --render is\n"
         "given; in a window they draw every frame.\n";
}

bool PlayerOptions::Parse(int argc, const char* const* argv, PlayerOptions& options, std::string& error) {
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      options.Help = true;
      continue;
    }
    if (arg == "--render") {
      options.Render = true;
      continue;
    }
    if (arg == "--headless") {
      options.Headless = true;
      continue;
    }
    // port is both the test for a port option and the place its number goes; null means another
    // argument.
    int* const port = arg == "--service-port" ? &options.ServicePort
                      : arg == "--probe-port" ? &options.ProbePort
                      : arg == "--objs-port"  ? &options.ObjsPort
                      : arg == "--image-port" ? &options.ImagePort
                      : arg == "--cloud-port" ? &options.CloudPort
                      : arg == "--discovery-port" ? &options.DiscoveryPort
                                              : nullptr;
    // An option that takes a value must be named here and have a branch below. One listed here
    // without a branch would fall into the final else, which writes through port, null in that
    // case.
    if (arg != "--scene" && arg != "--script" && arg != "--seconds" && arg != "--host" && !port &&
        arg != "--screen" && arg != "--check-take" &&
        arg != "--check-postprocessed" && arg != "--check-export" && arg != "--check-hand-store") {
      error = "unknown argument '" + arg + "'";
      return false;
    }
    if (i + 1 >= argc) {
      error = arg + " needs a value";
      return false;
    }
    // The next argument is taken as it is, even when it begins with dashes: --script --render
    // makes --render the script path.
    const std::string value = argv[++i];
    const std::string bad = "bad value for " + arg + ": '" + value + "'";
    if (arg == "--scene") {
      // Scene names are tried before page names, so a word that is both means the scene.
      auto kind = SceneKindNamed(value);
      if (!kind) kind = SceneForPage(value);
      if (!kind) {
        std::string pages;
        // Each page name brings its own leading comma, since the list continues the message right
        // after "a page name".
        for (const PageScene& page : kPageScenes) pages += ", " + std::string(page.Page);
        error = bad + " (expected studio, review, area, pointcloud, ui-gallery, setup, start, stream or a page name" +
                pages + ")";
        return false;
      }
      options.Scene = *kind;
      // A scene that has a page is stored under the page's name, whichever of the two was typed;
      // without a page the typed name stays.
      options.SceneName = std::string(PageOfScene(*kind).value_or(value));
    } else if (arg == "--script") {
      options.ScriptPath = value;
    } else if (arg == "--host") {
      options.Host = value;
    } else if (arg == "--check-take") {
      options.CheckTakes.push_back(value);
    } else if (arg == "--check-postprocessed") {
      options.CheckPostprocessed.push_back(value);
    } else if (arg == "--check-export") {
      options.CheckExports.push_back(value);
    } else if (arg == "--check-hand-store") {
      options.CheckHandStores.push_back(value);
    } else if (arg == "--screen") {
      if (!ParseScreen(value, options.ScreenWidth, options.ScreenHeight)) {
        error = bad + " (expected WxH, each 1 to " + std::to_string(kMaxScreenSide) + ")";
        return false;
      }
    } else if (arg == "--seconds") {
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      // An empty value needs its own test, as strtod would give 0 and pass the range. The *end
      // test refuses trailing text such as 10s, and isfinite refuses nan, which both range
      // comparisons would let through.
      if (value.empty() || *end != '\0' || !std::isfinite(seconds) || seconds < 0.0 || seconds > 86400.0) {
        error = bad + " (expected 0 to 86400)";
        return false;
      }
      options.Seconds = seconds;
    } else {
      char* end = nullptr;
      // strtol reports overflow through errno and doesn't reset it on success, so an older error
      // must be cleared first. 65535 passes; 65536 and 80a do not.
      errno = 0;
      const long number = std::strtol(value.c_str(), &end, 10);
      if (value.empty() || *end != '\0' || errno != 0 || number < 1 || number > 65535) {
        error = bad + " (expected 1 to 65535)";
        return false;
      }
      *port = static_cast<int>(number);
    }
  }
  return true;
}

}  // namespace appweave::player
