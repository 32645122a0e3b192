// One camera view's frame of the view renderer; see viewport_frame.cmake.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/viewport/overlays/PolylineSet.h"
#include "app/viewport/render/ViewRenderPipeline.h"
#include "app/viewport/render/ViewportRenderShaders.h"
#include "app/viewport/render/ViewportRenderer.h"
#include "app/viewport/scene/GroundRing.h"
#include "app/viewport/seams/ViewportCamera.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/render/raster/TileRunner.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/parallel/ParallelFor.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace appweave;

// Pixel size of the camera picture and of View's render target. MakeFrame places its people in
// these pixels, and the eighth outline reaches about x = 1362, so a much narrower picture would
// cut it off.
constexpr int kWidth = 1440;
constexpr int kHeight = 1080;
constexpr int kObjects = 8;
constexpr int kContourPoints = 200;

// SetTileRunner is given a plain function pointer, which a capturing lambda cannot become. The
// caller's state therefore travels through the opaque context, and the capturing lambda stays in
// here, handing each index to body.
void ParallelTiles(int count, void* context, void (*body)(void*, int)) {
  engine::ParallelFor(count, [&](int i) { body(context, i); });
}

// Packs the floats as raw bytes in host byte order, 4 per value with no header. The reader has to
// know the layout: 200 x, y pairs become 1,600 bytes.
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
    // Centres run from x = 90 to 90 + 170 * 7 = 1280. An outline is at most 2 * 82 = 164 pixels
    // wide, so neighbours 170 apart never overlap and all eight stay inside the 1440-pixel width.
    const float cx = 90.0f + 170.0f * static_cast<float>(o);
    const float cy = 540.0f;
    std::vector<float> outline;
    for (int i = 0; i < kContourPoints; ++i) {
      const float a = 6.2831853f * static_cast<float>(i) / kContourPoints;
      // The radius swings between 58 and 82 pixels seven times round. The y offset is stretched
      // threefold, so a person stays within 246 pixels of y = 540.
      const float r = 70.0f + 12.0f * std::sin(7.0f * a);
      outline.push_back(cx + r * std::cos(a));
      outline.push_back(cy + 3.0f * r * std::sin(a));
    }
    entry.mutable_contour()->set_point_count(kContourPoints);
    entry.mutable_contour()->set_contour_points(Floats(outline));
    std::vector<float> body;
    for (int k = 0; k < 17; ++k) {
      // Each body keypoint is three floats, x, y and a constant 0.9, unlike the hands' x, y pairs.
      // The points run down from y = 330 to 730, swaying up to 30 pixels sideways.
      body.insert(body.end(), {cx + 30.0f * std::sin(static_cast<float>(k)), 330.0f + 25.0f * static_cast<float>(k), 0.9f});
    }
    entry.mutable_image_keypoints()->set_keypoints(Floats(body));
    for (link::KeypointGroup* hand : {entry.mutable_group_a(), entry.mutable_group_b()}) {
      // Telling the hands apart by pointer works because mutable_group_a() gives the same address
      // on every call for one entry.
      const float hx = cx + (hand == entry.mutable_group_a() ? -40.0f : 40.0f);
      std::vector<float> points;
      // Lays the points out in rows of five, 3 pixels apart across and 4 down. The last one, k =
      // 20, starts a fifth step down at (hx, 616).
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

// Owns one renderer with its inputs and changes engine-wide state while it lives: the player loop
// is reset and camera rendering is off, so the benchmarks draw through their own RenderViews
// calls. The destructor resets the loop and switches camera rendering back on for the next
// benchmark.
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
    // Both materials are set before the first player-loop frame below, so the renderer has them by
    // the time that frame runs.
    renderer->OverlayMaterial = ViewportRenderShaders::CreateOverlayMaterial();
    renderer->ImageMaterial = ViewportRenderShaders::CreateImageMaterial();
    engine::PlayerLoop::RunFrame(1.0 / 60.0);
    picture.DecodedImage.Width = kWidth;
    picture.DecodedImage.Height = kHeight;
    auto bytes = std::make_shared<std::vector<std::uint8_t>>(static_cast<size_t>(kWidth) * kHeight * 3);
    // Keeps the low 8 bits of i * 31, a fixed pattern of 0, 31, 62 and so on that wraps at i = 9
    // (279 becomes 23). The picture is varied, yet identical in every run.
    for (size_t i = 0; i < bytes->size(); ++i) (*bytes)[i] = static_cast<std::uint8_t>(i * 31u);
    picture.DecodedImage.Buffer = std::move(bytes);
  }
  ~View() {
    engine::PlayerLoop::Reset();
    engine::RenderPipeline::SetCameraRenderingEnabled(true);
  }
};

// The three arguments are flags; a picture or frame that is switched off reaches the renderer as a
// null pointer. Allocations are counted over a fixed 100 frames ahead of the timed loop, whose
// iteration count varies between runs and would make the figure incomparable.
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
  // The tile runner is global, so it goes back to null here. Otherwise a parallel run would leave
  // its runner set for whatever is measured next.
  engine::raster::SetTileRunner(nullptr);
}
// The whole frame serial and parallel, then its two halves (picture only, observations only),
// serial and parallel.
BENCHMARK(BM_RenderViews)
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({0, 1, 0})
    ->Args({1, 1, 0})
    ->Args({0, 0, 1})
    ->Args({1, 0, 1})
    ->ArgNames({"parallel", "picture", "observations"})
    ->Unit(benchmark::kMillisecond);

// ---- one large contour ----

// One person's outline of n points round the picture's centre, 7 bulges, every point's radius
// off by up to `noise` pixels (angles strictly increasing, so up to about the points' spacing it
// never crosses itself; far past it, it crosses itself all along).
link::ObjsFrame LargeContourFrame(int n, float noise) {
  // The fixed seed makes the noise, and so the outline, the same in every run.
  std::uint32_t state = 12345u;
  const auto random = [&state] {
    state = state * 1664525u + 1013904223u;
    // Dropping the low 8 bits leaves 24, which a float holds exactly. Dividing by 2^24 gives [0,
    // 1), then scaling gives [-1, 1); a shifted state of 8388608 yields 0.
    return static_cast<float>(state >> 8) / 16777216.0f * 2.0f - 1.0f;
  };
  std::vector<float> outline;
  for (int i = 0; i < n; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / static_cast<float>(n);
    // One random value per point moves it along its own ray, because x and y share r. With 6
    // pixels of noise r stays between 119 and 181, so y stays within 453 pixels of the centre and
    // inside the picture.
    const float r = 150.0f + 25.0f * std::sin(7.0f * a) + noise * random();
    outline.push_back(720.0f + r * std::cos(a));
    outline.push_back(540.0f + 2.5f * r * std::sin(a));
  }
  link::ObjsFrame frame;
  link::ObjEntry& entry = *frame.add_objs();
  entry.mutable_contour()->set_point_count(static_cast<std::uint32_t>(n));
  entry.mutable_contour()->set_contour_points(Floats(outline));
  return frame;
}

// Always uses the pool and always draws the picture too, so its times include the picture's cost.
// It warms up for 3 frames and counts allocations over 10, so its counter is not on the same scale
// as the one in BM_RenderViews.
void BM_RenderViewsLargeContour(benchmark::State& state) {
  const int points = static_cast<int>(state.range(0));
  // Benchmark arguments are integers, so noise arrives in tenths of a pixel: 10 means 1.0 and 60
  // means 6.0.
  const float noise = static_cast<float>(state.range(1)) / 10.0f;
  View view;
  view.frame = LargeContourFrame(points, noise);
  engine::raster::SetTileRunner(&ParallelTiles);
  for (int i = 0; i < 3; ++i) view.renderer->RenderViews(&view.picture, &view.frame, true, {});
  const test_support::AllocationScope ten;
  for (int i = 0; i < 10; ++i) view.renderer->RenderViews(&view.picture, &view.frame, true, {});
  const long long allocations = ten.Count();
  for (auto _ : state) view.renderer->RenderViews(&view.picture, &view.frame, true, {});
  state.counters["allocs_per_10_frames"] = benchmark::Counter(static_cast<double>(allocations));
  engine::raster::SetTileRunner(nullptr);
}
// A noisy 8,192-point outline (1 pixel of noise: filled), and a 65,536-point one crossing itself
// all along (6 pixels of noise, past the frame's fill budget: outlined only); on the pool.
BENCHMARK(BM_RenderViewsLargeContour)
    ->Args({8192, 10})
    ->Args({65536, 60})
    ->ArgNames({"points", "noise_tenths"})
    ->Unit(benchmark::kMillisecond);

// ---- the main camera's frame ----

constexpr int kMainWidth = 1280;
constexpr int kMainHeight = 720;
// Ties the avatar to the outline: the pipeline is created with the mask 1 << 8 = 256 and the
// avatar is put on layer 8. Changing only one of the two would leave the avatar outside the mask.
constexpr int kOutlineLayer = 8;

// A closed body of 20,000 triangles (100 rings of 100 quads), 1.7 m tall, standing on the floor.
engine::Ref<engine::Mesh> AvatarMesh() {
  // Both vertex loops include their upper bound, giving 101 * 101 = 10,201 vertices. The last
  // column repeats the first one's position, so the index arithmetic never has to wrap round the
  // seam.
  constexpr int kRings = 100;
  constexpr int kSegments = 100;
  std::vector<engine::Vector3> vertices;
  for (int r = 0; r <= kRings; ++r) {
    const float polar = 3.14159265f * static_cast<float>(r) / kRings;
    for (int s = 0; s <= kSegments; ++s) {
      const float azimuth = 6.2831853f * static_cast<float>(s) / kSegments;
      // Height is 0 at the first ring, 0.85 at ring 50 and 1.7 at the last, which puts the lowest
      // point on y = 0. The cross-section is an ellipse with half-widths of at most 0.3 and 0.2.
      vertices.emplace_back(0.3f * std::sin(polar) * std::cos(azimuth), 0.85f - 0.85f * std::cos(polar),
                            0.2f * std::sin(polar) * std::sin(azimuth));
    }
  }
  std::vector<std::int32_t> triangles;
  for (int r = 0; r < kRings; ++r) {
    for (int s = 0; s < kSegments; ++s) {
      // a is a quad's corner on ring r and b the one on the next ring, 101 vertices later. For r =
      // 1, s = 2 they are 103 and 204, giving triangles (103, 204, 104) and (104, 204, 205). At
      // each pole one triangle of every quad collapses, as a whole ring meets there.
      const int a = r * (kSegments + 1) + s;
      const int b = a + kSegments + 1;
      triangles.insert(triangles.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
  auto mesh = engine::Ref<engine::Mesh>(std::make_shared<engine::Mesh>());
  mesh->SetVertices(std::move(vertices));
  mesh->SetSubMeshCount(1);
  mesh->SetTriangles(triangles, 0);
  // Comes after the triangles are set, because normals are derived from the faces.
  mesh->RecalculateNormals();
  return mesh;
}

// Returns the object so that callers can go on to set its layer or scale; the shader name picks
// the material requested for it.
engine::Ref<engine::GameObject> MeshObject(const char* name, const engine::Ref<engine::Mesh>& mesh, const char* shader,
                                           engine::Vector3 position) {
  const engine::Ref<engine::GameObject> go = engine::GameObject::Create(name);
  go->transform()->SetPosition(position);
  go->AddComponent<engine::MeshFilter>()->SetSharedMesh(mesh);
  go->AddComponent<engine::MeshRenderer>()->SetSharedMaterials({engine::Material::Create(shader)});
  return go;
}

// The studio's main camera at 1280 x 720 through the views' pipeline: the camera picture copied
// behind the scene, the avatar (20,000 triangles, outlined), 16 floor markers, the ground ring and
// 11 polyline sets of 4 lines of 12 points.
struct MainFrame {
  engine::Ref<engine::Camera> camera;
  std::vector<std::unique_ptr<PolylineSet>> lines;
  // Must outlive its installation in the engine: the destructor body detaches it with
  // SetPipeline(nullptr) before this member is destroyed.
  ViewRenderPipeline pipeline = ViewRenderPipeline::Create(1 << kOutlineLayer);

  MainFrame() {
    engine::PlayerLoop::Reset();
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    const engine::Ref<engine::GameObject> object = engine::GameObject::Create("Camera");
    object->transform()->SetPosition(engine::Vector3(0.0f, 1.5f, -4.0f));
    object->transform()->LookAt(engine::Vector3(0.0f, 1.0f, 0.0f));
    camera = object->AddComponent<engine::Camera>();
    camera->SetTargetTexture(engine::RenderTexture::Create(kMainWidth, kMainHeight, 24));
    // The source has the camera picture's 1440 x 1080, not the target's 1280 x 720, so the copy
    // runs between textures of different size and shape.
    pipeline.Copy->SourceTexture = engine::RenderTexture::Create(kWidth, kHeight, 24);
    pipeline.Install();
    pipeline.Copy->PassEnabled = true;
    MeshObject("Avatar", AvatarMesh(), "Headless/SimpleLit", engine::Vector3(0, 0, 0))->SetLayer(kOutlineLayer);
    for (int i = 0; i < 16; ++i) {
      // Markers sit 22.5 degrees apart on a circle of radius 2; i = 4 lands at about (0, 0, 2).
      const float a = 6.2831853f * static_cast<float>(i) / 16.0f;
      MeshObject("Marker", engine::PrimitiveMeshes::Get(engine::PrimitiveType::Cube), "Headless/UnlitColor",
                 engine::Vector3(2.0f * std::cos(a), 0.0f, 2.0f * std::sin(a)))
          ->transform()
          ->SetLocalScale(engine::Vector3(0.08f, 0.01f, 0.08f));
    }
    MeshObject("Ring", GroundRing::BuildMesh(1.5f, 0.05f, 64), "Headless/UnlitColor", engine::Vector3(0, 0.001f, 0));
    const auto view = std::make_shared<FixedViewportCamera>(0, engine::Bounds(engine::Vector3(0, 1, 0), engine::Vector3(2, 2, 2)));
    const engine::Ref<engine::GameObject> root = engine::GameObject::Create("Lines");
    for (int set = 0; set < 11; ++set) {
      lines.push_back(std::make_unique<PolylineSet>(view, root->transform(), engine::Material::Create("Headless/LineRenderer"),
                                                    engine::Color(1.0f, 0.5f, 0.1f * static_cast<float>(set), 1.0f)));
      std::vector<PolylineSet::Polyline> polylines(4);
      for (int l = 0; l < 4; ++l) {
        for (int p = 0; p < 12; ++p) {
          // Lines run from x = -1 to 0.98. Each set has its own height, 1.6 * set / 11, so set 0
          // lies at 0 and set 10 at about 1.45; the four lines of a set are 0.3 apart in z.
          polylines[static_cast<size_t>(l)].emplace_back(-1.0f + 0.18f * static_cast<float>(p), 0.2f * static_cast<float>(set) / 11.0f * 8.0f,
                                                         -0.5f + 0.3f * static_cast<float>(l));
        }
      }
      lines.back()->Draw(polylines, 0.01f);
      lines.back()->SetVisible(true);
    }
    engine::PlayerLoop::RunFrame(1.0 / 60.0);
  }
  ~MainFrame() {
    // The sets hang under a scene transform, so they are released before the player loop is reset.
    lines.clear();
    engine::RenderPipeline::SetPipeline(nullptr);
    engine::PlayerLoop::Reset();
    engine::RenderPipeline::SetCameraRenderingEnabled(true);
  }
};

// Overrides the outline and copy switches after MainFrame has enabled the copy, then calls
// RenderCamera directly, since automatic camera rendering is off. As above, warm-up and the
// allocation count precede the timed loop.
void BM_MainCameraFrame(benchmark::State& state) {
  const bool parallel = state.range(0) != 0;
  MainFrame frame;
  frame.pipeline.Outline->SetActive(state.range(1) != 0);
  frame.pipeline.Copy->PassEnabled = state.range(2) != 0;
  engine::raster::SetTileRunner(parallel ? &ParallelTiles : nullptr);
  for (int i = 0; i < 10; ++i) engine::RenderPipeline::RenderCamera(*frame.camera);
  const test_support::AllocationScope hundred;
  for (int i = 0; i < 100; ++i) engine::RenderPipeline::RenderCamera(*frame.camera);
  const long long allocations = hundred.Count();
  for (auto _ : state) engine::RenderPipeline::RenderCamera(*frame.camera);
  state.counters["allocs_per_100_frames"] = benchmark::Counter(static_cast<double>(allocations));
  engine::raster::SetTileRunner(nullptr);
}
// The whole frame serial and parallel, then without the outline, then without the copy as well.
BENCHMARK(BM_MainCameraFrame)
    ->Args({0, 1, 1})
    ->Args({1, 1, 1})
    ->Args({0, 0, 1})
    ->Args({0, 0, 0})
    ->ArgNames({"parallel", "outline", "copy"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
