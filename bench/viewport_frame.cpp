// One camera view's frame of the view renderer; see viewport_frame.cmake.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/viewport/render/ViewportRenderShaders.h"
#include "app/viewport/render/ViewportRenderer.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/raster/TileRunner.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/parallel/ParallelFor.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace appweave;

constexpr int kWidth = 1440;
constexpr int kHeight = 1080;
constexpr int kObjects = 8;
constexpr int kContourPoints = 200;

void ParallelTiles(int count, void* context, void (*body)(void*, int)) {
  engine::ParallelFor(count, [&](int i) { body(context, i); });
}

std::string Floats(const std::vector<float>& values) {
  std::string bytes(values.size() * 4, '\0');
  std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// Eight people side by side: a wavy (concave) outline of 200 points, 17 body keypoints and two
// hands with 21 keypoints and a box each.
link::ObjsFrame MakeFrame() {
  link::ObjsFrame frame;
  for (int o = 0; o < kObjects; ++o) {
    link::ObjEntry& entry = *frame.add_objs();
    entry.set_obj_id(static_cast<std::uint32_t>(o));
    const float cx = 90.0f + 170.0f * static_cast<float>(o);
    const float cy = 540.0f;
    std::vector<float> outline;
    for (int i = 0; i < kContourPoints; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kContourPoints;
      const float r = 70.0f + 12.0f * std::sin(7.0f * a);
      outline.push_back(cx + r * std::cos(a));
      outline.push_back(cy + 3.0f * r * std::sin(a));
    }
    entry.mutable_contour()->set_point_count(kContourPoints);
    entry.mutable_contour()->set_contour_points(Floats(outline));
    std::vector<float> body;
    for (int k = 0; k < 17; ++k) {
      body.insert(body.end(), {cx + 30.0f * std::sin(static_cast<float>(k)), 330.0f + 25.0f * static_cast<float>(k), 0.9f});
    }
    entry.mutable_image_keypoints()->set_keypoints(Floats(body));
    for (link::KeypointGroup* hand : {entry.mutable_group_a(), entry.mutable_group_b()}) {
      const float hx = cx + (hand == entry.mutable_group_a() ? -40.0f : 40.0f);
      std::vector<float> points;
      for (int k = 0; k < 21; ++k) points.insert(points.end(), {hx + 3.0f * static_cast<float>(k % 5), 600.0f + 4.0f * static_cast<float>(k / 5)});
      hand->set_keypoints(Floats(points));
      hand->set_quality(hand == entry.mutable_group_a() ? 0 : 2);
      hand->set_anchor_x(hx);
      hand->set_anchor_y(610.0f);
      hand->set_anchor_z(60.0f);
    }
  }
  return frame;
}

struct View {
  engine::Ref<ViewportRenderer> renderer;
  CameraImageItem picture;
  link::ObjsFrame frame = MakeFrame();

  View() {
    engine::PlayerLoop::Reset();
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    const engine::Ref<engine::GameObject> object = engine::GameObject::Create("View");
    object->AddComponent<engine::Camera>()->SetTargetTexture(engine::RenderTexture::Create(kWidth, kHeight, 24));
    renderer = object->AddComponent<ViewportRenderer>();
    renderer->OverlayMaterial = ViewportRenderShaders::CreateOverlayMaterial();
    renderer->ImageMaterial = ViewportRenderShaders::CreateImageMaterial();
    engine::PlayerLoop::RunFrame(1.0 / 60.0);
    picture.DecodedImage.Width = kWidth;
    picture.DecodedImage.Height = kHeight;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<size_t>(kWidth) * kHeight * 3);
    for (size_t i = 0; i < bytes->size(); ++i) (*bytes)[i] = static_cast<std::uint8_t>(i * 31u);
    picture.DecodedImage.Buffer = std::move(bytes);
  }
  ~View() {
    engine::PlayerLoop::Reset();
    engine::RenderPipeline::SetCameraRenderingEnabled(true);
  }
};

void BM_RenderViews(benchmark::State& state) {
  const bool parallel = state.range(0) != 0;
  const bool withPicture = state.range(1) != 0;
  const bool withFrame = state.range(2) != 0;
  View view;
  engine::raster::SetTileRunner(parallel ? &ParallelTiles : nullptr);
  const CameraImageItem* picture = withPicture ? &view.picture : nullptr;
  const link::ObjsFrame* frame = withFrame ? &view.frame : nullptr;
  // Warm-up: the scratch buffers reach their sizes.
  for (int i = 0; i < 10; ++i) view.renderer->RenderViews(picture, frame, true, {});
  const test_support::AllocationScope hundred;
  for (int i = 0; i < 100; ++i) view.renderer->RenderViews(picture, frame, true, {});
  const long long allocations = hundred.Count();
  for (auto _ : state) view.renderer->RenderViews(picture, frame, true, {});
  state.counters["allocs_per_100_frames"] = benchmark::Counter(static_cast<double>(allocations));
  engine::raster::SetTileRunner(nullptr);
}
// The whole frame serial and parallel, then its two halves (picture only, observations only).
BENCHMARK(BM_RenderViews)
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({0, 1, 0})
    ->Args({0, 0, 1})
    ->ArgNames({"parallel", "picture", "observations"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
