/*
 * Keeps one bone number per row of a joint table and keeps the row elements in step with it. The
 * table, assignments_ and, when there is a container, rows_ are parallel and share one index. Code
 * that changes assignments_ after construction calls RefreshRows before raising changed, so
 * handlers find the rows already updated. Clicks and pointer moves only raise events; marking a
 * row as selected or hovered is left to SetSelectedRow and SetHoveredRow. The rule methods read
 * the assignments and the table without needing row views.
 */
#include "app/ui/studio/JointRecordCatalog.h"

#include <algorithm>
#include <string_view>

#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/Errors.h"
#include "app/pose/KeypointChainQuery.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/studio/data/JointRowTexts.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/UiEvents.h"

namespace appweave {
namespace {

constexpr std::int32_t kStudioCategory = 16;
constexpr std::int32_t kChangedKind = 1;
constexpr std::int32_t kActivatedKind = 8;

// The element must already be owned by a shared_ptr, otherwise shared_from_this throws. The result
// shares that ownership, so a row view keeps its elements alive. The cast is unchecked, so T must
// be the element's real type or a base of it.
template <class T>
std::shared_ptr<T> Shared(T& element) {
  return std::static_pointer_cast<T>(element.shared_from_this());
}

// The search resumes behind the inserted text, so a replacement that itself contains the pattern
// is not expanded again. The pattern must not be empty: an empty one matches at every position and
// the loop would not end.
void ReplaceAll(std::string& text, std::string_view what, const std::string& with) {
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + with.size())) {
    text.replace(at, what.size(), with);
  }
}

}  // namespace

JointRecordCatalog::JointRecordCatalog(bool fingers, std::vector<std::string> boneNames,
                                       std::vector<std::int32_t> assignments)
    : fingers_(fingers), table_(&JointTables::GetTable(fingers)), boneNames_(std::move(boneNames)),
      assignments_(std::move(assignments)) {
  // Gives every row exactly one entry: a short list is padded with -1 and a long one is cut. Other
  // methods index assignments_ by table row without a check and rely on this.
  assignments_.resize(table_->size(), -1);
}

// Delegating first leaves every row at -1. It also means the object counts as constructed before
// this body runs, so if Require throws, the destructor still runs and Dispose has to cope with a
// partly filled rows_.
JointRecordCatalog::JointRecordCatalog(engine::VisualElement& container, bool fingers,
                                       std::vector<std::string> boneNames, const SkeletonDefinitionA* definition)
    : JointRecordCatalog(fingers, std::move(boneNames)) {
  using ui::ElementQuery::Require;
  for (const JointRecord& r : *table_) {
    // Rows are looked up and pushed in table order, which is what makes rows_[i] belong to table
    // entry i.
    engine::VisualElement& root = Require(container, r.name);
    RowView view;
    view.root = Shared(root);
    view.titleLabel = Shared(Require<engine::Label>(root, JointRowTexts::kTitleElement));
    view.titleLabel->SetText(JointTables::GetRowTitle(r, fingers));
    view.stateElement = Shared(Require(root, JointRowTexts::kStateElement));
    view.stateElement->EnableInClassList(JointRowTexts::kRootClass, JointTables::IsRootName(r.name));
    view.valueLabel = Shared(Require<engine::Label>(root, JointRowTexts::kValueElement));
    view.clearButton = Shared(Require<engine::Button>(root, JointRowTexts::kClearElement));
    view.selectButton = Shared(Require<engine::Button>(root, JointRowTexts::kSelectElement));
    rows_.push_back(std::move(view));
  }
  if (definition != nullptr) {
    for (std::size_t i = 0; i < table_->size(); ++i) {
      assignments_[i] = definition->FindJointBone((*table_)[i].jointType, (*table_)[i].keypoint);
    }
  }
  // Binding waits until rows_ is complete, because BindRow holds a reference into the vector that
  // a later push_back could invalidate.
  for (std::size_t i = 0; i < rows_.size(); ++i) BindRow(i);
  RefreshRows();
}

JointRecordCatalog::~JointRecordCatalog() { Dispose(); }

// Every registration is paired with a cleanup action that holds its own shared_ptr to the element,
// so the removal does not depend on the row view. The callbacks capture this and a row index, so
// they must be removed before the list is destroyed.
void JointRecordCatalog::BindRow(std::size_t i) {
  const RowView& view = rows_[i];
  const int clearId = view.clearButton->clickable().AddClicked([this, i] { OnClear(i); });
  cleanupActions_.push_back([button = view.clearButton, clearId] { button->clickable().RemoveClicked(clearId); });
  const int selectId = view.selectButton->clickable().AddClicked([this, i] { OnSelect(i); });
  cleanupActions_.push_back([button = view.selectButton, selectId] { button->clickable().RemoveClicked(selectId); });

  const auto row = static_cast<std::int32_t>(i);
  auto unregisterOn = [this](const std::shared_ptr<engine::VisualElement>& element, engine::CallbackId id) {
    cleanupActions_.push_back([element, id] { element->UnregisterCallback(id); });
  };
  unregisterOn(view.root,
               view.root->RegisterCallback<engine::PointerEnterEvent>([this, row](engine::PointerEnterEvent&) { rowHovered.Raise(row); }));
  unregisterOn(view.root, view.root->RegisterCallback<engine::PointerLeaveEvent>([this, row](engine::PointerLeaveEvent&) {
    // Entering the next row may be handled before leaving this one. If row 3 is already the
    // hovered row when row 2 reports its leave, raising -1 would wipe the new hover, so the late
    // leave is dropped.
    if (row == hoveredRow_) rowHovered.Raise(-1);
  }));
  for (const std::shared_ptr<engine::Label>& label : {view.titleLabel, view.valueLabel}) {
    // The bone is read at the time of the click, not when binding, so handlers get the current
    // assignment, or -1 for an empty row.
    unregisterOn(label, label->RegisterCallback<engine::ClickEvent>(
                            [this, i](engine::ClickEvent&) { assignedBoneClicked.Raise(assignments_[i]); }));
  }
}

const char* JointRecordCatalog::ListId() const {
  return fingers_ ? JointRowTexts::kFingerListId : JointRowTexts::kBodyListId;
}

// The payload is built and sent before the row is emptied, because it reports whether a bone was
// assigned beforehand. Clearing a row that is already empty still raises changed.
void JointRecordCatalog::OnClear(std::size_t i) {
  TelemetryProperties payload;
  payload.emplace_back(JointRowTexts::kKeyList, std::string(ListId()));
  payload.emplace_back(JointRowTexts::kKeyRow, (*table_)[i].name);
  payload.emplace_back(JointRowTexts::kKeyAssignedBefore, assignments_[i] >= 0);
  payload.emplace_back(JointRowTexts::kKeyFromPick, false);
  payload.emplace_back(JointRowTexts::kKeyControl, rows_[i].clearButton->name());
  Telemetry::Send(kStudioCategory, kChangedKind, payload);
  assignments_[i] = -1;
  RefreshRows();
  changed.Raise();
}

// The selected state is read before rowActivated is raised, since a handler may change the
// selection. The method itself marks nothing.
void JointRecordCatalog::OnSelect(std::size_t i) {
  TelemetryProperties payload;
  payload.emplace_back(JointRowTexts::kKeyList, std::string(ListId()));
  payload.emplace_back(JointRowTexts::kKeyRow, (*table_)[i].name);
  payload.emplace_back(JointRowTexts::kKeySelectedBefore,
                       rows_[i].stateElement->ClassListContains(JointRowTexts::kSelectedClass));
  Telemetry::Send(kStudioCategory, kActivatedKind, payload);
  rowActivated.Raise(static_cast<std::int32_t>(i));
}

// Turns a caller's row number into an index that is valid for the table and assignments_, or
// throws IndexError. It says nothing about rows_, which is empty in a list without a container.
std::size_t JointRecordCatalog::CheckedRow(std::int32_t row) const {
  if (row < 0 || static_cast<std::size_t>(row) >= table_->size()) {
    throw IndexError("joint list: row " + std::to_string(row) + " outside the " + std::to_string(table_->size()) + " rows");
  }
  return static_cast<std::size_t>(row);
}

std::string JointRecordCatalog::RecordName(std::int32_t index) const { return (*table_)[CheckedRow(index)].name; }

std::string JointRecordCatalog::DisplayName(std::int32_t index) const {
  return JointTables::GetJointLabel((*table_)[CheckedRow(index)].keypoint);
}

// Unlike RecordName and DisplayName, an index out of range is not an error here and reads as an
// empty row.
std::int32_t JointRecordCatalog::ObjectOfRecord(std::int32_t index) const {
  if (index < 0 || static_cast<std::size_t>(index) >= assignments_.size()) return -1;
  return assignments_[static_cast<std::size_t>(index)];
}

std::int32_t JointRecordCatalog::RecordOfObject(std::int32_t object) const {
  // Without this test, looking up -1 would find the first empty row and report it as the holder.
  if (object < 0) return -1;
  const auto found = std::find(assignments_.begin(), assignments_.end(), object);
  return found == assignments_.end() ? -1 : static_cast<std::int32_t>(found - assignments_.begin());
}

std::int32_t JointRecordCatalog::GetKeypointId(std::int32_t row) const { return (*table_)[CheckedRow(row)].keypoint; }

// Both vectors are indexed by bone and must have the same length; otherwise RecordChain gives an
// empty chain.
void JointRecordCatalog::SetChainSource(std::vector<std::int32_t> parents, std::vector<engine::Vector3> positions) {
  chainParents_ = std::move(parents);
  chainPositions_ = std::move(positions);
}

std::vector<std::int32_t> JointRecordCatalog::RecordChain(std::int32_t index, const RecordCatalog& other,
                                                          const std::map<std::int32_t, std::int32_t>& pickedIds) const {
  // This comes before the chain source test, so a bad row throws even when no chain source is set.
  const std::int32_t keypoint = GetKeypointId(index);
  if (chainParents_.empty() || chainParents_.size() != chainPositions_.size()) return {};
  const std::vector<bool> allowed = ComputeAllowedBones(index, other, chainParents_);
  std::vector<std::int32_t> chain = KeypointChainQuery::Build(keypoint, chainParents_, chainPositions_, pickedIds);
  // The proposed order survives the filter: a chain 3, 4, 5 in which bone 4 is not allowed becomes
  // 3, 5. The range test guards the index into allowed, which has one entry per parent.
  std::erase_if(chain, [&](std::int32_t bone) {
    return bone < 0 || static_cast<std::size_t>(bone) >= allowed.size() || !allowed[static_cast<std::size_t>(bone)];
  });
  return chain;
}

// Only moves the mark and does not raise rowHovered, so a rowHovered handler can call it without
// starting a loop. Any number is stored, hence the range tests on both the old and the new row; -1
// just removes the mark.
void JointRecordCatalog::SetHoveredRow(std::int32_t row) {
  if (row == hoveredRow_) return;
  if (hoveredRow_ >= 0 && static_cast<std::size_t>(hoveredRow_) < rows_.size()) {
    rows_[static_cast<std::size_t>(hoveredRow_)].stateElement->RemoveFromClassList(JointRowTexts::kHoveredClass);
  }
  hoveredRow_ = row;
  if (row >= 0 && static_cast<std::size_t>(row) < rows_.size()) {
    rows_[static_cast<std::size_t>(row)].stateElement->AddToClassList(JointRowTexts::kHoveredClass);
  }
}

// Visits every row, so the previous selection is undone without being remembered. A number that
// matches no row, such as -1, deselects everything.
void JointRecordCatalog::SetSelectedRow(std::int32_t row) {
  for (std::size_t j = 0; j < rows_.size(); ++j) {
    const bool selected = static_cast<std::int32_t>(j) == row;
    rows_[j].stateElement->EnableInClassList(JointRowTexts::kSelectedClass, selected);
    rows_[j].selectButton->SetText(selected ? JointRowTexts::kSelectActiveText : JointRowTexts::kSelectText);
    rows_[j].selectButton->EnableInClassList(JointRowTexts::kSelectActiveClass, selected);
  }
}

void JointRecordCatalog::SetRowStates(const std::vector<std::string>& reasons) {
  for (std::size_t j = 0; j < rows_.size(); ++j) {
    // Rows past the end of reasons count as having none, so a short or empty vector unblocks them
    // and clears their tooltips.
    const std::string reason = j < reasons.size() ? reasons[j] : std::string();
    rows_[j].selectButton->SetEnabled(reason.empty());
    rows_[j].root->EnableInClassList(JointRowTexts::kBlockedClass, !reason.empty());
    rows_[j].root->tooltip = reason;
  }
}

void JointRecordCatalog::SetHints(const std::vector<std::optional<std::string>>& hints) {
  for (std::size_t j = 0; j < rows_.size(); ++j) {
    // Rows past the end of hints lose their hint. The conditional yields a temporary, which the
    // const reference keeps alive to the end of the loop body. A hint that is present but empty
    // still sets the hinted class.
    const std::optional<std::string>& hint = j < hints.size() ? hints[j] : std::nullopt;
    rows_[j].root->EnableInClassList(JointRowTexts::kHintedClass, hint.has_value());
    rows_[j].titleLabel->tooltip = hint.value_or(std::string());
  }
}

void JointRecordCatalog::RefreshRows() {
  for (std::size_t j = 0; j < rows_.size(); ++j) {
    const std::int32_t bone = assignments_[j];
    // An empty row keeps its last text; only the assigned class shows it is empty.
    if (bone >= 0 && static_cast<std::size_t>(bone) < boneNames_.size()) {
      rows_[j].valueLabel->SetText(boneNames_[static_cast<std::size_t>(bone)]);
    }
    rows_[j].stateElement->EnableInClassList(JointRowTexts::kAssignedClass, bone >= 0);
  }
}

// Keeps a bone on at most one row of this list. With assignments 4, 7, -1, assigning bone 4 to row
// 2 gives -1, 7, 4. A bone the target row held before is simply overwritten, and the other list is
// not touched.
void JointRecordCatalog::Assign(std::int32_t row, std::int32_t bone) {
  // Checked before anything changes, so a bad row throws with the assignments intact.
  const std::size_t target = CheckedRow(row);
  // Has to come before the target is written, or it would erase the new assignment as well.
  std::replace(assignments_.begin(), assignments_.end(), bone, -1);
  assignments_[target] = bone;
  RefreshRows();
  boneAssigned.Raise(bone);
  changed.Raise();
}

void JointRecordCatalog::Unassign(std::int32_t bone) {
  // Leaves early when no row holds the bone, so handlers of changed are not run for nothing.
  if (std::find(assignments_.begin(), assignments_.end(), bone) == assignments_.end()) return;
  std::replace(assignments_.begin(), assignments_.end(), bone, -1);
  RefreshRows();
  changed.Raise();
}

// Overwrites every row, including those the definition has no bone for. It raises changed once at
// the end and does not raise boneAssigned for the single bones.
void JointRecordCatalog::SetFromDefinition(const SkeletonDefinitionA& definition) {
  for (std::size_t i = 0; i < table_->size(); ++i) {
    assignments_[i] = definition.FindJointBone((*table_)[i].jointType, (*table_)[i].keypoint);
  }
  RefreshRows();
  changed.Raise();
}

std::string JointRecordCatalog::GetCountText() const {
  const auto assigned = std::count_if(assignments_.begin(), assignments_.end(), [](std::int32_t b) { return b >= 0; });
  std::string text = JointRowTexts::kCountFormat;
  ReplaceAll(text, "{0}", std::to_string(assigned));
  ReplaceAll(text, "{1}", std::to_string(table_->size()));
  return text;
}

// Compares by address, so a child of one of these elements does not count, nor do the row's root
// and clear button. A list without row views contains nothing.
bool JointRecordCatalog::ContainsElement(const engine::VisualElement& element) const {
  return std::any_of(rows_.begin(), rows_.end(), [&](const RowView& v) {
    return &element == v.selectButton.get() || &element == v.titleLabel.get() || &element == v.valueLabel.get();
  });
}

// Puts the row elements back to their neutral look before the callbacks go, because the elements
// can outlive this list. The actions are cleared after running, so a second call, such as the
// destructor's after an explicit one, removes nothing twice. The assignments stay.
void JointRecordCatalog::Dispose() {
  SetHoveredRow(-1);
  SetSelectedRow(-1);
  // Empty reasons, one per row, re-enable every select button and drop the blocked class and
  // tooltip.
  SetRowStates(std::vector<std::string>(rows_.size()));
  for (const std::function<void()>& cleanup : cleanupActions_) cleanup();
  cleanupActions_.clear();
}

// ---- rules ----

bool JointRecordCatalog::HasAssignedFirstSideRows() const {
  for (std::size_t i = 0; i < table_->size(); ++i) {
    if (assignments_[i] >= 0 && JointTables::HasFirstSidePrefix((*table_)[i].name)) return true;
  }
  return false;
}

// Empty rows are left out, so a missing key means unassigned. If two assigned rows share a
// keypoint, the later row wins.
std::map<std::int32_t, std::int32_t> JointRecordCatalog::GetKeypointToBoneMap() const {
  std::map<std::int32_t, std::int32_t> map;
  for (std::size_t i = 0; i < table_->size(); ++i) {
    if (assignments_[i] >= 0) map[(*table_)[i].keypoint] = assignments_[i];
  }
  return map;
}

// Gives the map the definition would produce for this table without touching the current
// assignments.
std::map<std::int32_t, std::int32_t> JointRecordCatalog::GetKeypointToBoneMapFrom(const SkeletonDefinitionA& definition) const {
  std::map<std::int32_t, std::int32_t> map;
  for (const JointRecord& r : *table_) {
    const std::int32_t bone = definition.FindJointBone(r.jointType, r.keypoint);
    if (bone >= 0) map[r.keypoint] = bone;
  }
  return map;
}

// Works in two passes: the first sorts the assigned first-side rows into accepted and refused
// without changing anything, the second applies the accepted ones. For example, if a first-side
// row holds bone 10 and mirror[10] is 20, its partner row receives 20, and any other second-side
// row holding 20 is emptied. If nothing is accepted, no row changes and no event is raised.
std::pair<std::int32_t, std::vector<std::string>> JointRecordCatalog::MirrorFirstSide(std::span<const std::int32_t> mirror) {
  std::vector<std::int32_t> taken;
  for (std::size_t i = 0; i < table_->size(); ++i) {
    // Bones held by second-side rows are left out on purpose: those rows may be overwritten, so
    // their bones remain available.
    if (assignments_[i] >= 0 && !JointTables::HasSecondSidePrefix((*table_)[i].name)) taken.push_back(assignments_[i]);
  }
  struct Candidate {
    std::int32_t keypoint, partner, mirrored;
  };
  std::vector<Candidate> accepted;
  std::vector<std::string> refused;
  for (std::size_t i = 0; i < table_->size(); ++i) {
    const std::int32_t bone = assignments_[i];
    if (bone < 0 || !JointTables::HasFirstSidePrefix((*table_)[i].name)) continue;
    const std::int32_t partner = JointTables::MirrorPartnerRow(*table_, static_cast<std::int32_t>(i));
    // Thrown during the first pass, so the assignments are still unchanged.
    if (partner < 0) throw IndexError("joint list: row \"" + (*table_)[i].name + "\" has no mirror partner");
    const std::int32_t m = static_cast<std::size_t>(bone) < mirror.size() ? mirror[static_cast<std::size_t>(bone)] : -1;
    // A bone that mirrors onto itself is refused as well, because its own row has already put it
    // into taken.
    if (m >= 0 && std::find(taken.begin(), taken.end(), m) == taken.end()) {
      accepted.push_back(Candidate{(*table_)[i].keypoint, partner, m});
      continue;
    }
    std::string label = JointTables::GetJointLabel((*table_)[i].keypoint);
    // Each label is listed once, so the list can be shorter than the number of refused rows.
    if (std::find(refused.begin(), refused.end(), label) == refused.end()) refused.push_back(std::move(label));
  }
  if (!accepted.empty()) {
    // Two accepted rows can mirror to the same bone; collecting distinct bones makes boneAssigned
    // fire once for each of them.
    std::vector<std::int32_t> fresh;
    for (const Candidate& c : accepted) {
      if (std::find(fresh.begin(), fresh.end(), c.mirrored) == fresh.end()) fresh.push_back(c.mirrored);
    }
    // Second-side rows let go of the incoming bones before the partners are written. In the other
    // order this loop would also empty the partners just filled.
    for (std::size_t i = 0; i < table_->size(); ++i) {
      if (JointTables::HasSecondSidePrefix((*table_)[i].name) &&
          std::find(fresh.begin(), fresh.end(), assignments_[i]) != fresh.end()) {
        assignments_[i] = -1;
      }
    }
    for (const Candidate& c : accepted) assignments_[static_cast<std::size_t>(c.partner)] = c.mirrored;
    RefreshRows();
    // The events wait until every partner is written and the rows are refreshed, so no handler
    // sees a half-applied mirroring.
    for (std::int32_t bone : fresh) boneAssigned.Raise(bone);
    changed.Raise();
  }
  return {static_cast<std::int32_t>(accepted.size()), std::move(refused)};
}

// Sorts the assigned joints of both lists by their relation to the row's joint, then tests every
// bone against them. Take a line of bones 0-1-2-3-4, each the parent of the next: with an ancestor
// joint on 1 and a descendant joint on 4, bones 2 and 3 are allowed. If an unrelated joint holds
// bone 5, a child of 2, then 2 drops out because it lies above 5, and only 3 is left.
std::vector<bool> JointRecordCatalog::ComputeAllowedBones(std::int32_t row, const RecordCatalog& other,
                                                          std::span<const std::int32_t> parents) const {
  using JointTables::IsBelow;
  // name -> bone of every assigned row, this list first (a name seen twice keeps its first bone).
  std::vector<std::pair<std::string, std::int32_t>> assigned;
  auto collect = [&assigned](const RecordCatalog& list) {
    for (std::int32_t i = 0; i < list.RecordCount(); ++i) {
      const std::int32_t bone = list.ObjectOfRecord(i);
      if (bone < 0) continue;
      std::string name = list.RecordName(i);
      const bool seen = std::any_of(assigned.begin(), assigned.end(), [&](const auto& e) { return e.first == name; });
      if (!seen) assigned.emplace_back(std::move(name), bone);
    }
  };
  collect(*this);
  collect(other);

  const std::string& name = (*table_)[CheckedRow(row)].name;
  const std::vector<std::string_view> ancestors = JointTables::Ancestors(name);
  std::int32_t anchor = -1;
  // The first entry of ancestors that has a bone becomes the anchor, so the order of that list
  // decides which one counts. Without any, anchor stays -1 and the upper limit is dropped.
  for (std::string_view a : ancestors) {
    const auto found = std::find_if(assigned.begin(), assigned.end(), [&](const auto& e) { return e.first == a; });
    if (found != assigned.end()) {
      anchor = found->second;
      break;
    }
  }
  std::vector<std::int32_t> below;
  std::vector<std::int32_t> unrelated;
  std::vector<bool> held(parents.size(), false);
  // Each assigned bone is marked as held, including the row's own. Ancestor joints go into neither
  // list: only the anchor limits the choice from above, and calling ancestors unrelated would rule
  // out every bone beneath them.
  for (const auto& [entryName, bone] : assigned) {
    // collect skipped negative bones, so the cast cannot wrap; a bone beyond the hierarchy has no
    // flag to set.
    if (static_cast<std::size_t>(bone) < held.size()) held[static_cast<std::size_t>(bone)] = true;
    if (JointTables::HasAncestor(entryName, name)) {
      below.push_back(bone);
    } else if (std::find(ancestors.begin(), ancestors.end(), entryName) == ancestors.end()) {
      unrelated.push_back(bone);
    }
  }

  std::vector<bool> allowed(parents.size(), false);
  for (std::int32_t b = 0; b < static_cast<std::int32_t>(parents.size()); ++b) {
    if (held[static_cast<std::size_t>(b)]) continue;
    if (anchor >= 0 && !IsBelow(b, anchor, parents)) continue;
    // The candidate must lie above every descendant joint's bone. With no such joints the test
    // passes for every bone.
    if (!std::all_of(below.begin(), below.end(), [&](std::int32_t d) { return IsBelow(d, b, parents); })) continue;
    // Checked in both directions, so the row cannot take a bone on the same line as an unrelated
    // joint's bone, whether above or below it.
    if (std::any_of(unrelated.begin(), unrelated.end(),
                    [&](std::int32_t u) { return IsBelow(b, u, parents) || IsBelow(u, b, parents); })) {
      continue;
    }
    allowed[static_cast<std::size_t>(b)] = true;
  }
  return allowed;
}

}  // namespace appweave
