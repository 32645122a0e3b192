// The studio's per-frame path for 1 and 4 tracked people: the drain's decode of one object frame
// into pooled poses, posing each live character through the device-bridge owner (with the real IK
// rig), one solve step of the first-generation body solver per character, and the OSC send of each
// character's frame in output format 0 into a loopback socket. A counting operator new (linked
// into this program) gives the allocations per frame, and those of the warm decode alone (its
// arrays come from the shared pools; what remains is the pools' own bookkeeping of returned
// arrays).
#include <benchmark/benchmark.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/bridges/OscStreamingInstall.h"
#include "app/core/AppState.h"
#include "app/core/FrameSlot.h"
#include "app/core/MainController.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/SceneObjects.h"
#include "app/core/TakeDetails.h"
#include "app/core/seams/OscStreamSeam.h"
#include "app/foundation/ArrayPools.h"
#include "app/ik/IkRigFactory.h"
#include "app/pose/RigWorldPoseSnapshot.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Scene.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/app/solver_gen1/Gen1TestRig.h"
#include "tests/fixtures/HumanoidFixture.h"
#include "tests/support/AllocationCounter.h"

namespace {

using namespace appweave;
namespace fixtures = appweave::test_support;
using engine::Vector3;

// A frame of `people` tracked, flagged objects whose solved motion is the humanoid's T-pose.
link::ObjsFrame TrackedFrame(int people) {
  const std::vector<Vector3> local = fixtures::TPoseLocalPositions();
  std::vector<float> v(MainController::MotionWidth, 0.0f);
  for (std::size_t j = 0; j < 55; ++j) {
    v[3 * j] = -local[j].x;
    v[3 * j + 1] = local[j].y;
    v[3 * j + 2] = local[j].z;
    const std::size_t k = 165 + 6 * j;
    v[k] = 1.0f;      // a = x
    v[k + 3] = 1.0f;  // b = y
  }
  v[825] = 0.9f;
  v[826] = 0.9f;
  std::string motion(v.size() * sizeof(float), '\0');
  std::memcpy(motion.data(), v.data(), motion.size());
  link::ObjsFrame frame;
  frame.set_frame_id(1);
  for (int i = 0; i < people; ++i) {
    link::ObjEntry* entry = frame.add_objs();
    entry->set_obj_id(static_cast<std::uint32_t>(i + 1));
    entry->set_state(link::TRACKING);
    entry->set_has_motion(true);
    entry->set_motion(motion);
  }
  return frame;
}

// The drain's work for one frame: the queued message made shared, decoded into a slot, and the
// slot it replaces released.
void BM_DrainDecode(benchmark::State& state) {
  const link::ObjsFrame queued = TrackedFrame(static_cast<int>(state.range(0)));
  FrameSlot previous = MainController::BuildSlot(std::make_shared<const link::ObjsFrame>(queued));
  long long allocations = 0;
  long long decodeAllocations = 0;
  for (auto _ : state) {
    const ::test_support::AllocationScope frameScope;
    FrameSlot slot = MainController::BuildSlot(std::make_shared<const link::ObjsFrame>(queued));
    previous.Release();
    previous = slot;
    allocations += frameScope.Count();
    // The decode alone, once warm, takes everything from the pools.
    const auto entry = std::shared_ptr<const link::ObjEntry>(previous.Frame, &previous.Frame->objs(0));
    const ::test_support::AllocationScope decodeScope;
    PoseRecord pose = MainController::DecodePose(entry);
    pose.Release();
    decodeAllocations += decodeScope.Count();
  }
  previous.Release();
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["decode_allocs"] = static_cast<double>(decodeAllocations) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrainDecode)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

// A loopback socket that receives the OSC output (left unread: the kernel drops what overflows).
struct Sink {
  int socket = -1;
  int port = 0;
  Sink() {
    socket = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
    port = ntohs(address.sin_port);
  }
  ~Sink() { ::close(socket); }
};

// Decode, pose, solve and send for `people` characters, as the live update does per frame.
void BM_StudioFrame(benchmark::State& state) {
  const int people = static_cast<int>(state.range(0));
  engine::Scene::Clear();
  InstallIkRig();
  fixtures::InstallGen1Seams();
  InstallOscStreaming();
  Sink sink;
  AppSettings& settings = *AppState::Settings;
  settings.OscHost = "127.0.0.1";
  settings.OscPort = sink.port;
  settings.OscOutputFormat = 0;

  fixtures::IkRigFixture fixture = fixtures::BuildIkRigFixture(1.0f);
  auto variants = engine::GameObject::Create("variants")->AddComponent<PlatformVariantSet>();
  variants->CharacterTemplate = fixture.humanoid.avatar;
  std::vector<CharacterParts> characters;
  std::vector<std::unique_ptr<fixtures::Gen1Rig>> solvers;
  std::vector<RigWorldPoseSnapshot> bases;
  TakeDetails details;
  details.Values = {0.8f, 0.8f, 0.8f, 0.8f};
  for (int i = 0; i < people; ++i) {
    characters.push_back(SceneObjects::BindCharacter(details, fixture.humanoid.avatar));
    solvers.push_back(std::make_unique<fixtures::Gen1Rig>(
        fixtures::MakeRiggedAvatar({.origin = {3.0f * static_cast<float>(i), 0.0f, 0.0f}})));
    bases.push_back(dynamic_cast<RigWorldPoseSnapshot&>(*solvers.back()->tables.CaptureWorldPose()));
  }
  std::vector<RigWorldPoseSnapshot> inputs = bases;
  std::unique_ptr<IOscStreamer> streamer = OscStreamSeam::Get().CreateStreamer();
  const link::ObjsFrame queued = TrackedFrame(people);
  FrameSlot slot;
  long long streamAllocations = 0;
  auto frame = [&] {
    FrameSlot next = MainController::BuildSlot(std::make_shared<const link::ObjsFrame>(queued));
    slot.Release();
    slot = next;
    for (int i = 0; i < people; ++i) {
      const PoseRecord& pose = (*slot.Poses)[static_cast<std::size_t>(i)];
      auto positions = ArrayPools::Vector3Arrays().Rent(PoseRecord::kJointCount);
      auto rotations = ArrayPools::QuaternionArrays().Rent(PoseRecord::kJointCount);
      std::copy(pose.Positions->begin(), pose.Positions->end(), positions->begin());
      std::copy(pose.Rotations->begin(), pose.Rotations->end(), rotations->begin());
      variants->ApplyFramePose(characters[static_cast<std::size_t>(i)], *positions, *rotations, {});
      ArrayPools::Vector3Arrays().Return(positions);
      ArrayPools::QuaternionArrays().Return(rotations);
      fixtures::Gen1Rig& solver = *solvers[static_cast<std::size_t>(i)];
      RigWorldPoseSnapshot& input = inputs[static_cast<std::size_t>(i)];
      input.CopyFrom(bases[static_cast<std::size_t>(i)]);
      solver.solver->Update(true, true, true, true, &input, 1.0f / 60.0f, nullptr);
      AppState::ActivityRunning = true;
      const ::test_support::AllocationScope streamScope;
      streamer->SendFrameByFormat(OscStreamSeam::Get().FromPosedCharacter(characters[static_cast<std::size_t>(i)].Object));
      streamAllocations += streamScope.Count();
    }
  };
  for (int i = 0; i < 20; ++i) frame();
  streamAllocations = 0;
  long long allocations = 0;
  for (auto _ : state) {
    const ::test_support::AllocationScope scope;
    frame();
    allocations += scope.Count();
  }
  slot.Release();
  AppState::SetStreamObject(nullptr);
  streamer->CloseClient();
  state.counters["allocs_per_frame"] = static_cast<double>(allocations) / static_cast<double>(state.iterations());
  state.counters["stream_allocs"] = static_cast<double>(streamAllocations) / static_cast<double>(state.iterations());
  if (AppState::LastStreamError) state.SkipWithError("a frame failed to stream");
}
BENCHMARK(BM_StudioFrame)->Arg(1)->Arg(4)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
