#include "platform/engine/base/Application.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <utility>
#include <vector>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/PlayerPrefs.h"

extern char** environ;

namespace engine {

namespace {

struct AppState {
  std::string companyName = "DefaultCompany";
  std::string productName = "Studio";
  std::string version = "1.0";
  int targetFrameRate = -1;
  bool isPlaying = true;
  bool quitRequested = false;
  int exitCode = 0;
  Application::UrlOpener opener;
  int nextCallbackId = 1;
  std::vector<std::pair<int, std::function<void()>>> quitting;
  // Cache folders asked for that could not be private, with the private folder used instead.
  std::vector<std::pair<std::string, std::string>> privateFolders;
};

AppState& State() {
  static AppState state;
  return state;
}

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? std::string(value) : std::string();
}

std::string TrimTrailingSlashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

// A path component from a company or product name: no separators, not "." or "..".
std::string SafeComponent(const std::string& name, const char* fallback) {
  std::string out;
  for (char c : name) out += (c == '/' || c == '\0') ? '_' : c;
  if (out.empty() || out == "." || out == "..") out = fallback;
  return out;
}

std::string HomeFolder() {
  std::string home = Env("HOME");
  if (home.empty()) home = "/tmp";
  return TrimTrailingSlashes(home);
}

// Creates path and its missing parents with mode 0700. With requirePrivate the last folder must
// end up a real folder (not a link) owned by this user without group or other access: a folder
// of ours that exists with wider access is narrowed; a shared folder (sticky, like /tmp), one
// owned by someone else, or a link is reported and refused. Returns success.
bool MakeFolder(const std::string& path, bool requirePrivate) {
  if (path.empty()) return false;
  std::string partial;
  size_t pos = 0;
  while (pos <= path.size()) {
    size_t next = path.find('/', pos);
    if (next == std::string::npos) next = path.size();
    partial = path.substr(0, next);
    if (!partial.empty()) {
      if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) {
        Debug::LogError("Cannot create folder '" + partial + "': " + std::strerror(errno));
        return false;
      }
    }
    pos = next + 1;
  }
  if (!requirePrivate) return true;
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
    Debug::LogError("'" + path + "' is not a folder.");
    return false;
  }
  if (st.st_uid != ::geteuid()) {
    Debug::LogError("Folder '" + path + "' belongs to another user; it is not used as private.");
    return false;
  }
  if ((st.st_mode & S_ISVTX) != 0) {
    // A sticky folder is shared on purpose; narrowing it would break everyone else's use of it.
    Debug::LogError("Folder '" + path + "' is a shared folder; it is not used as private.");
    return false;
  }
  if ((st.st_mode & 077) != 0 && ::chmod(path.c_str(), 0700) != 0) {
    Debug::LogError("Cannot make folder '" + path + "' private: " + std::strerror(errno));
    return false;
  }
  return true;
}

// True when entries that this user makes in folder cannot be renamed or replaced by other users:
// the folder (after links) belongs to this user or to root, and others cannot write in it or it
// is sticky (as /tmp is).
bool SafeToMakeFoldersIn(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return false;
  if (st.st_uid != ::geteuid() && st.st_uid != 0) return false;
  return (st.st_mode & 022) == 0 || (st.st_mode & S_ISVTX) != 0;
}

// A private folder of this user for when the folder asked for cannot be private: made inside it
// when that is safe, otherwise inside /tmp. It is "<product>-<uid>" when that is (or can be made)
// a private folder of ours, otherwise a fresh folder made by mkdtemp, which nobody else can have
// prepared. The choice is kept for the rest of the process, while it stays a private folder of
// ours, so the folder stays the same between calls. Empty when none can be made.
std::string PrivateFolderFor(const std::string& requested) {
  auto& chosen = State().privateFolders;
  for (auto it = chosen.begin(); it != chosen.end(); ++it) {
    if (it->first != requested) continue;
    // Checked again on every use: a cleaner may have removed it and someone else taken the name.
    if (MakeFolder(it->second, true)) return it->second;
    chosen.erase(it);
    break;
  }
  std::string base;
  if (SafeToMakeFoldersIn(requested)) {
    base = requested;
  } else if (SafeToMakeFoldersIn("/tmp")) {
    base = "/tmp";
  } else {
    return std::string();
  }
  std::string folder =
      base + "/" + SafeComponent(State().productName, "Studio") + "-" + std::to_string(::geteuid());
  if (!MakeFolder(folder, true)) {
    std::string pattern = folder + "-XXXXXX";
    folder = ::mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
  }
  if (!folder.empty()) chosen.emplace_back(requested, folder);
  return folder;
}

std::string DataFolder(const char* overrideVariable, const char* xdgVariable,
                       const char* homeRelative, bool requirePrivate) {
  std::string path = Env(overrideVariable);
  if (path.empty()) {
    std::string base = Env(xdgVariable);
    // The XDG base-directory rules say relative values are to be ignored.
    if (base.empty() || base.front() != '/') base = HomeFolder() + homeRelative;
    const AppState& state = State();
    path = TrimTrailingSlashes(base) + "/" + SafeComponent(state.companyName, "DefaultCompany") +
           "/" + SafeComponent(state.productName, "Studio");
  }
  path = TrimTrailingSlashes(path);
  struct stat st {};
  if (!MakeFolder(path, requirePrivate) && requirePrivate && ::lstat(path.c_str(), &st) == 0) {
    // Files written here must not be readable or replaceable by other users (the launcher runs
    // scripts from it), so a folder that is there but cannot be private is not used as it is.
    const std::string instead = PrivateFolderFor(path);
    if (!instead.empty()) {
      Debug::LogWarning("Using the private folder '" + instead + "' instead.");
      return instead;
    }
  }
  return path;
}

bool HasAllowedScheme(std::string_view url) {
  const size_t colon = url.find(':');
  if (colon == std::string_view::npos || colon == 0) return false;
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return scheme == "http" || scheme == "https" || scheme == "mailto" || scheme == "file";
}

bool SpawnOpener(const std::string& url) {
  // An argument vector, never a shell: the URL cannot change what is run.
  std::string program = "xdg-open";
  std::vector<char*> argv{program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  const int rc = ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    Debug::LogError("OpenURL: cannot start xdg-open: " + std::string(std::strerror(rc)));
    return false;
  }
  // Reap the opener when it ends so it does not linger as a zombie.
  std::thread([pid] {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

}  // namespace

std::string Application::persistentDataPath() {
  return DataFolder("STUDIO_PERSISTENT_DATA_PATH", "XDG_DATA_HOME", "/.local/share", false);
}

std::string Application::temporaryCachePath() {
  return DataFolder("STUDIO_TEMPORARY_CACHE_PATH", "XDG_CACHE_HOME", "/.cache", true);
}

std::string Application::streamingAssetsPath() {
  const std::string redirected = Env("STUDIO_STREAMING_ASSETS_PATH");
  if (!redirected.empty()) return TrimTrailingSlashes(redirected);
#ifdef STUDIO_STREAMING_ASSETS_DIR
  return TrimTrailingSlashes(STUDIO_STREAMING_ASSETS_DIR);
#else
  return "StreamingAssets";
#endif
}

const std::string& Application::companyName() { return State().companyName; }
const std::string& Application::productName() { return State().productName; }
void Application::SetCompanyName(std::string name) { State().companyName = std::move(name); }
void Application::SetProductName(std::string name) { State().productName = std::move(name); }
const std::string& Application::version() { return State().version; }
void Application::SetVersion(std::string version) { State().version = std::move(version); }
int Application::targetFrameRate() { return State().targetFrameRate; }
void Application::SetTargetFrameRate(int fps) { State().targetFrameRate = fps > 0 ? fps : -1; }
bool Application::isPlaying() { return State().isPlaying; }
void Application::SetIsPlaying(bool playing) { State().isPlaying = playing; }

bool Application::OpenURL(std::string_view url) {
  // Control characters would let one argument smuggle another meaning to the opener.
  const bool hasControl = std::any_of(url.begin(), url.end(), [](char c) {
    return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
  });
  if (url.empty() || hasControl || !HasAllowedScheme(url)) {
    Debug::LogError("OpenURL: refused '" + std::string(url) +
                    "' (only http, https, mailto and file addresses are opened)");
    return false;
  }
  const std::string text(url);
  AppState& state = State();
  if (state.opener) return state.opener(text);
  return SpawnOpener(text);
}

Application::UrlOpener Application::SetUrlOpener(UrlOpener opener) {
  return std::exchange(State().opener, std::move(opener));
}

void Application::Quit(int exitCode) {
  AppState& state = State();
  if (state.quitRequested) return;
  state.quitRequested = true;
  state.exitCode = exitCode;
  const auto callbacks = state.quitting;
  for (const auto& [id, callback] : callbacks) {
    try {
      if (callback) callback();
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
  }
  PlayerPrefs::Save();
}

bool Application::quitRequested() { return State().quitRequested; }
int Application::exitCode() { return State().exitCode; }

int Application::AddQuittingCallback(std::function<void()> callback) {
  AppState& state = State();
  const int id = state.nextCallbackId++;
  state.quitting.emplace_back(id, std::move(callback));
  return id;
}

void Application::RemoveQuittingCallback(int id) {
  auto& list = State().quitting;
  list.erase(std::remove_if(list.begin(), list.end(), [id](const auto& e) { return e.first == id; }),
             list.end());
}

void Application::ResetQuit() {
  State().quitRequested = false;
  State().exitCode = 0;
}

}  // namespace engine
