#pragma once
// Helpers for the UI framework's tests: a 1920 × 1080 screen on a reset player loop, panels on UI
// documents parsed from text, pointer input written into the engine's input source the way a
// person gives it (press and release in separate frames unless asked otherwise), and a message
// queue that records what is posted.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/StudioSeams.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/core/seams/WebClientSeam.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/framework/FrameTab.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/PlayerPrefs.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/PanelSettings.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/UIDocument.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "tests/fixtures/ScopedSeam.h"

namespace appweave::ui::test_support {

inline constexpr double kFrame = 1.0 / 60.0;

// What a message label shows: the text set at 120 % of the label's font size. Returns the text
// inside that markup (an empty label stays empty); fails the test when the markup is missing.
inline std::string ShownMessage(std::string_view shown) {
  constexpr std::string_view open = "<size=120%>", close = "</size>";
  if (shown.empty()) return {};
  const bool sized = shown.starts_with(open) && shown.ends_with(close) && shown.size() >= open.size() + close.size();
  EXPECT_TRUE(sized) << shown;
  if (!sized) return std::string(shown);
  return std::string(shown.substr(open.size(), shown.size() - open.size() - close.size()));
}

class RecordingMessages final : public IMessageQueue {
 public:
  struct Posted {
    std::string Text;
    MessageKind Kind;
  };
  void Post(std::string_view text, MessageKind kind) override { Messages.push_back({std::string(text), kind}); }
  std::vector<Posted> Messages;
};

// Stands in for the page frame element: a frame without a template, found by its type, whose
// parts are the elements of partsXml named as the parts are (the real frame binds them from its
// template), and hidden empty elements for the parts partsXml leaves out. The frame logs, once
// attached, that it has no template.
class StandInPageFrame : public CustomFieldElement {
 public:
  // A frame filling its parent with the parts of partsXml.
  static std::shared_ptr<StandInPageFrame> Make(std::string_view partsXml) {
    auto frame = std::make_shared<StandInPageFrame>();
    engine::VisualTreeAsset::Parse(partsXml, "frame.xml")->CloneTree(*frame);
    using Setter = void (CustomFieldElement::*)(engine::VisualElement*);
    const std::pair<std::string_view, Setter> parts[] = {
        {"FrameBody", &CustomFieldElement::SetFrameBody},
        {"FrameExtra", &CustomFieldElement::SetFrameExtra},
        {"ContentColumn", &CustomFieldElement::SetContentColumn},
        {"ContentRow", &CustomFieldElement::SetContentRow},
        {"PaneArea", &CustomFieldElement::SetPaneArea},
        {"CenterColumn", &CustomFieldElement::SetCenterColumn},
        {"TopBar", &CustomFieldElement::SetTopBar},
        {"TabStrip", &CustomFieldElement::SetTabStrip},
        {"LeftPane", &CustomFieldElement::SetLeftPane},
        {"RightPane", &CustomFieldElement::SetRightPane},
        {"BottomPane", &CustomFieldElement::SetBottomPane},
        {"CenterView", &CustomFieldElement::SetCenterView},
        {"BodySlot", &CustomFieldElement::SetBodySlot},
        {"BodyGroup", &CustomFieldElement::SetBodyGroup},
        {"BodyGroupSlot", &CustomFieldElement::SetBodyGroupSlot},
        {"BodyExtra", &CustomFieldElement::SetBodyExtra},
    };
    for (const auto& [name, set] : parts) {
      engine::VisualElement* part = frame->Q(name);
      if (part == nullptr) {
        // A part the test leaves out: an empty hidden stand-in, so that the frame's pane and tab
        // operations that pages call have something to move.
        auto placeholder = std::make_shared<engine::VisualElement>();
        placeholder->SetName(std::string(name));
        placeholder->pickingMode = engine::PickingMode::Ignore;
        placeholder->style().SetDisplay(engine::DisplayStyle::None);
        part = placeholder.get();
        frame->Add(std::move(placeholder));
      }
      ((*frame).*set)(part);
    }
    // The tab strip's tabs, when the test gives no strip of its own, so that a page selecting its
    // tab finds the tab's parts.
    if (frame->TabStrip()->childCount() == 0) {
      for (std::string_view tab : kFrameTabNames) {
        const auto add = [](engine::VisualElement& parent, std::string name) {
          auto e = std::make_shared<engine::VisualElement>();
          e->SetName(std::move(name));
          engine::VisualElement* added = e.get();
          parent.Add(std::move(e));
          return added;
        };
        add(*frame->TabStrip(), std::string(tab) + std::string(UiTexts::kTabSelectedSuffix));
        add(*add(*frame->TabStrip(), std::string(tab) + std::string(UiTexts::kTabUnselectedSuffix)),
            std::string(UiTexts::kTabMarkerName));
      }
    }
    frame->BuildTabs();
    return frame;
  }
};

class RecordingTelemetry final : public ITelemetry {
 public:
  struct Event {
    std::int32_t Category = 0;
    std::int32_t Kind = 0;
    TelemetryProperties Properties;
  };
  void Send(std::int32_t category, std::int32_t kind, const TelemetryProperties& properties) override {
    Events.push_back({category, kind, properties});
  }
  void ClearUser() override {}
  std::vector<Event> Events;
};

// For one test: preferences, application state and settings fresh at the start and put back at
// the end, usage events recorded, and the addresses the operating system would open recorded
// instead of opened.
class AppStateScope {
 public:
  AppStateScope() : telemetrySeam_(Telemetry) {
    Reset();
    previousOpener_ = engine::Application::SetUrlOpener([this](const std::string& url) {
      Opened.push_back(url);
      return true;
    });
  }
  ~AppStateScope() {
    engine::Application::SetUrlOpener(previousOpener_);
    Reset();
  }
  AppStateScope(const AppStateScope&) = delete;
  AppStateScope& operator=(const AppStateScope&) = delete;

  std::shared_ptr<RecordingTelemetry> Telemetry = std::make_shared<RecordingTelemetry>();
  std::vector<std::string> Opened;

 private:
  static void Reset() {
    engine::PlayerPrefs::DeleteAll();
    AppState::ResetToDefaults();
    *AppState::Settings = AppSettings();
  }
  appweave::test_support::ScopedSeam<ITelemetry> telemetrySeam_;
  engine::Application::UrlOpener previousOpener_;
};

// Stands in for the web-service client: requests run on its host behaviour; FetchText answers
// from Texts (none for an unknown key) and records the keys asked for; FetchTextList answers
// Texts whole (null while FailTextList) and counts its requests.
class FakeWebApiClient final : public IWebApiClient {
 public:
  class HostBehaviour : public engine::MonoBehaviour {};
  FakeWebApiClient() : host_(engine::GameObject::Create("web")->AddComponent<HostBehaviour>()) {}
  engine::Ref<engine::MonoBehaviour> Host() const override { return host_; }
  bool HasStoredSignIn() const override { return false; }
  void DeleteStoredSignIn() override { ++SignInDeletions; }
  int SignInDeletions = 0;
  std::shared_ptr<AsyncResult<AccountRecordPtr>> FetchAccount() override {
    return AsyncResult<AccountRecordPtr>::Completed(nullptr);
  }
  std::shared_ptr<AsyncResult<std::optional<std::string>>> FetchText(std::string key) override {
    Asked.emplace_back(key);
    auto result = std::make_shared<AsyncResult<std::optional<std::string>>>();
    for (const auto& [k, v] : Texts) {
      if (k == key) result->SetResult(v);
    }
    if (!result->IsDone()) result->SetResult(std::nullopt);
    return result;
  }
  std::shared_ptr<AsyncResult<RemoteTextList>> FetchTextList() override {
    ++TextListRequests;
    if (FailTextList) return AsyncResult<RemoteTextList>::Completed(nullptr);
    auto list = std::make_shared<std::vector<RemoteText>>();
    for (const auto& [k, v] : Texts) list->push_back({k, v});
    return AsyncResult<RemoteTextList>::Completed(std::move(list));
  }
  std::vector<std::pair<std::string, std::string>> Texts;
  std::vector<std::string> Asked;
  bool FailTextList = false;
  int TextListRequests = 0;

 private:
  engine::Ref<HostBehaviour> host_;
};

// Makes client the studio's web client for a scope.
class ScopedWebClient {
 public:
  explicit ScopedWebClient(std::shared_ptr<IWebApiClient> client) : previous_(StudioServices::AccountClient()) {
    StudioServices::AccountClient() = std::move(client);
  }
  ~ScopedWebClient() { StudioServices::AccountClient() = previous_; }
  ScopedWebClient(const ScopedWebClient&) = delete;
  ScopedWebClient& operator=(const ScopedWebClient&) = delete;

 private:
  std::shared_ptr<IWebApiClient> previous_;
};

class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    engine::Screen::SetResolution(1920, 1080);
    settings_ = std::make_shared<engine::PanelSettings>();
  }
  void TearDown() override { engine::PlayerLoop::Reset(); }

  // A scene object holding a UI document built from xml (with sheet text attached to its root
  // when given) and a component P after it.
  template <class P, class... Args>
  engine::Ref<P> MakePanel(std::string_view xml, std::string_view sheet = {}, Args&&... args) {
    return MakePanelOn<P>(engine::VisualTreeAsset::Parse(xml, "test.xml"), sheet, std::forward<Args>(args)...);
  }
  // The same over a document of the build's resources folder ("UI/Framework/MessageArea.xml").
  template <class P, class... Args>
  engine::Ref<P> MakePanelFromFile(std::string_view path, Args&&... args) {
    return MakePanelOn<P>(engine::VisualTreeAsset::Load(path), {}, std::forward<Args>(args)...);
  }
  template <class P, class... Args>
  engine::Ref<P> MakePanelOn(std::shared_ptr<const engine::VisualTreeAsset> asset, std::string_view sheet, Args&&... args) {
    object_ = engine::GameObject::Create("ui");
    document_ = object_->AddComponent<engine::UIDocument>();
    document_->panelSettings = settings_;
    document_->visualTreeAsset = std::move(asset);
    document_->SetEnabled(false);
    document_->SetEnabled(true);
    if (!sheet.empty()) document_->rootVisualElement()->AddStyleSheet(engine::StyleSheetParser::Parse(sheet, "test.sheet"));
    return object_->AddComponent<P>(std::forward<Args>(args)...);
  }

  engine::VisualElement& Root() { return *document_->rootVisualElement(); }
  engine::Panel& PanelOf() { return settings_->panel(); }
  template <class T = engine::VisualElement>
  T& Find(std::string_view name) {
    T* found = Root().Q<T>(name);
    if (found == nullptr) throw std::runtime_error("test: no element " + std::string(name));
    return *found;
  }

  static void Frame(double seconds = kFrame) { engine::PlayerLoop::RunFrame(seconds); }
  static void Frames(int count) { engine::PlayerLoop::RunFrames(count, kFrame); }

  // The element's centre in screen pixels (y up).
  engine::Vector2 CentreOf(engine::VisualElement& element) {
    // Geometry callbacks may change styles again (a list fitting its rows): settle first.
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
    return engine::UiScriptDriver::ScreenCentre(PanelOf(), element);
  }
  static void MoveMouse(engine::Vector2 screen) {
    engine::Input::Source().SetMousePosition(engine::Vector3(screen.x, screen.y, 0));
  }
  // Press in one frame, release in the next (a click as a person makes it).
  void ClickAt(engine::Vector2 screen, int button = 0) {
    MoveMouse(screen);
    engine::Input::Source().SetMouseButton(button, true);
    Frame();
    engine::Input::Source().SetMouseButton(button, false);
    Frame();
  }
  void Click(engine::VisualElement& element, int button = 0) { ClickAt(CentreOf(element), button); }

  std::shared_ptr<engine::PanelSettings> settings_;
  engine::Ref<engine::GameObject> object_;
  engine::Ref<engine::UIDocument> document_;
};

}  // namespace appweave::ui::test_support
