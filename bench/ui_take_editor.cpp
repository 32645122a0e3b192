// The take editor's timeline on a one-hour take (216,000 frames at 60 per second, tracking data
// switching on and off every 10 frames: 10,800 gaps): the gap markers rebuilt once per clip
// change, the gap lane painted on a 1,000 px lane, and one frame of playback (the tick with its
// two labels, the handle layout and the track's repaint). The page's elements stand alone here,
// laid out by hand; the review controller is an inactive component holding the clip.
#include <benchmark/benchmark.h>

#include <memory>

#include "app/avatar/AvatarSlot.h"
#include "app/core/AppState.h"
#include "app/core/TakeReviewController.h"
#include "app/core/Workspace.h"
#include "app/ui/browser/TakeEditorPanel.h"
#include "app/ui/browser/TakeTimeline.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/ui/DisplayList.h"
#include "platform/engine/ui/TextElement.h"

namespace {

using namespace appweave;
using namespace appweave::browser;

constexpr std::int32_t kFrames = 216000;
constexpr float kLaneWidth = 1000.0f;

struct Editor {
  std::shared_ptr<Workspace> workspace = std::make_shared<Workspace>();
  std::shared_ptr<RecordedClip> clip = std::make_shared<RecordedClip>();
  engine::Ref<engine::GameObject> pageObject = engine::GameObject::Create("take editor");
  engine::Ref<engine::GameObject> controllerObject = engine::GameObject::Create("review");
  engine::Ref<TakeEditorPanel> page;
  engine::Ref<TakeReviewController> controller;
  std::shared_ptr<TakeTimeline> timeline;
  std::shared_ptr<engine::VisualElement> bar = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> track = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> startHandle = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> endHandle = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> ruler = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> labels = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> lane = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::VisualElement> markers = std::make_shared<engine::VisualElement>();
  std::shared_ptr<engine::Label> timeLabel = std::make_shared<engine::Label>();
  std::shared_ptr<engine::Label> frameLabel = std::make_shared<engine::Label>();

  Editor() {
    clip->FrameValues.resize(kFrames);
    clip->HasData.resize(kFrames);
    for (std::int32_t i = 0; i < kFrames; ++i) clip->HasData[static_cast<std::size_t>(i)] = (i / 10) % 2 == 1;
    auto take = std::make_shared<TakeRecord>();
    take->Selected = true;
    workspace->Takes.push_back(take);
    AppState::CurrentWorkspace = workspace;

    controllerObject->SetActive(false);
    controller = controllerObject->AddComponent<TakeReviewController>();
    const engine::Ref<AvatarSlot> slot = controllerObject->AddComponent<AvatarSlot>();
    slot->SetClip(std::make_shared<RecordedClipView>(clip));
    controller->PrimarySlot = slot;
    controller->ShownTake = take;
    pageObject->SetActive(false);
    page = pageObject->AddComponent<TakeEditorPanel>();
    page->mainController = controller;

    timeline = std::make_shared<TakeTimeline>(*page);
    track->Add(startHandle);
    track->Add(endHandle);
    ruler->Add(labels);
    ruler->Add(lane);
    lane->Add(markers);
    for (auto* e : {bar.get()}) {
      e->Add(track);
      e->Add(ruler);
      e->Add(timeLabel);
      e->Add(frameLabel);
    }
    track->SetLayoutRect(engine::Rect(0, 0, kLaneWidth, 30));
    ruler->SetLayoutRect(engine::Rect(0, 40, kLaneWidth, 30));
    labels->SetLayoutRect(engine::Rect(10, 0, kLaneWidth - 20, 18));
    lane->SetLayoutRect(engine::Rect(0, 0, kLaneWidth, 6));
    timeline->Bar = bar.get();
    timeline->Track = track.get();
    timeline->StartHandle = startHandle.get();
    timeline->EndHandle = endHandle.get();
    timeline->Ruler = ruler.get();
    timeline->RulerLabels = labels.get();
    timeline->GapLane = lane.get();
    timeline->GapMarkers = markers.get();
    timeline->TimeLabel = timeLabel.get();
    timeline->FrameLabel = frameLabel.get();
    timeline->Started = true;
    timeline->Loop = true;
  }
  ~Editor() {
    timeline.reset();
    engine::Object::DestroyImmediate(pageObject);
    engine::Object::DestroyImmediate(controllerObject);
    AppState::CurrentWorkspace.reset();
  }
};

void BM_RebuildGapMarkers(benchmark::State& state) {
  Editor editor;
  for (auto _ : state) {
    editor.timeline->RebuildGapMarkers(editor.clip);
    benchmark::DoNotOptimize(editor.markers->childCount());
  }
  state.counters["markers"] = static_cast<double>(editor.markers->childCount());
}
BENCHMARK(BM_RebuildGapMarkers)->Unit(benchmark::kMillisecond);

void BM_PaintGapLane(benchmark::State& state) {
  Editor editor;
  engine::DisplayList list;
  for (auto _ : state) {
    list.Clear();
    engine::MeshGenerationContext context(*editor.lane, list);
    editor.timeline->PaintGapLane(context);
    benchmark::DoNotOptimize(list.commands.size());
  }
  state.counters["commands"] = static_cast<double>(list.commands.size());
}
BENCHMARK(BM_PaintGapLane)->Unit(benchmark::kMillisecond);

// One frame of playback: the tick (playhead step, time and frame labels), the handles laid out
// again and the track redrawn, as the range watcher and the repaint do each frame.
void BM_PlayingTimelineFrame(benchmark::State& state) {
  Editor editor;
  engine::DisplayList list;
  for (auto _ : state) {
    editor.timeline->Tick(1.0f / 60.0f);
    editor.timeline->LayoutHandles();
    list.Clear();
    engine::MeshGenerationContext context(*editor.track, list);
    editor.timeline->DrawTrack(context);
    benchmark::DoNotOptimize(list.commands.size());
  }
}
BENCHMARK(BM_PlayingTimelineFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
