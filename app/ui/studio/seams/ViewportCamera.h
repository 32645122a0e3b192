// What the studio uses of one of its 3D views (built by the studio's other half): the view's
// layer and stage, its character's solver host, picking, hover and selection markers, projection
// and framing. FakeViewportCamera records every call for the tests. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Quaternion.h"
#include "platform/engine/math/Vector3.h"

namespace appweave {

class ISkeletonDefinitionA;
class SolverDataC;

class ViewportCamera {
 public:
  using OrthographicHandler = std::function<void(bool)>;

  virtual ~ViewportCamera() = default;

  // The scene layer and the world position at which the view's characters stand.
  virtual std::int32_t SceneLayer() const = 0;
  virtual engine::Vector3 StagePosition() const = 0;

  // The view character's solver host takes the solver data.
  virtual void ApplySolverData(const std::shared_ptr<SolverDataC>& data) = 0;
  // Index of the object under the pointer, -1 for none (or while dragging / not interactive).
  virtual std::int32_t PickObjectUnderPointer() = 0;
  // Stores and marks the hovered object when it differs from the stored one.
  virtual void HoverObject(std::int32_t index, bool flag) = 0;
  virtual void SelectObject(std::int32_t index, bool flag) = 0;
  virtual void MarkObjects(const std::vector<std::int32_t>& ids) = 0;
  virtual void SetChainHighlight(std::int32_t head, const std::vector<std::int32_t>& rest) = 0;
  virtual void SetInteractive(bool interactive) = 0;
  virtual void SetObjectFlags(const std::vector<bool>& flags) = 0;
  virtual void SetActive(bool active) = 0;
  virtual bool IsOrthographic() const = 0;
  // Switches the projection and raises the orthographic-changed handlers with the new state.
  virtual void SetOrthographic(bool orthographic) = 0;
  virtual int AddOrthographicChanged(OrthographicHandler handler) = 0;
  virtual void RemoveOrthographicChanged(int id) = 0;
  // Poses the view character from one local matrix per bone (nothing when the counts differ).
  virtual void PoseFromLocalMatrices(const std::vector<engine::Matrix4x4>& matrices) = 0;
  virtual void SetTarget(engine::Vector3 point) = 0;
  virtual void FrameBounds(engine::Vector3 centre, engine::Vector3 size) = 0;
  virtual void Redraw() = 0;
  // An unstarted routine that turns the view to object index; the caller starts it.
  virtual engine::IEnumerator CreateFocusRoutine(std::int32_t index) = 0;
  // The point the view turns around (where SetTarget or framing last put it).
  virtual engine::Vector3 CurrentTarget() const = 0;
  // The local position and rotation of every bone of the view's character, in bone order; the
  // lists are refilled (their capacity is kept).
  virtual void ReadLocalPose(std::vector<engine::Vector3>& positions,
                             std::vector<engine::Quaternion>& rotations) const = 0;
  // Binds the view character's solver to the definition; false when it is not ready afterwards.
  virtual bool BindDefinition(const std::shared_ptr<ISkeletonDefinitionA>& definition) = 0;
};

}  // namespace appweave
