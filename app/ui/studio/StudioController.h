// `StudioController`: the studio view's working state. The studio's initialisation fills its
// collaborators (the object list, two record lists with their detail panels, the main view, the
// three joint set-up diagrams) and registers its operations as UI callbacks and per-frame steps.
// This part keeps one thing consistent across all of them: which object is hovered, selected and
// activated, and which record of the two lists is picked. Indices are object-list rows or record
// indices; -1 means none. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "app/ui/studio/seams/RecordCatalog.h"
#include "app/ui/studio/seams/StudioPanels.h"
#include "app/ui/studio/seams/ViewportCamera.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave {

class StudioController {
 public:
  // ---- collaborators (set by the studio's initialisation; never null while in use) ----
  StudioObjectList* objectList = nullptr;
  ViewportCamera* mainView = nullptr;
  RecordCatalog* firstList = nullptr;
  RecordCatalog* secondList = nullptr;
  RecordDetailPanel* detailPanel1 = nullptr;  // the first list's pick
  RecordDetailPanel* detailPanel2 = nullptr;  // the second list's
  RecordDetailPanel* detailPanel3 = nullptr;  // the second list's
  std::array<DiagramHoverTarget*, 3> diagrams{};  // body, first hand, second hand
  // Starts a routine on the owner panel.
  std::function<void(engine::IEnumerator)> startRoutine;
  // Whether the joint set-up has entries on a side (true: side 1); a second-list pick of a side
  // without entries only clears the pick.
  std::function<bool(bool side)> hasSideEntries;

  // ---- hover ----
  // Stores and pushes a hover triple (object, first-list record, second-list record) to every
  // widget, in a fixed order; nothing when it equals the stored one.
  void SyncHover(std::int32_t object, std::int32_t firstRecord, std::int32_t secondRecord);
  void HoverObject(std::int32_t object, bool latch);
  void HoverFirstRecord(std::int32_t record);
  void HoverSecondRecord(std::int32_t record);
  // Once per frame: the row under the pointer, else the main view's object under it; hovers it,
  // or clears a latched hover when nothing is under the pointer.
  void PollHover();
  std::int32_t HoveredObject() const { return hoveredObject_; }
  // Whether the view element shows the pick marker (an object under the pointer in the view).
  bool ViewMarkerOn() const { return viewMarker_; }

  // ---- selection and activation ----
  void SelectObject(std::int32_t object);
  void DeselectObject();
  // With a pick: reports (16, 1), assigns the object to the picked record, deselects. Otherwise
  // selects the object.
  void SelectObjectWithReport(std::int32_t object, const std::string& text);
  // Reports (16, 8) (the record name, or null when no record holds the object) and focuses the
  // main view on the object; a negative object only deselects.
  void ActivateObject(std::int32_t object, const std::string& text1, const std::string& text2);

  // ---- picks ----
  struct Pick {
    RecordCatalog* list = nullptr;
    std::int32_t index = -1;
  };
  // Picks record index of list, or clears the pick when it is already picked.
  void PickRecord(RecordCatalog& list, std::int32_t index);
  void PickOrActivateRecord(RecordCatalog& list, std::int32_t index, const std::string& listText);
  void ClearPick();
  const std::optional<Pick>& ActivePick() const { return pick_; }
  // The pick caption's text while a pick is active.
  const std::optional<std::string>& PickCaption() const { return caption_; }
  // The first list's assignments overwritten by the second list's.
  std::map<std::int32_t, std::int32_t> CollectPickedIds() const;

 private:
  std::int32_t hoveredObject_ = -1;
  std::int32_t hoveredFirst_ = -1;
  std::int32_t hoveredSecond_ = -1;
  bool hoverLatch_ = false;
  bool viewMarker_ = false;
  std::optional<Pick> pick_;
  std::optional<std::string> caption_;
};

}  // namespace appweave
