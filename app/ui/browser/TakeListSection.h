// The take editor's list of takes: a row click selects a take (refusing one recorded with live
// output to a target the running set-up lacks) or, on the selected take, clears the selection;
// rename in place, delete with reselection, a context menu (export of the selected rows, duplicate
// of a single one) and the live count of takes. Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/core/AppSettings.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/ui/framework/ListBinding.h"
#include "platform/engine/ui/DropdownMenu.h"
#include "platform/engine/ui/ListView.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave {
template <>
struct ListRecordTraits<TakeRecord> {
  static std::string DisplayName(const TakeRecord& record) { return record.Name; }
  static bool Flag(const TakeRecord& record) { return record.Selected; }
};
}  // namespace appweave

namespace appweave::browser {

class TakeEditorPanel;

struct TakeListSection {
  TakeEditorPanel* Owner = nullptr;
  std::shared_ptr<Workspace> Holder;  // keeps the take list alive
  engine::ListView* View = nullptr;
  engine::VisualElement* ExportPopup = nullptr;
  engine::Label* CountLabel = nullptr;

  static std::shared_ptr<TakeListSection> Build(TakeEditorPanel& page);

  // The takes of the list view's selected rows.
  std::vector<std::shared_ptr<TakeRecord>> SelectedItems() const;
  void OnTakeClicked(TakeRecord& take);
  void BeginRename(engine::VisualElement& row, const std::shared_ptr<TakeRecord>& take);
  void DeleteSelected();
  void BuildContextMenu(engine::DropdownMenu& menu);
  void ExportFromPopup(SettingsDataSubsection& options);
  // The list menu's duplicate entry for take.
  void Duplicate(const std::shared_ptr<TakeRecord>& take);
};

}  // namespace appweave::browser
