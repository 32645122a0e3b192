/*
 * Keeps two pieces of process-wide state in function-local statics, built on first use: the
 * closing handlers with their once-only flag, and the account client's slot. Add and Remove edit
 * the handler list, Raise walks a copy of it, and Reset re-arms the flag.
 */
#include "app/core/seams/StudioSeams.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace appweave {

namespace {

struct ClosingHandlers {
  int NextId = 1;
  bool Raised = false;
  std::vector<std::pair<int, std::function<void()>>> Handlers;
};

ClosingHandlers& Closing() {
  static ClosingHandlers handlers;
  return handlers;
}

}  // namespace

namespace TelemetryClosing {

int Add(std::function<void()> handler) {
  ClosingHandlers& state = Closing();
  const int id = state.NextId++;
  state.Handlers.emplace_back(id, std::move(handler));
  return id;
}

void Remove(int id) { std::erase_if(Closing().Handlers, [id](const auto& entry) { return entry.first == id; }); }

void Raise() {
  ClosingHandlers& state = Closing();
  if (state.Raised) return;
  // Set before any handler runs, so a handler that calls Raise again returns at once instead of
  // recursing.
  state.Raised = true;
  // A handler may remove itself (or others) while running: call a copy, skipping removed ones.
  const auto handlers = state.Handlers;
  for (const auto& registered : handlers) {
    const auto id = registered.first;
    const bool stillRegistered = std::any_of(state.Handlers.begin(), state.Handlers.end(),
                                             [id](const auto& entry) { return entry.first == id; });
    if (stillRegistered && registered.second) registered.second();
  }
}

void Reset() {
  ClosingHandlers& state = Closing();
  // NextId keeps counting, so an id from before the reset cannot remove a later handler.
  state.Handlers.clear();
  state.Raised = false;
}

}  // namespace TelemetryClosing

namespace StudioServices {
std::shared_ptr<IWebApiClient>& AccountClient() {
  static std::shared_ptr<IWebApiClient> client;
  return client;
}
}  // namespace StudioServices

}  // namespace appweave
