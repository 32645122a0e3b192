/*
 * Builds the lists, pictures and side panels for a studio opening's joints, wires them to each
 * other and to a controller, and takes them apart again. An assignment change goes from a list's
 * changed event through SyncMaps into the pictures, while row and marker actions go through the
 * handlers that Connect adds. Each event handler added here leaves an undo step in unbind_, and
 * Dispose runs those steps before it tears down the parts they refer to. Connect works on the
 * parts the constructor made, so it has to run before Dispose.
 */
#include "app/ui/studio/StudioJointPanels.h"

#include <exception>

#include "app/foundation/Errors.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/studio/JointTables.h"
#include "app/ui/studio/StudioController.h"
#include "app/ui/studio/StudioMapData.h"
#include "app/ui/studio/StudioTexts.h"
#include "app/ui/studio/StudioResetFlows.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "app/ui/studio/data/StudioStaticData.h"
#include "platform/engine/base/Debug.h"

namespace appweave {
namespace {

namespace N = StudioEditorNames;
using ui::ElementQuery::Require;

// Shares its name with the element lookup imported above: a pointer with a label resolves here, an
// element reference with a name goes to the lookup. A null panel, for example, throws with "studio
// joint panels: no panel".
template <class T>
void Require(const T* value, const char* what) {
  if (value == nullptr) throw ArgumentMissingError(std::string("studio joint panels: no ") + what);
}

// Copies C strings into owned ones. No entry may be null, since std::string cannot be built from a
// null pointer.
template <std::size_t Count>
std::array<std::string, Count> Texts(const std::array<const char*, Count>& texts) {
  std::array<std::string, Count> copy;
  for (std::size_t i = 0; i < Count; ++i) copy[i] = texts[i];
  return copy;
}

// Runs step; a failure is logged and the next step still runs.
void Guarded(const std::function<void()>& step) {
  try {
    step();
  } catch (...) {
    // Catching everything matters because Dispose also runs from the destructor, where an escaping
    // exception would terminate the program.
    engine::Debug::LogException(std::current_exception());
  }
}

}  // namespace

StudioJointPanels::StudioJointPanels(const StudioJointPanelsSetup& s)
    : bodyRowNames(JointTables::GetRowNames(false)), fingerRowNames(JointTables::GetRowNames(true)),
      tabClipEntries(StudioStaticData::kTabClipEntries), filterIds(StudioStaticData::kFilterIds),
      leftFingerValues(StudioStaticData::kLeftFingerValues), rightFingerValues(StudioStaticData::kRightFingerValues),
      tabTelemetryNames(Texts(StudioStaticData::kTabTelemetryNames)),
      jointGroups{{3, {24}},
                  {6, {StudioStaticData::kHeadGroupIds.begin(), StudioStaticData::kHeadGroupIds.end()}},
                  {4, {1, 5}},
                  {5, {2, 6}},
                  {1, {7, 11}},
                  {2, {8, 12}}} {
  // These checks stay outside the try block: no part exists yet, so there is nothing to tear down.
  Require(s.editorRoot, "editor root");
  Require(s.solverData, "solver data");
  Require(s.panel, "panel");
  engine::VisualElement& root = *s.editorRoot;
  try {
    if (s.jointList != nullptr) rowToggles = std::make_unique<RowToggleColumn>(*s.jointList, s.boneParents, 22.0f);
    bodyRows = std::make_shared<JointRecordCatalog>(Require(root, N::kBodyRows), false, s.jointNames, s.definition);
    fingerRows = std::make_shared<JointRecordCatalog>(Require(root, N::kFingerRows), true, s.jointNames, s.definition);
    for (const auto& list : {bodyRows, fingerRows}) list->SetChainSource(s.boneParents, s.bonePositions);
    bodyMap = std::make_unique<MarkerMapPanel>(Require(root, N::kBodyMapHost), N::kBodyPicture, s.bodyTexture,
                                               bodyRowNames, StudioMapData::BodyPoints(), s.jointNames, s.bodyMarkerSize);
    // Both hand pictures take the full list of finger row names and differ in the points they get.
    // A row number from either one can therefore be used directly on fingerRows.
    handMapA = std::make_unique<MarkerMapPanel>(Require(root, N::kHandMapHostA), N::kHandPicture, s.handTexture,
                                                fingerRowNames, StudioMapData::HandPoints(true), s.jointNames,
                                                s.handMarkerSize);
    handMapB = std::make_unique<MarkerMapPanel>(Require(root, N::kHandMapHostB), N::kHandPicture, s.handTexture,
                                                fingerRowNames, StudioMapData::HandPoints(false), s.jointNames,
                                                s.handMarkerSize);
    issueList = std::make_unique<IssueListControl>(
        Require(root, N::kIssueHost),
        s.issueRowTemplate ? s.issueRowTemplate : engine::VisualTreeAsset::Load("UI/Studio/IssueRow.xml"));
    weightsPanel = std::make_shared<SolverWeightsPanel>(Require(root, N::kSideArea), *s.solverData, *s.panel);

    for (const auto& list : {bodyRows, fingerRows}) {
      // The handler captures this, so it must be removed before the object goes. The undo step
      // holds the list itself, which keeps it alive until then.
      const int id = list->changed.Add([this] { SyncMaps(); });
      unbind_.push_back([list, id] { list->changed.Remove(id); });
    }
    // shared_from_this needs an element that a shared pointer already owns. Holding the button
    // here and in the undo step keeps it valid for RemoveClicked, even if the document drops it
    // first.
    listButtons[0] = {bodyRows, std::static_pointer_cast<engine::Button>(
                                    Require<engine::Button>(Require(root, N::kBodyMapHost), N::kMirrorButton).shared_from_this())};
    listButtons[1] = {fingerRows, std::static_pointer_cast<engine::Button>(
                                      Require<engine::Button>(Require(root, N::kFingerArea), N::kMirrorButton).shared_from_this())};
    for (std::size_t i = 0; i < listButtons.size(); ++i) {
      const auto& [list, button] = listButtons[i];
      const std::string tab = tabTelemetryNames[i == 0 ? StudioResetFlows::kBodyTab : StudioResetFlows::kFingerTab];
      // The list is held weakly, so a button that lives longer does not keep it alive. The mirror
      // data is fetched at each click rather than stored, and an empty function passes null.
      const int id = button->clickable().AddClicked([weakList = std::weak_ptr<JointRecordCatalog>(list), tab,
                                                      mirrorData = s.mirrorData] {
        if (auto held = weakList.lock()) StudioResetFlows::MirrorJointList(*held, mirrorData ? mirrorData() : nullptr, tab);
      });
      unbind_.push_back([held = button, id] { held->clickable().RemoveClicked(id); });
    }
    // The handlers above only see later changes, so the assignments the lists already hold are
    // pushed once by hand.
    SyncMaps();
  } catch (...) {
    // A constructor that throws never gets its destructor run, so the handlers added so far must
    // be removed here. Parts not yet built are still null, which Dispose allows for.
    Dispose();
    throw;
  }
}

StudioJointPanels::~StudioJointPanels() { Dispose(); }

void StudioJointPanels::SyncMaps() {
  // The null tests let this run with some parts absent. Both hand pictures receive the whole
  // finger list, not a half each.
  if (bodyMap && bodyRows) bodyMap->SetAssignments(bodyRows->GetAssignments());
  if (fingerRows) {
    for (MarkerMapPanel* map : {handMapA.get(), handMapB.get()}) {
      if (map != nullptr) map->SetAssignments(fingerRows->GetAssignments());
    }
  }
}

void StudioJointPanels::Connect(StudioController& controller) {
  // These are plain pointers; ownership stays with this object, so the controller must not use
  // them after it is destroyed.
  controller.firstList = bodyRows.get();
  controller.secondList = fingerRows.get();
  controller.detailPanel1 = bodyMap.get();
  controller.detailPanel2 = handMapA.get();
  controller.detailPanel3 = handMapB.get();
  // Pressing into a weight row's number shows the hand at rest: the built-in clip pauses at its
  // start frame while the value is edited.
  if (weightsPanel) {
    const int pressed = weightsPanel->rowPressed.Add([&controller] { controller.SeekToStartFrame(); });
    unbind_.push_back([held = weightsPanel, pressed] { held->rowPressed.Remove(pressed); });
  }
  // Lets one loop wire both lists: first selects the hover call, and listText names the kind of
  // record in marker clicks.
  struct Side {
    std::shared_ptr<JointRecordCatalog> list;
    std::vector<MarkerMapPanel*> maps;
    const char* listText;
    bool first;
  };
  for (const Side& side : {Side{bodyRows, {bodyMap.get()}, StudioTexts::kRecordKindFirst, true},
                           Side{fingerRows, {handMapA.get(), handMapB.get()}, StudioTexts::kRecordKindSecond, false}}) {
    // Refers to the catalog itself, not to side, so handlers can keep the reference after the
    // loop's temporary Side values are gone.
    JointRecordCatalog& list = *side.list;
    auto hover = [&controller, first = side.first](std::int32_t row) {
      if (first) {
        controller.HoverFirstRecord(row);
      } else {
        controller.HoverSecondRecord(row);
      }
    };
    const int activated = list.rowActivated.Add([&controller, &list](std::int32_t row) { controller.PickRecord(list, row); });
    const int hovered = list.rowHovered.Add(hover);
    unbind_.push_back([held = side.list, activated, hovered] {
      held->rowActivated.Remove(activated);
      held->rowHovered.Remove(hovered);
    });
    for (MarkerMapPanel* map : side.maps) {
      const int clicked = map->markerClicked.Add([&controller, &list, text = std::string(side.listText)](std::int32_t row) {
        controller.PickOrActivateRecord(list, row, text);
      });
      const int mapHovered = map->markerHovered.Add(hover);
      // A raw map pointer is enough here: the destructor runs the undo steps through Dispose
      // before the members owning the pictures are destroyed.
      unbind_.push_back([map, clicked, mapHovered] {
        map->markerClicked.Remove(clicked);
        map->markerHovered.Remove(mapHovered);
      });
    }
  }
  // The set-up's messages (and the clip's texts) become the issue list's rows.
  if (issueList) {
    // This is a single function slot, not an event: assigning it replaces whatever was set, and
    // the undo step empties it.
    controller.setHintRows = [this](const std::vector<JointLabelList::Row>& rows) { ShowIssues(rows); };
    unbind_.push_back([&controller] { controller.setHintRows = nullptr; });
  }
}

void StudioJointPanels::ShowIssues(const std::vector<JointLabelList::Row>& rows) {
  if (!issueList) return;
  std::vector<IssueItem> items;
  items.reserve(rows.size());
  // Order is kept, and an empty input still reaches SetItems, as an empty list.
  for (const JointLabelList::Row& row : rows) items.push_back({row.text, row.isError});
  issueList->SetItems(std::move(items));
}

// Can run more than once, as when an explicit call is followed by the destructor. The undo steps
// are cleared after the first run, but the parts' own Dispose, Reset and Detach are called again
// and must tolerate that.
void StudioJointPanels::Dispose() {
  // Handlers go first, so no part being torn down can still call into this object or the
  // controller through them.
  for (const std::function<void()>& unbind : unbind_) Guarded(unbind);
  unbind_.clear();
  Guarded([this] { if (weightsPanel) weightsPanel->Dispose(); });
  Guarded([this] { if (issueList) issueList->Reset(); });
  // Loops over addresses because a unique_ptr cannot be copied into the initializer list.
  for (std::unique_ptr<MarkerMapPanel>* map : {&bodyMap, &handMapA, &handMapB}) {
    Guarded([map] { if (*map) (*map)->Detach(); });
  }
  for (const std::shared_ptr<JointRecordCatalog>& list : {bodyRows, fingerRows}) {
    Guarded([list] { if (list) list->Dispose(); });
  }
}

}  // namespace appweave
