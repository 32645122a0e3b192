// Per-frame kinematics costs: UpdateGlobalsFrom(0) on 55- and 300-bone trees (300 bones: budget
// 20 us), chain solves on 3 and 6 joints with bend constraints off and on (budget 10 us), a bone
// pose table of a 4-bone trunk with two 3-bone arms (budget 50 us), and both meshers on 32^3 and
// 64^3 sphere grids. The recompute and chain-solve loops count allocations with the replaced
// operator new of tests/support/AllocationCounter: once warm they must make none (reported as
// the "allocs" counter, and an error when it is not 0).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "app/pose/BonePoseTable.h"
#include "app/pose/IsoSurfaceMesher.h"
#include "app/pose/IterativeChainSolver.h"
#include "app/pose/PoseHierarchy.h"
#include "app/pose/VoxelGrid.h"
#include "tests/support/AllocationCounter.h"

namespace {

using appweave::PoseHierarchy;
using engine::Matrix4x4;
using engine::Quaternion;
using engine::Vector3;

// Measures pose mathematics on synthetic input: bone trees, short joint chains, a small named-bone
// table and a sphere sampled on a grid. Each benchmark prepares its input outside the timed loop
// and, where a step overwrites its data, puts the same start back in each iteration, so iterations
// stay comparable. The tree and chain benchmarks also run their work once beforehand, letting
// storage grow before allocations are counted, and hand the total to ReportAllocations. The table
// and mesher benchmarks report time without that check.
Matrix4x4 Trs(Vector3 p, Quaternion q = Quaternion::identity) {
  return Matrix4x4::TRS(p, q, Vector3::one);
}

// A humanoid-like tree: a trunk chain with limbs of five bones hanging off every third trunk bone.
PoseHierarchy Tree(int bones) {
  std::vector<int> parents;
  std::vector<Matrix4x4> locals;
  int trunkTip = -1;
  while (static_cast<int>(parents.size()) < bones) {
    // An index into the whole bone list, limbs included: bone 0 carries a limb at 1 to 5, so the
    // next trunk bone is 6 and hangs from bone 0. A parent therefore always has a lower index than
    // its children.
    const int trunk = static_cast<int>(parents.size());
    parents.push_back(trunkTip);
    locals.push_back(Trs({0, 0.1f, 0}, Quaternion::Euler(2, 3, 1)));
    trunkTip = trunk;
    if (trunk % 3 != 0) continue;
    int limbParent = trunk;
    // The size test inside the limb loop makes the tree end at exactly the requested count. With
    // 300 bones there are 50 groups of six; with 55 there are nine groups, and bone 54 is a trunk
    // bone without a limb.
    for (int k = 0; k < 5 && static_cast<int>(parents.size()) < bones; ++k) {
      parents.push_back(limbParent);
      locals.push_back(Trs({0.1f, -0.05f, 0}, Quaternion::Euler(5, 0, 10)));
      limbParent = static_cast<int>(parents.size()) - 1;
    }
  }
  // Worked out in its own statement, because parents is moved from in the next one.
  auto children = PoseHierarchy::ChildListsFromParents(parents);
  return PoseHierarchy(std::move(parents), std::move(children), std::move(locals));
}

// Allocations made by the measured work itself (the framework's own bookkeeping between
// iterations is left out).
void ReportAllocations(benchmark::State& state, long long allocations) {
  state.counters["allocs"] = static_cast<double>(allocations);
  // Checks the total over the whole run and not an average, so a single allocation in any
  // iteration is enough to fail the benchmark.
  if (allocations != 0) state.SkipWithError("a warm loop allocated");
}

void BM_UpdateGlobalsFrom(benchmark::State& state) {
  PoseHierarchy pose = Tree(static_cast<int>(state.range(0)));
  pose.UpdateGlobalsFrom(0);
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    // Bone 0 is the root of the tree, so recomputing from it covers all the bones and not just one
    // branch.
    pose.SetLocalMatrix(0, Trs({0, 1, 0}, Quaternion::Euler(0, 1, 0)));
    pose.UpdateGlobalsFrom(0);
    benchmark::DoNotOptimize(pose.GlobalRef(pose.BoneCount() - 1));
    allocations += scope.Count();
  }
  ReportAllocations(state, allocations);
}
BENCHMARK(BM_UpdateGlobalsFrom)->Arg(55)->Arg(300)->Unit(benchmark::kMicrosecond);

void BM_ChainSolve(benchmark::State& state) {
  const int joints = static_cast<int>(state.range(0));
  appweave::SolverSettings settings;
  settings.UseBendConstraints = state.range(1) != 0;
  std::vector<Matrix4x4> rest;
  Vector3 position{0, 1, 0};
  // Lays out a slightly bent chain: three joints sit at (0, 1, 0), (0.05, 0.7, 0.02) and (0.1,
  // 0.4, 0.04), turned 0, 10 and 20 degrees about z.
  for (int i = 0; i < joints; ++i) {
    rest.push_back(Trs(position, Quaternion::Euler(0, 0, 10.0f * static_cast<float>(i))));
    position += Vector3(0.05f, -0.3f, 0.02f);
  }
  // Declared outside the loop so that whatever storage the first solve grows is still there for
  // the measured ones.
  appweave::ChainSolveList work;
  std::vector<Matrix4x4> matrices = rest;
  const appweave::ChainTarget target({0.3f, 0.4f, 0.25f}, Quaternion::Euler(0, 30, 0));
  appweave::IterativeChainSolver::Solve(work, matrices, std::nullopt, target, nullptr,
                                        settings);  // warm
  long long allocations = 0;
  for (auto _ : state) {
    const test_support::AllocationScope scope;
    // Every solve starts from the rest chain, whatever the last one left in matrices. Both vectors
    // have the same size, so the copy overwrites in place without allocating; its time is part of
    // the result.
    std::copy(rest.begin(), rest.end(), matrices.begin());
    benchmark::DoNotOptimize(appweave::IterativeChainSolver::Solve(work, matrices, std::nullopt,
                                                                   target, nullptr, settings));
    allocations += scope.Count();
  }
  ReportAllocations(state, allocations);
}
BENCHMARK(BM_ChainSolve)
    ->ArgsProduct({{3, 6}, {0, 1}})
    ->ArgNames({"joints", "bend"})
    ->Unit(benchmark::kMicrosecond);

void BM_BonePoseTable(benchmark::State& state) {
  appweave::BonePoseTable table(10, 0.001f);
  for (auto _ : state) {
    // Each iteration fills the table from empty, parents before children: four trunk records,
    // three for each arm and one target for each arm. The name strings are built in here too, so
    // their cost is included.
    table.Clear();
    table.AddRecord("trunk0", std::nullopt, Trs({0, 1, 0}));
    table.AddRecord("trunk1", std::string("trunk0"), Trs({0, 1.15f, 0}));
    table.AddRecord("trunk2", std::string("trunk1"), Trs({0, 1.3f, 0}));
    table.AddRecord("trunk3", std::string("trunk2"), Trs({0, 1.45f, 0}));
    for (const char* side : {"A", "B"}) {
      // Mirrors the arms across x = 0: side A gets -0.15, -0.45 and -0.7, side B the same values
      // with a plus sign.
      const float s = side[0] == 'A' ? -1.0f : 1.0f;
      const std::string arm = std::string("arm") + side;
      table.AddRecord(arm + "0", std::string("trunk3"), Trs({0.15f * s, 1.45f, 0}));
      table.AddRecord(arm + "1", arm + "0", Trs({0.45f * s, 1.45f, 0}));
      table.AddRecord(arm + "2", arm + "1", Trs({0.7f * s, 1.45f, 0}));
      table.AddRecordWithChild(arm + "Target", arm + "2", {0.5f * s, 1.2f, 0.3f},
                               Quaternion::identity);
    }
    table.UpdateTree();
    benchmark::DoNotOptimize(table.RotationCorrections());
  }
}
BENCHMARK(BM_BonePoseTable)->Unit(benchmark::kMicrosecond);

void BM_Mesher(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  appweave::VoxelGrid grid(n, n, n);
  const float centre = static_cast<float>(n - 1) * 0.5f;
  for (int x = 0; x < n; ++x)
    for (int y = 0; y < n; ++y)
      for (int z = 0; z < n; ++z) {
        // Stores the distance to a sphere's surface, negative inside and positive outside. For n =
        // 32 the centre is 15.5 and the radius 10.85, which leaves about 4.65 cells to the border,
        // so the surface closes within the grid. The zero crossing matches the level of 0 given to
        // both meshers.
        grid.Set(x, y, z,
                 (Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z)) -
                  Vector3(centre, centre, centre))
                         .magnitude() -
                     centre * 0.7f);
      }
  appweave::CubeMesher cubes(0.0f);
  appweave::TetraMesher tetrahedra(0.0f);
  // The cast gives both branches a common base type; the two mesher classes alone would not fit
  // one conditional expression.
  appweave::IsoSurfaceMesher& mesher =
      state.range(1) == 0 ? static_cast<appweave::IsoSurfaceMesher&>(cubes) : tetrahedra;
  std::vector<Vector3> vertices;
  std::vector<int> indices;
  for (auto _ : state) {
    // clear() keeps the capacity, so later iterations reuse the storage that the first one grew.
    vertices.clear();
    indices.clear();
    mesher.Generate(grid, vertices, indices);
    benchmark::DoNotOptimize(indices.data());
  }
  state.counters["triangles"] = static_cast<double>(indices.size() / 3);
}
BENCHMARK(BM_Mesher)
    ->ArgsProduct({{32, 64}, {0, 1}})
    ->ArgNames({"n", "tetra"})
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
