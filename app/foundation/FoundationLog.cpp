#include "app/foundation/FoundationLog.h"

#include <cstdio>

namespace appweave::internal {

void LogInfo(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }
void LogWarning(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }
void LogError(const std::string& message) { std::fprintf(stderr, "%s\n", message.c_str()); }

}  // namespace appweave::internal
