// The engine's frame loop in steady state: 1,000 behaviours and 1,000 routines that wait one frame
// at a time, counted with the replaced global operator new of tests/support/AllocationCounter (the loop must allocate nothing per frame
// after warm-up); and the read-out of every bone's world pose in a 150-bone hierarchy.

#include <benchmark/benchmark.h>

#include <vector>

#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/support/AllocationCounter.h"

namespace {

using engine::GameObject;
using engine::IEnumerator;
using engine::MonoBehaviour;
using engine::PlayerLoop;
using engine::Ref;
using engine::Transform;

class Ticker : public MonoBehaviour {
 public:
  long long ticks = 0;

 protected:
  void Update() override { ++ticks; }
  void LateUpdate() override { ++ticks; }
};

IEnumerator WaitEveryFrame(long long* counter) {
  for (;;) {
    ++*counter;
    co_yield nullptr;
  }
}

void BM_FrameLoop(benchmark::State& state) {
  const int behaviours = static_cast<int>(state.range(0));
  const int routines = static_cast<int>(state.range(1));
  PlayerLoop::Reset();
  long long resumed = 0;
  std::vector<Ref<Ticker>> tickers;
  for (int i = 0; i < behaviours; ++i) {
    tickers.push_back(GameObject::Create("ticker")->AddComponent<Ticker>());
  }
  Ref<Ticker> host = GameObject::Create("host")->AddComponent<Ticker>();
  for (int i = 0; i < routines; ++i) host->StartCoroutine(WaitEveryFrame(&resumed));
  PlayerLoop::RunFrames(10, 1.0 / 60.0);  // warm-up: Start messages, list capacities

  const test_support::AllocationScope allocations;
  long long frames = 0;
  for (auto _ : state) {
    PlayerLoop::RunFrame(1.0 / 60.0);
    ++frames;
  }
  state.counters["allocs_per_frame"] =
      benchmark::Counter(static_cast<double>(allocations.Count()) / static_cast<double>(frames));
  state.counters["ns_per_behaviour_or_routine"] = benchmark::Counter(
      static_cast<double>(frames * (behaviours + routines)),
      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  benchmark::DoNotOptimize(resumed);
  PlayerLoop::Reset();
}
BENCHMARK(BM_FrameLoop)->Args({1000, 1000})->Args({1000, 0})->Args({0, 1000})->Iterations(1000)
    ->Unit(benchmark::kMicrosecond);

// A 150-bone tree shaped like a character: a spine of 10 with five chains of 28 hanging off it.
std::vector<Ref<Transform>> BuildSkeleton() {
  std::vector<Ref<Transform>> bones;
  Ref<Transform> spineTop;
  for (int i = 0; i < 10; ++i) {
    Ref<Transform> bone = GameObject::Create("spine")->transform();
    if (!bones.empty()) bone->SetParent(bones.back(), false);
    bone->SetLocalPosition({0.0f, 0.1f, 0.0f});
    bone->SetLocalEulerAngles({2.0f, 1.0f, 0.5f});
    bones.push_back(bone);
  }
  spineTop = bones.back();
  for (int chain = 0; chain < 5; ++chain) {
    Ref<Transform> parent = spineTop;
    for (int i = 0; i < 28; ++i) {
      Ref<Transform> bone = GameObject::Create("limb")->transform();
      bone->SetParent(parent, false);
      bone->SetLocalPosition({0.05f * static_cast<float>(chain - 2), 0.03f, 0.01f});
      bone->SetLocalEulerAngles({1.0f, 3.0f * static_cast<float>(chain), 2.0f});
      bones.push_back(bone);
      parent = bone;
    }
  }
  return bones;
}

void BM_WorldPoseReadout(benchmark::State& state) {
  PlayerLoop::Reset();
  const std::vector<Ref<Transform>> bones = BuildSkeleton();
  float sink = 0.0f;
  for (auto _ : state) {
    // One frame's read-out after the root moved (so nothing cached could stay valid).
    bones.front()->SetLocalPosition({sink * 1e-9f, 0.0f, 0.0f});
    for (const auto& bone : bones) {
      const engine::Vector3 p = bone->position();
      const engine::Quaternion q = bone->rotation();
      sink += p.x + q.w;
    }
  }
  benchmark::DoNotOptimize(sink);
  state.counters["bones"] = static_cast<double>(bones.size());
  PlayerLoop::Reset();
}
BENCHMARK(BM_WorldPoseReadout)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
