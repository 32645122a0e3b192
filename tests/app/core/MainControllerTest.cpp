// The studio controller against a scripted local service: the connection, the take cycle,
// recording and salvage, calibration, and the take-name rules.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <string>

#include "app/core/AppState.h"
#include "app/core/PageTracker.h"
#include "app/core/ServiceConnectScope.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeDetails.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/core/seams/StudioSeams.h"
#include "app/foundation/PacketStoreReader.h"
#include "app/foundation/TextUtil.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/LocalServiceConfig.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/StudioTestSupport.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using test_support::Frame;
using test_support::StudioTest;

// Each studio test feeds frames and raises request flags on the controller, then runs the engine
// loop until the take cycle reaches an expected mode or a time limit passes. Start-up leaves mode
// 0 once the service is connected and a frame has arrived, waits in mode 5 for a selected profile
// and settles in mode 1. From there a record request leads to mode 4, through mode 3 when tracking
// is missing, and a calibration request leads to mode 2; both return to mode 1. Results are read
// from the workspace, the stores on disk, the posted messages and the telemetry events, whose
// properties come back as null if event or key is absent.
const TelemetryValue* Property(const test_support::RecordingTelemetry::Event* event, std::string_view key) {
  return event != nullptr ? Telemetry::Find(event->properties, key) : nullptr;
}

// Opens the file again with the subscriber's own decoder instead of asking the recorder, so the
// count shows what really reached the disk.
std::int32_t StoreCount(const std::string& path) {
  PacketStoreReader<link::ObjsFrame> reader(path, &ObjsFrameSubscriber::Decode);
  return reader.Count();
}

// ---- connection ----

TEST_F(StudioTest, OneAttemptConnectsAndTheCycleWaitsForTheFirstFrame) {
  ASSERT_TRUE(RunUntil([&] { return controller->Connection()->Result->IsDone(); }, 1.0));
  EXPECT_TRUE(controller->Connection()->Result->Value());
  // A connection that succeeds at the first attempt asks each route exactly once; a second request
  // would mean a retry.
  for (const char* route : {"probe", "/area", "/transform", "/camera"}) EXPECT_EQ(fake->Count(route), 1u) << route;
  EXPECT_EQ(fake->ConnectionTimeouts.size(), 1u);
  // Being connected is not enough: until a frame has been received the cycle stays in mode 0 and
  // does not count as running.
  EXPECT_EQ(controller->Mode, 0);
  EXPECT_FALSE(controller->Running);
  Feed(Frame(1, 3));
  // No profile and no playback: the ready routine hands over to the profile wait.
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 5; }, 1.0));
  EXPECT_TRUE(controller->Running);
  auto profile = std::make_shared<TakeDetails>();
  // The profile has to be selected to end the wait of mode 5.
  profile->Selected = true;
  AppState::CurrentWorkspace->TakeDetailsList.push_back(profile);
  EXPECT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 1.0));
}

class MismatchTest : public StudioTest {
 protected:
  // Built together with the fixture, before gtest calls SetUp, so errors logged while the
  // controller starts are captured too.
  std::unique_ptr<engine::LogCapture> log = std::make_unique<engine::LogCapture>();

 private:
  void BeforeStart() override {
    AppState::MinServiceVersion = AppVersion::Parse("1.2.0");
    AppState::MaxServiceVersion = AppVersion::Parse("1.4.9");
    fake->Respond = [](const ServiceRequestSpec& spec) {
      // The answer is written through the pointer held in the request, and only when the request
      // is for the primary endpoint. The text "other" lies outside the supported range, while the
      // call itself does not report a connection error, so the attempt ends on the version and not
      // on silence.
      if (auto* const* probe = std::get_if<PrimaryServiceEndpoint*>(&spec.Endpoint)) (*probe)->AddressA = "other";
      return 1;
    };
  }
};

TEST_F(MismatchTest, AnotherVersionFailsAtOnce) {
  // The limit of 0.2 s leaves no time for the retries, one second apart, that a silent service
  // gets.
  ASSERT_TRUE(RunUntil([&] { return controller->Connection()->Result->IsDone(); }, 0.2));
  EXPECT_FALSE(controller->Connection()->Result->Value());
  // After the mismatch none of the other routes is asked.
  EXPECT_EQ(fake->Routes(), std::vector<std::string>{"probe"});
  EXPECT_NE(std::string(controller->Connection()->FailureReason()).find("version"), std::string::npos);
  // The log names the supported version range and the host, each in its place.
  EXPECT_TRUE(log->Contains(engine::LogType::Error,
                            "Could not connect to the local tracking service (expected version 1.2.0 to 1.4.9) at " +
                                LocalServiceConfig::Host() + ": its version differs."));
  EXPECT_EQ(messages->Count(MessageKind::Error), 1u);
  EXPECT_EQ(PageTracker::SubPage, 1);
  // The condition is never true, so this simply lets two seconds pass to show that the cycle does
  // not move on later.
  RunUntil([] { return false; }, 2.0);
  EXPECT_EQ(controller->Mode, 0);  // the cycle stays in its start-up wait
}

// Each request ends in a connection error, so the controller goes on retrying until its time is
// used up.
class SilentServiceTest : public StudioTest {
  void BeforeStart() override {
    fake->Respond = [](const ServiceRequestSpec&) { return static_cast<int>(ServiceResult::ConnectionError); };
  }
};

TEST_F(SilentServiceTest, SilenceFailsAfterTwentySecondsAndShowsPageOne) {
  // Set to 0 first so that the change to 1 can be seen to come from the failure.
  PageTracker::SubPage = 0;
  // Still undecided after 19.5 s and done within one more second: together the two waits enclose
  // the limit of twenty seconds.
  EXPECT_FALSE(RunUntil([&] { return controller->Connection()->Result->IsDone(); }, 19.5));
  EXPECT_EQ(PageTracker::SubPage, 0);
  ASSERT_TRUE(RunUntil([&] { return controller->Connection()->Result->IsDone(); }, 1.0));
  EXPECT_FALSE(controller->Connection()->Result->Value());
  // One attempt per second of real time.
  EXPECT_GE(fake->Count("probe"), 18u);
  // Twenty seconds at one attempt each give about 20 probes; the range of 18 to 21 allows for the
  // timing of the frames.
  EXPECT_LE(fake->Count("probe"), 21u);
  EXPECT_NE(std::string(controller->Connection()->FailureReason()).find("time"), std::string::npos);
  EXPECT_EQ(PageTracker::SubPage, 1);
}

// ---- take cycle and recording ----

TEST_F(StudioTest, RecordStopFinishesATakeThatSurvivesTheNext) {
  ReachReady();
  controller->TakeName = "First";
  controller->RequestRecord = true;
  EXPECT_FALSE(controller->StopLocked);
  // No countdown holds the take back here. The countdown test feeds an untracked frame before its
  // request and therefore stops in mode 3.
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 4; }, 0.5));
  for (int i = 0; i < 5; ++i) {
    Feed(Frame(nextFrameId++, 3));
    engine::PlayerLoop::RunFrame(0.1, 0.1);
  }
  EXPECT_EQ(controller->GetObjectFrameCount(), 5);
  // The stores take the recording: a stop can be taken.
  EXPECT_FALSE(controller->StopLocked);
  controller->RequestStopRecording = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 0.5));
  // The take is through: nothing locks the next one's stop.
  EXPECT_FALSE(controller->StopLocked);
  // This is a reference to the workspace's own list, so the checks after the second recording see
  // the new take without fetching it again.
  const auto& takes = AppState::CurrentWorkspace->Takes;
  ASSERT_EQ(takes.size(), 1u);
  EXPECT_EQ(takes[0]->Name, "First");
  // A take stores its data path relative to the workspace, so it has to be resolved before the
  // file can be opened.
  const std::string first = StoragePaths::ResolveRelative(*AppState::CurrentWorkspace, takes[0]->DataPath);
  EXPECT_EQ(StoreCount(first), 5);
  EXPECT_TRUE(telemetry->Of(18, 6).empty());  // the stop action reports the stop itself
  ASSERT_EQ(telemetry->Of(18, 7).size(), 1u);
  EXPECT_EQ(*Property(telemetry->Of(18, 7)[0], "success"), TelemetryValue(true));

  // The next take starts its stores afresh; the first keeps its own copy.
  controller->TakeName.clear();
  // With the name cleared, the controller has to make one up, which the check for the "Ann_"
  // prefix relies on.
  ASSERT_NO_FATAL_FAILURE(RecordOneFrameTake());
  ASSERT_EQ(takes.size(), 2u);
  EXPECT_TRUE(takes[1]->IsNew);
  EXPECT_NE(takes[1]->Name.find("Ann_"), std::string::npos);  // generated from the profile
  EXPECT_EQ(StoreCount(StoragePaths::ResolveRelative(*AppState::CurrentWorkspace, takes[1]->DataPath)), 1);
  EXPECT_EQ(StoreCount(first), 5);
}

TEST_F(StudioTest, ADiscardedTakeEndsTheRecordingAndKeepsNothing) {
  // The camera images are recorded too: the discard removes that store as well.
  AppState::RecordCameraImages = true;
  ReachReady();
  controller->TakeName = "Dropped";
  controller->RequestRecord = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 4; }, 0.5));
  for (int i = 0; i < 3; ++i) {
    Feed(Frame(nextFrameId++, 3));
    engine::PlayerLoop::RunFrame(0.1, 0.1);
  }
  // The paths are read while recording, and both files must exist at this point; otherwise their
  // absence after the discard would prove nothing.
  const std::string store = controller->Host()->ObjectFrames()->Recorder().Path();
  const std::string images = controller->Host()->CameraImages()->Recorder().Path();
  ASSERT_TRUE(std::filesystem::exists(store));
  ASSERT_TRUE(std::filesystem::exists(images));
  controller->RequestDiscardRecording = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 0.5));
  // The recording ended, its stores are gone, and no take, salvage or take report came of it.
  EXPECT_FALSE(std::filesystem::exists(store));
  EXPECT_FALSE(std::filesystem::exists(images));
  EXPECT_TRUE(AppState::CurrentWorkspace->Takes.empty());
  // An empty value means that no folder is waiting for a salvage, so the next take starts without
  // one.
  EXPECT_FALSE(controller->TakeFolder.has_value());
  EXPECT_TRUE(telemetry->Of(18, 6).empty());
  EXPECT_TRUE(telemetry->Of(18, 7).empty());
  // The cycle clears the flag when it acts on it; left set, it could discard the next take as
  // well.
  EXPECT_FALSE(controller->RequestDiscardRecording);
  // The user is told, on screen, that the take went.
  ASSERT_FALSE(messages->posted.empty());
  EXPECT_EQ(messages->posted.back(),
            std::make_pair("Take " + TextUtil::Wrap("Dropped") + " was discarded: nothing of it was kept.", MessageKind::Plain));
  // The next take records and is kept as usual.
  ASSERT_NO_FATAL_FAILURE(RecordOneFrameTake());
  EXPECT_EQ(AppState::CurrentWorkspace->Takes.size(), 1u);
}

TEST_F(StudioTest, MoreThanASecondUntrackedEndsTheTake) {
  ReachReady();
  controller->RequestRecord = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 4; }, 0.5));
  Feed(Frame(nextFrameId++, 3));
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  // Frames keep coming, but without the tracked state.
  for (int i = 0; i < 8; ++i) {
    Feed(Frame(nextFrameId++, 1, false));
    engine::PlayerLoop::RunFrame(0.1, 0.1);
  }
  // Eight untracked frames of 0.1 s make 0.8 s, still under the limit of one second.
  EXPECT_EQ(controller->Mode, 4);  // within the grace time
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 1.0));
  // Unlike a stop that the user asks for, this ending is reported by the cycle itself, with its
  // reason. The take still counts as a success and is kept.
  ASSERT_EQ(telemetry->Of(18, 6).size(), 1u);
  EXPECT_EQ(*Property(telemetry->Of(18, 6)[0], "end_reason"), TelemetryValue(std::string("tracking lost")));
  EXPECT_EQ(*Property(telemetry->Of(18, 7)[0], "success"), TelemetryValue(true));
  EXPECT_EQ(AppState::CurrentWorkspace->Takes.size(), 1u);
}

TEST_F(StudioTest, AnUnwritableTemporaryFolderFailsTheTakeAndTheNextRetriesTheSalvage) {
  ReachReady();
  // The stores' folder becomes a plain file: nothing can be created in it (even for root).
  const std::string cache = Folder() + "/cache";
  // Removing the folder first is necessary, since a file cannot be created under the name of an
  // existing folder.
  fs::remove_all(cache);
  std::ofstream(cache) << "not a folder";
  controller->RequestRecord = true;
  // The opens fail at once: the take ends in the frame it starts.
  ASSERT_TRUE(RunUntil([&] { return !telemetry->Of(18, 7).empty(); }, 0.5));
  EXPECT_EQ(controller->Mode, 1);
  EXPECT_TRUE(AppState::CurrentWorkspace->Takes.empty());
  // The folder chosen for the salvage stays remembered after the failure, which is what lets the
  // next take try again.
  ASSERT_TRUE(controller->TakeFolder.has_value());
  // Copied because the controller empties its own value once the salvage has succeeded, while the
  // folder is checked after that.
  const std::string kept = *controller->TakeFolder;
  EXPECT_EQ(messages->Count(MessageKind::Error), 1u);
  ASSERT_EQ(telemetry->Of(18, 7).size(), 1u);
  EXPECT_EQ(*Property(telemetry->Of(18, 7)[0], "success"), TelemetryValue(false));
  // The duration is sent as an empty value and not as zero, since no recording took place.
  EXPECT_EQ(*Property(telemetry->Of(18, 7)[0], "recorded_seconds"), TelemetryValue{});

  // Once the folder is usable again the next take salvages into the kept folder first.
  fs::remove(cache);
  fs::create_directories(cache);
  Feed(Frame(nextFrameId++, 3));
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  controller->RequestRecord = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 4; }, 0.5));
  // The salvage runs before the new recording opens its stores. The remembered folder is then
  // forgotten, but it stays on disk and a warning is posted.
  EXPECT_FALSE(controller->TakeFolder.has_value());
  EXPECT_TRUE(fs::is_directory(kept));
  EXPECT_EQ(messages->Count(MessageKind::Warning), 1u);
  Feed(Frame(nextFrameId++, 3));
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  controller->RequestStopRecording = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 0.5));
  // Only the second take is in the list: the salvaged one is kept as a folder and does not become
  // a take.
  EXPECT_EQ(AppState::CurrentWorkspace->Takes.size(), 1u);
}

TEST_F(StudioTest, CountdownArmsOnTrackingAndRearmsWhenTrackingIsLost) {
  ReachReady();
  // The untracked frame must be in place before the request, or the take would go straight on to
  // recording.
  Feed(Frame(nextFrameId++, 1, false));
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  controller->RequestRecord = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 3; }, 0.5));
  // The largest float marks a countdown that is armed but not yet running. GetCountdownSeconds
  // turns it into no value, so the marker never appears as a number of seconds.
  EXPECT_EQ(controller->CountdownSeconds, std::numeric_limits<float>::max());
  EXPECT_FALSE(controller->GetCountdownSeconds().has_value());
  // The first tracked frame starts the count.
  Feed(Frame(nextFrameId++, 3));
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  for (int i = 0; i < 18; ++i) {
    Feed(Frame(nextFrameId++, 3));
    engine::PlayerLoop::RunFrame(0.1, 0.1);
  }
  EXPECT_EQ(controller->Mode, 3);
  // Eighteen frames of 0.1 s take 1.8 s off a count of three seconds and leave 1.2; the tolerance
  // allows for one frame more or less.
  EXPECT_NEAR(controller->CountdownSeconds, 1.2f, 0.15f);
  // The seconds shown are rounded up, so 1.2 reads as 2.
  EXPECT_EQ(controller->GetCountdownSeconds(), 2);
  Feed(Frame(nextFrameId++, 1, false));  // lost: armed again, the full count restarts
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  EXPECT_EQ(controller->CountdownSeconds, std::numeric_limits<float>::max());
  // At most 35 frames, or 3.5 s, which is enough for a full count of three seconds. The loop ends
  // as soon as mode 3 is left.
  for (int i = 0; i < 35 && controller->Mode == 3; ++i) {
    Feed(Frame(nextFrameId++, 3));
    engine::PlayerLoop::RunFrame(0.1, 0.1);
  }
  EXPECT_EQ(controller->Mode, 4);
  controller->RequestStopRecording = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 0.5));
}

TEST_F(StudioTest, RequestsRaisedBeforeAHandOverAreDropped) {
  ReachReady();
  // These three requests have nothing to act on in mode 1. If they survived the change of mode,
  // the old stop request would end the new recording at once.
  controller->RequestCancelCountdown = true;
  controller->RequestStopRecording = true;
  controller->RequestCancelCalibration = true;
  // The leftover requests do not make the controller busy; a record request does.
  EXPECT_TRUE(controller->IsIdleForInput());
  controller->RequestRecord = true;
  EXPECT_FALSE(controller->IsIdleForInput());
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 4; }, 0.5));
  EXPECT_FALSE(controller->RequestRecord);
  EXPECT_FALSE(controller->RequestStopRecording);
  EXPECT_FALSE(controller->RequestCancelCountdown);
  EXPECT_FALSE(controller->RequestCancelCalibration);
  controller->PendingWaits = 1;
  EXPECT_FALSE(controller->IsIdleForInput());
  controller->PendingWaits = 0;
}

TEST_F(StudioTest, DestroyedWhileRecordingTheStoresAreSalvagedAndEverythingClosed) {
  ReachReady();
  controller->RequestRecord = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 4; }, 0.5));
  for (int i = 0; i < 3; ++i) {
    Feed(Frame(nextFrameId++, 3));
    engine::PlayerLoop::RunFrame(0.1, 0.1);
  }
  auto* streamer = dynamic_cast<test_support::FakeStreamer*>(controller->Streamer.get());
  ASSERT_NE(streamer, nullptr);
  // The path is taken before the object is destroyed, because the search for the salvaged copy
  // starts from the store's parent folder.
  const std::string store = Host().ObjectFrames()->Recorder().Path();
  engine::Object::DestroyImmediate(controller->gameObject());
  EXPECT_TRUE(Host().ObjectFrames()->Recorder().IsClosed());
  EXPECT_FALSE(fs::exists(store));
  ASSERT_EQ(messages->Count(MessageKind::Warning), 1u);
  std::string salvaged;
  for (const auto& entry : fs::directory_iterator(fs::path(store).parent_path())) {
    // The salvage goes into a new folder beside the store, so it is found by its prefix and not by
    // a fixed name.
    if (entry.is_directory() && entry.path().filename().string().starts_with("unsaved-take-")) salvaged = entry.path();
  }
  ASSERT_FALSE(salvaged.empty());
  EXPECT_NE(messages->posted.back().first.find(salvaged), std::string::npos);
  // The salvaged store keeps its file name and all three recorded frames.
  EXPECT_EQ(StoreCount(salvaged + "/" + fs::path(store).filename().string()), 3);
  EXPECT_FALSE(controller.get()->TakeFolder.has_value());  // destroyed: no liveness check
  // Exactly one of each: the shutdown must not close or stop the streamer a second time.
  EXPECT_EQ(streamer->closed, 1);
  EXPECT_EQ(streamer->stopped, 1);
}

TEST_F(StudioTest, AnInterruptedTakeIsReportedOnceAndOnlyWhileCountingOrRecording) {
  ReachReady();
  controller->RequestRecord = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 4; }, 0.5));
  const std::string bytes = Frame(1, 3).SerializeAsString();
  // The records go directly into the recorder, so hardly any engine time passes. The reported
  // duration therefore has to come from the number of records: 600 at 60 per second are 10 s.
  for (int i = 0; i < 600; ++i) {
    Host().ObjectFrames()->Recorder().WriteRecord(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
  }
  TelemetryClosing::Raise();
  ASSERT_EQ(telemetry->Of(18, 6).size(), 1u);
  EXPECT_EQ(*Property(telemetry->Of(18, 6)[0], "recorded_seconds"), TelemetryValue(10.0f));
  EXPECT_EQ(*Property(telemetry->Of(18, 6)[0], "character_selected"), TelemetryValue(false));
  PageTracker::SetPage("Elsewhere");  // disarmed by the first trigger
  EXPECT_EQ(telemetry->Of(18, 6).size(), 1u);
}

TEST_F(StudioTest, APageChangeWhileIdleDisarmsTheReport) {
  ReachReady();
  // The page change in mode 1 sends no report, yet it uses up the trigger.
  PageTracker::SetPage("Elsewhere");
  EXPECT_TRUE(telemetry->Of(18, 6).empty());
  controller->RequestRecord = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 4; }, 0.5));
  // The recording that has begun since then does not arm the report again, so closing in the
  // middle of it reports nothing.
  TelemetryClosing::Raise();
  EXPECT_TRUE(telemetry->Of(18, 6).empty());
}

// ---- calibration ----

link::ObjsFrame CalibrationFrame(std::uint32_t id, std::int32_t state, float offsetScale) {
  link::ObjsFrame frame;
  frame.set_frame_id(id);
  std::string motion = test_support::SolvedMotion({0, 0, 0}, {0, 0});
  // The motion text is a packed array of floats, and the values are changed in place through this
  // pointer.
  float* values = reinterpret_cast<float*>(motion.data());
  // The range from 827 up to but not including 989 holds 162 floats, three for each of the 54
  // offsets. Scaling them lets the test recognise the offsets it sent.
  for (int i = 827; i < 989; ++i) values[i] *= offsetScale;
  test_support::AddEntry(frame, state, true, motion);
  return frame;
}

TEST_F(StudioTest, CalibrationCreatesOneSelectedProfileWithFiftyFourOffsets) {
  ReachReady();
  controller->RequestCalibration = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 2; }, 0.5));
  // The states leave 3 and come back to it, which is how the controller sees that the service has
  // calibrated. The next test stays at 3 throughout and fails.
  for (const std::int32_t state : {3, 2, 2, 4, 3}) {
    Feed(CalibrationFrame(nextFrameId++, state, 2.0f));
    engine::PlayerLoop::RunFrame(0.1, 0.1);
  }
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 0.5));
  const auto& profiles = AppState::CurrentWorkspace->TakeDetailsList;
  // One profile was there before and one is new. Creating it takes the selection away from the old
  // one, so a single profile stays selected.
  ASSERT_EQ(profiles.size(), 2u);
  EXPECT_FALSE(profiles[0]->Selected);
  ASSERT_TRUE(profiles[1]->Selected);
  EXPECT_EQ(profiles[1]->Name, "Actor");
  ASSERT_EQ(profiles[1]->Offsets.size(), 54u);
  EXPECT_EQ(profiles[1]->Offsets[5], engine::Vector3(0.1f, 0.01f, -0.1f));
  // The saved workspace holds it.
  const auto saved = Workspace::Peek(AppState::CurrentWorkspace->Root);
  ASSERT_NE(saved, nullptr);
  ASSERT_EQ(saved->TakeDetailsList.size(), 2u);
  EXPECT_EQ(saved->TakeDetailsList[1]->Offsets.size(), 54u);
  ASSERT_EQ(telemetry->Of(13, 7).size(), 1u);
  EXPECT_EQ(*Property(telemetry->Of(13, 7)[0], "success"), TelemetryValue(true));
}

TEST_F(StudioTest, CalibrationCannotHang) {
  ReachReady();
  controller->RequestCalibration = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 2; }, 0.5));
  // The service accepts the request but never leaves the tracked state: after the phase time the
  // attempt fails and starts over.
  for (int i = 0; i < 320 && telemetry->Of(13, 7).empty(); ++i) {
    Feed(CalibrationFrame(nextFrameId++, 3, 1.0f));
    engine::PlayerLoop::RunFrame(0.1, 0.1);
  }
  // The loop above gives up after 320 frames of 0.1 s, or 32 s, so a calibration that hangs fails
  // here instead of blocking the run.
  ASSERT_EQ(telemetry->Of(13, 7).size(), 1u);
  EXPECT_EQ(*Property(telemetry->Of(13, 7)[0], "success"), TelemetryValue(false));
  // The failed attempt does not leave mode 2, so a cancel is needed to get back to mode 1.
  EXPECT_EQ(controller->Mode, 2);
  // A cancel ends a calibration that waits on the service.
  Feed(CalibrationFrame(nextFrameId++, 3, 1.0f));
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  controller->RequestCancelCalibration = true;
  ASSERT_TRUE(RunUntil([&] { return controller->Mode == 1; }, 0.5));
  EXPECT_EQ(telemetry->Of(13, 6).size(), 1u);
  // Only the profile from the start is left: neither the failed attempt nor the cancelled one
  // added any.
  EXPECT_EQ(AppState::CurrentWorkspace->TakeDetailsList.size(), 1u);
}

// ---- take names ----

TEST(TakeNameTest, Rules) {
  struct Case {
    std::string name;
    bool ok;
  };
  // The length limit of 40 applies after trimming, so 40 letters with two spaces on either side
  // pass and 41 letters fail. Bytes C3 A9 are a valid UTF-8 character, while a run of C3 alone is
  // malformed and is refused although it is short. The reserved device name CON is refused in
  // either case and with an extension, but "Console" only begins with it and passes.
  const std::vector<Case> cases = {
      {"", true},
      {"   ", true},
      {std::string(40, 'a'), true},
      {"  " + std::string(40, 'a') + "  ", true},
      {std::string(41, 'a'), false},
      {std::string(20, '\xC3') , false},  // malformed text
      {"\xC3\xA9t\xC3\xA9", true},
      {"tab\there", false},
      {"a/b", false},
      {"what?", false},
      {"take.", false},
      {"CON", false},
      {"con.txt", false},
      {"Console", true},
  };
  for (const Case& c : cases) {
    // The validator returns a text that is empty for an acceptable name, so the result is compared
    // by emptiness and not by wording.
    EXPECT_EQ(MainController::ValidateTakeName(c.name).empty(), c.ok) << '"' << c.name << '"';
  }
}

}  // namespace
}  // namespace appweave
