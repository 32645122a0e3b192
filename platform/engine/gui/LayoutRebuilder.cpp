#include "platform/engine/gui/LayoutRebuilder.h"

namespace engine {
namespace {

std::vector<std::int64_t>& Log() {
  static std::vector<std::int64_t> log;
  return log;
}

}  // namespace

void LayoutRebuilder::ForceRebuildLayoutImmediate(const Ref<RectTransform>& rect) {
  Log().push_back(rect->GetInstanceID());
}

const std::vector<std::int64_t>& LayoutRebuilder::RebuildLog() { return Log(); }
void LayoutRebuilder::ClearRebuildLog() { Log().clear(); }

}  // namespace engine
