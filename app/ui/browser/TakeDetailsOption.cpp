// The take details' solver option toggle: it shows the option flag of the selected take's avatar
// definition. The avatars this workspace stores carry no solver definition of their own, so the
// toggle has none to show and a change has nothing to write: it is reported, and the stored
// avatar and workspace stay as they are.
#include <memory>
#include <string>

#include "app/core/seams/TelemetrySeam.h"
#include "app/ui/browser/TakeDetailsSection.h"
#include "app/ui/browser/TakeEditorEvents.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/SolverOptionRules.h"

namespace appweave::browser {

namespace T = TakeEditorTexts;
namespace E = TakeEditorEvents;

void TakeDetailsSection::BindOptionToggle(TakeEditorPanel& page) {
  OptionToggle = &ui::ElementQuery::Require<engine::Toggle>(*Section, T::kSolverOptionToggle);
  ui::SolverOptionRules::WatchSelection(*OptionToggle, page, [] { return std::shared_ptr<SkeletonDefinitionA>(); },
                                        [] { return false; });
  TakeDetailsSection* self = this;
  OptionToggle->RegisterValueChangedCallback(
      [self](engine::ChangeEvent<bool>& event) { self->OnOptionToggled(event.previousValue, event.newValue); });
}

void TakeDetailsSection::OnOptionToggled(bool previous, bool value) {
  Telemetry::Send(E::kCategory, E::kChanged,
                  {{std::string(T::kKeySetting), std::string(T::kSolverOptionToggle)},
                   {std::string(T::kKeyPrevious), previous},
                   {std::string(T::kKeyValue), value}});
}

}  // namespace appweave::browser
