// The main studio panel's handler sets: how a browser page's choice (an item, a file path, a name
// pair) becomes a studio routine. Handlers hold the set weakly: the page that asked owns it.
#include <memory>
#include <utility>

#include "app/ui/studio/MainStudioPanel.h"

namespace appweave {
namespace {

// Opens the item for editing with the set and the data.
void SetItemHandler(ItemHandlerSet& set, const std::shared_ptr<ItemHandlerSet>& owner,
                    std::shared_ptr<StudioRoutines> routines, std::string data) {
  // The handler is stored inside the set, so a strong pointer here would make the set own itself
  // and never be freed. The set and owner arguments must therefore name the same object.
  std::weak_ptr<ItemHandlerSet> weak = owner;
  set.itemHandler = [routines = std::move(routines), weak, data = std::move(data)](
                        const std::shared_ptr<AvatarDescriptor>& item) {
    // The set is locked only when an item is chosen; if its owner has let it go by then, the
    // routine receives a null set.
    return routines->CreateMainInitRoutine(item, weak.lock(), 1, data);
  };
}

void SetPathHandler(ItemHandlerSet& set, std::shared_ptr<StudioRoutines> routines) {
  set.pathHandler = [routines = std::move(routines)](const std::string& text) {
    return routines->CreatePathRoutine(text);
  };
}

// What the import request shares between its handlers and its collecting routine.
struct ImportRequestState {
  std::shared_ptr<StudioRoutines> routines;
  std::vector<StudioRoutines::NamePair> pairs;
  std::int32_t count = 0;
  std::function<void()> onDone;
  engine::YieldItem data;
};

// The names are taken by value because a coroutine keeps its parameters in its own frame;
// references to the handler's arguments could dangle by the time the body runs.
engine::IEnumerator CollectPair(std::shared_ptr<ImportRequestState> state, std::string a, std::string b) {
  state->pairs.emplace_back(std::move(a), std::move(b));
  co_yield state->routines->CreateOverlayHideRoutine();
}

engine::IEnumerator CollectImport(std::shared_ptr<ImportRequestState> state) {
  // The flag lives on the heap because the callback holding it may outlast this routine's frame.
  // It tells a completed import from one that merely ended.
  auto completed = std::make_shared<bool>(false);
  if (!state->pairs.empty()) {
    std::function<void()> markCompleted = [completed] { *completed = true; };
    co_yield state->routines->CreatePairsRoutine(state->pairs, state->count, std::move(markCompleted));
    if (*completed) {
      if (state->onDone) state->onDone();
      co_return;
    }
  }
  // Reached when no pair was collected or the import did not complete; the completed path has
  // already returned, so onDone and data exclude each other.
  co_yield state->data;
}

}  // namespace

std::shared_ptr<ItemHandlerSet> MainStudioPanel::MakeItemHandlers(const MainStudioPanel& panel) {
  auto set = std::make_shared<ItemHandlerSet>();
  SetItemHandler(*set, set, panel.Routines(), std::string());
  return set;
}

std::shared_ptr<ItemHandlerSet> MainStudioPanel::MakeItemHandlersWithData(const MainStudioPanel& panel,
                                                                          const std::string& data) {
  auto set = MakeItemHandlers(panel);
  // Replaces the item handler that MakeItemHandlers installed with empty data.
  SetItemHandler(*set, set, panel.Routines(), data);
  return set;
}

std::shared_ptr<ItemHandlerSet> MainStudioPanel::MakeImportHandlers(const MainStudioPanel& panel,
                                                                    std::function<void()> onDone) {
  auto set = MakeItemHandlers(panel);
  auto routines = panel.Routines();
  SetPathHandler(*set, routines);
  // Each choice imports its own pair at once, as a list of one with a count of 1. The handler
  // keeps onDone, so it can serve several choices.
  set->pairHandler = [routines, onDone = std::move(onDone)](const std::string& a, const std::string& b) {
    return routines->CreatePairsRoutine({{a, b}}, 1, onDone);
  };
  std::weak_ptr<ItemHandlerSet> weak = set;
  // This overrides the plain item handler, so an item chosen here goes through the after-import
  // routine. The set is again held weakly to avoid a cycle.
  set->itemHandler = [routines, weak](const std::shared_ptr<AvatarDescriptor>& item) {
    return routines->CreateItemAfterImportRoutine(item, weak.lock());
  };
  return set;
}

std::pair<std::shared_ptr<ItemHandlerSet>, engine::IEnumerator> MainStudioPanel::MakeImportRequest(
    const MainStudioPanel& panel, std::int32_t count, std::function<void()> onDone, engine::YieldItem data) {
  auto state = std::make_shared<ImportRequestState>();
  state->routines = panel.Routines();
  state->count = count;
  state->onDone = std::move(onDone);
  state->data = std::move(data);
  auto set = std::make_shared<ItemHandlerSet>();
  SetPathHandler(*set, state->routines);
  // Capturing the state strongly makes no cycle, since the state does not refer back to the set.
  // Pairs are only gathered here; the import waits for the returned routine.
  set->pairHandler = [state](const std::string& a, const std::string& b) { return CollectPair(state, a, b); };
  set->itemHandler = [state](const std::shared_ptr<AvatarDescriptor>&) {
    return state->routines->CreateOverlayHideRoutine();
  };
  set->exclusive = true;
  // The collecting routine looks at the pairs when it runs, so it has to be started after the pair
  // routines have run.
  return {set, CollectImport(state)};
}

}  // namespace appweave
