#pragma once
// Facts about the running player and its folders. Main thread unless noted.
//
// Folders (created on first use, mode 0700, so other users cannot read or plant files there):
//   persistentDataPath: $STUDIO_PERSISTENT_DATA_PATH when set, else
//                       $XDG_DATA_HOME (or ~/.local/share) / companyName / productName
//   temporaryCachePath: $STUDIO_TEMPORARY_CACHE_PATH when set, else
//                       $XDG_CACHE_HOME (or ~/.cache) / companyName / productName
// A folder that cannot be made is reported as an error and the path is still returned (later
// file operations fail on it). A temporary folder that cannot be private (a shared sticky folder
// such as /tmp, one owned by another user, or a link) is reported and left as it is; a private
// folder of this user is returned instead ("<productName>-<uid>", or a fresh one when that name
// is taken), made inside it when others cannot rename what is made there, else inside /tmp.
// Paths have no trailing '/'.
//
// streamingAssetsPath: read-only files shipped with the player (the post-processor among them):
//   $STUDIO_STREAMING_ASSETS_PATH when set, else the build's own folder, fixed at compile time
//   (<build>/StreamingAssets; the build copies what belongs there). Never created here.

#include <functional>
#include <string>
#include <string_view>

#include "platform/engine/base/LogType.h"
#include "platform/engine/base/RuntimePlatform.h"

namespace engine {

class Application {
 public:
  Application() = delete;

  // Always LinuxPlayer (13).
  static RuntimePlatform platform() { return RuntimePlatform::LinuxPlayer; }

  static std::string persistentDataPath();
  static std::string temporaryCachePath();
  static std::string streamingAssetsPath();

  // The player's log file: persistentDataPath/"Player.log". StartConsoleLog keeps the previous
  // run's file beside it as "Player-prev.log" (replacing the one before), starts a fresh file
  // (mode 0600) and from then on appends every log entry to it as "[Type] message", besides
  // where the log already goes. Returns false, with an error logged, when the file cannot be
  // made; the log then goes where it went before. A second call does nothing and returns true.
  static std::string consoleLogPath();
  static std::string previousConsoleLogPath();
  static bool StartConsoleLog();

  static const std::string& companyName();
  static const std::string& productName();
  // Set before the folders are first used (the player sets them at start-up).
  static void SetCompanyName(std::string name);
  static void SetProductName(std::string name);

  static const std::string& version();
  static void SetVersion(std::string version);

  // Frames per second the player aims at; -1 means the platform default.
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);

  // True in the running player (and in tests, which run the same loop).
  static bool isPlaying();
  static void SetIsPlaying(bool playing);

  // Opens url with the desktop's opener (xdg-open) without a shell: the url is one argument.
  // Only http, https, mailto and file URLs are passed on; others are refused with an error.
  // Returns true when the opener was started. Tests replace the opener with SetUrlOpener.
  static bool OpenURL(std::string_view url);
  using UrlOpener = std::function<bool(const std::string& url)>;
  // Replaces the opener (empty: back to xdg-open); returns the previous one.
  static UrlOpener SetUrlOpener(UrlOpener opener);

  // Asks the player to quit: runs the quitting callbacks, saves PlayerPrefs and sets
  // quitRequested; the player ends its loop when it sees the flag.
  static void Quit(int exitCode = 0);
  static bool quitRequested();
  static int exitCode();
  // Runs callback at Quit (in the order added). Returns an id for RemoveQuittingCallback.
  static int AddQuittingCallback(std::function<void()> callback);
  static void RemoveQuittingCallback(int id);
  // Clears quitRequested and the exit code (tests).
  static void ResetQuit();

  // The main thread's log-message event (logMessageReceived): every entry logged on the main
  // thread (the thread that added the first handler) is handed to each handler as (message,
  // stack trace, type) once the log call has ended, in the order the handlers were added.
  // Entries of other threads are not delivered, nor entries that the handlers log themselves
  // (no handler ever sees its own output). Built over the log's sink (Debug::WrapSink); a
  // sink installed later that drops the earlier one hides the event until the next handler is
  // added. Stack traces are not recorded: the text is empty. Main thread only.
  using LogMessageHandler =
      std::function<void(const std::string& condition, const std::string& stackTrace, LogType type)>;
  static int AddLogMessageReceived(LogMessageHandler handler);
  static void RemoveLogMessageReceived(int id);
};

}  // namespace engine
