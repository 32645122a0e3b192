// The take details' solver option toggle: it shows the option flag of the selected take's avatar
// definition, read from the set-up the avatar's record stores (once per stored text, so the
// toggle's watcher sees one object until the text changes). A change is reported; with a
// definition, a copy of it gets the new flag and becomes the avatar's stored set-up, and the
// workspace is saved. The definition read before is never changed in place: whoever holds it
// keeps the old flag.
#include <memory>
#include <string>

#include "app/core/JsonStore.h"
#include "app/core/StoredAvatarDefinition.h"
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
  TakeDetailsSection* self = this;
  ui::SolverOptionRules::WatchSelection(*OptionToggle, page, [self] { return self->GetTakeDefinition(); },
                                        [] { return false; });
  OptionToggle->RegisterValueChangedCallback(
      [self](engine::ChangeEvent<bool>& event) { self->OnOptionToggled(event.previousValue, event.newValue); });
}

std::shared_ptr<SkeletonDefinitionA> TakeDetailsSection::GetTakeDefinition() {
  const std::shared_ptr<TakeRecord> take = TakeEditorPanel::GetSelectedTake();
  const std::shared_ptr<AvatarDescriptorRecord> avatar = take ? take->AvatarSnapshot : nullptr;
  if (!avatar) return nullptr;
  if (avatar != definitionAvatar_ || avatar->definitionJson != definitionText_) {
    definitionAvatar_ = avatar;
    definitionText_ = avatar->definitionJson;
    definition_ = StoredAvatarDefinition::Read(*avatar);
  }
  return definition_;
}

void TakeDetailsSection::OnOptionToggled(bool previous, bool value) {
  Telemetry::Send(E::kCategory, E::kChanged,
                  {{std::string(T::kKeySetting), std::string(T::kSolverOptionToggle)},
                   {std::string(T::kKeyPrevious), previous},
                   {std::string(T::kKeyValue), value}});
  const std::shared_ptr<SkeletonDefinitionA> current = GetTakeDefinition();
  if (!current) return;
  // A definition read from a stored set-up always has solver data.
  const std::shared_ptr<SkeletonDefinitionA> copy = ui::SolverOptionRules::WithOptionFlag(*current, value);
  if (!copy) return;
  StoredAvatarDefinition::Store(*definitionAvatar_, *copy);
  definitionText_ = definitionAvatar_->definitionJson;
  definition_ = copy;
  if (Holder) JsonStore::Save(*Holder);
}

}  // namespace appweave::browser
