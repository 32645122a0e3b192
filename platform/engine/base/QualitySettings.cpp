/*
 * Holds one process-wide vertical sync count that starts at 0 and is clamped on writing.
 */
#include "platform/engine/base/QualitySettings.h"

#include <algorithm>

namespace engine {

namespace {
int& VSyncCount() {
  static int count = 0;
  return count;
}
}  // namespace

int QualitySettings::vSyncCount() { return VSyncCount(); }

// A count of 7 is stored as 4, and -1 as 0.
void QualitySettings::SetVSyncCount(int count) { VSyncCount() = std::clamp(count, 0, kMaxVSyncCount); }

}  // namespace engine
