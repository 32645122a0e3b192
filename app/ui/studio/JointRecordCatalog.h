// `JointRecordCatalog`: one of the studio's two joint lists (body or fingers). Each row stands for
// one tracked joint of the static tables and holds the avatar bone assigned to it (-1 none); the
// row elements already exist in the studio document, named after the rows, and are found there.
// It also holds the assignment rules: which bones a row may still take, the mirroring of one side
// onto the other and the keypoint-to-bone maps the set-up is built from.
//
// A list built without a container has no row views (rules and measurements only); every row
// operation then only changes the assignments. Callbacks on the row elements are unregistered by
// Dispose (also run by the destructor). Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "app/ui/framework/HandlerList.h"
#include "app/ui/studio/JointTables.h"
#include "app/ui/studio/seams/RecordCatalog.h"
#include "platform/engine/math/Vector3.h"

namespace engine {
class VisualElement;
class Label;
class Button;
}  // namespace engine

namespace appweave {

class SkeletonDefinitionA;

class JointRecordCatalog : public RecordCatalog {
 public:
  // Rows found below container (InvalidDataError when a row or one of its children is missing);
  // assignments from the definition (none without one).
  JointRecordCatalog(engine::VisualElement& container, bool fingers, std::vector<std::string> boneNames,
                     const SkeletonDefinitionA* definition);
  // Without row views: the given assignments (one per row; missing entries are -1).
  JointRecordCatalog(bool fingers, std::vector<std::string> boneNames, std::vector<std::int32_t> assignments = {});
  ~JointRecordCatalog() override;
  JointRecordCatalog(const JointRecordCatalog&) = delete;
  JointRecordCatalog& operator=(const JointRecordCatalog&) = delete;
  // The avatar's bone names, by bone.
  const std::vector<std::string>& BoneNames() const { return boneNames_; }

  // ---- the studio's record-list interface ----
  std::int32_t RecordCount() const override { return static_cast<std::int32_t>(table_->size()); }
  std::string RecordName(std::int32_t index) const override;
  std::string DisplayName(std::int32_t index) const override;
  std::int32_t ObjectOfRecord(std::int32_t index) const override;
  std::int32_t RecordOfObject(std::int32_t object) const override;
  void AssignObject(std::int32_t index, std::int32_t object) override { Assign(index, object); }
  std::map<std::int32_t, std::int32_t> GetCurrentIds() const override { return GetKeypointToBoneMap(); }
  void HoverRecord(std::int32_t index) override { SetHoveredRow(index); }
  void SelectRecord(std::int32_t index) override { SetSelectedRow(index); }
  // The chain the node proposal gives for the row's keypoint (from the chain source), keeping the
  // bones ComputeAllowedBones allows; empty without a chain source.
  std::vector<std::int32_t> RecordChain(std::int32_t index, const RecordCatalog& other,
                                        const std::map<std::int32_t, std::int32_t>& pickedIds) const override;

  // The avatar's bone hierarchy (parent per bone) and rest positions (y up, one frame) RecordChain
  // proposes from.
  void SetChainSource(std::vector<std::int32_t> parents, std::vector<engine::Vector3> positions);

  // ---- list ----
  bool IsFingers() const { return fingers_; }
  const std::vector<JointRecord>& Table() const { return *table_; }
  const std::vector<std::int32_t>& GetAssignments() const { return assignments_; }
  std::int32_t GetKeypointId(std::int32_t row) const;
  void SetHoveredRow(std::int32_t row);
  std::int32_t HoveredRow() const { return hoveredRow_; }
  void SetSelectedRow(std::int32_t row);
  // One reason per row (empty: none): a row with a reason cannot be selected and shows it.
  void SetRowStates(const std::vector<std::string>& reasons);
  // One hint per row (none: no hint): a hinted row keeps working and its title shows the hint.
  void SetHints(const std::vector<std::optional<std::string>>& hints);
  void RefreshRows();
  // Every row holding bone lets it go, then row holds it; BoneAssigned(bone), Changed.
  void Assign(std::int32_t row, std::int32_t bone);
  // Every row holding bone lets it go; Changed when one did.
  void Unassign(std::int32_t bone);
  void SetFromDefinition(const SkeletonDefinitionA& definition);
  // "<assigned> of <rows> assigned".
  std::string GetCountText() const;
  // Whether element is the select button, title or value label of a row.
  bool ContainsElement(const engine::VisualElement& element) const;
  void Dispose();

  // ---- rules ----
  bool HasAssignedFirstSideRows() const;
  std::map<std::int32_t, std::int32_t> GetKeypointToBoneMap() const;
  std::map<std::int32_t, std::int32_t> GetKeypointToBoneMapFrom(const SkeletonDefinitionA& definition) const;
  // Copies the first side's bones onto the second side through mirror (bone -> mirrored bone, -1
  // none); a mirrored bone already held by a first-side or centre row is refused. Returns the
  // number applied and the labels of the refused rows' joints.
  std::pair<std::int32_t, std::vector<std::string>> MirrorFirstSide(std::span<const std::int32_t> mirror);
  // Per bone: whether row may take it, given both lists' assignments and the bone hierarchy: not
  // held by any row, below the nearest assigned ancestor joint's bone, above every assigned
  // descendant joint's bone, and neither above nor below any other assigned bone.
  std::vector<bool> ComputeAllowedBones(std::int32_t row, const RecordCatalog& other,
                                        std::span<const std::int32_t> parents) const;

  // ---- events ----
  HandlerList<std::int32_t> rowActivated;         // a row's select button was clicked
  HandlerList<std::int32_t> assignedBoneClicked;  // a row's title or value: its bone (maybe -1)
  HandlerList<> changed;
  HandlerList<std::int32_t> rowHovered;  // the pointer entered a row; -1 when it left the hovered one
  HandlerList<std::int32_t> boneAssigned;

 private:
  struct RowView {
    std::shared_ptr<engine::VisualElement> root;
    std::shared_ptr<engine::VisualElement> stateElement;
    std::shared_ptr<engine::Label> titleLabel;
    std::shared_ptr<engine::Label> valueLabel;
    std::shared_ptr<engine::Button> clearButton;
    std::shared_ptr<engine::Button> selectButton;
  };

  void BindRow(std::size_t i);
  void OnClear(std::size_t i);
  void OnSelect(std::size_t i);
  std::size_t CheckedRow(std::int32_t row) const;
  const char* ListId() const;

  bool fingers_;
  const std::vector<JointRecord>* table_;
  std::vector<std::string> boneNames_;
  std::vector<RowView> rows_;
  std::vector<std::int32_t> assignments_;
  std::vector<std::function<void()>> cleanupActions_;
  std::int32_t hoveredRow_ = -1;
  std::vector<std::int32_t> chainParents_;
  std::vector<engine::Vector3> chainPositions_;
};

}  // namespace appweave
