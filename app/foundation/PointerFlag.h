// `PointerFlag`: a behaviour that keeps one flag, set and cleared by two pointer-event handlers
// (wired by the UI to the pointer's enter and exit of the element). Main thread only.
#pragma once

#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/gui/PointerEventData.h"

namespace appweave {

class PointerFlag : public engine::MonoBehaviour {
 public:
  PointerFlag() = default;
  PointerFlag(const PointerFlag& other) = default;

  bool Engaged = false;

  void OnEngage(const engine::PointerEventData& /*eventData*/) { Engaged = true; }
  void OnDisengage(const engine::PointerEventData& /*eventData*/) { Engaged = false; }
};

}  // namespace appweave
