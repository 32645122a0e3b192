#pragma once

// Log lines of the foundation library's own components, routed to the engine's log so that they
// reach the same sink (and test capture) as the rest of the application. Thread-safe.

#include <string>

namespace appweave::internal {

void LogInfo(const std::string& message);
void LogWarning(const std::string& message);
void LogError(const std::string& message);

}  // namespace appweave::internal
