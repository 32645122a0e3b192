/*
 * Ties two callbacks to static event sources and keeps the returned ids, where 0 means nothing is
 * registered.
 */
#include "app/core/ExitTriggers.h"

#include <string>
#include <utility>

#include "app/core/PageTracker.h"
#include "app/core/seams/StudioSeams.h"

namespace appweave {

void ExitTriggers::Subscribe(std::function<void()> onPageChanged, std::function<void()> onClosing) {
  Unsubscribe();
  // The event's string argument is dropped because the handler takes none.
  pageHandler_ = PageTracker::AddPageChanged([handler = std::move(onPageChanged)](const std::string&) { handler(); });
  closingHandler_ = TelemetryClosing::Add(std::move(onClosing));
}

void ExitTriggers::Unsubscribe() {
  if (pageHandler_ != 0) PageTracker::RemovePageChanged(pageHandler_);
  if (closingHandler_ != 0) TelemetryClosing::Remove(closingHandler_);
  // Zeroed ids make a repeated call, such as the destructor's, remove nothing.
  pageHandler_ = 0;
  closingHandler_ = 0;
}

}  // namespace appweave
