// The pages' answer to the framework's export-flow seam: each routine it makes is one ExportFlow
// run on the asking page, with the take exporter. InstallPageServices installs it. Main thread
// only.
#pragma once

#include "app/ui/framework/seams/ExportFlow.h"

namespace appweave::ui {

class ExportFlowService final : public IExportFlow {
 public:
  engine::IEnumerator ExportRoutine(UiPagePanel& owner, std::vector<std::shared_ptr<TakeRecord>> takes,
                                    engine::Ref<PlatformVariantSet> variants, SettingsDataSubsection options) override;
};

}  // namespace appweave::ui
