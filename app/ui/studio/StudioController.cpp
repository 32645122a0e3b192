// The studio controller's hover, selection, activation and pick operations.
#include "app/ui/studio/StudioController.h"

#include <algorithm>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/StudioTexts.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave {
namespace {

constexpr std::int32_t kStudioCategory = 16;
constexpr std::int32_t kChangedKind = 1;
constexpr std::int32_t kActivatedKind = 8;
// How many nodes of a picked record's chain are highlighted.
constexpr std::size_t kPickChainLength = 3;

}  // namespace

// The triple is stored before the widgets are told, so a widget that calls back with the same
// triple ends at the comparison above instead of looping.
void StudioController::SyncHover(std::int32_t object, std::int32_t firstRecord, std::int32_t secondRecord) {
  if (object == hoveredObject_ && firstRecord == hoveredFirst_ && secondRecord == hoveredSecond_) return;
  hoveredObject_ = object;
  hoveredFirst_ = firstRecord;
  hoveredSecond_ = secondRecord;
  objectList->HoverRow(object);
  mainView->HoverObject(object, false);
  firstList->HoverRecord(firstRecord);
  detailPanel1->HoverItem(firstRecord);
  secondList->HoverRecord(secondRecord);
  detailPanel2->HoverItem(secondRecord);
  detailPanel3->HoverItem(secondRecord);
  for (DiagramHoverTarget* diagram : diagrams) diagram->SetHovered(object);
}

void StudioController::HoverObject(std::int32_t object, bool latch) {
  hoverLatch_ = object >= 0 && latch;
  SyncHover(object, firstList->RecordOfObject(object), secondList->RecordOfObject(object));
}

// The second record is passed as -1 even if that list also holds the object, so only the record
// under the pointer lights up in the lists.
void StudioController::HoverFirstRecord(std::int32_t record) {
  hoverLatch_ = false;
  SyncHover(firstList->ObjectOfRecord(record), record, -1);
}

void StudioController::HoverSecondRecord(std::int32_t record) {
  hoverLatch_ = false;
  SyncHover(secondList->ObjectOfRecord(record), -1, record);
}

// A list row wins over an object in the view, but the marker follows the view alone. When the
// pointer leaves object 4, the latch lets one call with -1 through, which clears the hover and the
// latch. Later empty frames then do nothing, so a hover set from a record list is not wiped by
// polling.
void StudioController::PollHover() {
  const std::int32_t row = objectList->IsShown() ? objectList->PointerRow() : -1;
  const std::int32_t inView = mainView->PickObjectUnderPointer();
  viewMarker_ = inView >= 0;
  const std::int32_t hovered = row >= 0 ? row : inView;
  if (hovered >= 0 || hoverLatch_) HoverObject(hovered, true);
}

void StudioController::SelectObject(std::int32_t object) {
  objectList->SelectRow(object, true);
  mainView->SelectObject(object, false);
}

void StudioController::DeselectObject() {
  objectList->SelectRow(-1, false);
  mainView->SelectObject(-1, false);
}

void StudioController::SelectObjectWithReport(std::int32_t object, const std::string& text) {
  if (object < 0 || !pick_) {
    SelectObject(object);
    return;
  }
  RecordCatalog& list = *pick_->list;
  TelemetryProperties payload;
  payload.emplace_back(StudioTexts::kKeyRecordKind,
                       std::string(&list == firstList ? StudioTexts::kRecordKindFirst : StudioTexts::kRecordKindSecond));
  payload.emplace_back(StudioTexts::kKeyRecordName, list.RecordName(pick_->index));
  // Read before AssignObject below, so it tells whether the list already held the object, not the
  // result of this assignment.
  payload.emplace_back(StudioTexts::kKeyAssigned, list.RecordOfObject(object) >= 0);
  payload.emplace_back(StudioTexts::kKeyFlag, true);
  payload.emplace_back(StudioTexts::kKeyCaller, text);
  Telemetry::Send(kStudioCategory, kChangedKind, payload);
  list.AssignObject(pick_->index, object);
  DeselectObject();
}

void StudioController::ActivateObject(std::int32_t object, const std::string& text1, const std::string& text2) {
  if (object < 0) {
    DeselectObject();
    return;
  }
  const std::int32_t first = firstList->RecordOfObject(object);
  const std::int32_t second = secondList->RecordOfObject(object);
  // Keeps its default value when neither list holds the object; when both do, the first list's
  // name is reported.
  TelemetryValue name;
  if (first >= 0) {
    name = firstList->RecordName(first);
  } else if (second >= 0) {
    name = secondList->RecordName(second);
  }
  TelemetryProperties payload;
  payload.emplace_back(StudioTexts::kKeyRecordKind, text1);
  payload.emplace_back(StudioTexts::kKeyRecordName, std::string(StudioTexts::kActivateValue));
  payload.emplace_back(StudioTexts::kKeyCaller, text2);
  payload.emplace_back(StudioTexts::kKeyName, std::move(name));
  Telemetry::Send(kStudioCategory, kActivatedKind, payload);
  startRoutine(mainView->CreateFocusRoutine(object));
}

// The pick is reset before the widgets are told, so a nested call made while they deselect returns
// at once.
void StudioController::ClearPick() {
  if (!pick_) return;
  pick_.reset();
  firstList->SelectRecord(-1);
  secondList->SelectRecord(-1);
  detailPanel1->SelectItem(-1);
  detailPanel2->SelectItem(-1);
  detailPanel3->SelectItem(-1);
  HidePickCaption();
  mainView->SetChainHighlight(-1, {});
  objectList->SetChainMarks({});
}

void StudioController::PickRecord(RecordCatalog& list, std::int32_t index) {
  // Must be worked out before ClearPick, which empties pick_; otherwise a second click on a record
  // would pick it again instead of releasing it.
  const bool same = pick_ && pick_->list == &list && pick_->index == index;
  if (&list == secondList) {
    const bool side = list.RecordName(index).find(StudioTexts::kSideMarker) != std::string::npos;
    const bool sideHasEntries = hasSideEntries(side);
    ClearPick();
    // The earlier pick is already gone here, so a record on a side without entries leaves nothing
    // picked.
    if (same || !sideHasEntries) return;
  } else {
    ClearPick();
    if (same) return;
  }
  pick_ = Pick{&list, index};
  list.SelectRecord(index);
  if (&list == firstList) {
    detailPanel1->SelectItem(index);
  } else {
    detailPanel2->SelectItem(index);
    detailPanel3->SelectItem(index);
  }
  ShowPickCaption(list, index);

  const RecordCatalog& other = &list == firstList ? *secondList : *firstList;
  // The chain is cut to three nodes: 7, 4, 2, 1 becomes head 7 with rest 4 and 2, while the object
  // list marks all three. An empty chain gives head -1 and an empty rest, which clears earlier
  // highlights; it is tested first because begin() + 1 is invalid on an empty vector.
  std::vector<std::int32_t> chain = list.RecordChain(index, other, CollectPickedIds());
  if (chain.size() > kPickChainLength) chain.resize(kPickChainLength);
  const std::int32_t head = chain.empty() ? -1 : chain.front();
  const std::vector<std::int32_t> rest = chain.empty() ? std::vector<std::int32_t>{}
                                                       : std::vector<std::int32_t>(chain.begin() + 1, chain.end());
  mainView->SetChainHighlight(head, rest);
  objectList->SetChainMarks(chain);
}

void StudioController::ShowPickCaption(const RecordCatalog& list, std::int32_t index) {
  // Stored before the null check, so PickCaption returns the text even without a caption element.
  caption_ = std::string(StudioTexts::kPickCaptionBefore) + list.DisplayName(index) + StudioTexts::kPickCaptionAfter;
  if (pickCaption == nullptr) return;
  pickCaption->SetText(*caption_);
  ui::UiPanelBase::Show(*pickCaption);
}

void StudioController::HidePickCaption() {
  caption_.reset();
  if (pickCaption != nullptr) ui::UiPanelBase::Hide(*pickCaption);
}

// A record without an object becomes the pick and waits for one; a record that has an object
// focuses the view on it and leaves the current pick as it is.
void StudioController::PickOrActivateRecord(RecordCatalog& list, std::int32_t index, const std::string& listText) {
  const std::int32_t object = list.ObjectOfRecord(index);
  if (object < 0) {
    PickRecord(list, index);
  } else {
    ActivateObject(object, listText, StudioTexts::kFromRecordRow);
  }
}

std::map<std::int32_t, std::int32_t> StudioController::CollectPickedIds() const {
  std::map<std::int32_t, std::int32_t> ids = firstList->GetCurrentIds();
  // Assignment by key lets the second list win: 3 to 10 in the first and 3 to 12 in the second
  // gives 12, where insert would keep 10.
  for (const auto& [key, value] : secondList->GetCurrentIds()) ids[key] = value;
  return ids;
}

}  // namespace appweave
