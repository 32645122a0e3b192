// `MenuBarPanel`: the menu bar at the top of the main document. The account button shows whether
// someone is signed in (a badge with the name's initial) and opens the user menu's account page;
// the about button its about page; the link button a web page; the workspace button shows the
// workspace folder and opens a menu of remembered folders and a browse entry, through which the
// user switches the workspace; the folder button of this platform shows the workspace folder in
// the file browser. After every layout change the document gets a pointer move at the mouse, so
// hover highlighting follows without the mouse moving. Every action is reported as a usage event.
// It takes the user menu, context menus, popup service, dialog and page panel from its object.
// Main thread only.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/core/PageTracker.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/ui/DropdownMenu.h"
#include "platform/filebrowser/FileDialogAnswer.h"

namespace appweave::ui {

class PopupLayerService;

class MenuBarPanel final : public UiPanelBase {
 public:
  // The popup service whose popups (the hover tooltip of the pressed button among them) close
  // when a menu page opens; unset: the one on the bar's object.
  std::weak_ptr<PopupLayerService> Popups;

  // Binds the bar (again: the previous layout-change registration is undone first).
  void Setup();
  // Undoes the layout-change registration.
  void Teardown();

  // Sends a pointer move at the mouse to the document's panel.
  void SendPointerMove();
  // Whether the user menu shows page (one of its page names), or closed it during the current
  // press.
  bool IsMenuPageOpen(std::string_view page);

  // The remembered folders as (display text, path), one entry per display text, first seen first.
  static std::vector<std::pair<std::string, std::string>> RecentEntries(const std::vector<std::string>& folders);
  // The workspace menu: the remembered folders and a separator when there are any, then browse.
  engine::DropdownMenu BuildWorkspaceMenu();
  // Opens the workspace menu centred below the workspace button.
  void ShowWorkspaceMenu();
  // The folder dialog, then the switch; reports the result. The dialog's answer is waited for
  // in a routine on the panel (a queued answer goes on at once).
  void BrowseWorkspace();
  // Switches to path's workspace: the unchanged, opened or not-a-workspace text.
  std::string SwitchWorkspace(const std::string& path);

  static void ReportWorkspaceChange(std::string_view source, const std::string& result);
  static void ReportFolderOpened();

 protected:
  void OnDocumentReady() override { Setup(); }
  void OnDestroy() override;

 private:
  static engine::IEnumerator AccountStateRoutine(MenuBarPanel* panel);
  static engine::IEnumerator NotWorkspaceRoutine(MenuBarPanel* panel);
  // Waits for the workspace dialog's answer, then switches and reports.
  static engine::IEnumerator BrowseRoutine(std::weak_ptr<MenuBarPanel> panel,
                                           std::shared_ptr<filebrowser::FileDialogAnswer> answer);
  static engine::IEnumerator AllowWorkspaceButton(MenuBarPanel* panel);
  // The workspace root ("" without a workspace).
  static std::string WorkspaceRoot();
  // Opens the user menu's page unless it is open (or closed by this press).
  void OpenMenuPage(std::string_view page, std::string_view key);

  std::function<void()> undo_;
  int pressFrame_ = 0;
  engine::Ref<PageTracker> tracker_;
  bool started_ = false;
};

}  // namespace appweave::ui
