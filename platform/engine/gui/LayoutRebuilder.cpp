#include "platform/engine/gui/LayoutRebuilder.h"

namespace engine {
namespace {

std::vector<std::int64_t>& Log() {
  static std::vector<std::int64_t> log;
  return log;
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(const Ref<RectTransform>& rect) {
  const std::int64_t id = rect->GetInstanceID();
  auto& log = Log();
  // The player rebuilds every frame for as long as it runs; only the newest entries are kept.
  if (log.size() >= LayoutRebuilder::kRebuildLogCapacity) {
    log.erase(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(log.size() / 2));
  }
  log.push_back(id);
}

const std::vector<std::int64_t>& LayoutRebuilder::RebuildLog() { return Log(); }
void LayoutRebuilder::ClearRebuildLog() { Log().clear(); }

}  // namespace engine
