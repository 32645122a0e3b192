// `InstallerLaunch`: downloads a release's installer, checks it and starts it, then quits.
//
// The installer is fetched over https (loopback http only when tests allow it) with the web
// module's downloader into a fresh private folder (0700) inside the application's private
// temporary folder, under a local name (a random GUID and a fixed extension), so nothing of the
// address ever reaches a file name; the download is capped at kMaxInstallerBytes and fails when
// it stalls (under kStallBytesPerSecond for kStallSeconds), with no limit on its whole time. Its
// detached Ed25519 signature is fetched from the same address with ".sig" appended (and checked
// over the whole file, mapped rather than copied). The file is made
// read-only (0500) before it is checked, so the file checked is the file started: its first two
// bytes must be "#!" on Linux ("MZ" elsewhere) and the signature must verify against the release
// public key built into the application (InstallerPublicKey.h). Without a built-in key nothing
// is downloaded or started. A refused file is deleted with its folder.
//
// The started program is given as an argument vector: on Linux "/bin/sh" runs a fixed script
// that waits for this process to end and then runs the installer, the process id and the path
// being the script's positional arguments (never part of a command text); elsewhere the installer
// itself is opened. Once started, the application quits with exit code 0. An exception anywhere
// in the routine ends it as a failure (logged, posted, Done set), never as a routine that stops
// with the overlay still waiting.
//
// Platform, starter, public key and the loopback allowance are injectable so that every branch
// runs in tests. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/web/WebRecords.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/base/RuntimePlatform.h"

namespace appweave::ui {

using InstallerPublicKey = std::array<unsigned char, 32>;

// What the busy overlay shows while the routine runs, and how it ended.
struct InstallerDownloadState {
  std::string Text;
  bool Done = false;
  bool Cancelled = false;
  std::optional<std::string> Error;
  std::string Path;     // the downloaded installer; empty until its name is chosen
  bool Started = false;  // the installer was started (the application is quitting)
};

class InstallerLaunch {
 public:
  static constexpr std::size_t kMaxInstallerBytes = std::size_t{1} << 30;  // 1 GiB
  static constexpr std::size_t kMaxSignatureBytes = 1024;
  static constexpr const char* kSignatureSuffix = ".sig";
  // A transfer that moves fewer than kStallBytesPerSecond for kStallSeconds in a row has stalled
  // and fails; there is no limit on the whole transfer.
  static constexpr long kStallBytesPerSecond = 1;
  static constexpr int kStallSeconds = 30;
  // The waiting script: $1 is the process id to wait for, $2 the installer.
  static constexpr const char* kWaitScript =
      "while kill -0 \"$1\" 2>/dev/null; do sleep 1; done; exec \"$2\"";
  static constexpr const char* kWaitScriptName = "installer-wait";

  using Starter = std::function<bool(const std::string& program, const std::vector<std::string>& arguments)>;

  // The download, checks and start of record's installer (a routine for the start page to yield).
  static engine::IEnumerator DownloadAndLaunchRoutine(VersionRecord record,
                                                      std::shared_ptr<InstallerDownloadState> state);

  // ---- steps (each used by the routine; public for tests and the fuzz entry point) ----

  // True for an https address, or a loopback http one when tests allow it.
  static bool IsAllowedAddress(std::string_view url);
  // A fresh private folder inside the private temporary folder; empty (logged) on failure.
  static std::string MakeDownloadFolder();
  // A random GUID (8-4-4-4-12 lowercase hex digits) and the platform's installer extension.
  static std::string LocalFileName(engine::RuntimePlatform platform);
  // Makes path read-only to its owner and checks leading bytes and signature; the reason when
  // the file is refused.
  static std::optional<std::string> CheckInstaller(const std::string& path, const std::string& signaturePath,
                                                   engine::RuntimePlatform platform);
  // Starts the checked installer through the starter; true when it was started.
  static bool StartInstaller(const std::string& path, engine::RuntimePlatform platform);

  // ---- injection (tests) ----
  static void SetPlatformForTests(std::optional<engine::RuntimePlatform> platform) { platformOverride_ = platform; }
  // Replaces how programs are started (default: ProcessLauncher::OpenFile); empty restores it.
  static void SetStarterForTests(Starter starter) { starter_ = std::move(starter); }
  // Replaces the built-in public key (nullopt: no key at all).
  static void SetPublicKeyForTests(std::optional<InstallerPublicKey> key) {
    keyOverride_ = key;
    keyOverridden_ = true;
  }
  // Shortens the stall window (seconds; 0 restores kStallSeconds).
  static void SetStallSecondsForTests(int seconds) { stallSecondsOverride_ = seconds; }
  static void ResetForTests();
  // Lets plain http to 127.0.0.1 through, with the test server's own authority (for https).
  static inline bool AllowLoopbackHttpForTests = false;

  static engine::RuntimePlatform Platform();
  static std::optional<InstallerPublicKey> PublicKey();
  static int StallSeconds();

 private:
  static inline std::optional<engine::RuntimePlatform> platformOverride_;
  static inline Starter starter_;
  static inline std::optional<InstallerPublicKey> keyOverride_;
  static inline bool keyOverridden_ = false;
  static inline int stallSecondsOverride_ = 0;
};

}  // namespace appweave::ui
