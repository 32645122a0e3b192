/*
 * Keeps a play/pause pair and a position slider in agreement with one playing flag. Button presses
 * and slider moves end in ApplyPlaying, which stores the flag and swaps the buttons; slider moves
 * also raise PositionChanged. Code that sets the slider does so without notification, which keeps
 * it from looking like a user's move. Bind must come before any call that touches the elements,
 * since they are null until then.
 */
#include "app/ui/framework/PlaybackBar.h"

#include <algorithm>

#include "app/ui/framework/ElementQuery.h"
#include "app/ui/framework/StudioControlTexts.h"
#include "app/ui/framework/UiPanelBase.h"

namespace appweave::ui {

namespace Texts = StudioControlTexts;

PlaybackBar::~PlaybackBar() {
  // The slider may outlive the bar: its callback must not reach a destroyed bar.
  if (positionSlider_ && positionCallback_ >= 0) positionSlider_->UnregisterCallback(positionCallback_);
}

void PlaybackBar::Bind(engine::VisualElement& documentRoot) {
  visible_ = true;
  root_ = ElementQuery::Require(documentRoot, Texts::kPlaybackBar).shared_from_this();
  pauseButton_ = std::static_pointer_cast<engine::Button>(
      ElementQuery::Require<engine::Button>(*root_, Texts::kPauseButton).shared_from_this());
  playButton_ = std::static_pointer_cast<engine::Button>(
      ElementQuery::Require<engine::Button>(*root_, Texts::kPlayButton).shared_from_this());
  positionSlider_ = std::static_pointer_cast<engine::Slider>(
      ElementQuery::Require<engine::Slider>(*root_, Texts::kPositionSlider).shared_from_this());
  // The click actions capture a bare this, so they test this token first; it expires when the bar
  // is destroyed.
  const std::weak_ptr<int> alive = alive_;
  UiPanelBase::OnClick(*pauseButton_, [this, alive] {
    if (!alive.expired()) ApplyPlaying(false);
  });
  UiPanelBase::OnClick(*playButton_, [this, alive] {
    if (!alive.expired()) ApplyPlaying(true);
  });
  positionCallback_ = positionSlider_->RegisterValueChangedCallback([this](engine::ChangeEvent<float>& event) {
    // Done before the event is raised, so handlers already see Playing() as true.
    ApplyPlaying(true);
    PositionChanged.Raise(event.newValue);
  });
  // A notifying set would run the callback just registered and switch the bar to playing.
  positionSlider_->SetValueWithoutNotify(0.0f);
  ApplyPlaying(false);
}

void PlaybackBar::Unbind() {
  // The id is reset to -1 after removal, so a second Unbind or the destructor does not unregister
  // it again.
  if (positionCallback_ >= 0) {
    positionSlider_->UnregisterCallback(positionCallback_);
    positionCallback_ = -1;
  }
  positionSlider_->SetValueWithoutNotify(0.0f);
  ApplyPlaying(false);
  SetVisible(false);
}

void PlaybackBar::ApplyPlaying(bool playing) {
  playing_ = playing;
  UiPanelBase::SetShown(playing, *pauseButton_);
  UiPanelBase::SetShown(!playing, *playButton_);
}

void PlaybackBar::Stop() {
  positionSlider_->SetValueWithoutNotify(0.0f);
  ApplyPlaying(false);
}

void PlaybackBar::SetPosition(float fraction) {
  positionSlider_->SetValueWithoutNotify(std::clamp(fraction, 0.0f, 1.0f));
}

float PlaybackBar::Position() const { return positionSlider_->value(); }

void PlaybackBar::SetVisible(bool visible) {
  // Compares with the stored value, not with the element's real display state.
  if (visible == visible_) return;
  visible_ = visible;
  UiPanelBase::SetShown(visible, *root_);
}

bool PlaybackBar::Contains(const engine::VisualElement* element) const {
  if (!element) return false;
  // Starting at the parent is what excludes the bar itself; for the play button the walk up
  // reaches root_ and returns true.
  for (const engine::VisualElement* e = element->parent(); e; e = e->parent()) {
    if (e == root_.get()) return true;
  }
  return false;
}

}  // namespace appweave::ui
