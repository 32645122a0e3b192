// A recording stand-in for a studio 3D view: keeps what it was told (the last solver data, the
// hovered, selected and marked objects, the projection) and counts the calls, and picks the object
// a test sets in `pickResult`.
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "app/ui/studio/seams/ViewportCamera.h"

namespace appweave {

class FakeViewportCamera : public ViewportCamera {
 public:
  std::int32_t SceneLayer() const override { return layer; }
  engine::Vector3 StagePosition() const override { return stage; }
  void ApplySolverData(const std::shared_ptr<SolverDataC>& data) override;
  std::int32_t PickObjectUnderPointer() override;
  void HoverObject(std::int32_t index, bool flag) override;
  void SelectObject(std::int32_t index, bool flag) override;
  void MarkObjects(const std::vector<std::int32_t>& ids) override;
  void SetChainHighlight(std::int32_t head, const std::vector<std::int32_t>& rest) override;
  void SetInteractive(bool value) override;
  void SetObjectFlags(const std::vector<bool>& flags) override;
  void SetActive(bool value) override;
  bool IsOrthographic() const override { return orthographic; }
  void SetOrthographic(bool value) override;
  int AddOrthographicChanged(OrthographicHandler handler) override;
  void RemoveOrthographicChanged(int id) override;
  void PoseFromLocalMatrices(const std::vector<engine::Matrix4x4>& matrices) override;
  void SetTarget(engine::Vector3 point) override;
  void FrameBounds(engine::Vector3 centre, engine::Vector3 size) override;
  void Redraw() override;
  // Records the index; the routine does nothing.
  engine::IEnumerator CreateFocusRoutine(std::int32_t index) override;
  engine::Vector3 CurrentTarget() const override { return target; }
  // Hands out poseRotations and posePositions.
  void ReadLocalPose(std::vector<engine::Vector3>& positions,
                     std::vector<engine::Quaternion>& rotations) const override;
  // Keeps the definition; answers bindResult.
  bool BindDefinition(const std::shared_ptr<ISkeletonDefinitionA>& definition) override;

  // How often each operation ran, by name.
  int Calls(std::string_view name) const;

  std::int32_t layer = 0;
  engine::Vector3 stage;
  std::int32_t pickResult = -1;
  std::shared_ptr<SolverDataC> solverData;
  std::int32_t hovered = -1;
  std::int32_t selected = -1;
  std::vector<std::int32_t> marked;
  std::int32_t chainHead = -1;
  std::vector<std::int32_t> chainRest;
  bool interactive = false;
  std::vector<bool> objectFlags;
  bool active = false;
  bool orthographic = false;
  std::vector<engine::Matrix4x4> localMatrices;
  engine::Vector3 target;
  engine::Vector3 boundsCentre;
  engine::Vector3 boundsSize;
  std::vector<std::int32_t> focused;
  std::vector<engine::Vector3> posePositions;
  std::vector<engine::Quaternion> poseRotations;
  bool bindResult = true;
  std::shared_ptr<ISkeletonDefinitionA> boundDefinition;

 private:
  // Counts without building a text once the name has been seen (the benchmark counts allocations).
  void Count(std::string_view name);

  std::map<std::string, int, std::less<>> calls_;
  std::map<int, OrthographicHandler> orthographicHandlers_;
  int nextHandlerId_ = 1;
};

}  // namespace appweave
