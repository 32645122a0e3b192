// `TakeTimeline`: the timeline bar of the take editor page. It plays the loaded take within its
// trim range at a chosen speed (play, pause, stop, loop, the Space key), shows the playhead's time
// and frame, lets the user drag the range ends and the playhead on the track, and draws a ruler
// and the runs of frames without tracking data under it.
//
// The range and the playhead live on the review controller (fractions 0 to 1 of the clip:
// ReviewTimeMin, ReviewTimeMax, ReviewTime; ComparisonTime is the position of a range end being
// dragged, which the controller shows as a see-through copy). The timeline writes them; the
// controller poses the take from them.
//
// Defined by topic: TakeTimelinePlayback.cpp (build, buttons, keys, the playback routines),
// TakeTimelineTrack.cpp (track drawing, handles, the drag routine), TakeTimelineRuler.cpp (ruler,
// labels, gap lane and gap markers). The geometry and stepping functions are static so that they
// can be checked and measured on their own. Main thread only.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include "app/core/RecordedClip.h"
#include "app/ui/browser/TakeEditorTexts.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Color.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {
class Button;
class Label;
}  // namespace engine

namespace appweave {
class TakeRecord;
}
namespace appweave::ui {
class UiPointerTracker;
}

namespace appweave::browser {

class TakeEditorPanel;

// The trim range and the playhead, fractions of the clip.
struct TimelineRange {
  float Start = 0.0f;
  float End = 1.0f;
  float Playhead = 0.0f;
};

// Pointer zones of the track.
enum TrackZone : std::int32_t { kZoneNone = -1, kZoneStart = 0, kZoneInside = 1, kZoneEnd = 2 };

class TakeTimeline : public std::enable_shared_from_this<TakeTimeline> {
 public:
  static constexpr float kPad = 10.0f;
  static constexpr float kHandleWidth = 4.0f;
  static constexpr float kLineWidth = 2.0f;
  static constexpr float kHandleLineWidth = 20.0f;
  static constexpr float kPlayheadRadius = 6.0f;
  static constexpr float kMinSpeed = 0.1f;
  static constexpr float kMaxSpeed = 4.0f;
  // Pixels per second from which the ruler ticks every second (else every minute).
  static constexpr float kSecondTicksFrom = 4.0f;
  // The least spacing of two ruler labels, pixels.
  static constexpr float kLabelSpacing = 60.0f;
  static constexpr float kMajorTick = 8.0f;
  static constexpr float kMinorTick = 4.0f;

  explicit TakeTimeline(TakeEditorPanel& owner);

  TakeEditorPanel* Owner;
  bool Started = false;
  bool Paused = false;
  std::int32_t DragMode = kZoneNone;
  std::shared_ptr<TakeRecord> DragTake;  // the take the drag began on
  TimelineRange DragAtPress;             // the range when the drag began
  int DragPointer = 0;                   // the pointer the track captured for it
  bool Loop = false;
  float Speed = 1.0f;
  float Pad = kPad;
  float HandleWidth = kHandleWidth;
  std::array<std::int32_t, 12> TickIntervals = TakeEditorTexts::kTickIntervals;
  engine::Color ColourA{1.0f, 1.0f, 1.0f, 1.0f};
  // The highlight colour (the sheet's accent); the gap colour.
  engine::Color ColourB{1.0f, 0.78f, 0.34f, 1.0f};
  engine::Color GapColour{0.9f, 0.3f, 0.25f, 1.0f};
  std::shared_ptr<RecordedClip> FallbackClip = std::make_shared<RecordedClip>();

  engine::VisualElement* Bar = nullptr;
  engine::Button* PlayButton = nullptr;
  engine::Button* PauseButton = nullptr;
  engine::Button* StopButton = nullptr;
  engine::Button* LoopOnButton = nullptr;
  engine::Button* LoopOffButton = nullptr;
  engine::VisualElement* Track = nullptr;
  engine::VisualElement* StartHandle = nullptr;
  engine::VisualElement* EndHandle = nullptr;
  engine::VisualElement* Ruler = nullptr;
  engine::VisualElement* RulerLabels = nullptr;
  engine::VisualElement* GapLane = nullptr;
  engine::VisualElement* GapMarkers = nullptr;
  engine::Label* TimeLabel = nullptr;
  engine::Label* FrameLabel = nullptr;
  engine::Ref<ui::UiPointerTracker> Pointer;

  // ---- geometry and stepping ----
  // x = (w - 2 pad) f + pad.
  static float FractionToX(float fraction, float width, float pad);
  // (x - pad) / (w - 2 pad), not clamped; none when the track has no inner width (w <= 2 pad),
  // so that a collapsed track never yields a NaN or infinite fraction.
  static std::optional<float> XToFraction(float x, float width, float pad);
  // The zone of fraction t: the start zone up to and including the range start, inside before
  // the range end, else the end zone.
  static std::int32_t ZoneOf(float t, const TimelineRange& range);
  // One drag step of zone mode to t (0..1); the other two values are pushed out of the way so that
  // Start <= Playhead <= End holds afterwards. Returns the handle preview (range ends only).
  static std::optional<float> ApplyDrag(std::int32_t mode, float t, TimelineRange& range);
  // One playback step of dt seconds on a clip of duration seconds: the new playhead, and whether
  // playback is still started (reaching the range end without loop stops it on the range start).
  struct PlaybackStep {
    float Playhead = 0.0f;
    bool Started = true;
  };
  static PlaybackStep Advance(const TimelineRange& range, float dt, float duration, float speed, bool loop);
  // The 1-based frame at playhead of a clip with frameCount frames.
  static std::int32_t FrameNumber(std::int32_t frameCount, float playhead);
  // (tick step, label interval) in seconds for a clip of duration seconds on width pixels.
  struct TickSpacing {
    std::int32_t Step = 1;
    std::int32_t Interval = 1;
  };
  static TickSpacing ChooseTickSpacing(float duration, float width, float pad,
                                       const std::array<std::int32_t, 12>& intervals);
  // Whether frame i of the clip holds data (frames past the clip's data flags count as data).
  static bool FrameHasData(const RecordedClip& clip, std::int32_t frame);
  // The first frame at or after from that holds data; the frame count when none.
  static std::int32_t NextDataFrame(const RecordedClip& clip, std::int32_t from);
  // Strokes one segment per run of frames without data across a lane of width w and height h.
  static void PaintGaps(engine::Painter2D& painter, const RecordedClip& clip, float width, float height, float pad,
                        engine::Color colour);

  // ---- page-bound operations ----
  // Builds the bar over the page's document (TakeEditorPanel::BuildTimeline).
  static std::shared_ptr<TakeTimeline> Build(TakeEditorPanel& page);
  // The loaded clip of the selected take, else the fallback clip.
  std::shared_ptr<RecordedClip> CurrentClip() const;
  TimelineRange GetRange() const;
  void SetRange(const TimelineRange& range);

  void OnPlay();
  void OnPause();
  void OnStop();
  void OnLoopToggle();
  void SetSpeed(float value);
  void OnSpaceKey();
  void ResetPlayback();
  // One frame of the playback tick (the routine's body).
  void Tick(float dt);

  std::int32_t GetPointerZone() const;
  void LayoutHandles();
  void DrawTrack(engine::MeshGenerationContext& context);
  // The track's drag, from the pointer's events (x in the track's own coordinates).
  void BeginTrackDrag(float x, int pointerId);
  void FollowTrackDrag(float x);
  void EndTrackDrag(std::optional<float> releaseX);

  void PaintRuler(engine::MeshGenerationContext& context);
  void RebuildRulerLabels();
  void PaintGapLane(engine::MeshGenerationContext& context);
  void RebuildGapMarkers(const std::shared_ptr<RecordedClip>& clip);

  static engine::IEnumerator PlaybackTickRoutine(std::shared_ptr<TakeTimeline> timeline);
  static engine::IEnumerator PlaybackSupervisorRoutine(std::shared_ptr<TakeTimeline> timeline);

 private:
  void BuildTrack();
  void BuildRuler();
  static void DrawSegment(engine::Painter2D& painter, float a, float b, float y, float width, float pad,
                          engine::Color colour, float lineWidth);
};

// Delivers the Space key, released, to the take editor's timeline.
class SpaceKeyRelay final : public engine::MonoBehaviour {
 public:
  std::function<void()> Pressed;

 protected:
  void Update() override;
};

}  // namespace appweave::browser
