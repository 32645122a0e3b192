// The timeline bar's build, its buttons and keys, and the playback routines: a supervisor that
// runs the per-frame tick while the bar is visible and the same take stays selected.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>
#include <tuple>

#include "app/core/seams/TelemetrySeam.h"
#include "app/foundation/ValueWatch.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeTimeline.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "app/ui/browser/TakeEditorEvents.h"
#include "app/ui/framework/ElementQuery.h"
#include "app/ui/pages/UiPointerTracker.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/base/WaitUntil.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/TextElement.h"

namespace appweave::browser {

namespace {

using engine::VisualElement;
namespace T = TakeEditorTexts;

TelemetryProperties Changed(std::string_view setting, TelemetryValue previous, TelemetryValue value) {
  return {{std::string(T::kKeySetting), std::string(setting)},
          {std::string(T::kKeyPrevious), std::move(previous)},
          {std::string(T::kKeyValue), std::move(value)}};
}

TelemetryProperties Trigger(std::string_view source) { return {{std::string(T::kKeyTrigger), std::string(source)}}; }

// The value label of a named row of the bar.
engine::Label& ValueLabel(VisualElement& scope, std::string_view row) {
  // Looks the row up inside scope first and then the value element by class inside that row, so
  // several rows can share the value class without being mixed up.
  VisualElement& element = ui::ElementQuery::Require(scope, row);
  return ui::ElementQuery::RequireWithClass<engine::Label>(element, T::kValueClass);
}

std::string FrameText(std::int32_t frame) {
  char text[64];
  std::snprintf(text, sizeof text, T::kFrameFormat.data(), static_cast<int>(frame));
  return text;
}

// Whether the element or one of its ancestors keeps the Space key to itself.
bool KeepsSpaceKey(const VisualElement* element) {
  // The walk starts at the element itself and goes up to the root, so a marked container covers
  // everything inside it. A null element ends the loop at once and leaves the key to the timeline.
  for (; element != nullptr; element = element->parent()) {
    if (element->ClassListContains(T::kNoSpaceKeyClass) || element->typeName() == "TextField") return true;
  }
  return false;
}

}  // namespace

TakeTimeline::TakeTimeline(TakeEditorPanel& owner) : Owner(&owner) {}

// ---- stepping ----

TakeTimeline::PlaybackStep TakeTimeline::Advance(const TimelineRange& range, float dt, float duration, float speed,
                                                 bool loop) {
  // The step works in fractions of the clip: dt / duration is the share of the clip that passed,
  // scaled by speed. With range 0.2 to 0.8, playhead 0.79, dt 0.1 s, duration 5 s and speed 1, n
  // is 0.79 + 0.02 = 0.81, past the end, so the playhead returns to 0.2 and Started takes the
  // value of loop.
  const float s = range.Start;
  const float e = range.End;
  const float p = range.Playhead;
  // A playhead outside the range is pulled to the nearer end before stepping, so playback begins
  // inside the trim range even if the range moved away from it.
  const float c = s > p ? s : (p > e ? e : p);
  // A clip without length has nothing to play through: it counts as past its end at once.
  const float n = duration > 0.0f ? c + dt / duration * speed : std::numeric_limits<float>::infinity();
  PlaybackStep step;
  // The comparison is strict: a step landing exactly on the end is kept, so that last position is
  // shown before the next step wraps or stops.
  if (n > e) {
    step.Started = loop;
    step.Playhead = std::min(s, e);
  } else {
    // In an ordered range with a forward step n is already at least s; the max keeps the playhead
    // from falling below the start otherwise.
    step.Playhead = std::max(n, s);
  }
  return step;
}

std::int32_t TakeTimeline::FrameNumber(std::int32_t frameCount, float playhead) {
  const float p = std::clamp(playhead, 0.0f, 1.0f);
  // Maps 0 to frame 1 and 1 to frameCount, truncating in between: with 100 frames, playhead 0.5
  // gives 99 * 0.5 + 1 = 50.5, shown as frame 50.
  return static_cast<std::int32_t>(static_cast<float>(frameCount - 1) * p + 1.0f);
}

// ---- the controller's range ----

TimelineRange TakeTimeline::GetRange() const {
  const auto& c = Owner->mainController;
  // Without a controller the default range stands in (whole clip, playhead at 0), so readers need
  // no check. SetRange throws in the same situation, so its callers have to check first.
  if (!c) return {};
  return {c->ReviewTimeMin, c->ReviewTimeMax, c->ReviewTime};
}

void TakeTimeline::SetRange(const TimelineRange& range) {
  const auto& c = Owner->mainController;
  if (!c) throw engine::NullReferenceException("TakeEditorPanel: no review controller");
  c->ReviewTimeMin = range.Start;
  c->ReviewTimeMax = range.End;
  c->ReviewTime = range.Playhead;
}

std::shared_ptr<RecordedClip> TakeTimeline::CurrentClip() const {
  std::shared_ptr<RecordedClip> clip = Owner->GetLoadedClip();
  // The fallback spares the drawing code a null check. Tick asks the owner directly instead,
  // because it must tell a missing clip from a loaded one.
  return clip ? clip : FallbackClip;
}

// ---- buttons and keys ----

void TakeTimeline::ResetPlayback() {
  // The flags and the drag are cleared before the controller check, so playback state is reset
  // even when there is no controller to hold a range.
  Started = false;
  Paused = false;
  DragMode = kZoneNone;
  if (!Owner->mainController) return;
  SetRange({0.0f, 1.0f, 0.0f});
  // Drops the position of a range end that was being dragged; otherwise the preview copy would
  // outlast the drag that was just cancelled.
  Owner->mainController->ComparisonTime.reset();
}

void TakeTimeline::OnPlay() {
  // Covers both a fresh start and resuming: the playhead is left where it is, and Advance pulls it
  // into the range on the next tick if needed.
  Started = true;
  Paused = false;
  Telemetry::Send(TakeEditorEvents::kCategory, TakeEditorEvents::kPlay, Trigger(T::kSourceButton));
}

void TakeTimeline::OnPause() {
  // Started stays set, which is what tells a paused take from a stopped one; the Space key relies
  // on it to resume.
  Paused = true;
  Telemetry::Send(TakeEditorEvents::kCategory, TakeEditorEvents::kPause, Trigger(T::kSourceButton));
}

void TakeTimeline::OnStop() {
  Started = false;
  Paused = false;
  // Goes back to the start of the trim range, not of the clip, and leaves the range itself alone.
  if (Owner->mainController) Owner->mainController->ReviewTime = Owner->mainController->ReviewTimeMin;
  Telemetry::Send(TakeEditorEvents::kCategory, TakeEditorEvents::kStop, Trigger(T::kSourceButton));
}

void TakeTimeline::OnLoopToggle() {
  const bool old = Loop;
  Loop = !Loop;
  Telemetry::Send(TakeEditorEvents::kCategory, TakeEditorEvents::kChanged, Changed(T::kSettingLoop, old, Loop));
}

void TakeTimeline::SetSpeed(float value) { Speed = value; }

void TakeTimeline::OnSpaceKey() {
  // The guards run before any state changes, so a refused key press neither toggles playback nor
  // sends an event.
  if (!TakeEditorPanel::GetSelectedTake()) return;
  if (Owner->messagePresenter && Owner->GetMessagePresenterState()) return;
  if (Pointer && KeepsSpaceKey(Pointer->Picked())) return;
  // While started the key flips between pause and resume; from the stopped state it starts
  // unpaused. Paused then already holds the new state, which the event below uses to choose
  // between pause and play.
  if (Started) {
    Paused = !Paused;
  } else {
    Started = true;
    Paused = false;
  }
  Telemetry::Send(TakeEditorEvents::kCategory, Paused ? TakeEditorEvents::kPause : TakeEditorEvents::kPlay,
                  Trigger(T::kSourceSpaceKey));
}

void SpaceKeyRelay::Update() {
  // Pressed is empty until TakeTimeline::Build assigns it, hence the check before the call.
  if (engine::Input::GetKeyUp(engine::KeyCode::Space) && Pressed) Pressed();
}

// ---- playback ----

void TakeTimeline::Tick(float dt) {
  const std::shared_ptr<RecordedClip> clip = Owner->GetLoadedClip();
  if (!clip) {
    if (TimeLabel) TimeLabel->SetText(TakeEditorPanel::FormatTime(0.0f));
    if (FrameLabel) FrameLabel->SetText(std::string(T::kNoFrameText));
    return;
  }
  const float d = clip->Duration();
  // Only dragging the playhead holds playback back, since both would write ReviewTime. Dragging a
  // range end lets it run on, and the next step uses the changed range.
  if (Started && !Paused && DragMode != kZoneInside && Owner->mainController) {
    const PlaybackStep step = Advance(GetRange(), dt, d, Speed, Loop);
    // Reaching the end without loop clears both flags, so the next Space key starts playback again
    // rather than toggling a pause.
    if (!step.Started) {
      Started = false;
      Paused = false;
    }
    Owner->mainController->ReviewTime = step.Playhead;
  }
  // Read back after the step, so the labels show the new position, and also follow the playhead
  // when it is moved by a drag while playback is paused or stopped.
  const float playhead = GetRange().Playhead;
  if (TimeLabel) TimeLabel->SetText(TakeEditorPanel::FormatTime(d * playhead));
  if (FrameLabel) FrameLabel->SetText(FrameText(FrameNumber(clip->FrameCount(), playhead)));
}

engine::IEnumerator TakeTimeline::PlaybackTickRoutine(std::shared_ptr<TakeTimeline> timeline) {
  for (;;) {
    // Delta time is read afresh on every pass; the yield then waits for the next frame, so each
    // frame advances the playhead once.
    timeline->Tick(engine::Time::deltaTime());
    co_yield nullptr;
  }
}

// Alternates between two waits: until the bar is shown with a take selected, then until the bar is
// hidden or the selection changes. The tick routine lives only between them, so at most one runs
// per supervisor.
engine::IEnumerator TakeTimeline::PlaybackSupervisorRoutine(std::shared_ptr<TakeTimeline> timeline) {
  const engine::WaitUntil canPlay{[timeline] {
    return ui::UiPanelBase::IsShown(*timeline->Bar) && TakeEditorPanel::GetSelectedTake() != nullptr;
  }};
  for (;;) {
    co_yield canPlay;
    // Remembered so that a switch straight from one take to another also ends the tick; the loop
    // then starts a new one for the new take.
    const std::shared_ptr<TakeRecord> take = TakeEditorPanel::GetSelectedTake();
    const engine::Coroutine tick = timeline->Owner->StartCoroutine(PlaybackTickRoutine(timeline));
    // Named: a temporary yielded from a coroutine frame is freed twice by this compiler.
    const engine::WaitUntil shouldStop{[timeline, take] {
      return !ui::UiPanelBase::IsShown(*timeline->Bar) || TakeEditorPanel::GetSelectedTake() != take;
    }};
    co_yield shouldStop;
    timeline->Owner->StopCoroutine(tick);
  }
}

// ---- build ----

std::shared_ptr<TakeTimeline> TakeTimeline::Build(TakeEditorPanel& page) {
  auto timeline = std::make_shared<TakeTimeline>(page);
  // Callbacks stored in UI elements and in the relay hold this weak pointer and do nothing once
  // the timeline is gone. The routines started on the page hold the shared pointer and keep the
  // timeline alive while they exist.
  const std::weak_ptr<TakeTimeline> weak = timeline;
  VisualElement& root = ui::UiPanelBase::GetRootElement(page);
  VisualElement& lower = ui::ElementQuery::Require(root, T::kLowerSection);
  timeline->Bar = &ui::ElementQuery::Require(lower, T::kTimelineBar);
  VisualElement& bar = *timeline->Bar;

  page.StartCoroutine(ValueWatch::Observe(
      [] {
        const auto take = TakeEditorPanel::GetSelectedTake();
        return take ? take->Id : std::string();
      },
      [timeline](const std::string&) { timeline->ResetPlayback(); }));

  timeline->TimeLabel = &ValueLabel(bar, T::kTimeRow);
  timeline->FrameLabel = &ValueLabel(bar, T::kFrameRow);
  VisualElement& speedRow = ui::ElementQuery::Require(bar, T::kSpeedRow);
  timeline->PlayButton = &ui::ElementQuery::Require<engine::Button>(bar, T::kPlayButton);
  timeline->PauseButton = &ui::ElementQuery::Require<engine::Button>(bar, T::kPauseButton);
  timeline->StopButton = &ui::ElementQuery::Require<engine::Button>(bar, T::kStopButton);
  timeline->LoopOnButton = &ui::ElementQuery::Require<engine::Button>(bar, T::kLoopOnButton);
  timeline->LoopOffButton = &ui::ElementQuery::Require<engine::Button>(bar, T::kLoopOffButton);

  // The button pairs are driven by watching state, not by the click handlers, so changes made by
  // the Space key, a reset or the end of the range reach them too.
  page.StartCoroutine(ValueWatch::Observe([timeline] { return timeline->Loop; },
                                          [timeline](const bool& loop) {
                                            ui::UiPanelBase::SetShown(loop, *timeline->LoopOnButton);
                                            ui::UiPanelBase::SetShown(!loop, *timeline->LoopOffButton);
                                          }));
  TakeEditorPanel* owner = &page;
  page.StartCoroutine(ValueWatch::Observe([owner] { return owner->GetLoadedClip() != nullptr; },
                                          [timeline](const bool& loaded) { timeline->Bar->SetEnabled(loaded); }));
  // Playing needs a loaded clip as well as the flags, so the play button is the one shown while no
  // clip is loaded.
  page.StartCoroutine(ValueWatch::Observe(
      [timeline] { return timeline->Owner->GetLoadedClip() != nullptr && timeline->Started && !timeline->Paused; },
      [timeline](const bool& playing) {
        ui::UiPanelBase::SetShown(playing, *timeline->PauseButton);
        ui::UiPanelBase::SetShown(!playing, *timeline->PlayButton);
      }));

  timeline->PlayButton->clickable().AddClicked([weak] {
    if (const auto t = weak.lock()) t->OnPlay();
  });
  timeline->PauseButton->clickable().AddClicked([weak] {
    if (const auto t = weak.lock()) t->OnPause();
  });
  timeline->StopButton->clickable().AddClicked([weak] {
    if (const auto t = weak.lock()) t->OnStop();
  });
  // Only one of the two is shown at a time, and both do the same toggle.
  for (engine::Button* loop : {timeline->LoopOnButton, timeline->LoopOffButton}) {
    loop->clickable().AddClicked([weak] {
      if (const auto t = weak.lock()) t->OnLoopToggle();
    });
  }

  ui::UiPanelBase::SliderFieldBinding speed;
  speed.LabelText = std::string(T::kSpeedLabel);
  speed.OnChange = [weak](float value) {
    if (const auto t = weak.lock()) t->SetSpeed(value);
  };
  speed.Value = 1.0f;
  speed.Low = kMinSpeed;
  speed.High = kMaxSpeed;
  speed.Precision = 10.0f;
  page.BindSliderField(speedRow, speed);
  ui::UiPanelBase::TrackSliderDrag(speedRow, [](float before, float after) {
    Telemetry::Send(TakeEditorEvents::kCategory, TakeEditorEvents::kChanged,
                    Changed(T::kSettingSpeed, Telemetry::Round(before, 1), Telemetry::Round(after, 1)));
  });

  // The relay and the pointer tracker must already sit on the page's game object; Build throws
  // rather than leave the Space key dead.
  const engine::Ref<SpaceKeyRelay> relay = page.gameObject()->GetComponent<SpaceKeyRelay>();
  if (!relay) throw engine::NullReferenceException("TakeEditorPanel: no Space-key relay beside the page");
  relay->Pressed = [weak] {
    if (const auto t = weak.lock()) t->OnSpaceKey();
  };

  timeline->Pointer = page.gameObject()->GetComponent<ui::UiPointerTracker>();
  if (!timeline->Pointer) throw engine::NullReferenceException("TakeEditorPanel: no pointer tracker beside the page");
  engine::Color accent;
  // The defaults from the header stay in place when the style sheet does not define the property.
  if (root.TryGetCustomValue(T::kAccentColourProperty, accent)) timeline->ColourB = accent;
  engine::Color gap;
  if (root.TryGetCustomValue(T::kGapColourProperty, gap)) timeline->GapColour = gap;
  timeline->BuildTrack();
  timeline->BuildRuler();

  // Must come after BuildRuler: the callback goes through Ruler, RulerLabels, GapLane and
  // GapMarkers without null checks.
  page.StartCoroutine(ValueWatch::Observe([timeline] { return timeline->CurrentClip(); },
                                          [timeline](const std::shared_ptr<RecordedClip>& clip) {
                                            timeline->RebuildGapMarkers(clip);
                                          }));
  page.StartCoroutine(PlaybackSupervisorRoutine(timeline));
  return timeline;
}

}  // namespace appweave::browser
