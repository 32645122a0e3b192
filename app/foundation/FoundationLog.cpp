/*
 * Forwards each message unchanged to the engine's Debug log at the matching severity, with no
 * filtering or buffering here.
 */
#include "app/foundation/FoundationLog.h"

#include "platform/engine/base/Debug.h"

namespace appweave::internal {

void LogInfo(const std::string& message) { engine::Debug::Log(message); }
void LogWarning(const std::string& message) { engine::Debug::LogWarning(message); }
void LogError(const std::string& message) { engine::Debug::LogError(message); }

}  // namespace appweave::internal
