// `GuidedFlowPanel`: runs the guided flows in the footer of the page on its scene object (the
// service set-up, the video guide, the object guide). It owns no document: it looks up the footer
// root inside the page frame's footer of the object's UiPagePanel, with its bar of four buttons,
// five sections and the step markers, afresh on every call. The flows are routines the callers
// yield or start; only one is meant to use the footer at a time.
//
// A footer element a document lacks is an InvalidDataError naming it (never a null to
// dereference); it ends the routine that looked it up. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/ui/framework/UiPagePanel.h"
#include "app/tracking/ServerDiscovery.h"
#include "app/ui/framework/UiPanelBase.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/VideoPlayer.h"
#include "platform/engine/ui/Button.h"

namespace engine {
class Camera;
}

namespace appweave::ui {

class GuidedFlowPanel : public UiPanelBase {
 public:
  // Assigned in the scene; played by the video guide.
  std::vector<engine::Ref<engine::VideoPlayer>> VideoPlayers;
  // The open flow's current step and its shown markers.
  std::int32_t StepIndex = 0;
  std::vector<engine::VisualElement*> StepMarkers;
  // Where the set-up flow's discovery sends its query and listens (the network's multicast DNS
  // unless a test aims it at a responder of its own).
  ServerDiscoverySocketOptions DiscoveryOptions;
  // The state of the running (or last) service set-up, for those who watch it.
  std::shared_ptr<class ServiceSetupState> CurrentSetup;

  // The panel as a reference its routines are started on.
  engine::Ref<engine::MonoBehaviour> Self() const { return SelfAs<engine::MonoBehaviour>(); }

  // ---- lookups (afresh on each call) ----
  UiPagePanel& GetPagePanel();
  engine::VisualElement& GetFooterRoot();
  engine::VisualElement& GetButtonBar();
  engine::Button& GetBarButton1();
  engine::Button& GetBarButton2();
  engine::Button& GetBarButton3();
  engine::Button& GetBarButton4();
  engine::VisualElement& GetSection1();
  engine::VisualElement& GetSection2();
  engine::VisualElement& GetSection4();
  engine::VisualElement& GetSection5();
  std::array<engine::VisualElement*, 5> GetSections();
  bool IsPageContentShown();

  // ---- steps ----
  // Shows the first count markers, hides the rest; returns the shown ones. Throws
  // IndexError for a count below 0 or above the number of markers.
  std::vector<engine::VisualElement*> ShowStepMarkers(std::int32_t count);
  // The active class on the element at index, off on every other.
  static void MarkActiveElement(const std::vector<engine::VisualElement*>& elements, std::int32_t index);
  // Marks StepMarkers[StepIndex] and slides content to left = -100 % × StepIndex; the content's
  // step pages other than the one at StepIndex are hidden, so none of their controls lies cut at
  // the footer's edge or takes the focus.
  void SlideToStep(engine::VisualElement& content);
  // Every section's inline left and top back to the sheets.
  void ResetSectionOffsets();

  // ---- flows (unstarted routines) ----
  // Opens the footer with section at step with count markers; ends once the page content shows
  // and the page panel's routine has run.
  engine::IEnumerator OpenFooterRoutine(engine::VisualElement& section, std::int32_t markerCount, std::int32_t step);
  // Hides the footer root.
  engine::IEnumerator CloseFooterRoutine();
  // The guided service set-up; onFinished gets whether a service ended up set up and confirmed.
  // firstValue is not used. The temporary stream subscribers of a connection test live on host.
  engine::IEnumerator ServiceSetupFlow(const void* firstValue, engine::Ref<engine::MonoBehaviour> host,
                                       std::function<void(bool)> onFinished);
  // The video guide: three pages in section 2 while VideoPlayers play looping.
  engine::IEnumerator VideoRoutine();
  // The object guide: target glides in front of camera, four pages in section 5, put back on close.
  engine::IEnumerator PresentObjectFlow(engine::Ref<engine::Camera> camera, engine::Ref<engine::Transform> target);

  // The shared predicates of the flows.
  static bool HasEnoughMessages(std::int32_t aux, std::int32_t frames, std::int32_t images);
};

}  // namespace appweave::ui
