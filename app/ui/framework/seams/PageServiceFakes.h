// Stand-ins for the pages library's services, doing what the framework is promised of them, until
// the pages library installs its own: the player and the tests use them. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/framework/seams/DialogPanel.h"
#include "app/ui/framework/seams/FloatingPanel.h"
#include "app/ui/framework/seams/MessagePresenter.h"
#include "app/ui/framework/seams/PopupService.h"
#include "app/ui/framework/seams/UiEventHooks.h"
#include "app/ui/framework/seams/UiScaleSetting.h"

namespace appweave::ui {

// Shows a dialog for one frame and closes it with the button chosen in advance.
class FakeDialogPanel final : public DialogPanel {
 public:
  struct Shown {
    std::string Title;
    std::optional<std::string> Body;
    std::string ConfirmLabel;
    std::string CancelLabel;
  };
  engine::IEnumerator MessageRoutine(UiPagePanel& page, std::optional<std::string> body, std::string title,
                                     std::shared_ptr<DialogButton> confirm, std::shared_ptr<DialogButton> cancel) override;
  // Which button the next dialogs press.
  bool PressConfirm = true;
  std::vector<Shown> Dialogs;
};

// Places its popup (when given) at the mouse and counts the requests.
class FakeFloatingPanel final : public FloatingPanel {
 public:
  void ShowAtMouse() override;
  engine::VisualElement* Popup = nullptr;
  int ShowCount = 0;
};

// Shows content in a container until a deadline of unscaled time.
class FakeMessagePresenter final : public MessagePresenter {
 public:
  explicit FakeMessagePresenter(std::shared_ptr<engine::VisualElement> container) : container_(std::move(container)) {}
  bool IsShown() const override { return shown_; }
  void ShowContent(engine::VisualElement& element) override;
  engine::IEnumerator AutoHideRoutine() override;
  engine::IEnumerator ShowAnimationRoutine() override;
  // Displays a message until unscaled time reaches deadline.
  void ShowMessage(float deadlineUnscaledSeconds);
  void HideMessage() { shown_ = false; }

 private:
  std::shared_ptr<engine::VisualElement> container_;
  bool shown_ = false;
  float deadline_ = 0.0f;
};

// Records the popups asked for.
class FakePopupService final : public PopupService {
 public:
  struct Shown {
    engine::VisualElement* Anchor = nullptr;
    std::string Title;
    std::string Body;
    int Kind = 0;
    std::string ButtonText;  // empty: no button
    std::function<void()> Action;
  };
  void ShowPopupDefault(engine::VisualElement& anchor, const std::string& title, const std::string& body,
                        int kind) override {
    Popups.push_back({&anchor, title, body, kind, {}, {}});
  }
  void ShowPopupWithButton(engine::VisualElement& anchor, const std::string& title, const std::string& body, int kind,
                           const std::string& buttonText, std::function<void()> action) override {
    Popups.push_back({&anchor, title, body, kind, buttonText, std::move(action)});
  }
  std::vector<Shown> Popups;
};

// The scale of the UI document's panel settings on the same object.
class FakeUiScaleSetting final : public UiScaleSetting {
 public:
  float Get() const override;
  void SetAndKeep(std::string_view source, float factor) override;
  std::string LastSource;
};

// Registers four shared trickle-down callbacks that count what they see.
class FakeUiEventHooks final : public IUiEventHooks {
 public:
  void Register(engine::VisualElement& root) override;
  std::shared_ptr<int> Seen = std::make_shared<int>(0);
  int Registrations = 0;
};

}  // namespace appweave::ui
