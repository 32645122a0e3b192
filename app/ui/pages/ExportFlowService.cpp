/*
 * Starts nothing itself: it makes a new shared ExportFlow for the asking page and returns that
 * flow's unstarted routine, which receives the shared pointer along with the moved arguments.
 */
#include "app/ui/pages/ExportFlowService.h"

#include <utility>

#include "app/ui/pages/ExportFlow.h"

namespace appweave::ui {

engine::IEnumerator ExportFlowService::ExportRoutine(UiPagePanel& owner, std::vector<std::shared_ptr<TakeRecord>> takes,
                                                     engine::Ref<PlatformVariantSet> variants,
                                                     SettingsDataSubsection options) {
  return ExportFlow::ExportRoutine(std::make_shared<ExportFlow>(owner), std::move(takes), std::move(variants),
                                   std::move(options));
}

}  // namespace appweave::ui
