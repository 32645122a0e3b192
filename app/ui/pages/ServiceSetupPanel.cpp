#include "app/ui/pages/ServiceSetupPanel.h"

#include <functional>

#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/foundation/Errors.h"
#include "app/ui/framework/CustomFieldElement.h"
#include "app/ui/pages/GuidedFlowPanel.h"

namespace appweave::ui {

void ServiceSetupPanel::Start() {
  UiPagePanel::Start();
  SetupPageButtons();
  if (auto* control = dynamic_cast<CustomFieldElement*>(GetPageControl())) control->ClearIndicators();
  StartPageFlow();
  requestedIndex_ = PageTracker::SubPage;
  PageTracker::SubPage = 0;
  StartCoroutine(PageRoutine(this));
}

engine::IEnumerator ServiceSetupPanel::PageRoutine(ServiceSetupPanel* page) {
  page->setUp_ = AppState::NavigationFlags.A;
  if (!page->setUp_ || page->requestedIndex_ == 1) {
    const auto flow = page->gameObject()->GetComponent<GuidedFlowPanel>();
    if (!flow) throw InvalidDataError("ServiceSetupPanel: \"" + page->gameObject()->name() + "\" has no guided flow panel");
    // The callback is named, not a lambda inside the co_yield expression: GCC 12 destroys such a
    // temporary twice.
    const std::function<void(bool)> onFinished = [page](bool setUp) { page->OnFlowFinished(setUp); };
    co_yield flow->ServiceSetupFlow(page->FlowFirstValue, engine::Ref<engine::MonoBehaviour>(page->HostComponent.lock()),
                                    onFinished);
  }
  // A flow that ended without a service has reported its own page.
  if (!page->setUp_) co_return;
  const NavigationFlagSet flags = AppState::NavigationFlags;
  PageTracker::SetPage(PageTracker::GetPageName(page->requestedIndex_, flags.A, flags.B, flags.C));
}

}  // namespace appweave::ui
