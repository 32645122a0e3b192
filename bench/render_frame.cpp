// One frame of the headless renderer and its costly parts; see render_frame.cmake.

#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/LineRenderer.h"
#include "platform/engine/render/ModelSceneBuilder.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/render/pipeline/Blitter.h"
#include "platform/engine/render/pipeline/RTHandles.h"
#include "platform/engine/render/pipeline/UniversalRenderPipeline.h"
#include "platform/engine/render/pipeline/UniversalRenderPipelineAsset.h"
#include "platform/engine/render/raster/TileRunner.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/parallel/ParallelFor.h"
#include "tests/support/AllocationCounter.h"
#include "tools/humanoid_generator/HumanoidModel.h"

namespace {

using namespace engine;

// Times whole frames and single stages of software rendering on one prepared scene: a skinned
// humanoid, line renderers and lines drawn in immediate mode. RenderFrames is the shared loop for
// both pipelines: it animates, renders, and counts allocations before timing starts. The picture
// feature adds one pass to the scriptable variant, so its two runs show what that copy costs. Tile
// runner, pipeline and player loop are process-wide, so a benchmark that changes one puts it back
// before the next runs.
constexpr int kWidth = 1280;
constexpr int kHeight = 720;

// Draws 2,000 world-space lines through GL in every camera's render, as an overlay would: a
// 40 × 50 field of 10 cm segments (about 20 pixels each) around the figure.
class LineField : public MonoBehaviour {
 protected:
  void OnRenderObject() override {
    GL::Begin(GL::LINES);
    for (int i = 0; i < 2000; ++i) {
      // i % 40 picks the column and i / 40 the row: i = 41 starts at (-0.95, 0.04). The field
      // spans x from -1 to 0.95 and y from 0 to 1.96, and each segment rises diagonally by 0.07
      // both ways.
      const float x = -1.0f + 0.05f * static_cast<float>(i % 40);
      const float y = 0.04f * static_cast<float>(i / 40);
      GL::Color(Color(0.2f + 0.6f * std::sin(x), 0.5f, 0.8f, 0.8f));
      GL::Vertex3(x, y, 0.2f);
      GL::Vertex3(x + 0.07f, y + 0.07f, 0.2f);
    }
    GL::End();
  }
};

// Adapts ParallelFor to the plain function pointer that SetTileRunner takes: the tile body and its
// context arrive separately and are joined again in the lambda.
void ParallelTiles(int count, void* context, void (*body)(void*, int)) {
  ParallelFor(count, [&](int i) { body(context, i); });
}

struct Scene {
  appweave::synth::HumanoidModel model;
  // Filled by ModelSceneBuilder and indexed by model node, not by bone; Animate goes through
  // model.nodeOfBone to get from one to the other.
  std::vector<Ref<Transform>> nodes;
  std::vector<Ref<SkinnedMeshRenderer>> skins;
  Ref<Camera> camera;

  Scene() {
    PlayerLoop::Reset();
    Screen::SetResolution(kWidth, kHeight);
    appweave::synth::HumanoidOptions options;
    options.detailed = true;
    model = appweave::synth::BuildHumanoidModel(options);
    const Ref<GameObject> root = ModelSceneBuilder::Build(model.scene, {}, &nodes);
    skins = root->GetComponentsInChildren<SkinnedMeshRenderer>();
    const Ref<GameObject> go = GameObject::Create("Camera");
    // Stands at z = 3 at a height of 1, and the half turn about y points it back at the figure.
    go->transform()->SetPositionAndRotation(Vector3(0, 1.0f, 3.0f), Quaternion::Euler(0, 180, 0));
    camera = go->AddComponent<Camera>();
    camera->SetClearFlags(CameraClearFlags::SolidColor);
    GameObject::Create("Lines")->AddComponent<LineField>();
    // Twenty lines stacked 0.1 apart in height, each with 16 points from x = -1 to 0.95. Adding i
    // to the sine's argument shifts the wave, so no two lines have the same shape.
    for (int i = 0; i < 20; ++i) {
      const Ref<LineRenderer> line = GameObject::Create("Line")->AddComponent<LineRenderer>();
      std::vector<Vector3> points;
      for (int k = 0; k < 16; ++k) {
        points.emplace_back(-1.0f + 0.13f * static_cast<float>(k), 0.1f * static_cast<float>(i), 0.3f * std::sin(static_cast<float>(k + i)));
      }
      line->SetPositions(points);
      line->SetWidthMultiplier(0.01f);
    }
  }
  ~Scene() { PlayerLoop::Reset(); }

  // Turns the arms a little so every frame skins a new pose.
  void Animate(int frame) {
    // Cycles through 30 steps, from 0 to 29/30, and starts again at 0 on frame 30.
    const float t = static_cast<float>(frame % 30) / 30.0f;
    for (int32_t bone : {appweave::SkeletonDefinition::RightArm, appweave::SkeletonDefinition::LeftArm,
                         appweave::SkeletonDefinition::Spine1}) {
      nodes[static_cast<size_t>(model.nodeOfBone[static_cast<size_t>(bone)])]->SetLocalRotation(
          appweave::synth::AnimatedRotation(bone, t));
    }
  }
};

// Renders warm-up frames (buffers reach their sizes), then counts the allocations of 100 frames,
// then the measured frames.
void RenderFrames(benchmark::State& state, Scene& scene) {
  for (int i = 0; i < 10; ++i) {
    scene.Animate(i);
    RenderPipeline::RenderFrame();
  }
  // Opened only after the warm-up, so buffers growing to size are not counted. Animate runs inside
  // the scope, and its allocations would count as well.
  const test_support::AllocationScope hundred;
  for (int i = 0; i < 100; ++i) {
    scene.Animate(i);
    RenderPipeline::RenderFrame();
  }
  // Read before the timed loop: the scope object lives on to the end of the function, but nothing
  // the benchmark library allocates later reaches this number.
  const long long allocations = hundred.Count();
  int frame = 0;
  for (auto _ : state) {
    scene.Animate(frame++);
    RenderPipeline::RenderFrame();
  }
  state.counters["allocs_per_100_frames"] = benchmark::Counter(static_cast<double>(allocations));
}

void BM_RenderFrame(benchmark::State& state) {
  const bool parallel = state.range(0) != 0;
  Scene scene;
  raster::SetTileRunner(parallel ? &ParallelTiles : nullptr);
  RenderFrames(state, scene);
  // Back to the default, or the parallel runner would carry over into the benchmarks that follow.
  raster::SetTileRunner(nullptr);
}
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->ArgNames({"parallel"})->Unit(benchmark::kMillisecond);

// A copy of a 1440 × 1080 picture into the camera colour before the opaques, fitted to the
// camera's aspect: what a feature showing a tracking camera's image behind the scene records.
class PictureCopyPass final : public ScriptableRenderPass {
 public:
  explicit PictureCopyPass(const Ref<Texture>& picture) : picture_(RTHandles::Alloc(picture)) {
    SetRenderPassEvent(RenderPassEvent::BeforeRenderingOpaques);
  }
  void RecordRenderGraph(RenderGraph& graph, ContextContainer& frameData) override {
    // Carries what the render function needs from recording to execution. That lambda captures
    // nothing, so everything it uses has to pass through here. The picture is a raw pointer into
    // picture_, so the pass must outlive the graph's execution.
    struct Data {
      RTHandle* picture = nullptr;
      Rect fitted;
    };
    Data* data = nullptr;
    auto builder = graph.AddRasterRenderPass<Data>("Picture", data);
    const auto& camera = frameData.Get<UniversalCameraData>();
    // Keeps the picture's 4:3 shape at full camera width. For 1280 × 720 the height is 960 and the
    // top edge (720 - 960) / 2 = -120, so 120 pixels fall outside the view both above and below.
    const float height = static_cast<float>(camera.pixelWidth) * 1080.0f / 1440.0f;
    data->picture = picture_.get();
    data->fitted = Rect(0, (static_cast<float>(camera.pixelHeight) - height) * 0.5f, static_cast<float>(camera.pixelWidth), height);
    builder.SetRenderAttachment(frameData.Get<UniversalResourceData>().activeColorTexture, 0, AccessFlags::ReadWrite);
    // Keeps the graph from dropping the pass when it finds no later use of its output.
    builder.AllowPassCulling(false);
    builder.SetRenderFunc([](Data& d, RasterGraphContext& context) {
      context.cmd.SetViewport(d.fitted);
      Blitter::BlitTexture(context.cmd, *d.picture, Vector4(1, 1, 0, 0), 0.0f, true);
    });
  }

 private:
  std::shared_ptr<RTHandle> picture_;
};

class PictureCopyFeature final : public ScriptableRendererFeature {
 public:
  // The texture and the pass are made once here; AddRenderPasses then enqueues the same pass
  // object each time, so the feature itself creates nothing per frame.
  void Create() override {
    const Ref<Texture2D> picture = Texture2D::Create(1440, 1080);
    picture->Apply();
    pass_ = std::make_shared<PictureCopyPass>(picture);
  }
  void AddRenderPasses(ScriptableRenderer& renderer, RenderingData&) override { renderer.EnqueuePass(pass_); }

 private:
  std::shared_ptr<PictureCopyPass> pass_;
};

// The same frame through the scriptable pipeline: its renderer alone, or with the picture copy.
void BM_RenderFrameScriptable(benchmark::State& state) {
  Scene scene;
  const Ref<UniversalRenderPipelineAsset> asset = ScriptableObject::CreateInstance<UniversalRenderPipelineAsset>();
  const Ref<ScriptableRendererData> data = ScriptableObject::CreateInstance<ScriptableRendererData>();
  // The feature has to be in the renderer data before CreatePipeline is called below.
  if (state.range(0) != 0) data->rendererFeatures().push_back(ScriptableObject::CreateInstance<PictureCopyFeature>());
  asset->rendererDataList().push_back(data);
  RenderPipeline::SetPipeline(asset->CreatePipeline());
  RenderFrames(state, scene);
  // Clears the pipeline so that benchmarks run afterwards do not render through this one.
  RenderPipeline::SetPipeline(nullptr);
}
BENCHMARK(BM_RenderFrameScriptable)->Arg(0)->Arg(1)->ArgNames({"picture"})->Unit(benchmark::kMillisecond);

void BM_Skinning(benchmark::State& state) {
  Scene scene;
  size_t vertices = 0;
  // Reported beside the time so that a cost per vertex can be worked out.
  for (const auto& s : scene.skins) vertices += static_cast<size_t>(s->sharedMesh()->vertexCount());
  int frame = 0;
  for (auto _ : state) {
    scene.Animate(frame++);
    // Called directly, with no frame rendered, so the time is that of posing and skinning alone.
    for (const auto& s : scene.skins) s->UpdateSkinning();
    benchmark::DoNotOptimize(scene.skins[0]->skinnedVertices().data());
  }
  state.counters["vertices"] = benchmark::Counter(static_cast<double>(vertices));
}
BENCHMARK(BM_Skinning)->Unit(benchmark::kMicrosecond);

void BM_UploadAndBlit(benchmark::State& state) {
  // There is no Scene here to reset the player loop, so the function does it itself at both ends.
  PlayerLoop::Reset();
  const Ref<Texture2D> image = Texture2D::Create(1440, 1080, TextureFormat::RGB24, false);
  // Tightly packed RGB, three bytes a pixel: 4,665,600 bytes, matching the texture's format and
  // its single level without mipmaps.
  std::vector<uint8_t> bytes(1440u * 1080u * 3u);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 31u);
  const Ref<RenderTexture> target = RenderTexture::Create(kWidth, kHeight, 0);
  for (auto _ : state) {
    // Covers the whole path of a new camera picture: fill the pixels, upload them with Apply, then
    // scale 1440 × 1080 down to the target. The blit comes last so that it draws the new pixels.
    image->SetPixelData(bytes, 0);
    image->Apply(false);
    Graphics::Blit(image, target);
  }
  PlayerLoop::Reset();
}
BENCHMARK(BM_UploadAndBlit)->Unit(benchmark::kMillisecond);

void BM_PngWrite(benchmark::State& state) {
  const Ref<RenderTexture> rt = RenderTexture::Create(kWidth, kHeight, 0);
  Color32* px = rt->colorBuffer();
  // Both ramps fit a byte: red reaches 1279 / 5 = 255 at the right edge and green 719 / 3 = 239 in
  // the last row.
  for (int i = 0; i < kWidth * kHeight; ++i) {
    // A rendered-looking image: flat areas with some gradients.
    px[i] = Color32(static_cast<uint8_t>((i % kWidth) / 5), static_cast<uint8_t>((i / kWidth) / 3), 40, 255);
  }
  const std::string path = (std::filesystem::temp_directory_path() / "bench_render_frame.png").string();
  // Each iteration writes the same path again, so the time includes the file system as well as the
  // encoding. The file is removed after the loop.
  for (auto _ : state) rt->WritePng(path);
  std::filesystem::remove(path);
}
BENCHMARK(BM_PngWrite)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
