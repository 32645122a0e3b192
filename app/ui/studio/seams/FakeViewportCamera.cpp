/*
 * Operations count themselves by name and then store their arguments, overwriting the previous
 * ones, so a test sees the last state and the number of calls. Only focus requests pile up in a
 * list. The projection is the one change that also calls out, to the handlers registered for it.
 */
#include "app/ui/studio/seams/FakeViewportCamera.h"

namespace appweave {

void FakeViewportCamera::ApplySolverData(const std::shared_ptr<SolverDataC>& data) {
  Count("ApplySolverData");
  solverData = data;
}

std::int32_t FakeViewportCamera::PickObjectUnderPointer() {
  Count("PickObjectUnderPointer");
  return pickResult;
}

void FakeViewportCamera::HoverObject(std::int32_t index, bool) {
  // Hovering the object already hovered neither counts nor changes anything, so the count shows
  // real changes of hover.
  if (index == hovered) return;
  Count("HoverObject");
  hovered = index;
}

void FakeViewportCamera::SelectObject(std::int32_t index, bool) {
  Count("SelectObject");
  selected = index;
}

void FakeViewportCamera::MarkObjects(const std::vector<std::int32_t>& ids) {
  Count("MarkObjects");
  marked = ids;
}

void FakeViewportCamera::SetChainHighlight(std::int32_t head, const std::vector<std::int32_t>& rest) {
  Count("SetChainHighlight");
  chainHead = head;
  chainRest = rest;
}

void FakeViewportCamera::SetInteractive(bool value) {
  Count("SetInteractive");
  interactive = value;
}

void FakeViewportCamera::SetObjectFlags(const std::vector<bool>& flags) {
  Count("SetObjectFlags");
  objectFlags = flags;
}

void FakeViewportCamera::SetActive(bool value) {
  Count("SetActive");
  active = value;
}

void FakeViewportCamera::SetOrthographic(bool value) {
  // The new value is stored before the handlers run, so one that asks IsOrthographic sees it. They
  // run even when the value is unchanged, in order of registration, and one removed by an earlier
  // handler during this round is still called.
  Count("SetOrthographic");
  orthographic = value;
  // A copy, so that a handler may unsubscribe while it runs.
  const auto handlers = orthographicHandlers_;
  for (const auto& [id, handler] : handlers) handler(value);
}

int FakeViewportCamera::AddOrthographicChanged(OrthographicHandler handler) {
  // Ids start at 1 and are not reused after a removal, so an old id cannot remove a newer handler.
  const int id = nextHandlerId_++;
  orthographicHandlers_[id] = std::move(handler);
  return id;
}

void FakeViewportCamera::RemoveOrthographicChanged(int id) { orthographicHandlers_.erase(id); }

void FakeViewportCamera::PoseFromLocalMatrices(const std::vector<engine::Matrix4x4>& matrices) {
  Count("PoseFromLocalMatrices");
  localMatrices = matrices;
}

void FakeViewportCamera::SetTarget(engine::Vector3 point) {
  Count("SetTarget");
  target = point;
}

void FakeViewportCamera::FrameBounds(engine::Vector3 centre, engine::Vector3 size) {
  Count("FrameBounds");
  boundsCentre = centre;
  boundsSize = size;
  target = centre;  // framing turns the view around the box's centre, as the real view does
}

void FakeViewportCamera::Redraw() { Count("Redraw"); }

engine::IEnumerator FakeViewportCamera::CreateFocusRoutine(std::int32_t index) {
  Count("CreateFocusRoutine");
  focused.push_back(index);
  return engine::IEnumerator();
}

void FakeViewportCamera::ReadLocalPose(std::vector<engine::Vector3>& positions,
                                       std::vector<engine::Quaternion>& rotations) const {
  // Replaces whatever the caller's vectors held; the two lists are set separately and may differ
  // in length.
  positions.assign(posePositions.begin(), posePositions.end());
  rotations.assign(poseRotations.begin(), poseRotations.end());
}

bool FakeViewportCamera::BindDefinition(const std::shared_ptr<ISkeletonDefinitionA>& definition) {
  Count("BindDefinition");
  boundDefinition = definition;
  return bindResult;
}

void FakeViewportCamera::Count(std::string_view name) {
  // The map's transparent comparison lets find take the view directly; a string is built only for
  // a name's first call.
  const auto found = calls_.find(name);
  if (found != calls_.end()) {
    ++found->second;
  } else {
    calls_.emplace(std::string(name), 1);
  }
}

int FakeViewportCamera::Calls(std::string_view name) const {
  // Looks up without inserting, so a name that was not counted, or is misspelled, gives 0.
  const auto found = calls_.find(name);
  return found == calls_.end() ? 0 : found->second;
}

}  // namespace appweave
