// The avatar files and viewers, against their budgets:
//   - avatar file (TQAV) write and read of a 100,000-vertex avatar of four meshes: each < 50 ms;
//   - LMC1 sampling of 55 tracks (frame pair, rotation and position of each): < 20 us a frame;
//   - the take bake of 3,000 frames: no frame's work over 110 ms (the routine yields after
//     100 ms of work; the counter max_frame_ms is the longest step);
//   - a five-joint chain IK solve: < 50 us;
//   - the import of each generated humanoid file: total time and the longest main-thread step
//     (counters total_ms and longest_step_ms; the file is read on a worker thread).
// The solver libraries are replaced by the test fakes, so the bake's figures are those of this
// library's own work plus the fake solver's pose write-back.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/avatar/AvatarFileWriter.h"
#include "app/avatar/AvatarMeshBuilder.h"
#include "app/avatar/AvatarModel.h"
#include "app/avatar/AvatarModelUtil.h"
#include "app/avatar/AvatarSlot.h"
#include "app/avatar/ChainIkSolver.h"
#include "app/avatar/LoopingMotionClip.h"
#include "app/avatar/PrivateFolder.h"
#include "app/avatar/RigSource.h"
#include "platform/engine/core/Scene.h"
#include "tests/app/avatar/RigSolverFakes.h"
#include "tests/fixtures/FakeAppCore.h"
#include "tests/fixtures/FakePoseKinematics.h"
#include "tests/fixtures/ScopedSeam.h"
#include "tools/humanoid_generator/HumanoidFiles.h"

namespace appweave {
namespace {

using Clock = std::chrono::steady_clock;
using engine::Ref;
using S = SkeletonDefinition;

// A floating-point duration keeps the fraction: 1,500 microseconds give 1.5, where whole
// milliseconds would give 1.
double Milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

// ---- avatar file ----------------------------------------------------------------------------------

AvatarFileData LargeAvatar() {
  AvatarFileData data;
  // The lists are optional members, so each must be created with emplace before anything is pushed
  // through it.
  data.nodeNames.emplace();
  data.parentIndices.emplace();
  data.localPositions.emplace();
  data.localRotations.emplace();
  data.localScales.emplace();
  // The five node lists run in parallel: entry b of each describes the same bone, so they must
  // grow together.
  for (int32_t b = 0; b < S::Count; ++b) {
    data.nodeNames->push_back(std::string(S::BoneNames[static_cast<size_t>(b)]));
    data.parentIndices->push_back(S::StandardParents[static_cast<size_t>(b)]);
    data.localPositions->push_back({0.0f, 0.1f, 0.0f});
    data.localRotations->push_back(engine::Quaternion::identity);
    data.localScales->push_back(engine::Vector3::one);
  }
  data.meshes.emplace();
  data.meshBoneLists.emplace();
  data.meshRootBones.emplace();
  // 4 meshes * 25,000 vertices make the 100,000 that BM_AvatarFileWrite reports as a constant;
  // change them together.
  for (int m = 0; m < 4; ++m) {
    const int vertices = 25000;
    Ref<engine::Mesh> mesh = engine::Mesh::Create();
    std::vector<engine::Vector3> v(vertices), n(vertices, engine::Vector3::up);
    std::vector<engine::Vector4> t(vertices, {1, 0, 0, 1});
    std::vector<engine::Vector2> uv(vertices);
    std::vector<engine::BoneWeight> w(vertices, {0.5f, 0.5f, 0, 0, 1, 2, 0, 0});
    for (int i = 0; i < vertices; ++i) v[static_cast<size_t>(i)] = {0.001f * static_cast<float>(i), 1.0f, 0.0f};
    mesh->SetVertices(v);
    mesh->SetNormals(n);
    mesh->SetTangents(t);
    mesh->SetUVs(uv);
    mesh->SetBoneWeights(w);
    // One bind pose for each skeleton bone, the same length as the mesh's bone list below.
    mesh->SetBindposes(std::vector<engine::Matrix4x4>(S::Count, engine::Matrix4x4::identity));
    mesh->SetSubMeshCount(2);
    for (int s = 0; s < 2; ++s) {
      std::vector<int32_t> tris;
      // The submeshes take alternate groups of three vertices: submesh 0 uses 0, 1, 2 then 6, 7,
      // 8, and submesh 1 uses 3, 4, 5 then 9, 10, 11. The bound keeps the last index inside the
      // mesh: submesh 0 ends with 24996 to 24998.
      for (int i = s * 3; i + 2 < vertices; i += 6) tris.insert(tris.end(), {i, i + 1, i + 2});
      mesh->SetTriangles(tris, s, false);
    }
    data.meshes->push_back(mesh);
    data.meshBoneLists->emplace_back(S::Count);
    // An identity list: bone index b in the mesh's weights means skeleton bone b.
    for (int32_t b = 0; b < S::Count; ++b) data.meshBoneLists->back()[static_cast<size_t>(b)] = b;
    data.meshRootBones->push_back(1);
  }
  return data;
}

// Owns a fresh temporary folder and removes the whole tree when it goes out of scope, so it must
// outlive each use of its path.
struct Folder {
  std::string path = PrivateFolder::MakeFresh(std::filesystem::temp_directory_path().string(), "bench-avatar-XXXXXX");
  ~Folder() { PrivateFolder::RemoveTree(path); }
};

void BM_AvatarFileWrite(benchmark::State& state) {
  const AvatarFileData data = LargeAvatar();
  Folder folder;
  // The same path is written each time, so from the second iteration on the write meets an
  // existing file. Building the avatar stays outside the timing.
  for (auto _ : state) AvatarFileWriter::Write(folder.path + "/avatar.tqav", data);
  state.counters["vertices"] = 100000;
}
BENCHMARK(BM_AvatarFileWrite)->Unit(benchmark::kMillisecond);

void BM_AvatarFileRead(benchmark::State& state) {
  Folder folder;
  AvatarFileWriter::Write(folder.path + "/avatar.tqav", LargeAvatar());
  for (auto _ : state) benchmark::DoNotOptimize(AvatarMeshBuilder::ReadAvatarFile(folder.path + "/avatar.tqav"));
}
BENCHMARK(BM_AvatarFileRead)->Unit(benchmark::kMillisecond);

// ---- looping clip -------------------------------------------------------------------------------

void BM_LoopingClipSample55Tracks(benchmark::State& state) {
  LoopingMotionClip clip;
  clip.frameInterval = 1.0f / 30.0f;
  clip.frameCount = 120;
  for (int t = 0; t < 55; ++t) {
    LoopingMotionTrack track;
    track.name = std::string(S::BoneNames[static_cast<size_t>(t)]);
    // This makes 121 keys for 120 frames. The last rotation is 3 * 120 = 360 degrees, the same
    // orientation as the first, so the turn closes when the clip loops.
    for (int k = 0; k <= clip.frameCount; ++k) {
      track.rotations.push_back(engine::Quaternion::Euler(0.0f, 3.0f * static_cast<float>(k), 0.0f));
      // Only tracks 0 and 1 carry positions; the other 53 have rotations alone, and the sampling
      // loop asks HasPositions before reading any.
      if (t < 2) track.positions.push_back({0.0f, 0.01f * static_cast<float>(k), 0.0f});
    }
    clip.tracks.push_back(std::move(track));
  }
  // Encoding and loading again means the timed clip is one the loader produced, not the
  // hand-filled structure.
  clip = LoopingMotionClip::Load(LoopingMotionClip::Encode(clip));
  std::vector<engine::Quaternion> rotations(55);
  std::vector<engine::Vector3> positions(55);
  float time = 0.0f;
  for (auto _ : state) {
    // Time is never wound back: after about 240 iterations it passes the clip's 4 seconds (120
    // frames at 1/30), so lookups past the end are timed as well.
    time += 1.0f / 60.0f;
    const auto [pair, fraction] = clip.GetFramePair(time);
    for (size_t t = 0; t < clip.tracks.size(); ++t) {
      const LoopingMotionTrack& track = clip.tracks[t];
      rotations[t] = track.SampleRotation(pair, fraction);
      if (track.HasPositions()) positions[t] = track.SamplePosition(pair, fraction);
    }
    benchmark::DoNotOptimize(rotations.data());
  }
}
BENCHMARK(BM_LoopingClipSample55Tracks)->Unit(benchmark::kMicrosecond);

// ---- bake ---------------------------------------------------------------------------------------

void BM_Bake3000Frames(benchmark::State& state) {
  test_support::ScopedSeam<IAppCore> core{std::make_shared<test_support::FakeAppCore>()};
  test_support::ScopedSeam<IPoseKinematicsFactory> kinematics{std::make_shared<test_support::FakePoseKinematicsFactory>()};
  test_support::ScopedSeam<IBodySolverGen1Factory> gen1{std::make_shared<test_support::FakeBodySolverGen1Factory>()};
  double longest = 0.0;
  // Neither figure is reset between iterations: the longest step is the worst of all three bakes,
  // and yields is their sum.
  int yields = 0;
  for (auto _ : state) {
    // The rigs are built anew in each iteration, because the scene is cleared at its end; the
    // pause keeps that work out of the time.
    state.PauseTiming();
    test_support::RiggedHumanoid modelRig = test_support::BuildRiggedHumanoid();
    test_support::RiggedHumanoid externalRig = test_support::BuildRiggedHumanoid();
    const auto model = modelRig.humanoid.avatar->AddComponent<AvatarModel>();
    model->rig = modelRig.rig;
    model->pose = modelRig.humanoid.armature->gameObject()->AddComponent<SkeletonPose>();
    model->pose->Setup(modelRig.humanoid.Bone(S::Hips));
    const auto external = externalRig.humanoid.avatar->AddComponent<AvatarComponent>();
    external->rig = externalRig.rig;
    external->solverHost = std::make_shared<SolverHost>();
    auto definition = test_support::LayoutDefinition(externalRig);
    // Switch 0 selects the first-generation solver, the one whose fake factory is installed above.
    definition->options.switches[0] = true;
    external->solverHost->Setup(definition, externalRig.rig);
    external->solverHost->BindRig(std::make_shared<RigSource>(
        model->pose, model->rig,
        std::make_shared<test_support::FakeBoneNameAliasTable>(test_support::HumanoidChains(modelRig.humanoid))));
    auto clip = std::make_shared<test_support::FakeRecordedClip>();
    const auto positions = test_support::TPoseLocalPositions();
    const std::vector<engine::Quaternion> rotations(S::Count, engine::Quaternion::identity);
    // Each frame holds the same T-pose, so the cost of a step does not depend on the motion.
    for (int i = 0; i < 3000; ++i) clip->frames.push_back({i, positions, rotations, {0, 0}, false});
    const auto slot = engine::GameObject::Create("Slot")->AddComponent<AvatarSlot>();
    state.ResumeTiming();
    engine::IEnumerator bake = slot->BakeRoutine(external, model, clip, nullptr);
    for (;;) {
      const auto start = Clock::now();
      const bool more = bake.MoveNext();
      // The step is timed before the exit test, so the final one, in which MoveNext returns false,
      // counts towards the longest step but not as a yield.
      longest = std::max(longest, Milliseconds(Clock::now() - start));
      if (!more) break;
      ++yields;
    }
    state.PauseTiming();
    // Empties the scene untimed, so the next iteration does not add its rigs to the old ones.
    engine::Scene::Clear();
    state.ResumeTiming();
  }
  state.counters["max_frame_ms"] = longest;
  state.counters["yields"] = yields;
}
BENCHMARK(BM_Bake3000Frames)->Unit(benchmark::kMillisecond)->Iterations(3);

// ---- chain IK -----------------------------------------------------------------------------------

void BM_ChainIkFiveJoints(benchmark::State& state) {
  std::vector<Ref<engine::Transform>> chain;
  for (int i = 0; i < 5; ++i) {
    const auto t = engine::GameObject::Create("joint")->transform();
    if (i > 0) t->SetParent(chain.back(), false);
    // Four segments of 0.3 give a straight chain 1.2 long, with its root at the origin.
    t->SetLocalPosition(i == 0 ? engine::Vector3::zero : engine::Vector3{0.0f, 0.3f, 0.0f});
    chain.push_back(t);
  }
  const auto solver = ChainIkSolver::Create(chain[0], std::vector{chain[4]});
  solver->SetIterations(25);
  const auto& target = *solver->targets()[0];
  float phase = 0.0f;
  for (auto _ : state) {
    phase += 0.01f;
    // The target moves before each solve, so the solver does not get a goal it has already
    // reached. It is at most sqrt(0.25 + 0.64 + 0.09), about 0.99, from the root, within the
    // chain's 1.2.
    solver->targets()[0]->Set({0.5f * std::sin(phase), 0.8f, 0.3f}, engine::Quaternion::Euler(0.0f, 20.0f * phase, 0.0f));
    solver->Solve();
  }
  benchmark::DoNotOptimize(target.position);
  engine::Scene::Clear();
}
BENCHMARK(BM_ChainIkFiveJoints)->Unit(benchmark::kMicrosecond);

// ---- import of the generated files --------------------------------------------------------------

void RunImport(benchmark::State& state, int kind) {
  // Both statics are shared by the six cases, so the files are generated once, by whichever case
  // runs first. The folder must come first: its path is needed to write the files, and its tree is
  // removed at program exit.
  static Folder folder;
  static const synth::GeneratedFiles files = synth::WriteAll(folder.path);
  setenv("STUDIO_TEMPORARY_CACHE_PATH", folder.path.c_str(), 1);
  // The order is fixed by the kind numbers in the registrations below and by the tests on kind in
  // the loop.
  const std::string paths[] = {files.gltf, files.glb, files.fbx, files.vrm1, files.vrm0, files.package};
  double longest = 0.0;
  double total = 0.0;
  for (auto _ : state) {
    const auto start = Clock::now();
    const std::string& path = paths[kind];
    auto task = kind >= 3 && kind <= 4 ? AvatarModelUtil::LoadVrmAsync(path, false) : AvatarModelUtil::LoadAvatarAsync(path, false);
    if (kind <= 1) task = AvatarModelUtil::LoadModelAsync(path, false);
    // Each keepWaiting is what the main thread does in one frame.
    for (;;) {
      const auto stepStart = Clock::now();
      const bool waiting = task->keepWaiting();
      longest = std::max(longest, Milliseconds(Clock::now() - stepStart));
      if (!waiting) break;
      // Gives the worker thread time between polls. The sleep is left out of the longest step but
      // counts in the total.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    // Overwritten in each iteration, so total_ms is the last import's time, while longest_step_ms
    // is the worst over all five.
    total = Milliseconds(Clock::now() - start);
    // The result is read only once keepWaiting has returned false. A failed import marks the
    // benchmark as an error, so its time is not reported as a valid figure.
    if (!task->Result().ok) state.SkipWithError(task->Result().error.c_str());
    engine::Scene::Clear();
  }
  state.counters["total_ms"] = total;
  state.counters["longest_step_ms"] = longest;
}
// The last argument is the kind, an index into paths; the name before it only labels the case.
BENCHMARK_CAPTURE(RunImport, gltf, 0)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(RunImport, glb, 1)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(RunImport, fbx, 2)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(RunImport, vrm1, 3)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(RunImport, vrm0, 4)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK_CAPTURE(RunImport, package, 5)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace appweave

BENCHMARK_MAIN();
