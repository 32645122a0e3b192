/*
 * Runs the studio's clip playback as a coroutine that calls one frame function per tick. A frame
 * settles the selection, advances and samples the clip, and only then solves and draws, since
 * those steps work from the pose just sampled. Clip time, pause and pending set-up live in the
 * host, so the class keeps no playback state.
 */
#include "app/ui/studio/PlaybackLoop.h"

#include <algorithm>
#include <cmath>

#include "app/ui/studio/StudioViewTexts.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/input/Input.h"

namespace appweave {

// Taking the floor lets one long frame cross several loops: t 1.5, dt 3 and length 2 give 4.5 - 2
// * 2 = 0.5. The clamp catches rounding that lands just outside the range.
float PlaybackLoop::Advance(float t, float dt, float length) {
  t += dt;
  t -= std::floor(t / length) * length;
  return std::clamp(t, 0.0f, length);
}

bool PlaybackLoop::Frame(PlaybackLoopHost& host, float dt, bool escapePressed) {
  if (host.StopRequested()) return false;
  host.SyncSelection();
  if (host.SelectionActive() && escapePressed) host.ClearSelection();

  const std::int32_t entry = host.ActiveClipEntry();
  bool available = entry != 0 && host.IsClipAvailable(entry);
  const bool characterView = host.IsCharacterView();
  if (available && host.SetupPending() && !characterView) {
    available = host.RebuildSolverSetup();
    // Cleared even when the build failed, so a failure is not retried each frame.
    host.SetSetupPending(false);
    host.SetSetupValid(available);
    host.RefreshOverlays();
  }

  bool shown = false;
  if (available) {
    const float length = host.ClipDuration(entry);
    // The negated test also holds on a NaN length, keeping it out of the divisions below.
    const bool hold = !(length > 0.0f) || host.BarPaused();
    if (!hold) {
      const float t = Advance(host.ClipTime(), dt, length);
      host.SetClipTime(t);
      host.SetBarPosition(t / length);
    }
    host.SampleClip(entry, host.ClipTime());
    if (characterView) {
      host.DrawClipCharacter(entry);
      shown = true;
    } else {
      const float step = hold ? 0.0f : dt;
      const bool avatarTab = host.ActiveTab() == kAvatarTab;
      // The avatar tab solves twice: the first pose must be mirrored before the second solve runs.
      if (avatarTab && host.SolveAvatar(false, step)) host.MirrorAvatarPose();
      shown = host.SolveAvatar(avatarTab, step);
      if (avatarTab && shown) host.DrawAvatarOverlays(hold);
      if (avatarTab && !hold) host.RecordTrails();
      if (avatarTab) host.DrawReferenceFigure();
    }
  }

  host.SetBarVisible(shown);
  if (entry != 0) {
    // One fallback text for every frame: the loop allocates nothing while clips load fine.
    static const std::string fallback(StudioViewTexts::kPreviewNotShown);
    const std::string error = host.ClipLoadError(entry);
    host.ShowClipMessage(error.empty() ? fallback : error, !shown);
  }
  return true;
}

engine::IEnumerator PlaybackLoop::Run(std::weak_ptr<PlaybackLoopHost> host) {
  while (true) {
    const std::shared_ptr<PlaybackLoopHost> live = host.lock();
    if (live == nullptr) co_return;
    if (!Frame(*live, engine::Time::deltaTime(), engine::Input::GetKeyDown(engine::KeyCode::Escape))) co_return;
    co_yield nullptr;
  }
}

}  // namespace appweave
