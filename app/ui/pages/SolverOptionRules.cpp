/*
 * Mirrors one flag of a definition's solver data onto a toggle and offers a copying way to change
 * it. WatchSelection observes a pair of definition and lock state and passes each pair it is given
 * to ApplyState, which reads the flag through OptionFlag.
 */
#include "app/ui/pages/SolverOptionRules.h"

#include <utility>

#include "app/foundation/ValueWatch.h"
#include "app/ui/pages/PageTexts.h"

namespace appweave::ui::SolverOptionRules {

bool OptionFlag(const SkeletonDefinitionA& definition) {
  const std::shared_ptr<SolverDataC>& data = definition.Data();
  return data && data->ChainStage && data->ChainStage->Enabled;
}

std::shared_ptr<SkeletonDefinitionA> WithOptionFlag(const SkeletonDefinitionA& definition, bool value) {
  const std::shared_ptr<SkeletonDefinitionA> copy = SkeletonDefinitionA::Create(&definition);
  if (!copy || !copy->Data()) return nullptr;
  SolverDataC& data = *copy->Data();
  // A definition without this record reads as false, so the copy gets one before the flag can be
  // stored.
  if (!data.ChainStage) data.ChainStage = std::make_shared<SolverDataCChainStage>();
  data.ChainStage->Enabled = value;
  return copy;
}

void ApplyState(engine::Toggle& toggle, const SkeletonDefinitionA* definition, bool locked) {
  if (definition == nullptr) return;
  toggle.SetValueWithoutNotify(OptionFlag(*definition));
  const bool newer = definition->PrefersGeneration2();
  toggle.SetEnabled(!newer && !locked);
  // The class and both tooltips follow the generation alone: a first-generation definition with
  // locked true is disabled but keeps the ordinary label tooltip.
  toggle.EnableInClassList(PageTexts::kSolverOptionLockedClass, newer);
  toggle.tooltip = newer ? std::string(PageTexts::kSolverOptionLockedTooltip) : std::string();
  engine::Label& label = toggle.labelElement();
  label.tooltip = newer ? std::string() : std::string(PageTexts::kSolverOptionLabelTooltip);
  label.AddToClassList(PageTexts::kSolverOptionLabelClass);
}

void WatchSelection(engine::Toggle& toggle, engine::MonoBehaviour& host, DefinitionGetter getter,
                    std::function<bool()> locked) {
  // Held weakly, so a change reported after the toggle is gone does nothing instead of using a
  // dangling reference.
  std::weak_ptr<engine::VisualElement> weak = toggle.weak_from_this();
  using Watched = std::pair<std::shared_ptr<SkeletonDefinitionA>, bool>;
  host.StartCoroutine(ValueWatch::Observe(
      [getter = std::move(getter), locked = std::move(locked)] {
        return Watched(getter ? getter() : nullptr, locked ? locked() : false);
      },
      [weak](const Watched& watched) {
        if (const auto element = weak.lock()) {
          ApplyState(static_cast<engine::Toggle&>(*element), watched.first.get(), watched.second);
        }
      }));
}

}  // namespace appweave::ui::SolverOptionRules
