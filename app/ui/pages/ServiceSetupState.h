// `ServiceSetupState`: what one run of the guided service set-up shares with its handlers and its
// sub-routines: the flags of the run, the candidate services (host, name), the elements of the
// set-up step, and the operations that test one candidate end to end (TryConnect: identity and
// version over HTTP, a confirmed setting, then the three live streams for up to 5 s, the user's
// confirmation and the switch of the application to it) and run one request step (RunStep).
//
// Hosts are data: a candidate host enters an endpoint, a subscriber or an address only when it is
// an IP literal or a host name (ServiceHostText); service names are shown escaped. Every routine
// that RunStep still holds is dropped (disposed) on any exit; a connection attempt stops its
// subscribers (threads joined) and its spinner on every path (end, stop, dispose, exception).
// Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/PrimaryServiceEndpoint.h"
#include "platform/engine/base/Coroutine.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::ui {

class GuidedFlowPanel;

// An element a clean-up may outlive (the page's document dropped before the routine): null once
// the element is gone.
template <class E = engine::VisualElement>
class WeakElement {
 public:
  WeakElement(E* element) {
    if (element != nullptr) weak_ = element->weak_from_this();
  }
  E* Get() const {
    const auto held = weak_.lock();
    return held ? static_cast<E*>(held.get()) : nullptr;
  }

 private:
  std::weak_ptr<engine::VisualElement> weak_;
};

struct ServiceCandidate {
  std::string Host;
  std::optional<std::string> Name;  // none: answered the discovery but not the service request
};

class ServiceSetupState : public std::enable_shared_from_this<ServiceSetupState> {
 public:
  explicit ServiceSetupState(GuidedFlowPanel& panel) : Panel(&panel) {}

  // ---- flags ----
  bool Done = false;
  bool Cancelled = false;
  bool Busy = false;
  bool Leave = false;
  bool Failed = false;
  bool AppUpdateChosen = false;
  bool WasConfigured = false;
  // The service counted as set up is the one an earlier run stored (this run has not connected).
  bool FromEarlierRun = false;

  // ---- texts and values ----
  std::vector<ServiceCandidate> Candidates;
  std::string ConfiguredName;
  std::string StoredHost;
  std::string LastHost;
  std::string Link;
  engine::VisualElement* Choice = nullptr;
  // The flow's host component, held weakly: it is usually the panel's own object, and the panel
  // holds this state, so a strong reference would keep both alive for ever.
  std::weak_ptr<engine::MonoBehaviour> HostComponent;
  // The outcome of the setting confirmation of the latest attempt.
  bool RequestOutcome = false;
  // Messages the latest stream test counted (auxiliary, object frames, camera images).
  std::array<std::int32_t, 3> StreamCounts{0, 0, 0};
  // Stream tests running now (0 or 1): their subscribers are alive.
  std::int32_t LiveStreamTests = 0;

  // ---- the set-up step's elements ----
  GuidedFlowPanel* Panel = nullptr;
  engine::Button* StatusLabel = nullptr;
  engine::VisualElement* Spinner = nullptr;
  engine::VisualElement* SecondarySpinner = nullptr;
  engine::VisualElement* ServiceList = nullptr;
  engine::VisualElement* ListHeader = nullptr;
  engine::VisualElement* ListExtra = nullptr;
  engine::Button* KeepButton = nullptr;
  engine::Button* ErrorPanel = nullptr;
  engine::TextElement* ErrorLabel = nullptr;
  engine::VisualElement* ErrorExtraA = nullptr;
  engine::Button* ErrorExtraB = nullptr;
  engine::Button* ActionButton = nullptr;
  engine::VisualElement* MismatchPanel = nullptr;
  engine::TextElement* MismatchLabel = nullptr;
  engine::VisualElement* SuccessPanel = nullptr;
  engine::TextElement* ResultLabel = nullptr;
  engine::Button* AcceptButton = nullptr;
  engine::Button* DeclineButton = nullptr;

  // Finds the elements of both panes of section 1 (InvalidDataError naming a missing one).
  void FindElements();

  // ---- operations ----
  engine::IEnumerator TryConnect(std::int32_t index);
  engine::IEnumerator RunStep(engine::IEnumerator routine);
  void ApplyService(const std::string& host, const PrimaryServiceEndpoint& reply);
  // Takes the reply's service as this run's connected one: the endpoint values and the set-up
  // flags of a fresh connection.
  void AdoptService(const PrimaryServiceEndpoint& reply);
  void ShowServiceList();
  void ShowError(const std::string& message);
  void Finish();
  void FinishAndLeave();
  void OnCloseClicked();
  void OnDismissed();
  void OnElementClicked(engine::VisualElement& element);
  std::string GetStepEventText() const;
  std::string GetLinkEventText() const;
  void OpenLink();
  void OpenServicePage();
  void SpinPrimary();
  void SpinSecondary();
  bool IsNotCancelled() const { return !Cancelled; }
};

}  // namespace appweave::ui
