/*
 * Keeps one process-wide reader function; Read calls it afresh every time instead of caching its
 * answer, so a changed setting shows at the next read.
 */
#include "app/solver_gen2/seams/SwapPairSetting.h"

#include <utility>

namespace appweave {
namespace {

std::function<bool()>& Slot() {
  static std::function<bool()> reader;
  return reader;
}

}  // namespace

void SwapPairSetting::Install(std::function<bool()> reader) { Slot() = std::move(reader); }

bool SwapPairSetting::IsInstalled() { return static_cast<bool>(Slot()); }

bool SwapPairSetting::Read() {
  const auto& reader = Slot();
  return reader ? reader() : false;
}

}  // namespace appweave
