// Device record throughput: a live-studio frame with one full actor (body and weights, as the
// plugin sends at up to 100 frames per second) encoded and decoded as RKV4, a two-hand version-4
// datagram parsed, a hand frame record decoded, and a 10-minute pose track sampled.
#include <benchmark/benchmark.h>

#include <cstring>

#include "app/bridges/HandFrameCodec.h"
#include "app/bridges/PoseTrack.h"
#include "app/bridges/Rkv4Codec.h"
#include "app/tracking/ByteReader.h"
#include "app/tracking/HandDatagramReceiver.h"
#include "app/tracking/LinkConstants.h"

namespace {

using namespace appweave;

// Body and Weights are held by shared pointers, so copying the actor into the scene's list shares
// them instead of duplicating the poses. The weights stay as their constructor leaves them.
rokoko::RkvFrame FullActorFrame() {
  rokoko::RkvFrame frame;
  rokoko::RkvActor actor;
  actor.Name = "performer";
  actor.Flag1 = true;
  actor.Body = std::make_shared<rokoko::RkvBody>();
  for (std::size_t i = 0; i < rokoko::RkvBody::kPoseCount; ++i) {
    // Poses differ only in their first number: pose 3 is {3, 1, 0.5} with the same rotation as the
    // rest.
    actor.Body->Poses[i] = {{float(i), 1.0f, 0.5f}, {0.0f, 0.0f, 0.0f, 1.0f}};
  }
  actor.Weights = std::make_shared<rokoko::RkvWeights>();
  frame.Scene.Actors = std::vector<rokoko::RkvActor>{actor};
  return frame;
}

// The frame is built before the loop, so only Encode is timed. The size of the last record feeds
// both the byte rate and the counter.
void BM_Rkv4Encode(benchmark::State& state) {
  const rokoko::RkvFrame frame = FullActorFrame();
  std::size_t bytes = 0;
  for (auto _ : state) {
    auto encoded = Rkv4Codec::Encode(frame);
    bytes = encoded.size();
    benchmark::DoNotOptimize(encoded.data());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["record_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_Rkv4Encode);

void BM_Rkv4Decode(benchmark::State& state) {
  const auto encoded = Rkv4Codec::Encode(FullActorFrame());
  for (auto _ : state) benchmark::DoNotOptimize(Rkv4Codec::Decode(encoded));
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * encoded.size()));
}
BENCHMARK(BM_Rkv4Decode);

// Builds 14 + 2 * 293 = 600 bytes: the header ends with the hand count at byte 13, and the hand
// records start at 14 and 307. The vector starts zeroed, so whatever is not written below stays 0.
std::vector<std::uint8_t> TwoHandDatagram() {
  using namespace byte_reader;
  std::vector<std::uint8_t> bytes(14 + 2 * 293);
  std::memcpy(bytes.data(), link_constants::kHandDatagramMagic.data(), 4);
  bytes[4] = 4;
  PutF64(&bytes[5], 1.0);
  bytes[13] = 2;
  for (std::size_t h = 0; h < 2; ++h) {
    std::uint8_t* r = &bytes[14 + h * 293];
    r[0] = static_cast<std::uint8_t>(h);
    PutF32(r + 1, 0.9f);
    r[5] = 16;
    PutU16(r + 6, 0xffff);
    // Each joint takes 16 bytes from r + 8, and + 12 picks its fourth float. The last one (j = 16)
    // fills bytes 276 to 279, just before r[280].
    for (std::size_t j = 0; j < 17; ++j) PutF32(r + 8 + 16 * j + 12, 1.0f);  // 16 joints and the wrist
    r[280] = 1;
  }
  return bytes;
}

void BM_HandDatagramParse(benchmark::State& state) {
  const auto datagram = TwoHandDatagram();
  for (auto _ : state) benchmark::DoNotOptimize(HandDatagramReceiver::ParseHandFrame(datagram));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandDatagramParse);

void BM_HandFrameDecode(benchmark::State& state) {
  HandFrameMessage message;
  // The list holds pointers so that the loop fills the message's own hands, not copies.
  for (HandRecord* hand : {&message.FirstHand, &message.SecondHand}) {
    hand->JointRotations = std::vector<engine::Quaternion>(16, engine::Quaternion{0, 0, 0, 1});
    hand->JointValid = std::vector<bool>(16, true);
  }
  const auto encoded = HandFrameCodec::Encode(message);
  for (auto _ : state) benchmark::DoNotOptimize(HandFrameCodec::Decode(encoded));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_HandFrameDecode);

void BM_PoseTrackSample(benchmark::State& state) {
  PoseTrack track;
  const std::vector<engine::Quaternion> rotations(PoseTrack::kBoneCount, engine::Quaternion{0, 0, 0, 1});
  // Times run from 0 to 35999 / 60 = 599.98 seconds, all added before timing starts.
  for (int i = 0; i < 36000; ++i) track.Add(rotations, i / 60.0);
  float x = 0.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(track.Sample(x));
    // Steps through neighbouring points, about 10,000 calls a sweep. The reset comes only after
    // one call with x just above 1.
    x = x > 1.0f ? 0.0f : x + 0.0001f;
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PoseTrackSample);

}  // namespace

BENCHMARK_MAIN();
