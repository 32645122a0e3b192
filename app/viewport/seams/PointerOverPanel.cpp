/*
 * Holds one replaceable callback in a function-local static, created on first use, and asks it
 * anew on every query.
 */
#include "app/viewport/seams/PointerOverPanel.h"

#include <utility>

namespace appweave::PointerOverPanel {

namespace {
std::function<bool()>& Tracker() {
  static std::function<bool()> tracker;
  return tracker;
}
}  // namespace

bool IsOverPanel() { return Tracker() ? Tracker()() : false; }

void Install(std::function<bool()> tracker) { Tracker() = std::move(tracker); }

}  // namespace appweave::PointerOverPanel
