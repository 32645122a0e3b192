// The hand-off between the studio and clipwright, end to end: object frames published on the
// tracking link are recorded by the studio's object-frame worker into its packet store, the
// clipwright program post-processes that store in a process of its own, and the studio's reader
// reads clipwright's output store back. The two sides share no code; this test is what holds
// their two readers and writers to one format.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/foundation/ChildProcess.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/RuntimeStats.h"
#include "tests/app/tracking/TrackingTestSupport.h"
#include "tools/take_generator/take_synth.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
namespace synth = clipwright::synth;

using test_support::WaitFor;

// Frames published before the test waits for the worker to catch up, so that no queue on the
// way (publisher, subscriber, socket buffers) ever fills and drops a frame.
constexpr std::size_t kPublishBatch = 100;
// clipwright takes a few milliseconds on this take; the limit only matters when it hangs.
constexpr auto kClipwrightLimit = std::chrono::seconds(120);

struct ProgramRun {
  bool Ended = false;
  int ExitCode = -1;
};

// Starts clipwright as the application does, from an argument vector without a shell, and waits
// for it to end.
ProgramRun RunClipwright(const std::vector<std::string>& arguments) {
  ProgramRun run;
  ChildProcess::StartResult started = ChildProcess::Start(CLIPWRIGHT_EXE, arguments);
  if (!started.Process) return run;
  run.Ended = WaitFor([&] { return started.Process->TryReap(run.ExitCode); },
                      std::chrono::duration_cast<std::chrono::milliseconds>(kClipwrightLimit));
  if (!run.Ended) started.Process->SignalGroup(SIGKILL);
  return run;
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

const link::ObjEntry* FindEntry(const ObjsFrame& frame, std::uint32_t objId) {
  for (const link::ObjEntry& entry : frame.objs()) {
    if (entry.obj_id() == objId) return &entry;
  }
  return nullptr;
}

// Records `messages` through an object-frame worker, as the studio records a take: the worker's
// store is opened once the link is up, every frame is published, and the store is closed once
// the worker has received all of them. Returns the store's path.
std::string RecordThroughWorker(const std::vector<std::string>& messages, const fs::path& folder) {
  auto context = std::make_shared<zmq::context_t>();
  const std::string endpoint = test_support::UniqueInprocName("handoff-objs");
  test_support::InprocPublisher publisher(*context, endpoint);
  auto worker = ObjsFrameSubscriber::ForEndpoint({context, folder, {}}, endpoint);
  worker->Start();
  std::uint32_t marker = test_support::kMarkerBase;
  test_support::SyncWorker<ObjsFrame>(publisher, *worker, marker);

  worker->Recorder().Open();
  const std::int64_t before = RuntimeStats::CounterValue(worker->ReceivedCounterKey());
  for (std::size_t sent = 0; sent < messages.size();) {
    const std::size_t end = std::min(messages.size(), sent + kPublishBatch);
    for (; sent < end; ++sent) publisher.Send(messages[sent]);
    const auto expected = static_cast<std::int64_t>(sent);
    EXPECT_TRUE(WaitFor([&] {
      return RuntimeStats::CounterValue(worker->ReceivedCounterKey()) - before == expected;
    })) << "the worker received fewer than " << expected << " frames";
  }
  worker->Recorder().Close();
  worker->Stop();
  return worker->Recorder().Path();
}

TEST(StudioClipwrightHandoffTest, RecordedTakeIsPostProcessedByClipwrightAndReadBack) {
  // The frames the tracking service would publish for one performer (with the faults a real
  // take has), serialised the way the service serialises them.
  synth::TakeOptions takeOptions;
  takeOptions.frames = 200;
  takeOptions.seed = 11;
  const synth::GeneratedTake take = synth::generate_take(takeOptions);
  std::vector<std::string> published;
  for (const std::string& record : take.records) {
    ObjsFrame frame;
    ASSERT_TRUE(frame.ParseFromString(record));
    published.push_back(frame.SerializeAsString());
  }

  test_support::TempFolder folder;
  const std::string inputStore = RecordThroughWorker(published, folder.Path() / "recording");
  ASSERT_EQ(fs::path(inputStore).filename(), "ObjsFrame.packets.bin");
  const PacketStoreReader<ObjsFrame> recorded(inputStore, &ObjsFrameSubscriber::Decode);
  ASSERT_EQ(static_cast<std::size_t>(recorded.Count()), published.size());

  // clipwright writes into a work folder that the application creates for it.
  const fs::path work = folder.Path() / "work";
  fs::create_directories(work);
  const fs::path outputStore = work / "post_motion.packets.bin";
  const ProgramRun run = RunClipwright({"--packets", inputStore, outputStore.string(),
                                        "--hand-wrist-source", "body-model", "--log",
                                        (work / "post_motion.log").string()});
  ASSERT_TRUE(run.Ended) << "clipwright did not end in time";
  ASSERT_EQ(run.ExitCode, 0) << ReadText(work / "post_motion.log");

  // The studio's reader takes clipwright's output: the same records, each one an ObjsFrame.
  const PacketStoreReader<ObjsFrame> post(outputStore.string(), &ObjsFrameSubscriber::Decode);
  ASSERT_EQ(post.Count(), recorded.Count());
  int changedMotion = 0;
  for (std::int32_t i = 0; i < post.Count(); ++i) {
    const auto& before = recorded.GetRecord(i);
    const auto& after = post.GetRecord(i);
    ASSERT_EQ(after.Bytes.size(), before.Bytes.size()) << "record " << i;
    EXPECT_EQ(after.Message.frame_id(), before.Message.frame_id()) << "record " << i;
    EXPECT_EQ(after.Message.sub_frame_index(), before.Message.sub_frame_index()) << "record " << i;
    ASSERT_EQ(after.Message.objs_size(), before.Message.objs_size()) << "record " << i;
    // Only the performer's solved motion may change; the raw motion and every other object
    // stay as recorded.
    const link::ObjEntry* postEntry = FindEntry(after.Message, synth::kPerformerObj);
    const link::ObjEntry* liveEntry = FindEntry(before.Message, synth::kPerformerObj);
    ASSERT_EQ(postEntry != nullptr, liveEntry != nullptr) << "record " << i;
    if (postEntry != nullptr) {
      EXPECT_EQ(postEntry->raw_motion(), liveEntry->raw_motion()) << "record " << i;
      EXPECT_EQ(postEntry->motion().size(), liveEntry->motion().size()) << "record " << i;
      if (postEntry->motion() != liveEntry->motion()) ++changedMotion;
    }
    const link::ObjEntry* otherPost = FindEntry(after.Message, synth::kOtherObj);
    const link::ObjEntry* otherLive = FindEntry(before.Message, synth::kOtherObj);
    ASSERT_EQ(otherPost != nullptr, otherLive != nullptr) << "record " << i;
    if (otherPost != nullptr) {
      EXPECT_EQ(otherPost->SerializeAsString(), otherLive->SerializeAsString()) << "record " << i;
    }
  }

  // What clipwright reports in its repair log is what the studio's reader finds.
  const nlohmann::json repair = nlohmann::json::parse(ReadText(work / "post_motion.repair.json"));
  EXPECT_EQ(repair["hand_wrist_source"], "body-model");
  EXPECT_EQ(repair["packets"]["messages"], post.Count());
  EXPECT_EQ(repair["packets"]["obj_id"], synth::kPerformerObj);
  EXPECT_GT(changedMotion, 0);
  EXPECT_EQ(repair["packets"]["spliced"], changedMotion);
}

}  // namespace
}  // namespace appweave
