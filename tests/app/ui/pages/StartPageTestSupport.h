#pragma once
// The start page's tests: the page on its document with a stand-in page frame (whose footer holds
// the announcement section), a recording page message presenter, the fake web account on its own
// loopback address, the credential store in memory, usage events and messages recorded.

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/ui/framework/seams/PageServiceFakes.h"
#include "app/ui/pages/AnnouncementPanel.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/StartPageFlow.h"
#include "app/ui/pages/StartPagePanel.h"
#include "app/web/WebServiceAddress.h"
#include "platform/credentials/CredentialStore.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/PlayerPrefs.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Panel.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"
#include "tests/fixtures/ScopedSeam.h"
#include "tests/platform/engine/base/TempFolder.h"
#include "tools/fake_web_account/FakeWebAccount.h"

namespace appweave::ui::test_support {

// The fake's built-in account.
inline constexpr const char* kStartEmail = "ada@example.test";
inline constexpr const char* kStartPassword = "correct horse";

inline constexpr std::string_view kStartFrameParts = R"(<Document>
  <VisualElement name="FrameBody" style="position: absolute; left: 0; top: 0; right: 0; bottom: 0">
    <VisualElement name="BodyGroup" style="height: 400px"/>
    <VisualElement name="BodyGroupSlot">
      <VisualElement name="announcement-section" class="announcement" style="display: none; width: 400px">
        <Label name="announcement-title"/>
        <Label name="announcement-text"/>
        <VisualElement name="announcement-picture" style="width: 64px; height: 64px"/>
        <Toggle name="announcement-tick" style="width: 20px; height: 20px"/>
        <Button name="announcement-confirm" text="OK" style="width: 80px; height: 24px"/>
      </VisualElement>
    </VisualElement>
  </VisualElement>
  <VisualElement name="FrameExtra"/>
</Document>)";

class StartPageTest : public FrameworkTest {
 protected:
  // The last part of the fake's loopback address.
  virtual int AddressPart() const = 0;

  void SetUp() override {
    FrameworkTest::SetUp();
    engine::PlayerPrefs::Reload();
    engine::CredentialStore::UseMemoryOnly();
    AppState::Account.reset();
    engine::Application::SetVersion("2.3.1");
    pageHandler_ = PageTracker::AddPageChanged([this](const std::string& name) { pages.push_back(name); });
    fake_web::FakeWebAccountOptions options;
    options.Bind = "127.0.0." + std::to_string(AddressPart());
    fake = std::make_unique<fake_web::FakeWebAccount>(options);
    // The steps after the announcements are reached without any; the announcements' own tests
    // set theirs.
    fake->SetAnnouncements(fake_web::Json::array());
    std::string error;
    ASSERT_TRUE(fake->Start(error)) << error;
    WebServiceAddress::Configure(fake->BaseUrl(), fake->BaseUrl() + "/pages", "");
    ::setenv("STUDIO_PERSISTENT_DATA_PATH", (folder_.path() + "/data").c_str(), 1);
    ::setenv("STUDIO_TEMPORARY_CACHE_PATH", (folder_.path() + "/cache").c_str(), 1);
  }

  void TearDown() override {
    engine::PlayerLoop::Reset();
    fake->Stop();
    PageTracker::RemovePageChanged(pageHandler_);
    WebServiceAddress::Configure("", "", "");
    engine::Application::ResetQuit();
    engine::PlayerPrefs::DeleteAll();
    engine::CredentialStore::UseMemoryOnly();
    AppState::Account.reset();
    ::unsetenv("STUDIO_PERSISTENT_DATA_PATH");
    ::unsetenv("STUDIO_TEMPORARY_CACHE_PATH");
    FrameworkTest::TearDown();
  }

  // The start page with its web client, frame, presenter and announcements; its chain starts.
  void MakeStartPage(bool storedSession = false) {
    client = engine::GameObject::Create("WebApiClient")->AddComponent<WebApiClient>();
    if (storedSession) {
      const auto session = fake->IssueSession(kStartEmail);
      client->SetSession(SessionTokens{session["access_token"], session["refresh_token"]});
    }
    page = MakePanelFromFile<StartPagePanel>(PageTexts::kStartPageDocument);
    page->WebClient = client;
    announcements = object_->AddComponent<AnnouncementPanel>();
    Root().Insert(0, StandInPageFrame::Make(kStartFrameParts));
    auto host = std::make_shared<engine::VisualElement>();
    host->SetName("page-message-presenter");
    presenter = std::make_shared<FakeMessagePresenter>(std::make_shared<engine::VisualElement>());
    // The message shows until the first fade-out, as after the previous page.
    presenter->ShowMessage(0.0f);
    host->userData = std::shared_ptr<MessagePresenter>(presenter);
    PanelOf().visualTree().Add(host);
  }

  // Runs frames (and lets wall time pass for the transfers) until done() or 10 s of wall time.
  static bool RunUntil(const std::function<bool()>& done, double seconds = 10.0) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      Frame();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  bool Shown(std::string_view name) { return UiPanelBase::IsShown(Find(name)); }
  // Runs until the section shows and the busy overlay is gone, then a few frames for the step to
  // wait for its buttons.
  bool RunUntilSection(std::string_view name) {
    const bool shown = RunUntil([&] { return Shown(name) && !Shown(PageTexts::kStartBusy); });
    Frames(3);
    return shown;
  }
  std::string Text(std::string_view name) { return Find<engine::TextElement>(name).text(); }
  engine::TextField& Field(std::string_view name) { return Find<engine::TextField>(name); }
  void Type(std::string_view name, const std::string& text) { Field(name).SetValue(text); }
  // A click of the mouse on the named element.
  void Press(std::string_view name) { Click(Find(name)); }
  void Key(std::string_view name, engine::KeyCode code) {
    engine::KeyDownEvent key;
    key.keyCode = code;
    Find(name).SendEvent(key);
  }
  // The recorded usage events of (category, kind).
  std::vector<RecordingTelemetry::Event> Events(int category, int kind) const {
    std::vector<RecordingTelemetry::Event> found;
    for (const auto& event : scope.Telemetry->Events) {
      if (event.Category == category && event.Kind == kind) found.push_back(event);
    }
    return found;
  }

  AppStateScope scope;
  std::shared_ptr<RecordingMessages> messages = std::make_shared<RecordingMessages>();
  appweave::test_support::ScopedSeam<IMessageQueue> messageSeam{messages};
  engine::test_support::TempFolder folder_;
  std::unique_ptr<fake_web::FakeWebAccount> fake;
  engine::Ref<WebApiClient> client;
  engine::Ref<StartPagePanel> page;
  engine::Ref<AnnouncementPanel> announcements;
  std::shared_ptr<FakeMessagePresenter> presenter;
  std::vector<std::string> pages;

 private:
  int pageHandler_ = 0;
};

}  // namespace appweave::ui::test_support
