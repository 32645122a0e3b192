// What the pages use of the export flow (the export library implements it): one routine that
// asks for the destination, exports whole takes in the options' format and reports the result.
// The implementing library installs it at start-up through ExportFlowSeam; tests install fakes.
// Main thread only.
#pragma once

#include <memory>
#include <vector>

#include "app/avatar/seams/SeamRegistry.h"
#include "app/core/AppSettings.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/Ref.h"

namespace appweave {
class PlatformVariantSet;
class TakeRecord;
}  // namespace appweave

namespace appweave::ui {

class UiPagePanel;

class IExportFlow {
 public:
  static constexpr const char* kSeamName = "export flow";
  virtual ~IExportFlow() = default;
  // Unstarted routine exporting the takes for owner's page with the set-up's variants (may be
  // empty) and a copy of the options as they are when it is made.
  virtual engine::IEnumerator ExportRoutine(UiPagePanel& owner, std::vector<std::shared_ptr<TakeRecord>> takes,
                                            engine::Ref<PlatformVariantSet> variants,
                                            SettingsDataSubsection options) = 0;
};

using ExportFlowSeam = SeamRegistry<IExportFlow>;

}  // namespace appweave::ui
