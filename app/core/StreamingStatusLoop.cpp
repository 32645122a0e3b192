/*
 * The readiness flag is updated before the streamer is looked up, so it stays current even when
 * there is no streamer to ask for a status.
 */
#include "app/core/StreamingStatusLoop.h"

#include "app/core/ActivityTimer.h"
#include "app/core/AppState.h"
#include "app/core/IdentifiedObject.h"
#include "app/core/MainController.h"
#include "app/core/TakeDetails.h"
#include "app/core/Workspace.h"

namespace appweave {

void StreamingStatusLoop::Tick() {
  const std::shared_ptr<Workspace>& workspace = AppState::CurrentWorkspace;
  const bool hasProfile = workspace && RecordSelection::GetSelected(workspace->TakeDetailsList) != nullptr;
  const bool sourceReady = hasProfile || AppState::Settings->PlaybackActive;
  const bool characterReady = workspace && RecordSelection::GetSelected(workspace->Avatars) != nullptr;
  ActivityTimer::UpdateStreamFlag(sourceReady, characterReady);

  IOscStreamer* streamer = Controller ? Controller->Streamer.get() : nullptr;
  if (streamer == nullptr) return;
  // The streamer appends to Text, so without this each tick's status would pile up behind the
  // last.
  Text.clear();
  AppState::StreamingStatus = streamer->AppendStatusText(Text);
  AppState::StreamingStatusText = Text;
  // No verdict is passed as (false, false), a bad one as (true, false).
  const std::optional<bool> verdict = streamer->StatusGood();
  ActivityTimer::UpdateSubActivity(verdict.has_value(), verdict.value_or(false));
}

}  // namespace appweave
