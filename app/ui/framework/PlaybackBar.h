// `PlaybackBar`: the controller of the studio's clip transport, a bar with a play button, a pause
// button and a position slider (0 to 1). It keeps no clip state: it holds the playing flag, shows
// the matching button and converts between the slider and the position event. Programmatic
// position updates never raise PositionChanged; a user move of the slider does, and also switches
// the bar to playing, so dragging the slider of a paused clip resumes playback from there.
//
// The four elements are found by name (UiTexts) under the root given to Bind; a missing one is an
// InvalidDataError naming it. Main thread only.
#pragma once

#include <memory>

#include "app/ui/framework/HandlerList.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::ui {

class PlaybackBar {
 public:
  PlaybackBar() = default;
  // Binds the bar under documentRoot (see Bind).
  explicit PlaybackBar(engine::VisualElement& documentRoot) { Bind(documentRoot); }
  PlaybackBar(const PlaybackBar&) = delete;
  PlaybackBar& operator=(const PlaybackBar&) = delete;
  ~PlaybackBar();

  // Finds the bar under documentRoot, attaches the button clicks and the slider callback, sets the
  // slider to 0 without an event and shows the play button (not playing). The bar counts as shown.
  void Bind(engine::VisualElement& documentRoot);
  // Stops the slider's events, slider to 0, not playing, hides the bar. The click actions stay.
  void Unbind();

  void SetPlaying(bool playing) { ApplyPlaying(playing); }
  void ApplyPlaying(bool playing);
  bool Playing() const { return playing_; }
  bool IsPaused() const { return !playing_; }
  // Slider to 0 without an event, not playing.
  void Stop();
  // The slider to fraction clamped to [0, 1], without an event.
  void SetPosition(float fraction);
  float Position() const;
  // Shows or hides the bar when visible differs from the last value set (initially shown).
  void SetVisible(bool visible);
  bool Visible() const { return visible_; }
  // True when element lies strictly inside the bar (false for none and for the bar itself).
  bool Contains(const engine::VisualElement* element) const;

  engine::VisualElement& Root() const { return *root_; }
  engine::Button& PauseButton() const { return *pauseButton_; }
  engine::Button& PlayButton() const { return *playButton_; }
  engine::Slider& PositionSlider() const { return *positionSlider_; }

  // A user move of the slider: the new fraction.
  HandlerList<float> PositionChanged;

 private:
  std::shared_ptr<engine::VisualElement> root_;
  std::shared_ptr<engine::Button> pauseButton_;
  std::shared_ptr<engine::Button> playButton_;
  std::shared_ptr<engine::Slider> positionSlider_;
  engine::CallbackId positionCallback_ = -1;
  // The click actions stay on the buttons after Unbind; they do nothing once the bar is gone.
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
  bool visible_ = true;
  bool playing_ = false;
};

}  // namespace appweave::ui
