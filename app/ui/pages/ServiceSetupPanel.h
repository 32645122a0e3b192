// `ServiceSetupPanel`: the page between a request for the working pages and the page shown. When
// no tracking service is set up, or the request (PageTracker's pending sub-page index 1) asks for
// the set-up again, it runs the guided service set-up in the GuidedFlowPanel on its own object;
// once a service is set up it reports the page that the request and the service flags select.
// Each request is consumed once: the pending index is read and cleared at start. Main thread only.
#pragma once

#include <cstdint>
#include <memory>

#include "app/ui/framework/UiPagePanel.h"
#include "platform/engine/base/IEnumerator.h"

namespace appweave::ui {

class ServiceSetupPanel : public UiPagePanel {
 public:
  // Handed to the set-up flow, which does not use it.
  const void* FlowFirstValue = nullptr;
  // The object the connection test's temporary subscribers belong to, held weakly: it may be this
  // page itself, which must not keep itself alive.
  std::weak_ptr<engine::MonoBehaviour> HostComponent;

  // The run's values: the pending index taken at start and whether a service is set up.
  std::int32_t RequestedIndex() const { return requestedIndex_; }
  bool SetUpFlag() const { return setUp_; }

  void OnFlowFinished(bool setUp) { setUp_ = setUp; }

 protected:
  void Start() override;

 private:
  static engine::IEnumerator PageRoutine(ServiceSetupPanel* page);
  std::int32_t requestedIndex_ = 0;
  bool setUp_ = false;
};

}  // namespace appweave::ui
