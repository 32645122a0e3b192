// `UserMenuPanel`: the panel behind the window's user menu, a popup in the page header that drops
// down from the header's account button (the account page: sign-in state, account button, the
// local tracking service's page) or its settings button (the settings page: version, service line,
// UI scale minus, plus and presets). A press outside the menu closes it and records which page was
// showing and in which frame, so that the press on the header button that closed it does not open
// it again (the menu bar reads GetVisiblePageName and LastClosed).
//
// It sits beside the page's UiPagePanel, a UiScaleSetting, a FloatingPanel and a DialogPanel on
// the scene object; the scale presets open through OpenMenuBelow (the context-menu panel's
// drop-down). A missing element or component is an error naming it. Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/core/seams/WebClientSeam.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/framework/seams/UiScaleSetting.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/DropdownMenu.h"

namespace appweave::ui {

class UserMenuPanel : public UiPanelBase {
 public:
  UserMenuPanel();
  ~UserMenuPanel() override;

  // The web client whose sign-in the account button ends; null: the studio's account client.
  std::shared_ptr<IWebApiClient> accountClient;
  // Opens a drop-down menu below an element; unset: the ContextMenuPanel on the same object opens
  // it (its OpenMenuBelow), and without one the opening is logged as an error.
  std::function<void(engine::DropdownMenu& menu, engine::VisualElement& below)> OpenMenuBelow;
  // The buttons the pages open under, found by name below the document root when the document is
  // ready: the page header's account and settings buttons unless a page names its own (the menu
  // bar's account and about buttons).
  std::string mainAnchorName{UiTexts::kUserMenuMainAnchor};
  std::string settingsAnchorName{UiTexts::kUserMenuSettingsAnchor};

  struct LastClosedPage {
    std::string Page;
    int Frame = -1;
  };
  // The page showing when the menu last closed, and the engine frame it closed in.
  const LastClosedPage& LastClosed() const { return lastClosed_; }

  // Fills the account page from the signed-in account and opens it.
  void RefreshSignInState();
  // Fills the settings page and opens it.
  void ShowAboutInfo();
  // Shows the page of that name, places the menu and starts the routine that closes it.
  void ShowPage(std::string_view pageName);
  // "" while the menu is hidden, else the name of the page showing.
  std::string GetVisiblePageName();
  // Places and sizes the menu (nothing while it is hidden).
  void Layout();
  // Screen pixels per panel unit.
  float GetScreenRatio();
  engine::Button& AccountButton();
  engine::Button& ServicePageButton();
  // The scale presets' drop-down (what OpenScalePresets hands to OpenMenuBelow).
  engine::DropdownMenu BuildScalePresets();
  void OpenScalePresets();
  void OpenServicePage();
  engine::IEnumerator AccountDialogRoutine();

 protected:
  void OnDocumentReady() override;

 private:
  struct Elements;
  void OnScaleChanged(float scale);
  static engine::IEnumerator ShowRoutine(UserMenuPanel* panel, std::string pageName);
  static engine::IEnumerator DialogSteps(UserMenuPanel* panel);
  // Wraps an action so that it does nothing once this panel is gone.
  std::function<void()> Guarded(std::function<void(UserMenuPanel&)> action);

  std::unique_ptr<Elements> elements_;
  engine::Coroutine outsidePressRoutine_;
  engine::Coroutine showRoutine_;
  float savedRatio_ = 1.0f;
  engine::Vector2 savedPosition_;
  LastClosedPage lastClosed_;
  bool firstScaleCall_ = true;
  engine::ScheduledItem* flashAction_ = nullptr;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace appweave::ui
