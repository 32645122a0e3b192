/*
 * Passes page reports to the registered handlers and keeps the navigation state that goes with
 * them. Every report ends in SetPage, which first ends a running activity if the page is not the
 * active scene, then calls the handlers on the caller's thread. The Show and Reset operations
 * write SubPage, the flags and the navigation state before they report, because handlers run
 * inside that call and may read them.
 */
#include "app/core/PageTracker.h"

#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "app/core/ActivityTimer.h"
#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "platform/engine/core/SceneManager.h"

namespace appweave {
namespace {

using HandlerList = std::vector<std::pair<int, PageTracker::PageHandler>>;

// Handlers are replaced as a whole under the lock (copy on write), so a report walks a snapshot
// that no concurrent add or remove can change.
struct Handlers {
  std::mutex lock;
  std::shared_ptr<const HandlerList> list = std::make_shared<HandlerList>();
  int nextId = 1;
};

// The function-local static is built on first use, so handlers can be added even while other
// statics are still being initialised.
Handlers& State() {
  static Handlers handlers;
  return handlers;
}

void ShowMainAfterReset() {
  AppState::NavigationState = NavigationStateRecord{std::string(CoreTexts::kNavigationResetText), true, false};
  PageTracker::SubPage = 0;
  PageTracker::SetPage(std::string(CoreTexts::kPageSetup));
}

}  // namespace

int PageTracker::AddPageChanged(PageHandler handler) {
  Handlers& h = State();
  std::lock_guard guard(h.lock);
  auto next = std::make_shared<HandlerList>(*h.list);
  // Ids count up and are not reused after a removal, so an old id cannot remove a later handler.
  const int id = h.nextId++;
  next->emplace_back(id, std::move(handler));
  h.list = std::move(next);
  return id;
}

void PageTracker::RemovePageChanged(int id) {
  Handlers& h = State();
  std::lock_guard guard(h.lock);
  auto next = std::make_shared<HandlerList>(*h.list);
  // An unknown id matches no entry and leaves the handlers as they were.
  std::erase_if(*next, [id](const auto& entry) { return entry.first == id; });
  h.list = std::move(next);
}

void PageTracker::SetPage(const std::string& page) {
  const std::string scene = engine::SceneManager::GetActiveScene().name();
  if (AppState::ActivityRunning && scene != page) ActivityTimer::End(CoreTexts::kReasonPageChanged);
  std::shared_ptr<const HandlerList> snapshot;
  {
    // The lock covers just the pointer copy. Handlers run outside it, so they may add or remove
    // handlers or report another page without deadlock; one removed during a report is still
    // called by that report.
    std::lock_guard guard(State().lock);
    snapshot = State().list;
  }
  for (const auto& entry : *snapshot) entry.second(page);
}

std::string PageTracker::GetPageName(std::int32_t mode, bool flagA, bool flagB, bool flagC) {
  if (!flagA) return std::string(CoreTexts::kPageSetup);
  // The checks run in order, so mode 2 gives the stream check page even with flagB set, and flagC
  // counts in mode 0 alone.
  if (mode == 2 || !flagB) return std::string(CoreTexts::kPageStreamCheck);
  if (mode == 0) return std::string(flagC ? CoreTexts::kPageStudio : CoreTexts::kPageCaptureArea);
  return std::string(CoreTexts::kPageCaptureArea);
}

void PageTracker::ShowMainPage() {
  SubPage = 0;
  SetPage(std::string(CoreTexts::kPageSetup));
}

void PageTracker::ShowSubPage(std::int32_t index) {
  SubPage = index;
  SetPage(std::string(CoreTexts::kPageSetup));
}

void PageTracker::ResetAllAndShowMainPage() {
  AppState::NavigationFlags = NavigationFlagSet{};
  ShowMainAfterReset();
}

void PageTracker::ResetBCAndShowMainPage() {
  AppState::NavigationFlags.B = false;
  AppState::NavigationFlags.C = false;
  ShowMainAfterReset();
}

void PageTracker::ResetCAndShowMainPage() {
  AppState::NavigationFlags.C = false;
  ShowMainAfterReset();
}

void PageTracker::ShowPageB() { SetPage(std::string(CoreTexts::kPageStudio)); }
void PageTracker::ShowPageC() { SetPage(std::string(CoreTexts::kPageLibrary)); }
void PageTracker::ReportActiveScene() { SetPage(engine::SceneManager::GetActiveScene().name()); }

}  // namespace appweave
