// The drawing kit's batch, recorded and drawn; see gldraw.cmake.

#include <benchmark/benchmark.h>

#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/viewport/GlDrawWorkload.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace engine;

// Draws the workload from within a rendered frame. With a null workload it draws nothing, which
// gives the frame alone as a baseline.
class WorkloadDrawer : public MonoBehaviour {
 public:
  // Borrowed, not owned: the workload must outlive the frames that draw it.
  const appweave::test_support::GlDrawWorkload* workload = nullptr;

 protected:
  void OnRenderObject() override {
    if (workload != nullptr) workload->Draw();
  }
};

struct Scene {
  appweave::test_support::GlDrawWorkload workload;
  Ref<WorkloadDrawer> drawer;

  Scene() {
    PlayerLoop::Reset();
    Screen::SetResolution(1280, 720);
    const Ref<GameObject> go = GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform()->SetPosition(Vector3(0, 1, -6));
    go->AddComponent<Camera>()->SetClearFlags(CameraClearFlags::SolidColor);
    drawer = GameObject::Create("Drawer")->AddComponent<WorkloadDrawer>();
  }
  // The resets act on global engine state, so two scenes must not overlap. They run before the
  // members are destroyed, while the workload the drawer may point at still exists.
  ~Scene() {
    GL::Reset();
    PlayerLoop::Reset();
  }
};

// Calls the workload directly, with no frame rendered; the scene's drawer keeps its null workload.
void BM_GlDrawRecordBatch(benchmark::State& state) {
  Scene scene;
  GL::SetCallLog(true, false);
  scene.workload.Draw();  // the first batch builds the kit
  // Drops the calls that built the kit, so the size read below is that of one warm batch.
  GL::ClearCallLog();
  scene.workload.Draw();
  const double calls = static_cast<double>(GL::callLog().size());
  const test_support::AllocationScope scope;
  for (auto _ : state) {
    // Without this the log would grow with each iteration, and its growth would count as
    // allocations.
    GL::ClearCallLog();
    scene.workload.Draw();
  }
  state.counters["allocs/batch"] =
      benchmark::Counter(static_cast<double>(scope.Count()) / static_cast<double>(state.iterations()));
  state.counters["gl_calls/batch"] = benchmark::Counter(calls);
  // The log setting is global and would otherwise carry over into the next benchmark.
  GL::SetCallLog(false);
}
BENCHMARK(BM_GlDrawRecordBatch)->Unit(benchmark::kMicrosecond);

// A 1280 × 720 frame: clear, then the batch drawn by the rasteriser (arg 1), or the frame alone
// (arg 0).
void BM_GlDrawFrame(benchmark::State& state) {
  Scene scene;
  scene.drawer->workload = state.range(0) != 0 ? &scene.workload : nullptr;
  // Warm-up frames, with the batch if it is on, kept out of both time and count.
  for (int i = 0; i < 3; ++i) RenderPipeline::RenderFrame();
  const test_support::AllocationScope scope;
  for (auto _ : state) RenderPipeline::RenderFrame();
  state.counters["allocs/frame"] =
      benchmark::Counter(static_cast<double>(scope.Count()) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_GlDrawFrame)->Arg(0)->Arg(1)->ArgNames({"batch"})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
