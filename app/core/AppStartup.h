// Start-up helpers that connect the application state with the world outside it: the account
// refresh against the web service, signing out, and the version texts. (Opening the workspace at
// start-up is AppState::LoadOrCreateWorkspace; opening a chosen one is
// Workspace::OpenForActiveScene; both are defined in AppStartup.cpp.) Main thread only.
#pragma once

#include <memory>
#include <string>

#include "app/core/seams/WebClientSeam.h"
#include "app/foundation/AsyncResult.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

namespace AppBootstrap {
// Waits after a refresh that returned an account, and after one that did not, seconds.
inline constexpr int kRefreshAfterAccountSeconds = 3600;
inline constexpr int kRefreshAfterFailureSeconds = 300;

// Starts one account refresh on the client's host and returns its completion at once: true when
// the service returned an account. A failed request keeps the account while a sign-in is stored.
std::shared_ptr<AsyncResult<bool>> StartReadyCheck(std::shared_ptr<IWebApiClient> client);
// The endless refresh loop: one refresh, then 3600 s or 300 s of real time, again.
engine::IEnumerator RunReadyCheckLoop(std::shared_ptr<IWebApiClient> client);
}  // namespace AppBootstrap

namespace WebAccount {
// Deletes the stored session, reports the sign-in page, clears the account and the telemetry
// user.
void SignOut(IWebApiClient& client);
}  // namespace WebAccount

namespace RuntimeInfo {
#ifdef NDEBUG
inline constexpr bool kIsDebugBuild = false;
#else
inline constexpr bool kIsDebugBuild = true;
#endif
// Application::version(), stored with new takes.
std::string GetAppVersion();
// The version text shown and sent with usage events: the debug marker directly before the
// version in a debug build, the version alone otherwise.
std::string GetVersionLabel(bool debugBuild = kIsDebugBuild);
}  // namespace RuntimeInfo

}  // namespace appweave
