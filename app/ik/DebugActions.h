// Deferred debug drawing: parameterless actions recorded during a solve and run later from a
// gizmo pass. Each action holds the values of the solve that recorded it.
#pragma once

#include <functional>
#include <vector>

namespace appweave {

using DebugAction = std::function<void()>;
using DebugActionList = std::vector<DebugAction>;

}  // namespace appweave
