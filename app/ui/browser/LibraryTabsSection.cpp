// The library tabs: a selector between the body descriptions and the avatars of the workspace,
// each tab titled with its live count, and the two lists with their entry, rename and delete
// actions. The lists keep the list objects of the workspace that was current when the page was
// built (a workspace opened later becomes current only with the next scene, whose page binds it).
#include <memory>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/JsonStore.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/core/seams/MessageQueueSeam.h"
#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/TextUtil.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/BrowserPages.h"
#include "app/ui/browser/BrowserTexts.h"
#include "app/ui/browser/LibraryListTraits.h"
#include "app/ui/browser/UsageEvents.h"
#include "app/ui/framework/ElementQuery.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/RadioButtonGroup.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::browser {

namespace {

using engine::VisualElement;

// Does nothing when no workspace is open, so the callbacks below can call it without checking
// first.
void SaveWorkspace() {
  if (AppState::CurrentWorkspace) JsonStore::Save(*AppState::CurrentWorkspace);
}

// What differs between the two lists.
struct ListKind {
  // The telemetry category under which this list's selections, renames and deletions are sent.
  std::int32_t Category = 0;
  // Compared with the selected tab so that a list refreshes its rows only while its own tab is
  // showing.
  LibraryTab Tab = LibraryTab::Descriptions;
  std::string_view MessagePrefix;
  std::string_view TypeName;
  // Selecting an entry leaves take playback (descriptions only).
  bool LeavesPlayback = false;
  // Renames flatten the name to a plain one, unique among the other entries (avatars only).
  bool UniqueNames = false;
  // The row menu offers the selected entry's set-up in the studio (avatars only).
  bool OffersSetUp = false;
};

// The state one list's callbacks share: the workspace's list at build time and its view.
template <class T>
struct ListSection {
  std::shared_ptr<Workspace> Holder;  // keeps Entries alive
  // Points at the vector inside Holder, not at a copy: a removal here changes the workspace
  // itself, and the pointer stays valid only as long as Holder does.
  std::vector<std::shared_ptr<T>>* Entries = nullptr;
  BrowserPages* Owner = nullptr;
  engine::ListView* RowsView = nullptr;
  ListKind Kind;

  // Toggles the entry's Selected flag and leaves at most one entry flagged. With A flagged,
  // activating B flags only B, while activating A again leaves none. This flag is separate from
  // the view's row selection, which can span several rows and drives the menu actions.
  void Activate(T& entry) {
    bool selected = false;
    // Read before the loop, because the loop clears this entry's flag too; read afterwards, it
    // would be false and a second activation could no longer deselect.
    const bool wasSelected = entry.Selected;
    for (const auto& each : *Entries) {
      if (each) each->Selected = false;
    }
    if (!wasSelected) {
      entry.Selected = true;
      MessageQueue::PostDefault(std::string(Kind.MessagePrefix) + TextUtil::Wrap(entry.Name) +
                                std::string(BrowserTexts::kSelectedSuffix));
      if (Kind.LeavesPlayback) AppState::Settings->PlaybackActive = false;
      selected = true;
    }
    // Sent for both outcomes: true when the entry became selected, false when the activation
    // cleared it.
    Telemetry::Send(Kind.Category, UsageEvents::kSelected, {{std::string(BrowserTexts::kKeySelected), selected}});
  }

  // The callback holds the entry by shared pointer, so the entry still exists at commit time even
  // if it left the list during the edit. The section is held only by raw pointer and must outlive
  // the edit.
  void Rename(VisualElement& row, const std::shared_ptr<T>& entry) {
    ListSection* self = this;
    Owner->LayoutHelper->BeginInlineEdit(row, false, entry->Name, [self, entry](const std::string& edited) {
      self->CommitRename(*entry, edited);
    });
  }

  void CommitRename(T& entry, const std::string& edited) {
    std::string name = edited;
    if (Kind.UniqueNames) {
      std::vector<std::string> others;
      for (const auto& other : *Entries) {
        // The entry's own name is left out; otherwise committing an unchanged name would count as
        // a clash with itself.
        if (other && other.get() != &entry) others.push_back(other->Name);
      }
      // Flattening comes first so that uniqueness is checked on the name as it will be stored, not
      // on the raw input.
      name = StoragePaths::MakeUniqueName(StoragePaths::FlattenPath(edited), others);
    }
    // Compared before the move below and after any flattening, so an edit that ends in the same
    // name sends no event. The workspace is saved either way.
    if (name != entry.Name) {
      Telemetry::Send(Kind.Category, UsageEvents::kChanged,
                      {{std::string(BrowserTexts::kKeySetting), std::string(BrowserTexts::kSettingName)}});
    }
    entry.Name = std::move(name);
    SaveWorkspace();
  }

  // The one selected row's entry; none when no row or several are selected.
  std::shared_ptr<T> OnlySelectedRow() const {
    const auto& indices = RowsView->selectedIndices();
    // The cast turns a negative index into a huge unsigned value, so this one comparison rejects
    // both -1 and indices past the end.
    if (indices.size() != 1 || static_cast<std::size_t>(indices.front()) >= Entries->size()) return nullptr;
    return (*Entries)[static_cast<std::size_t>(indices.front())];
  }

  void DeleteSelected() {
    // Every selected row goes, not only the first.
    std::vector<std::shared_ptr<T>> chosen;
    // Indices are resolved to entries before anything is removed, since each removal would shift
    // the rows behind it. Indices outside the list are skipped.
    for (const int index : RowsView->selectedIndices()) {
      if (static_cast<std::size_t>(index) < Entries->size()) chosen.push_back((*Entries)[static_cast<std::size_t>(index)]);
    }
    const auto removed = ui::UiPanelBase::RemoveItems<std::shared_ptr<T>>(
        chosen, *Entries, Kind.TypeName, [](const std::shared_ptr<T>& e) { return e->Name; });
    // The picked rows are gone: their indices now name rows the user never picked, and a second
    // delete must not reach those.
    RowsView->SetSelection(-1);
    // When nothing was removed, neither a save nor a telemetry event follows, but the row
    // selection has already been cleared.
    if (removed.empty()) return;
    SaveWorkspace();
    Telemetry::Send(Kind.Category, UsageEvents::kDeleted,
                    {{std::string(BrowserTexts::kKeyCount), static_cast<std::int32_t>(removed.size())}});
  }
};

// Connects one workspace list to its view: creates the shared section, fills a binding with its
// callbacks, hands both to the context-menu panel and starts the refresh watcher. The member
// pointer picks the list, so both tabs share this code. Throws when no workspace is open or the
// page has no context-menu panel.
template <class T>
std::shared_ptr<ListSection<T>> BindList(BrowserPages& page, std::vector<std::shared_ptr<T>> Workspace::*list,
                                         engine::ListView& rowsView, ListKind kind) {
  const std::shared_ptr<Workspace> workspace = AppState::CurrentWorkspace;
  if (!workspace) throw engine::NullReferenceException("BrowserPages: no workspace is open");
  auto section = std::make_shared<ListSection<T>>();
  section->Holder = workspace;
  section->Entries = &((*workspace).*list);
  section->Owner = &page;
  section->RowsView = &rowsView;
  section->Kind = kind;
  // Several rows can be picked at once, which is why deletion handles a set and the set-up entry
  // asks for exactly one row.
  rowsView.selectionType = engine::SelectionType::Multiple;

  auto binding = std::make_shared<ListBinding<T>>();
  ListSection<T>* self = section.get();
  // This callback owns the section, so the section lives as long as the binding does. The other
  // callbacks borrow it through a raw pointer and rely on this capture.
  binding->ItemToggled = [section](VisualElement&, T& entry) { section->Activate(entry); };
  // The binding passes a plain reference, so the list is searched by address for the shared
  // pointer that Rename needs to keep the entry alive.
  binding->ItemEditRequested = [self](VisualElement& row, T& entry) {
    for (const auto& each : *self->Entries) {
      if (each.get() == &entry) self->Rename(row, each);
    }
  };
  binding->SelectionCommand = [self] { self->DeleteSelected(); };
  if constexpr (std::is_same_v<T, AvatarDescriptorRecord>) {
    if (kind.OffersSetUp) {
      // After the built-in entries: Rename and Delete selected keep their places at the top.
      binding->MenuTrailer = [self](engine::DropdownMenu& menu) {
        const std::shared_ptr<T> entry = self->OnlySelectedRow();
        if (entry == nullptr) return;
        BrowserPages* owner = self->Owner;
        // A weak pointer keeps an open menu from prolonging the entry's life: if the entry is gone
        // when the action runs, lock() yields null and nothing happens.
        const std::weak_ptr<T> chosen = entry;
        menu.AppendAction(
            std::string(BrowserTexts::kSetUpAvatarEntry),
            [owner, chosen] {
              if (const auto live = chosen.lock()) owner->OpenAvatarSetUp(live);
            },
            engine::DropdownMenu::Status::Normal);
      };
    }
  }
  const engine::Ref<ContextMenuPanel> menus = page.GetContextMenuPanel();
  if (!menus) throw engine::NullReferenceException("BrowserPages: no context-menu panel beside the page");
  // The aliasing constructor makes a pointer to the entry vector that shares ownership of the
  // whole workspace, so the vector cannot disappear while the list view uses it.
  menus->BindListView<T>(page.ListItemTemplate, rowsView,
                         std::shared_ptr<const std::vector<std::shared_ptr<T>>>(workspace, section->Entries), binding);

  // A change of the controller's mode or of the tab re-lays the visible list's rows.
  BrowserPages* owner = &page;
  engine::ListView* view = &rowsView;
  page.StartCoroutine(ValueWatch::Observe(
      [owner] {
        // Without a controller the mode reads -1, so a controller appearing in mode 0 still counts
        // as a change.
        return std::tuple<std::int32_t, std::int32_t>(owner->Controller ? owner->Controller->Mode : -1,
                                                      static_cast<std::int32_t>(owner->GetSelectedLibraryTab()));
      },
      [view, kind](const std::tuple<std::int32_t, std::int32_t>& value) {
        // The hidden list is skipped; it catches up when its tab is chosen, because the tab is
        // part of the watched pair.
        if (std::get<1>(value) == static_cast<std::int32_t>(kind.Tab)) view->RefreshItems();
      }));
  return section;
}

}  // namespace

void BrowserPages::BuildLibraryTabs() {
  VisualElement& root = GetRootElement(*this);
  VisualElement& area = ui::ElementQuery::Require(root, BrowserTexts::kLibraryArea);
  VisualElement& descriptionPanel = ui::ElementQuery::Require(area, BrowserTexts::kDescriptionPanel);
  VisualElement& avatarPanel = ui::ElementQuery::Require(area, BrowserTexts::kAvatarPanel);
  // The watcher below captures this vector by value, since it keeps running after this method has
  // returned.
  const std::vector<std::pair<LibraryTab, VisualElement*>> panels{{LibraryTab::Descriptions, &descriptionPanel},
                                                                  {LibraryTab::Avatars, &avatarPanel}};
  auto* selector = &ui::ElementQuery::Require<engine::RadioButtonGroup>(area, BrowserTexts::kTabSelector);
  if (selector->choices().size() < 2) {
    selector->SetChoices({std::string(BrowserTexts::kDescriptionsTitle), std::string(BrowserTexts::kAvatarsTitle)});
  }
  // A negative value means no tab is chosen yet; the first becomes the default without raising a
  // change event.
  if (selector->value() < 0) selector->SetValueWithoutNotify(static_cast<int>(LibraryTab::Descriptions));
  StartCoroutine(ValueWatch::Observe([this] { return static_cast<std::int32_t>(GetSelectedLibraryTab()); },
                                     [panels](const std::int32_t& tab) {
                                       for (const auto& [kind, panel] : panels) {
                                         SetShown(static_cast<std::int32_t>(kind) == tab, *panel);
                                       }
                                     }));

  const std::vector<engine::Toggle*> buttons = selector->Query<engine::Toggle>();
  // Checked before the two indexed accesses below, which rely on the toggles being in tab order.
  if (buttons.size() < 2) throw engine::NullReferenceException("BrowserPages: the library tab selector has fewer than two tabs");
  buttons[0]->SetName(std::string(BrowserTexts::kDescriptionsTabName));
  buttons[1]->SetName(std::string(BrowserTexts::kAvatarsTabName));
  struct TabCount {
    engine::Toggle* Button;
    std::string_view Title;
    std::size_t (*Count)();
  };
  // Each count looks up the current workspace anew when called and gives 0 when none is open.
  const TabCount tabs[] = {
      {buttons[0], BrowserTexts::kDescriptionsTitle,
       [] { return AppState::CurrentWorkspace ? AppState::CurrentWorkspace->TakeDetailsList.size() : std::size_t{0}; }},
      {buttons[1], BrowserTexts::kAvatarsTitle,
       [] { return AppState::CurrentWorkspace ? AppState::CurrentWorkspace->Avatars.size() : std::size_t{0}; }},
  };
  for (const TabCount& tab : tabs) {
    // The counts are plain numbers: no rich text in the tab labels.
    for (engine::TextElement* label : tab.Button->Query<engine::TextElement>()) label->enableRichText = false;
    engine::Toggle* button = tab.Button;
    const std::string title(tab.Title);
    // The count function, button and title are captured as copies because the tabs array is gone
    // once this method returns.
    StartCoroutine(ValueWatch::Observe([count = tab.Count] { return static_cast<std::int32_t>(count()); },
                                       [button, title](const std::int32_t& count) {
                                         button->SetLabel(TextUtil::FormatTextInt(title, count));
                                       }));
  }
  BuildDescriptionList();
  BuildAvatarList();
}

void BrowserPages::BuildDescriptionList() {
  VisualElement& panel = ui::ElementQuery::Require(GetRootElement(*this), BrowserTexts::kDescriptionPanel);
  auto* rows = &ui::ElementQuery::Require<engine::ListView>(panel, BrowserTexts::kDescriptionList);
  BindList<TakeDetails>(*this, &Workspace::TakeDetailsList, *rows,
                        ListKind{UsageEvents::kDescriptions, LibraryTab::Descriptions,
                                 BrowserTexts::kDescriptionSelectedPrefix, BrowserTexts::kDescriptionTypeName, true,
                                 false});
  BrowserPages* self = this;
  OnClick(ui::ElementQuery::Require(panel, BrowserTexts::kNewDescriptionButton), [self] {
    if (!self->Controller) throw engine::NullReferenceException("BrowserPages: no main controller");
    // Only raises a request flag on the controller, which is looked up at click time, so it may be
    // set after the page is built.
    self->Controller->RequestCalibration = true;
    Telemetry::Send(UsageEvents::kDescriptionCapture, UsageEvents::kCaptureRequested,
                    {{std::string(BrowserTexts::kKeyTrigger), std::string(BrowserTexts::kTriggerLibrary)}});
  });
}

void BrowserPages::BuildAvatarList() {
  VisualElement& panel = ui::ElementQuery::Require(GetRootElement(*this), BrowserTexts::kAvatarPanel);
  // Found by type rather than by name, and null when absent, hence the explicit check.
  auto* rows = panel.Q<engine::ListView>();
  if (rows == nullptr) throw engine::NullReferenceException("BrowserPages: the avatar list is missing");
  BindList<AvatarDescriptorRecord>(*this, &Workspace::Avatars, *rows,
                                   ListKind{UsageEvents::kAvatars, LibraryTab::Avatars, BrowserTexts::kAvatarSelectedPrefix,
                                            BrowserTexts::kAvatarTypeName, false, true, true});
  BrowserPages* self = this;
  OnClick(ui::ElementQuery::Require(panel, BrowserTexts::kImportButton), [self] { self->ImportAvatars(); });
}

}  // namespace appweave::browser
