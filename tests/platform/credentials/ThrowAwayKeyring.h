// Runs tests of this test program inside a session bus of their own with a throw-away keyring
// daemon (dbus-run-session and gnome-keyring-daemon), so that they use a real Secret Service
// without touching the user's. The parent test calls RunUnderThrowAwayKeyring with a gtest filter
// naming the child tests; those tests start with `if (!InThrowAwayKeyring()) GTEST_SKIP()` and
// call StartKeyringDaemon first. The keyring's files live in the given folder's "home".
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

inline constexpr const char* kKeyringChildVariable = "STUDIO_TEST_THROWAWAY_KEYRING";
// The throw-away keyring's password (it only keeps the keyring file encrypted).
inline constexpr const char* kKeyringPassword = "throw-away";

// True inside the child session.
inline bool InThrowAwayKeyring() {
  const char* value = std::getenv(kKeyringChildVariable);
  return value != nullptr && std::string(value) == "1";
}

inline bool ProgramOnPath(const std::string& name) {
  const std::string command = "command -v " + name + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// The reason the throw-away keyring cannot run here, or none.
inline std::optional<std::string> MissingKeyringTools() {
  for (const char* program : {"dbus-run-session", "gnome-keyring-daemon"}) {
    if (!ProgramOnPath(program)) return std::string(program) + " is not installed";
  }
  return std::nullopt;
}

struct KeyringRun {
  int Status = -1;
  std::string Output;
};

inline std::string Quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) {
    if (c == '\'') {
      out += "'\\''";
    } else {
      out += c;
    }
  }
  return out + "'";
}

// Runs this program with --gtest_filter=filter in a new session bus, HOME and XDG folders under
// folder; returns its exit status and output.
inline KeyringRun RunUnderThrowAwayKeyring(const std::string& filter, const std::filesystem::path& folder) {
  const std::filesystem::path home = folder / "home";
  const std::filesystem::path runtime = folder / "run";
  std::filesystem::create_directories(home);
  std::filesystem::create_directories(runtime);
  std::filesystem::permissions(runtime, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace);
  const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  const std::string command = std::string(kKeyringChildVariable) + "=1 HOME=" + Quoted(home.string()) +
                              " XDG_DATA_HOME=" + Quoted((home / "data").string()) +
                              " XDG_CONFIG_HOME=" + Quoted((home / "config").string()) +
                              " XDG_RUNTIME_DIR=" + Quoted(runtime.string()) + " dbus-run-session -- " +
                              Quoted(self) + " --gtest_filter=" + Quoted(filter) + " 2>&1";
  KeyringRun run;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return run;
  std::array<char, 4096> buffer{};
  std::size_t got = 0;
  while ((got = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.Output.append(buffer.data(), got);
  const int status = ::pclose(pipe);
  run.Status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// In the child: starts the keyring daemon (secrets only), unlocked with the throw-away password.
inline bool StartKeyringDaemon() {
  FILE* daemon = ::popen("gnome-keyring-daemon --unlock --components=secrets --daemonize >/dev/null 2>&1", "w");
  if (daemon == nullptr) return false;
  std::fputs(kKeyringPassword, daemon);
  return ::pclose(daemon) == 0;
}

}  // namespace test_support
