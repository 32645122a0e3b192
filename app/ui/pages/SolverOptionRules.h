// `SolverOptionRules`: binds a toggle to the solver option of the character selected in a view:
// a watcher on the host sets the toggle's value (without a change event), its enabled state, class
// and tooltips from the selected definition whenever the selection changes. Only first-generation
// definitions may change the option; a definition that prefers the second generation shows it
// locked. Writing the option when the user flips the toggle is the view's own handler.
// Main thread only.
#pragma once

#include <functional>
#include <memory>

#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::ui::SolverOptionRules {

using DefinitionGetter = std::function<std::shared_ptr<SkeletonDefinitionA>()>;

// The option flag of a definition: the enabled flag of its solver data's chain-stage record
// (false when it has no solver data).
bool OptionFlag(const SkeletonDefinitionA& definition);
// A copy of definition whose option flag is value (definition itself is never changed: whoever
// holds it keeps the old flag); null when the definition has no solver data.
std::shared_ptr<SkeletonDefinitionA> WithOptionFlag(const SkeletonDefinitionA& definition, bool value);
// Applies definition to toggle; nothing for a null definition. locked also disables the toggle.
void ApplyState(engine::Toggle& toggle, const SkeletonDefinitionA* definition, bool locked = false);
// Starts on host the watcher of getter's definition (and of locked, when given).
void WatchSelection(engine::Toggle& toggle, engine::MonoBehaviour& host, DefinitionGetter getter,
                    std::function<bool()> locked = nullptr);

}  // namespace appweave::ui::SolverOptionRules
