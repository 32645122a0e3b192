/*
 * Connects the menu bar's elements to the services behind them. The first Setup looks the elements
 * up by name, registers the click handlers and starts two coroutines, one following the account,
 * the other whether the workspace may change; a repeated Setup only renews the layout callback.
 * Clicks on the account and about buttons pass a press-frame test before the user menu opens. A
 * workspace choice, from a remembered folder or the folder dialog, ends in SwitchWorkspace, whose
 * result text is both the outcome and what the usage event is built from.
 */
#include "app/ui/pages/MenuBarPanel.h"

#include <filesystem>
#include <set>

#include "app/avatar/InvariantCase.h"
#include "app/core/AppState.h"
#include "app/core/Workspace.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/PlatformUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/framework/ContextMenuPanel.h"
#include "app/ui/framework/UiPagePanel.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/framework/UserMenuPanel.h"
#include "app/ui/framework/seams/DialogPanel.h"
#include "app/ui/pages/FileDialogWait.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/PopupLayerService.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/RichText.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/web/UrlEscape.h"
#include "platform/filebrowser/FileBrowser.h"
#include "platform/menukit/MenuKitNames.h"

namespace appweave::ui {

using engine::VisualElement;
namespace texts = PageTexts;

namespace {

VisualElement& Part(VisualElement& parent, std::string_view name) { return UiPanelBase::Require(parent.Q(name), name); }

VisualElement& Bar(const engine::Component& panel) { return Part(UiPanelBase::GetRootElement(panel), texts::kMenuBar); }

// Replaces matches from left to right without rescanning inserted text: "aaa" with "aa" replaced
// by "b" gives "ba", since the search goes on at index 2 after the first match.
std::string ReplaceAll(const std::string& text, std::string_view search, std::string_view replacement) {
  // An empty search text matches at every position without moving from forward, so the loop below
  // would never end.
  if (search.empty()) return text;
  std::string out;
  std::size_t from = 0;
  for (std::size_t at = text.find(search); at != std::string::npos; at = text.find(search, from)) {
    out.append(text, from, at - from);
    out.append(replacement);
    from = at + search.size();
  }
  out.append(text, from, std::string::npos);
  return out;
}

}  // namespace

void MenuBarPanel::Setup() {
  if (undo_) undo_();
  VisualElement& root = GetRootElement(*this);
  // The callbacks belong to elements that may outlive this component, so they hold it weakly and
  // do nothing once it is gone.
  const std::weak_ptr<MenuBarPanel> weak = std::static_pointer_cast<MenuBarPanel>(shared_from_this());
  const engine::CallbackId layout = root.RegisterCallback<engine::GeometryChangedEvent>([weak](engine::GeometryChangedEvent&) {
    if (const auto panel = weak.lock()) panel->SendPointerMove();
  });
  // The root is held weakly too: if the document goes first, there is nothing left to unregister
  // from.
  const std::weak_ptr<VisualElement> rootAlive = root.weak_from_this();
  undo_ = [this, rootAlive, layout] {
    if (const auto r = rootAlive.lock()) r->UnregisterCallback(layout);
    undo_ = nullptr;
  };
  if (started_) return;  // the other bindings live as long as the component
  started_ = true;

  VisualElement& bar = Bar(*this);
  // Read once, at the first Setup; a later change of the option does not show or hide the element
  // through this code.
  SetShown(AppState::ServiceOptionAvailable, Part(bar, texts::kMenuCapability));
  VisualElement& account = Part(bar, texts::kMenuAccount);
  VisualElement& about = Part(bar, texts::kMenuAbout);
  pressFrame_ = 0;
  for (VisualElement* button : {&account, &about}) {
    // Notes the frame in which the press began, for IsMenuPageOpen to compare when the click
    // arrives on release. Trickle-down lets the button see the press on its way down, before a
    // child element could stop it.
    button->RegisterCallback<engine::PointerDownEvent>(
        [weak](engine::PointerDownEvent&) {
          if (const auto panel = weak.lock()) panel->pressFrame_ = engine::Time::frameCount();
        },
        engine::TrickleDown::TrickleDown);
  }
  OnClick(account, [weak] {
    if (const auto panel = weak.lock()) panel->OpenMenuPage(UiTexts::kUserMenuMainPage, texts::kMenuAccountKey);
  });
  OnClick(about, [weak] {
    if (const auto panel = weak.lock()) panel->OpenMenuPage(UiTexts::kUserMenuSettingsPage, texts::kMenuAboutKey);
  });
  StartCoroutine(AccountStateRoutine(this));

  Part(bar, texts::kMenuLink).RegisterCallback<engine::ClickEvent>([](engine::ClickEvent&) {
    Telemetry::Send(3, 2,
                    {{std::string(texts::kEventKeyLinkName), std::string(texts::kMenuLinkName)},
                     {std::string(texts::kEventKeyElement), std::monostate{}},
                     {std::string(texts::kEventKeyLinkDetail), std::monostate{}}});
    engine::Application::OpenURL(texts::kMenuLinkAddress);
  });

  // Looked up before the coroutine below starts, because that coroutine and SwitchWorkspace both
  // read tracker_. It may stay null, which both take as permission to switch.
  tracker_ = engine::Object::FindObjectOfType<PageTracker>();
  StartCoroutine(AllowWorkspaceButton(this));
  // The cast inside Require turns an element of the right name but the wrong type into null, so it
  // is handled like a missing one. That makes the outer static_cast valid.
  auto& workspace = static_cast<engine::TextElement&>(
      Require(dynamic_cast<engine::TextElement*>(bar.Q(texts::kMenuWorkspace)), texts::kMenuWorkspace));
  workspace.SetText(WorkspaceRoot());
  const engine::RuntimePlatform platform = engine::Application::platform();
  VisualElement& windows = Part(bar, texts::kMenuFolderWindows);
  VisualElement& mac = Part(bar, texts::kMenuFolderMac);
  VisualElement& linux = Part(bar, texts::kMenuFolderLinux);
  // All three folder buttons are in the document and get handlers; showing only the matching one
  // selects the platform. Their handlers read the workspace root at the click, so they follow a
  // switch made after Setup.
  SetShown(PlatformUtil::IsWindowsPlatform(platform), windows);
  SetShown(PlatformUtil::IsMacPlatform(platform), mac);
  SetShown(PlatformUtil::IsLinuxPlatform(platform), linux);
  OnClick(windows, [] {
    ReportFolderOpened();
    engine::Application::OpenURL(WorkspaceRoot());
  });
  OnClick(mac, [] {
    ReportFolderOpened();
    // Unlike the Windows handler, which passes the plain path, this one and the Linux one turn the
    // folder into a file URL first.
    engine::Application::OpenURL(engine::FileUrl(WorkspaceRoot()));
  });
  OnClick(linux, [] {
    ReportFolderOpened();
    engine::Application::OpenURL(engine::FileUrl(WorkspaceRoot()));
  });
  OnClick(workspace, [weak] {
    if (const auto panel = weak.lock()) panel->ShowWorkspaceMenu();
  });
}

// Can be called repeatedly, as undo_ clears itself. The click handlers and coroutines stay, which
// is why Setup does not bind them again.
void MenuBarPanel::Teardown() {
  if (undo_) undo_();
}

void MenuBarPanel::OnDestroy() {
  Teardown();
}

std::string MenuBarPanel::WorkspaceRoot() { return AppState::CurrentWorkspace ? AppState::CurrentWorkspace->Root : std::string(); }

engine::IEnumerator MenuBarPanel::AllowWorkspaceButton(MenuBarPanel* panel) {
  VisualElement& button = Part(Bar(*panel), texts::kMenuWorkspace);
  // A page without a tracker counts as allowing the switch, so the button stays enabled there.
  engine::IEnumerator watch = ValueWatch::Observe(
      [panel] { return !panel->tracker_ || panel->tracker_->CanChangeWorkspace; },
      [&button](const bool& allowed) { button.SetEnabled(allowed); });
  co_yield watch;
}

void MenuBarPanel::SendPointerMove() {
  VisualElement& root = GetRootElement(*this);
  engine::Panel* panel = root.panel();
  // A root that is not attached to a panel has no coordinates to convert to and no tree to send
  // the event into.
  if (panel == nullptr) return;
  const engine::Vector3 mouse = engine::Input::mousePosition();
  // The mouse position counts y from the bottom of the screen, the panel from the top: with a
  // height of 1080, a mouse y of 1000 becomes 80 before the conversion to panel units.
  const engine::Vector2 position =
      panel->ScreenToPanel(engine::Vector2(mouse.x, static_cast<float>(engine::Screen::height()) - mouse.y));
  auto move = engine::PointerMoveEvent::GetPooled();
  move->position = engine::Vector3(position.x, position.y, 0.0f);
  move->pointerId = 0;
  panel->visualTree().SendEvent(*move);
}

bool MenuBarPanel::IsMenuPageOpen(std::string_view page) {
  const engine::Ref<UserMenuPanel> menu = GetComponent<UserMenuPanel>();
  if (!menu) return false;
  if (menu->GetVisiblePageName() == page) return true;
  const auto& closed = menu->LastClosed();
  // A press on the button may itself close the open page, and the click that follows must not open
  // it again. If the press is at frame 100 and the page closes at 100, a click at 112 still counts
  // the page as open; a page closed at frame 80 does not count.
  return closed.Page == page && closed.Frame >= pressFrame_;
}

void MenuBarPanel::OpenMenuPage(std::string_view page, std::string_view key) {
  if (IsMenuPageOpen(page)) return;
  const engine::Ref<UserMenuPanel> menu = GetComponent<UserMenuPanel>();
  if (!menu) {
    engine::Debug::LogError("Menu bar: no user menu on its object");
    return;
  }
  // Sent only after both early returns, so a click that opens nothing is not reported.
  Telemetry::Send(2, 2, {{std::string(texts::kEventKeyElement), std::string(key)}});
  // An assigned and still living popup service takes precedence; the one on this object is only
  // the fallback. Popups are closed before the menu page is shown.
  if (const std::shared_ptr<PopupLayerService> popups = Popups.lock()) {
    popups->Close();
  } else if (const engine::Ref<PopupLayerService> own = GetComponent<PopupLayerService>()) {
    own->Close();
  }
  // Any page name other than the main page leads to the about information.
  if (page == UiTexts::kUserMenuMainPage) {
    menu->RefreshSignInState();
  } else {
    menu->ShowAboutInfo();
  }
}

// Draws the current account at once, then redraws each time AppState::Account is replaced. The
// wait compares the pointers, so changing a record in place does not refresh the badge or tooltip.
engine::IEnumerator MenuBarPanel::AccountStateRoutine(MenuBarPanel* panel) {
  VisualElement& bar = Bar(*panel);
  VisualElement& account = Part(bar, texts::kMenuAccount);
  auto& badge = static_cast<engine::TextElement&>(
      Require(dynamic_cast<engine::TextElement*>(account.Q(texts::kMenuAccountBadge)), texts::kMenuAccountBadge));
  VisualElement& signedOut = Part(account, texts::kMenuAccountSignedOut);
  for (;;) {
    const AccountRecordPtr shown = AppState::Account;
    const bool signedIn = shown != nullptr;
    account.EnableInClassList(texts::kMenuAccountSignedInClass, signedIn);
    SetShown(signedIn, badge);
    SetShown(!signedIn, signedOut);
    if (signedIn) {
      const std::string name = shown->Name();
      // The name's first character, whole (not its first byte), shown literally, never as markup.
      std::string first;
      // The decoded length is in bytes, so a name starting with a two-byte letter such as "é"
      // takes substr(0, 2). An empty name has no character to decode and leaves the badge empty.
      if (!name.empty()) first = InvariantCase::ToUpper(std::string_view(name).substr(0, InvariantCase::DecodeAt(name, 0).length));
      badge.SetText(engine::RichText::Escape(first));
      account.tooltip = std::string(texts::kMenuSignedInTooltip) + name;
    } else {
      account.tooltip = std::string(texts::kMenuSignedOutTooltip);
    }
    const engine::WaitUntil changed{[shown] { return AppState::Account != shown; }};
    co_yield changed;
  }
}

// Duplicates are judged by the display text, not the path: of two paths that look the same after
// the replacement, only the first gets an entry, since the user could not tell them apart.
std::vector<std::pair<std::string, std::string>> MenuBarPanel::RecentEntries(const std::vector<std::string>& folders) {
  std::vector<std::pair<std::string, std::string>> entries;
  std::set<std::string> seen;
  for (const std::string& path : folders) {
    std::string display = ReplaceAll(path, texts::kWorkspacePathSearch, texts::kWorkspacePathReplace);
    // The set takes its own copy first, so display can still be moved into the entry afterwards.
    if (seen.insert(display).second) entries.emplace_back(std::move(display), path);
  }
  return entries;
}

engine::DropdownMenu MenuBarPanel::BuildWorkspaceMenu() {
  engine::DropdownMenu menu;
  const std::weak_ptr<MenuBarPanel> weak = std::static_pointer_cast<MenuBarPanel>(shared_from_this());
  const auto entries = RecentEntries(Workspace::RecentFolders().Get());
  for (const auto& [display, path] : entries) {
    // The action runs after this function has returned and entries is gone, so it keeps its own
    // copy of the path.
    menu.AppendAction(display, [weak, path = path] {
      if (const auto panel = weak.lock()) ReportWorkspaceChange(texts::kWorkspaceSourceRecent, panel->SwitchWorkspace(path));
    });
  }
  if (!entries.empty()) menu.AppendSeparator();
  menu.AppendAction(std::string(texts::kWorkspaceBrowseLabel), [weak] {
    if (const auto panel = weak.lock()) panel->BrowseWorkspace();
  });
  return menu;
}

void MenuBarPanel::ShowWorkspaceMenu() {
  const engine::Ref<ContextMenuPanel> menus = GetComponent<ContextMenuPanel>();
  if (!menus) {
    engine::Debug::LogError("Menu bar: no context menus on its object");
    return;
  }
  VisualElement& button = Part(Bar(*this), texts::kMenuWorkspace);
  VisualElement& host = ContextMenuPanel::GetMenuHost(*this);
  // The anchor goes from the button's space through world space into the menu host's space, with
  // the offset added in world space. A button 200 wide and 30 high starts from the local point
  // (100, 30).
  const engine::Vector2 bottomMiddle = button.LocalToWorld(engine::Vector2(button.layout().width * 0.5f, button.layout().height));
  const engine::Vector2 position = host.WorldToLocal(bottomMiddle + engine::Vector2(0.0f, texts::kWorkspaceMenuOffset));
  VisualElement* shown = menus->OpenMenu(BuildWorkspaceMenu(), 0, position);
  if (shown == nullptr) return;
  if (VisualElement* list = shown->Q({}, menukit::kMenuListClass)) {
    // The menu was opened with its corner at the anchor. A translation in percent refers to the
    // list's own width, so it centres the list without that width being known yet: a list 240 wide
    // moves 120 to the left.
    list->style().SetTranslate(engine::Length::Percent(-50.0f), engine::Length::Pixels(0.0f));
  }
}

void MenuBarPanel::BrowseWorkspace() {
  StartCoroutine(BrowseRoutine(std::static_pointer_cast<MenuBarPanel>(shared_from_this()),
                               filebrowser::FileBrowser::OpenFolderPanel(
                                   {std::string(texts::kWorkspaceDialogTitle), WorkspaceRoot()})));
}

// Holds the panel weakly while the dialog is open, so that a panel destroyed meanwhile is neither
// switched nor reported on. The answer is kept alive by the coroutine's own parameter.
engine::IEnumerator MenuBarPanel::BrowseRoutine(std::weak_ptr<MenuBarPanel> panel,
                                                std::shared_ptr<filebrowser::FileDialogAnswer> answer) {
  engine::IEnumerator choosing = FileDialogWait::Until(answer);
  co_yield choosing;
  const auto live = panel.lock();
  if (!live) co_return;
  const std::vector<std::string>& chosen = answer->Paths();
  // An empty answer means the user cancelled; it is still reported, with the cancelled text as its
  // result.
  const std::string result =
      chosen.empty() ? std::string(texts::kWorkspaceCancelled) : live->SwitchWorkspace(chosen.front());
  ReportWorkspaceChange(texts::kWorkspaceSourceBrowse, result);
}

std::string MenuBarPanel::SwitchWorkspace(const std::string& path) {
  // The permission is tested again here because it can change while the menu or the folder dialog
  // is open. The path comparison is textual, so another spelling of the same folder is not
  // recognised as unchanged.
  if ((tracker_ && !tracker_->CanChangeWorkspace) || path == WorkspaceRoot()) return std::string(texts::kWorkspaceUnchanged);
  std::error_code error;
  const std::filesystem::path folder(path);
  // The overloads taking an error code return false on failure instead of throwing.
  const bool marked = std::filesystem::exists(folder / std::string(texts::kWorkspaceMarkerFile), error);
  const bool indexed = std::filesystem::exists(folder / std::string(Workspace::IndexFileName), error);
  // Only a folder with the marker file but no index file is refused. One with both files, with the
  // index alone or with neither is opened.
  if (!marked || indexed) {
    Workspace::OpenForActiveScene(path);
    return std::string(texts::kWorkspaceOpened);
  }
  // The notice runs on its own; the result goes back to the caller without waiting for the user to
  // dismiss it.
  StartCoroutine(NotWorkspaceRoutine(this));
  return std::string(texts::kWorkspaceNotWorkspace);
}

engine::IEnumerator MenuBarPanel::NotWorkspaceRoutine(MenuBarPanel* panel) {
  const engine::Ref<DialogPanel> dialog = panel->GetComponent<DialogPanel>();
  const engine::Ref<UiPagePanel> page = panel->GetComponent<UiPagePanel>();
  if (!dialog || !page) {
    engine::Debug::LogError("Menu bar: no dialog or page panel on its object for the workspace notice");
    co_return;
  }
  engine::IEnumerator notice = dialog->MessageRoutine(*page, std::string(texts::kWorkspaceNoticeText),
                                                      std::string(texts::kWorkspaceNoticeTitle), nullptr, nullptr);
  co_yield notice;
}

// Success is recognised by comparing with the opened text, so callers must pass the same constants
// SwitchWorkspace returns. Any other result, such as cancelled or unchanged, is sent as the
// failure value.
void MenuBarPanel::ReportWorkspaceChange(std::string_view source, const std::string& result) {
  const bool opened = result == texts::kWorkspaceOpened;
  Telemetry::Send(22, 2,
                  {{std::string(texts::kEventKeySource), std::string(source)},
                   {std::string(texts::kEventKeySuccess), opened},
                   {std::string(texts::kEventKeyFailure), opened ? TelemetryValue(std::monostate{}) : TelemetryValue(result)}});
}

void MenuBarPanel::ReportFolderOpened() {
  Telemetry::Send(22, 0, {{std::string(texts::kEventKeyElement), std::string(texts::kMenuFolderKey)}});
}

}  // namespace appweave::ui
