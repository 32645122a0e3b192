// Cost of one postprocessor_run_compact call on a plausible compact row of the
// 55-joint skeleton, with the switches the offline replay uses (ground step
// only) and with every step on.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "clipwright/postprocessor/postprocessor_api.h"

namespace {

using clipwright::PostprocessorHandle;

// Runs one postprocessor handle over a repeating cycle of prepared rows and times each call.
// compact_row makes the input, run_compact owns the handle from create to destroy, and the two
// benchmarks differ only in the switches they pass. The handle lives through the whole loop, so
// the calls form one continuous sequence with a rising frame number.
constexpr int kJoints = 55;
// Comes to 827 floats. compact_row writes positions at 0 to 164, rotations at 165 to 494 and the
// last two values at 825 and 826; what lies between stays zero.
constexpr int kCompact = 15 * kJoints + 2;
constexpr int kOutput = 54 * kJoints - 3;

// A standing performer swaying slightly: parent-relative positions, identity
// rotations in two-column form, feet in contact.
std::vector<float> compact_row(int frame) {
  std::vector<float> row(kCompact, 0.0f);
  const float sway = 0.02f * std::sin(0.3f * static_cast<float>(frame));
  for (int j = 1; j < kJoints; ++j) {
    row[3 * j] = (j % 2 == 0 ? 0.05f : -0.05f) + sway;
    row[3 * j + 1] = j == 1 ? 0.98f : -0.1f;
    row[3 * j + 2] = 0.01f * static_cast<float>(j % 3);
  }
  for (int j = 0; j < kJoints; ++j) {
    float* r = row.data() + 3 * kJoints + 6 * j;
    const float a = 0.1f * std::sin(0.2f * static_cast<float>(frame + j));
    // Two columns, (cos a, sin a, 0) and (-sin a, cos a, 0): a turn about z of at most 0.1 rad.
    // r[2] and r[5] keep the zero they were filled with.
    r[0] = std::cos(a);
    r[1] = std::sin(a);
    r[3] = -std::sin(a);
    r[4] = std::cos(a);
  }
  row[15 * kJoints] = 1.0f;
  row[15 * kJoints + 1] = 0.8f;
  return row;
}

void run_compact(benchmark::State& state, std::uint8_t spring, std::uint8_t euro,
                 std::uint8_t ground, std::uint8_t foot) {
  PostprocessorHandle handle = nullptr;
  clipwright::postprocessor_create(&handle, spring, euro, ground, foot, 2);
  clipwright::postprocessor_set_hand_wrist_source(&handle, 1);
  std::vector<std::vector<float>> rows;
  // Built ahead so that the sines and the vector allocations stay out of the timed loop.
  for (int k = 0; k < 64; ++k) rows.push_back(compact_row(k));
  std::vector<float> hands(128, 0.0f);
  // Makes 32 groups of four floats, each 1, 0, 0, 0, which fill the 128 values exactly.
  for (int i = 0; i < 32; ++i) hands[static_cast<std::size_t>(4 * i)] = 1.0f;
  std::vector<float> out(kOutput);
  std::int32_t fid = 0;
  for (auto _ : state) {
    // The row index wraps while fid keeps climbing: frame 64 reuses row 0.
    const auto& row = rows[static_cast<std::size_t>(fid % 64)];
    const bool ok = clipwright::postprocessor_run_compact(
        &handle, fid, row.data(), kCompact, hands.data(), 128, 0.0f, 0.0f, 0.0f, out.data(),
        kOutput);
    benchmark::DoNotOptimize(ok);
    benchmark::DoNotOptimize(out.data());
    ++fid;
  }
  clipwright::postprocessor_destroy(&handle);
  state.SetItemsProcessed(state.iterations());
}

// The switches go in the order spring, euro, ground, foot, so this one turns on the ground step
// alone.
void BM_RunCompactReplaySwitches(benchmark::State& state) { run_compact(state, 0, 0, 1, 0); }
void BM_RunCompactAllSteps(benchmark::State& state) { run_compact(state, 1, 1, 1, 1); }

BENCHMARK(BM_RunCompactReplaySwitches);
BENCHMARK(BM_RunCompactAllSteps);

}  // namespace

BENCHMARK_MAIN();
