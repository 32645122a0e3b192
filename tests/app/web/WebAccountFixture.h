// The web account's tests: a fresh data folder, the credential store in memory, the fake web
// account on its own loopback address (127.0.0.N, one N per test), the client's bases pointed at
// it, and frame loops that let the transfers progress.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "app/core/AppState.h"
#include "app/core/seams/StudioSeams.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/web/TelemetryEvents.h"
#include "app/web/WebApiClient.h"
#include "app/web/WebServiceAddress.h"
#include "platform/credentials/CredentialStore.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/PlayerPrefs.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/base/TempFolder.h"
#include "tools/fake_web_account/FakeWebAccount.h"

namespace appweave::web_test {

// The built-in account of the fake.
inline constexpr const char* kEmail = "ada@example.test";
inline constexpr const char* kPassword = "correct horse";

inline std::string ReadText(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Whether a file below folder holds text.
inline bool AnyFileHolds(const std::filesystem::path& folder, const std::string& text) {
  std::error_code error;
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (it->is_regular_file() && ReadText(it->path()).find(text) != std::string::npos) return true;
  }
  return false;
}

class WebAccountFixture : public ::testing::Test {
 protected:
  // The last part of the fake's loopback address.
  virtual int AddressPart() const = 0;

  void SetUp() override {
    engine::PlayerLoop::Reset();
    engine::PlayerPrefs::Reload();
    engine::CredentialStore::UseMemoryOnly();
    WebTelemetry::ResetState();
    TelemetryClosing::Reset();
    AppState::Account.reset();
    ::unsetenv("STUDIO_WEB_BASE_URL");
    ::unsetenv("STUDIO_ACCOUNT_PAGE_URL");
  }

  void TearDown() override {
    engine::PlayerLoop::Reset();
    if (fake_) fake_->Stop();
    WebServiceAddress::Configure("", "", "");
    TelemetrySeam::Install(nullptr);
    engine::Application::SetUrlOpener(nullptr);
    engine::Application::ResetQuit();
    engine::PlayerPrefs::DeleteAll();
    engine::CredentialStore::UseMemoryOnly();
  }

  // Starts the fake (options' Bind is set here) and points the client's bases at it.
  void StartFake(fake_web::FakeWebAccountOptions options = {}) {
    options.Bind = "127.0.0." + std::to_string(AddressPart());
    if (options.Tls) {
      options.CertificateFolder = folder_.path();
    }
    fake_ = std::make_unique<fake_web::FakeWebAccount>(options);
    std::string error;
    ASSERT_TRUE(fake_->Start(error)) << error;
    WebServiceAddress::Configure(fake_->BaseUrl(), fake_->BaseUrl() + "/pages", fake_->CertificateFile());
  }

  // A client on its own object (its Start runs at the next frame).
  engine::Ref<WebApiClient> MakeClient() {
    return engine::GameObject::Create("WebApiClient")->AddComponent<WebApiClient>();
  }

  // Runs frames of dt game (and real) seconds until done() or `seconds` of wall time; false on
  // time-out. The wall clock moves too, so that transfers progress.
  static bool RunUntil(const std::function<bool()>& done, double dt = 1.0 / 60.0, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      engine::PlayerLoop::RunFrame(dt);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  template <typename T>
  static bool Await(const std::shared_ptr<AsyncResult<T>>& result, double dt = 1.0 / 60.0) {
    return RunUntil([&] { return result->IsDone(); }, dt);
  }

  // Signs the built-in account in with a session of the given access lifetime (seconds).
  void StoreSession(const engine::Ref<WebApiClient>& client, std::optional<std::int64_t> accessLifetime = std::nullopt) {
    const auto session = fake_->IssueSession(kEmail, accessLifetime);
    client->SetSession(SessionTokens{session["access_token"], session["refresh_token"]});
  }

  engine::test_support::TempFolder folder_;
  std::unique_ptr<fake_web::FakeWebAccount> fake_;
};

}  // namespace appweave::web_test
