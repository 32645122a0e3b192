// The studio's opening: the joint lists' allowed-bone rule for one row (the marks a pick shows),
// with 24 rows over a 200-bone avatar, half of the rows assigned, the hierarchy five chains of 40
// bones below the root so that every walk is long.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/ui/studio/JointRecordCatalog.h"

namespace {

using namespace appweave;

constexpr std::int32_t kBones = 200;
constexpr std::int32_t kChainLength = 40;

std::vector<std::int32_t> FiveChains() {
  std::vector<std::int32_t> parents(kBones, -1);
  for (std::int32_t b = 1; b < kBones; ++b) parents[static_cast<std::size_t>(b)] = (b - 1) % kChainLength == 0 ? 0 : b - 1;
  return parents;
}

void BM_ComputeAllowedBones(benchmark::State& state) {
  const std::vector<std::int32_t> parents = FiveChains();
  // Chains: 1-40 trunk and head, 41-80 left arm, 81-120 right arm, 121-160 left leg, 161-199 right leg.
  JointRecordCatalog body(false, {}, {0, 39, 45, -1, 70, 125, -1, 150, 85, -1, 110, 165, -1, 190});
  JointRecordCatalog fingers(true, {}, {72, -1, 76, -1, -1, 112, -1, -1, 116, -1});
  const auto row = static_cast<std::int32_t>(state.range(0));
  for (auto _ : state) {
    std::vector<bool> allowed = body.ComputeAllowedBones(row, fingers, parents);
    benchmark::DoNotOptimize(allowed);
  }
}
// Row 3: between two assigned rows; row 0: the root, with every other assignment below it.
BENCHMARK(BM_ComputeAllowedBones)->Arg(3)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
