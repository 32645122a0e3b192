// `PlaybackLoop`: the studio's per-frame routine. Each frame it keeps the selection in step, lets
// Escape cancel a selection, advances the built-in looping clip of the active tab (wrapping at
// its length, held while the playback bar is paused or the clip has no length), poses the clip
// character or solves the view's avatar from it, redraws the overlays (on the avatar tab the limb
// trails grow while the clip moves), and shows either the playback bar or the clip's message. The studio's state answers through `PlaybackLoopHost`; the
// routine holds the host weakly and ends when it is gone or asks to stop. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/engine/base/IEnumerator.h"

namespace appweave {

// What the loop reads and drives of one studio opening.
class PlaybackLoopHost {
 public:
  virtual ~PlaybackLoopHost() = default;

  virtual bool StopRequested() const = 0;
  virtual void SyncSelection() = 0;
  virtual bool SelectionActive() const = 0;
  virtual void ClearSelection() = 0;
  // The studio tab (0..4; 2 is the avatar tab) and the built-in clip entry it shows (0: none).
  virtual std::int32_t ActiveTab() const = 0;
  virtual std::int32_t ActiveClipEntry() const = 0;
  // The clip set, by entry.
  virtual bool IsClipAvailable(std::int32_t entry) = 0;
  virtual float ClipDuration(std::int32_t entry) = 0;
  virtual void SampleClip(std::int32_t entry, float time) = 0;
  // The entry's load error; empty when it has none.
  virtual std::string ClipLoadError(std::int32_t entry) = 0;
  // True on the avatar tab while the configuration panel's view switch is off: the built-in
  // character is on screen.
  virtual bool IsCharacterView() = 0;
  // A new solver set-up must be built before the next playback frame.
  virtual bool SetupPending() const = 0;
  virtual void SetSetupPending(bool pending) = 0;
  virtual bool RebuildSolverSetup() = 0;
  virtual void SetSetupValid(bool valid) = 0;
  virtual void RefreshOverlays() = 0;
  // Position in the active clip, seconds.
  virtual float ClipTime() const = 0;
  virtual void SetClipTime(float time) = 0;
  virtual bool BarPaused() const = 0;
  virtual void SetBarPosition(float fraction) = 0;
  virtual void SetBarVisible(bool visible) = 0;
  // Copies the entry's pose onto the clip character and draws its chains, lines and markers;
  // marks the view image for repaint.
  virtual void DrawClipCharacter(std::int32_t entry) = 0;
  // Solves the view's avatar (false when its solver is not ready).
  virtual bool SolveAvatar(bool avatarTab, float dt) = 0;
  // Copies the avatar's pose onto the second view's figure.
  virtual void MirrorAvatarPose() = 0;
  // The avatar tab's chain, marker and layer lines after a solve (held: the marker pair stays).
  virtual void DrawAvatarOverlays(bool hold) = 0;
  // The reference figure on the avatar tab, whether or not the solve succeeded.
  virtual void DrawReferenceFigure() = 0;
  // A frame the clip moved on the avatar tab: the limb trails take the figures' new points and
  // the reference trunk follows its character.
  virtual void RecordTrails() = 0;
  // The clip message label: its text and whether it shows.
  virtual void ShowClipMessage(const std::string& text, bool shown) = 0;
};

class PlaybackLoop {
 public:
  PlaybackLoop() = delete;

  // The avatar tab.
  static constexpr std::int32_t kAvatarTab = 2;

  // The time after advancing t by dt in a clip of length > 0: wrapped into [0, length].
  static float Advance(float t, float dt, float length);
  // One frame; false when the host asked to stop (nothing else then happens).
  static bool Frame(PlaybackLoopHost& host, float dt, bool escapePressed);
  // The routine: one Frame a frame with the engine's frame time and Escape key, until the host
  // asks to stop or is gone.
  static engine::IEnumerator Run(std::weak_ptr<PlaybackLoopHost> host);
};

}  // namespace appweave
