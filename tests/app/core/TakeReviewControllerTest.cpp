// The take review: recorded-image lookup by frame id, the replay stores (refused and empty
// stores), the review time's clamping and frame choice, the comparison slot's visibility, the
// status tick while a take loads, the load routine's clean-up when it is dropped or fails, and
// the character-entry edit, and the frame converter a review without a studio brings.
#include "app/core/TakeReviewController.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/avatar/AvatarModel.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/bridges/HandBridge.h"
#include "app/core/AppState.h"
#include "app/core/JsonStore.h"
#include "app/core/seams/AvatarServicesSeam.h"
#include "app/core/seams/FrameConverterSeam.h"
#include "app/ik/IkRigFactory.h"
#include "app/core/RecordedClip.h"
#include "app/core/ViewTexts.h"
#include "app/core/Workspace.h"
#include "app/foundation/CoroutineUtil.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PngEncoder.h"
#include "platform/engine/render/Texture.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/core/StudioTestSupport.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"

namespace appweave {
namespace {

using test_support::CoreTest;

// A 2 x 1 PNG picture.
std::string TinyPng() {
  // The view holds a pointer to the pixels, so the array has to live until Encode returns. The
  // width of 2 is what the image lookup test checks after decoding.
  const std::array<engine::Color32, 2> pixels{engine::Color32(255, 0, 0, 255), engine::Color32(0, 0, 255, 255)};
  return engine::PngEncoder::Encode(engine::PixelView{pixels.data(), 2, 1});
}

// An image store holds one serialized message per picture, and the frame id inside it is what the
// review searches by.
std::string ImageRecord(std::uint32_t frameId) {
  link::CameraImageFrame frame;
  frame.set_frame_id(frameId);
  frame.set_packed_data(TinyPng());
  return frame.SerializeAsString();
}

// A frame whose first object carries raw motion holding one float: its index in the store.
std::string RawMotionRecord(std::uint32_t index) {
  link::ObjsFrame frame;
  // Ids start at 100 so that they cannot be mistaken for positions in the store. A test that reads
  // back 2 knows it got the third record and not a frame id.
  frame.set_frame_id(100 + index);
  const float value = static_cast<float>(index);
  frame.add_objs()->set_raw_motion(std::string(reinterpret_cast<const char*>(&value), sizeof value));
  return frame.SerializeAsString();
}

// Every recorded frame becomes the reference T-pose.
class TPoseConverter final : public IFrameConverter {
 public:
  void ConvertFrame(const link::ObjsFrame&, FrameEntries& entries) override {
    // The recorded frame is ignored, so a store of empty frames still gives a full pose. Exactly
    // one object is assigned, which keeps HasObjectData true and Objects[0] valid until
    // ReleaseFrame clears the list.
    entries.Objects.assign(1, ObjectFrameData{test_support::TPoseLocalPositions(),
                                              std::vector<engine::Quaternion>(SkeletonDefinition::Count,
                                                                              engine::Quaternion::identity),
                                              {}});
  }
  bool HasObjectData(const FrameEntries& e) override { return !e.Objects.empty(); }
  ObjectFrameData& GetObjectData(FrameEntries& e) override { return e.Objects[0]; }
  void ReleaseFrame(FrameEntries& e) override { e.Objects.clear(); }
};

// The slot the take-load routine fills: a real avatar slot on the object, loaded over two frames.
class TwoFrameSlot final : public IAvatarSlot {
 public:
  explicit TwoFrameSlot(engine::Ref<engine::GameObject> object) : object_(std::move(object)) {
    // object_ is used because the parameter has already been moved from.
    object_->AddComponent<AvatarSlot>();
  }
  engine::Ref<engine::GameObject> Object() const override { return object_; }
  void SetCharacter(const engine::Ref<engine::GameObject>&) override {}
  void SetBuiltAvatar(const engine::Ref<engine::Component>&) override {}
  engine::IEnumerator LoadRoutine(const engine::Ref<engine::GameObject>&, std::shared_ptr<IRecordedClip>,
                                  std::shared_ptr<const ITakeRecord>) override {
    return TwoFrames();
  }
  engine::IEnumerator LoadFromFileRoutine(const engine::Ref<engine::Component>&, const engine::Ref<engine::GameObject>&,
                                          std::shared_ptr<IRecordedClip>, std::shared_ptr<const ITakeRecord>) override {
    return TwoFrames();
  }

 private:
  // Two yields keep the load suspended over several steps, so a waiting test can see the busy
  // count raised before it falls back.
  static engine::IEnumerator TwoFrames() {
    co_yield nullptr;
    co_yield nullptr;
  }
  engine::Ref<engine::GameObject> object_;
};

// CharacterOf and AddSlot do the real work here. BuildAvatar throws, so a load that tried to build
// an avatar from files would fail visibly, and the loads in these tests must succeed without one.
class SlotServices final : public IAvatarServices {
 public:
  std::shared_ptr<AsyncResult<ModelLoadResult>> LoadAvatarAsync(const std::string&) override { return nullptr; }
  std::shared_ptr<IImportedModel> ModelOf(const engine::Ref<engine::GameObject>&) override { return nullptr; }
  engine::Ref<engine::Component> BuildAvatar(const AvatarDescriptorRecord&, bool) override {
    throw std::runtime_error("no avatar files here");
  }
  void BindAvatarToCharacter(const engine::Ref<engine::Component>&, const engine::Ref<engine::GameObject>&) override {}
  CharacterParts CharacterOf(const engine::Ref<engine::GameObject>& character) override {
    CharacterParts parts;
    parts.Object = character;
    parts.Pose = character->GetComponentInChildren<SkeletonPose>(true);
    parts.Rig = character->GetComponentInChildren<SkeletonRig>(true);
    return parts;
  }
  void FinishCharacter(const engine::Ref<engine::GameObject>&, const std::string&) override {}
  std::shared_ptr<IAvatarSlot> AddSlot(const engine::Ref<engine::GameObject>& object) override {
    return std::make_shared<TwoFrameSlot>(object);
  }
};

// The take is created but neither selected nor added to the workspace, so nothing loads by itself.
// Tests set ShownTake and PrimarySlot directly, or add the take when they need it saved.
class TakeReviewTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    review = engine::GameObject::Create("Review")->AddComponent<TakeReviewController>();
    // The base set-up has to provide the workspace, since the root and the store paths below are
    // built from it.
    ASSERT_TRUE(AppState::CurrentWorkspace);
    root = AppState::CurrentWorkspace->Root;
    std::filesystem::create_directories(root + "/takes/t1");
    take = std::make_shared<TakeRecord>();
    take->Name = "Take 1";
    // The start message's selection watch runs first (no take selected: nothing shown).
    engine::PlayerLoop::RunFrame(0.01, 0.01);
  }

  // A slot of nothing attached (mode 0) whose clip has frames frames.
  engine::Ref<AvatarSlot> SlotWithFrames(int frames) {
    const engine::Ref<AvatarSlot> slot = engine::GameObject::Create("Slot")->AddComponent<AvatarSlot>();
    auto clip = std::make_shared<RecordedClip>();
    // FrameValues alone is sized; it gives the clip its length, while positions and rotations stay
    // empty. Such a slot serves for choosing frames, not for sampling a pose.
    clip->FrameValues.resize(static_cast<std::size_t>(frames));
    slot->SetClip(std::make_shared<RecordedClipView>(clip));
    return slot;
  }

  engine::Ref<TakeReviewController> review;
  std::string root;
  std::shared_ptr<TakeRecord> take;
};

TEST_F(TakeReviewTest, RecordedImageIsTheLastOneAtOrBeforeTheFrame) {
  // The store is written to an absolute path, but the take refers to it relative to the workspace
  // root, as the next line shows.
  test_support::WriteStore(root + "/takes/t1/images.bin", {ImageRecord(10), ImageRecord(20), ImageRecord(30)});
  take->DataPath5 = "takes/t1/images.bin";
  review->ShownTake = take;
  review->PrimarySlot = SlotWithFrames(3);
  // Replay stores are opened only while this switch is on; it is off by default.
  AppState::CameraOnlyMode = true;
  review->ApplyImageReplay(review->GetImageReplayState());
  ASSERT_TRUE(review->ImageFrameIds.has_value());
  EXPECT_EQ(*review->ImageFrameIds, (std::vector<std::uint32_t>{10, 20, 30}));

  struct Case {
    std::uint32_t frame;
    std::optional<std::uint32_t> shown;
  };
  // 25 lies between the ids 20 and 30 and shows 20. 9 comes before the first id and shows nothing,
  // and 1000 lies past the last and shows 30. An exact match shows its own picture.
  for (const Case& c : {Case{25, 20}, Case{9, std::nullopt}, Case{10, 10}, Case{1000, 30}, Case{30, 30}}) {
    const std::shared_ptr<const CameraImageItem> image = review->GetImageForFrame(c.frame);
    ASSERT_EQ(image != nullptr, c.shown.has_value()) << c.frame;
    if (image) {
      EXPECT_EQ(image->Frame.frame_id(), *c.shown);
      EXPECT_EQ(image->DecodedImage.Width, 2);
    }
  }
  // Frame 27 after 25 shows the same record again: served from the cache without touching the
  // store (emptied here, so a read would fail).
  const std::shared_ptr<const CameraImageItem> first = review->GetImageForFrame(25);
  review->ImageReader->Clear();
  // Both 25 and 27 come down to the record with id 20, so the very same object is expected and not
  // just an equal picture.
  EXPECT_EQ(review->GetImageForFrame(27), first);
}

TEST_F(TakeReviewTest, ReplayStoresFollowTheSwitchesAndFailPerTake) {
  test_support::WriteStore(root + "/takes/t1/empty.bin", {});
  review->ShownTake = take;
  review->PrimarySlot = SlotWithFrames(1);

  // Both switches off (their default): no readers.
  review->ApplyFrameReplay(review->GetFrameReplayState());
  review->ApplyImageReplay(review->GetImageReplayState());
  EXPECT_FALSE(review->FrameReader);
  EXPECT_FALSE(review->ImageReader);
  EXPECT_FALSE(review->ImageFrameIds.has_value());

  AppState::CameraOnlyMode = true;
  struct Case {
    const char* name;
    std::string path;
    bool opened;
  };
  // A store without records opens and yields a present but empty id list, unlike one that cannot
  // be opened, which leaves no list at all. The good case comes first, so the failing ones also
  // show that readers opened earlier are let go.
  const std::vector<Case> cases = {{"store of no records", "takes/t1/empty.bin", true},
                                   {"missing store", "takes/t1/missing.bin", false},
                                   {"path leaving the workspace", "../outside.bin", false},
                                   {"rooted path", "/etc/passwd", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    take->DataPath = c.path;
    take->DataPath5 = c.path;
    review->ApplyFrameReplay(review->GetFrameReplayState());
    review->ApplyImageReplay(review->GetImageReplayState());
    EXPECT_EQ(static_cast<bool>(review->FrameReader), c.opened);
    EXPECT_EQ(static_cast<bool>(review->ImageReader), c.opened);
    EXPECT_EQ(review->ImageFrameIds.has_value(), c.opened);
    if (c.opened) {
      EXPECT_TRUE(review->ImageFrameIds->empty());
    }
    // -1 marks an empty cache. A picture left from an earlier store would otherwise be shown for
    // the wrong take.
    EXPECT_EQ(review->ImageCache.first, -1);
  }
}

TEST_F(TakeReviewTest, ReviewTimeIsClampedAndPicksTheFrameOfTheSplineSegment) {
  std::vector<std::string> records;
  // Each record carries its own index as its single motion float, and the overlay drawer exposes
  // the floats it was given. The drawn value therefore names the record that was read.
  for (std::uint32_t i = 0; i < 4; ++i) records.push_back(RawMotionRecord(i));
  test_support::WriteStore(root + "/takes/t1/frames.bin", records);
  take->DataPath = "takes/t1/frames.bin";
  review->BoneOverlay = engine::GameObject::Create("Overlay")->AddComponent<BoneOverlayStandIn>();
  const auto drawer = review->BoneOverlay->gameObject()->AddComponent<PoseOverlayDrawerStandIn>();
  review->ShownTake = take;
  review->PrimarySlot = SlotWithFrames(4);
  // Switches on the replay of raw object frames, without which no FrameReader is opened.
  AppState::ShowRawPose = true;
  review->ApplyFrameReplay(review->GetFrameReplayState());
  ASSERT_TRUE(review->FrameReader);

  struct Case {
    float time;
    float frame;
  };
  // Review time runs from 0 to 1 over the clip, whatever its length. 1.3 is clamped to 1 and shows
  // the last of the four frames, -0.2 is clamped to 0 and shows the first. In between, 0.5 shows
  // frame 2 and 0.3 shows frame 1.
  for (const Case& c : {Case{1.3f, 3}, Case{-0.2f, 0}, Case{0.5f, 2}, Case{0.3f, 1}}) {
    review->ReviewTime = c.time;
    engine::PlayerLoop::RunFrame(0.01, 0.01);
    // The raw motion holds one float, so more than one value would mean that poses pile up from
    // one frame to the next.
    ASSERT_EQ(drawer->Values.size(), 1u) << c.time;
    EXPECT_EQ(drawer->Values[0], c.frame) << c.time;
  }
}

TEST_F(TakeReviewTest, ComparisonSlotShowsOnlyAtAnotherTime) {
  review->PrimarySlot = SlotWithFrames(2);
  review->GhostSlot = SlotWithFrames(2);
  review->ReviewTime = 0.4f;
  struct Case {
    std::optional<float> comparison;
    bool shown;
  };
  // Without a comparison time, or with one equal to the review time of 0.4, the second figure
  // stays hidden; 0.7 differs and shows it.
  for (const Case& c : {Case{std::nullopt, false}, Case{0.4f, false}, Case{0.7f, true}}) {
    review->ComparisonTime = c.comparison;
    engine::PlayerLoop::RunFrame(0.01, 0.01);
    EXPECT_EQ(review->GhostSlot->gameObject()->activeSelf(), c.shown);
  }
}

// A streamer that records what the review asks of it.
class RecordingStreamer final : public IOscStreamer {
 public:
  engine::IEnumerator CreateClientRoutine() override { return {}; }
  engine::IEnumerator CreateServerRoutine() override { return {}; }
  void CloseClient() override { calls.push_back("close"); }
  void StopRemoteControl() override { calls.push_back("stop"); }
  void SendFrameByFormat(const std::shared_ptr<IStreamSnapshot>&) override { ++sent; }
  void SendPointCloud(std::span<const engine::Vector3>, std::int32_t) override {}
  // Two texts come out of one call, the long one appended to the builder and the short one
  // returned. They differ so that the test can tell which ends up in which AppState field.
  std::string AppendStatusText(std::string& builder) override {
    builder += "status lines";
    return "short";
  }
  std::optional<bool> StatusGood() const override { return true; }
  std::vector<std::string> calls;
  int sent = 0;
};

// Carries no data; the review needs a snapshot that is not null before there is anything to send
// or release.
class EmptySnapshot final : public IStreamSnapshot {
 public:
  void ReturnArrays() override {}
  std::int32_t SourceKind() const override { return 0; }
};

class RecordingStreaming final : public IOscStreaming {
 public:
  std::unique_ptr<IOscStreamer> CreateStreamer() override {
    auto streamer = std::make_unique<RecordingStreamer>();
    // The caller owns the streamer; last merely points at it so that the test can read what was
    // recorded.
    last = streamer.get();
    return streamer;
  }
  std::shared_ptr<IStreamSnapshot> FromSolvedAvatar(const engine::Ref<AvatarComponent>&) override { return nullptr; }
  std::shared_ptr<IStreamSnapshot> FromPosedCharacter(const engine::Ref<engine::GameObject>&) override { return nullptr; }
  // Of the three sources this one alone returns a snapshot, so a counted send must have come from
  // the slot.
  std::shared_ptr<IStreamSnapshot> FromSlot(const AvatarSlot&) override { return std::make_shared<EmptySnapshot>(); }
  RecordingStreamer* last = nullptr;
};

TEST_F(TakeReviewTest, StreamsTheShownPoseOnlyWhileStreamingIsOn) {
  const auto streaming = std::make_shared<RecordingStreaming>();
  // The seam is installed before the component is added, because the review asks for its streamer
  // on creation. The fixture's review already exists by then, hence a second one.
  OscStreamSeam::Install(streaming);
  // A shared_ptr runs its deleter even when it holds a null pointer, so the seam is uninstalled on
  // every way out, including an early return from a failed ASSERT.
  const std::shared_ptr<void> uninstall(nullptr, [](void*) { OscStreamSeam::Install(nullptr); });
  const auto streamed = engine::GameObject::Create("Streamed")->AddComponent<TakeReviewController>();
  ASSERT_NE(streaming->last, nullptr);
  RecordingStreamer& streamer = *streaming->last;
  engine::PlayerLoop::RunFrame(0.01, 0.01);
  streamed->PrimarySlot = SlotWithFrames(0);
  streamed->PrimarySlot->SetMode(AvatarSlot::kModeModel);

  // Off: the previous frame's snapshot is still released every frame, nothing is sent.
  AppState::CurrentStreamObject = std::make_shared<EmptySnapshot>();
  engine::PlayerLoop::RunFrame(0.01, 0.01);
  EXPECT_FALSE(AppState::CurrentStreamObject);
  EXPECT_EQ(streamer.sent, 0);

  AppState::ActivityRunning = true;
  engine::PlayerLoop::RunFrames(3, 0.01);
  // One send per frame. The counter is cumulative, so the check after the mode change expects the
  // same 3 again.
  EXPECT_EQ(streamer.sent, 3);
  // A slot with nothing attached sends nothing.
  streamed->PrimarySlot->SetMode(AvatarSlot::kModeNone);
  engine::PlayerLoop::RunFrame(0.01, 0.01);
  EXPECT_EQ(streamer.sent, 3);

  std::string builder;
  // This review shows no take. With no wait pending, the tick would find nothing to stream and
  // switch streaming off instead of reporting its status.
  streamed->PendingWaits = 1;
  streamed->StatusTick(builder);
  EXPECT_EQ(AppState::StreamingStatus, "short");
  EXPECT_EQ(AppState::StreamingStatusText, "status lines");

  engine::Object::DestroyImmediate(streamed->gameObject());
  // The client is closed before remote control is stopped.
  EXPECT_EQ(streamer.calls, (std::vector<std::string>{"close", "stop"}));
}

TEST_F(TakeReviewTest, StatusTickLeavesStreamingAloneWhileATakeLoads) {
  std::string builder = "stale";
  AppState::ActivityRunning = true;
  review->PendingWaits = 1;
  review->StatusTick(builder);
  EXPECT_TRUE(AppState::ActivityRunning);
  // The builder is cleared even while a load is pending, so text from an earlier tick does not
  // linger.
  EXPECT_TRUE(builder.empty());
  EXPECT_TRUE(messages->posted.empty());

  // No take shown: the output format has nothing to stream, so streaming stops with a warning.
  review->PendingWaits = 0;
  review->StatusTick(builder);
  EXPECT_FALSE(AppState::ActivityRunning);
  EXPECT_EQ(messages->Count(MessageKind::Warning), 1u);
}

TEST_F(TakeReviewTest, LoadRoutineRestoresTheBusyCountHoweverItEnds) {
  review->PendingWaits = 2;  // another routine's count stays untouched

  // Dropped while it waits.
  {
    // The routine is driven by hand here. Leaving the scope destroys it while it is suspended, so
    // the count can only be restored by clean-up that runs on destruction, not by code after the
    // last yield.
    engine::IEnumerator load = TakeReviewController::LoadTakeRoutine(review, take);
    ASSERT_TRUE(load.MoveNext());
    EXPECT_EQ(review->PendingWaits, 3);
  }
  EXPECT_EQ(review->PendingWaits, 2);

  // Stopped through its host's handle after some frames.
  const engine::Coroutine running = review->StartCoroutine(review->CreateLoadTakeRoutine(take));
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  EXPECT_EQ(review->PendingWaits, 3);
  // Stopping through the handle must give the count back just as dropping the routine does: 3
  // returns to 2, not to 0.
  running.Stop();
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  EXPECT_EQ(review->PendingWaits, 2);

  // The base load fails (no character set-up): logged, reported, counted back.
  review->StartCoroutine(review->CreateLoadTakeRoutine(take));
  test_support::RunFramesUntil([&] { return review->PendingWaits == 2; }, 20, 0.1);
  EXPECT_EQ(review->PendingWaits, 2);
  // One error in total: the failed load reports itself, while the dropped and the stopped one
  // above stay silent.
  EXPECT_EQ(messages->Count(MessageKind::Error), 1u);
  EXPECT_FALSE(review->PrimarySlot);
}

// A take the review can load: the IK rig, a converter and slot services installed, a character
// set-up over the humanoid fixture and a two-frame take added to the workspace.
class TakeLoadTest : public TakeReviewTest {
 protected:
  void SetUp() override {
    // The base set-up comes first and creates the review, which brings a converter of its own.
    // Installing TPoseConverter afterwards replaces it, so the loads below do not depend on real
    // motion data.
    TakeReviewTest::SetUp();
    InstallIkRig();
    fixture = test_support::BuildIkRigFixture(1.0f);
    FrameConverterSeam::Install(std::make_shared<TPoseConverter>());
    AvatarServicesSeam::Install(std::make_shared<SlotServices>());
    review->CharacterSetup = engine::GameObject::Create("variants")->AddComponent<PlatformVariantSet>();
    review->CharacterSetup->CharacterTemplate = fixture.humanoid.avatar;
    link::ObjsFrame frame;
    frame.add_objs();
    const std::string store = Folder() + "/rec/ObjsFrame.packets.bin";
    // The two records are identical, which is enough because the converter does not look at their
    // content; what matters is that the take has two frames.
    test_support::WriteStore(store, {frame.SerializeAsString(), frame.SerializeAsString()});
    NewTakeData data;
    data.Name = "Walk";
    data.DataFiles[0] = store;
    // The new take is not selected yet, so the load does not begin until SelectAndLoad marks it.
    walk = AppState::CurrentWorkspace->AddTake(data);
  }
  void TearDown() override {
    // The seams are global, so anything left installed would reach the next test.
    FrameConverterSeam::Install(nullptr);
    AvatarServicesSeam::Install(nullptr);
    TakeReviewTest::TearDown();
  }
  // Selects walk and runs frames until its load has ended.
  void SelectAndLoad() {
    walk->Selected = true;
    // The count is also 0 before the load begins, so waiting for 0 alone would succeed at once.
    // Seeing it reach 1 first proves that the selection started a load.
    ASSERT_TRUE(test_support::RunFramesUntil([&] { return review->PendingWaits == 1; }, 3, 0.1));
    ASSERT_TRUE(test_support::RunFramesUntil([&] { return review->PendingWaits == 0; }, 50, 0.1));
    engine::PlayerLoop::RunFrame(0.1, 0.1);  // deferred destroys
  }
  long LoadedNotices() const {
    return std::count_if(messages->posted.begin(), messages->posted.end(), [](const auto& m) {
      // Only the ending is compared, so the count does not depend on what the message says before
      // it, such as a take's name.
      return m.second == MessageKind::Success && m.first.ends_with(ViewTexts::kLoadedSuffix);
    });
  }

  test_support::IkRigFixture fixture;
  std::shared_ptr<TakeRecord> walk;
};

TEST_F(TakeLoadTest, SelectingATakeLoadsItAndSelectingNoneDropsIt) {
  SelectAndLoad();
  ASSERT_TRUE(review->PrimarySlot);
  EXPECT_EQ(review->ShownTake, walk);
  // The character template carries no avatar model, so no comparison copy is made and the
  // unused slot object goes; the take still counts as loaded.
  EXPECT_FALSE(review->GhostSlot);
  EXPECT_FALSE(engine::GameObject::Find(ViewTexts::kGhostObjectName));
  EXPECT_EQ(LoadedNotices(), 1);
  EXPECT_EQ(messages->Count(MessageKind::Error), 0u);

  // A Ref turns false once its object is destroyed. This second handle shows that the slot itself
  // went, not just the review's reference to it.
  const engine::Ref<AvatarSlot> shown = review->PrimarySlot;
  walk->Selected = false;
  engine::PlayerLoop::RunFrames(2, 0.1);
  EXPECT_FALSE(review->PrimarySlot);
  EXPECT_FALSE(shown);
}

TEST_F(TakeLoadTest, TheReviewReplaysATakesHandStoreThroughItsHandBridge) {
  // The bridge factory has to be in place before the second review starts, since its sources are
  // made then. The fixture's own review got its character set-up after its start and cannot serve
  // here.
  const test_support::ScopedDeviceBridges bridges;
  // A review whose character set-up is there when it starts.
  const auto second = engine::GameObject::Create("Review2")->AddComponent<TakeReviewController>();
  second->CharacterSetup = engine::GameObject::Create("variants2")->AddComponent<PlatformVariantSet>();
  second->CharacterSetup->CharacterTemplate = fixture.humanoid.avatar;
  // Fixes the platform, so the choice of sources does not depend on the machine that runs the
  // test.
  second->CharacterSetup->Platform = engine::RuntimePlatform::LinuxPlayer;
  engine::PlayerLoop::RunFrames(2, 0.1);
  PlatformVariantSet& set = *second->CharacterSetup;
  ASSERT_NE(std::dynamic_pointer_cast<HandBridge>(set.SourceKind4), nullptr);
  HandInputController& hands = set.HandInput()->Controller();
  EXPECT_EQ(hands.Responder(), nullptr);  // no live hand data here: no port announced

  std::vector<HandFrameMessage> sent(2);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    sent[i].Time = static_cast<double>(i);
    sent[i].FirstHand.Tracked = true;
    sent[i].FirstHand.WristValid = true;
    // Both are unit rotations, 0.36 + 0.64 = 1, but about different axes, so the final comparison
    // can tell the last frame from the first.
    sent[i].FirstHand.WristRotation = i == 0 ? engine::Quaternion(0.0f, 0.6f, 0.0f, 0.8f)
                                             : engine::Quaternion(0.6f, 0.0f, 0.0f, 0.8f);
  }
  std::vector<std::string> records;
  for (const auto& message : sent) {
    const auto bytes = HandBridge::Encode(message);
    records.emplace_back(bytes.begin(), bytes.end());
  }
  const std::string handStore = Folder() + "/rec/HandFrameMessage.packets.bin";
  test_support::WriteStore(handStore, records);
  NewTakeData data;
  data.Name = "Hands";
  data.Settings = std::make_shared<AppSettings>();
  data.Settings->PoseModeEnabled = true;
  // With the pose mode enabled and set to hand datagrams, capturing the take reads its hand store,
  // which goes into slot 3 beside the object frames in slot 0.
  data.Settings->PoseMode = static_cast<std::int32_t>(ReportedModeKind::HandDatagrams);
  data.DataFiles[0] = Folder() + "/rec/ObjsFrame.packets.bin";
  data.DataFiles[3] = handStore;
  const auto handsTake = AppState::CurrentWorkspace->AddTake(data);

  set.CaptureTake(*handsTake);
  // The hand source is there (no warning), and the replay left the hand input in the last
  // recorded pose.
  EXPECT_EQ(messages->Count(MessageKind::Warning), 0u);
  // The expected pose is made by giving the last message straight to a separate controller, so the
  // test compares results without spelling out joint rotations.
  HandInputController reference;
  reference.ApplyFrame(sent.back().ToOutput());
  EXPECT_EQ(hands.RotationBuffer(), reference.RotationBuffer());
}

TEST_F(TakeLoadTest, ComparisonCopyIsAnInactiveSeeThroughCharacter) {
  // Without an AvatarModel on the template no comparison copy is made. It and the renderers have
  // to be there before the load, because the copy is taken from the character during it.
  fixture.humanoid.avatar->AddComponent<AvatarModel>();
  const auto addRenderer = [&](const char* name, bool enabled) {
    const engine::Ref<engine::GameObject> part = engine::GameObject::Create(name);
    part->transform()->SetParent(fixture.humanoid.avatar->transform(), false);
    const engine::Ref<engine::MeshRenderer> renderer = part->AddComponent<engine::MeshRenderer>();
    // Each part gets a material of its own, so a change made to one cannot show up on the other.
    const engine::Ref<engine::Material> material = engine::Material::Create("skin");
    material->SetColor(ViewTexts::kColourProperty, engine::Color(0.2f, 0.4f, 0.6f, 1.0f));
    renderer->SetSharedMaterials({material});
    renderer->SetEnabled(enabled);
  };
  addRenderer("Shell", true);
  addRenderer("HiddenShell", false);
  SelectAndLoad();
  ASSERT_TRUE(review->GhostSlot);
  const engine::Ref<engine::GameObject> ghost = review->GhostSlot->gameObject();
  EXPECT_FALSE(ghost->activeSelf());
  EXPECT_EQ(review->GhostSlot->mode(), AvatarSlot::kModeModel);
  // As a child of the primary slot, the copy follows the shown character's transform.
  EXPECT_EQ(ghost->transform()->parent(), review->PrimarySlot->transform());
  int checked = 0;
  // The argument includes inactive objects, which is needed because the copy is switched off.
  for (const engine::Ref<engine::MeshRenderer>& renderer : ghost->GetComponentsInChildren<engine::MeshRenderer>(true)) {
    const engine::Ref<engine::Material> material = renderer->sharedMaterial();
    ASSERT_TRUE(material);
    const engine::Color colour = material->GetColor(ViewTexts::kColourProperty);
    if (renderer->gameObject()->name() == "Shell") {
      // Only the opacity drops, from 1.0 to 0.3; the blue of 0.6 is unchanged.
      EXPECT_NEAR(colour.a, 0.3f, 1e-6f);
      EXPECT_NEAR(colour.b, 0.6f, 1e-6f);
      EXPECT_EQ(material->renderQueue(), 3000);
      ++checked;
    } else if (renderer->gameObject()->name() == "HiddenShell") {
      EXPECT_NEAR(colour.a, 1.0f, 1e-6f);  // a disabled renderer keeps its own material
      ++checked;
    }
  }
  // Both parts must have been found; otherwise a copy without renderers would skip the checks in
  // the loop and pass.
  EXPECT_EQ(checked, 2);
  EXPECT_EQ(LoadedNotices(), 1);
}

TEST_F(TakeReviewTest, WithoutAStudioTheReviewConvertsRecordedFramesItself) {
  // The fixture's review woke with no converter installed: it brought its own, which decodes the
  // solved motion of the flagged object (mirrored across x = 0) and its contact pair.
  ASSERT_TRUE(FrameConverterSeam::IsInstalled());
  IFrameConverter& converter = FrameConverterSeam::Get();
  link::ObjsFrame frame;
  // Joint 10 is built at (0.5, 1.0 + 10 / 100, 2.0), so it should come out at (-0.5, 1.1, 2.0),
  // while the pair passes through unchanged.
  test_support::AddEntry(frame, 3, true, test_support::SolvedMotion({0.5f, 1.0f, 2.0f}, {0.25f, 0.75f}));
  FrameEntries entries;
  converter.ConvertFrame(frame, entries);
  ASSERT_TRUE(converter.HasObjectData(entries));
  const ObjectFrameData& data = converter.GetObjectData(entries);
  constexpr float kTol = 1e-6f;
  ASSERT_EQ(data.Positions.size(), 55u);
  EXPECT_NEAR(data.Positions[10].x, -0.5f, kTol);
  EXPECT_NEAR(data.Positions[10].y, 1.1f, kTol);
  EXPECT_NEAR(data.Positions[10].z, 2.0f, kTol);
  EXPECT_EQ(data.Value, engine::Vector2(0.25f, 0.75f));
  converter.ReleaseFrame(entries);
  EXPECT_FALSE(converter.HasObjectData(entries));

  engine::Object::DestroyImmediate(review->gameObject());
  // The review removes the converter it installed itself, so none remains after it.
  EXPECT_FALSE(FrameConverterSeam::IsInstalled());

  // A studio's converter is used as it is and stays when the review goes.
  const auto studio = std::make_shared<TPoseConverter>();
  FrameConverterSeam::Install(studio);
  const auto second = engine::GameObject::Create("Review2")->AddComponent<TakeReviewController>();
  // Identity is compared, so wrapping or replacing the studio's converter would fail here.
  EXPECT_EQ(FrameConverterSeam::Current(), studio);
  engine::Object::DestroyImmediate(second->gameObject());
  EXPECT_EQ(FrameConverterSeam::Current(), studio);
  FrameConverterSeam::Install(nullptr);
}

TEST_F(TakeReviewTest, SelectingAnotherTakeDropsTheShownOne) {
  const engine::Ref<AvatarSlot> shown = SlotWithFrames(1);
  review->PrimarySlot = shown;
  review->GhostSlot = SlotWithFrames(1);
  review->ShownTake = take;
  // Selecting nothing leaves nothing to load, so no routine comes back. The references are dropped
  // within the call, while the objects themselves last until the end of the frame.
  const engine::IEnumerator none = review->ApplyTakeSelection(nullptr);
  EXPECT_FALSE(none);
  EXPECT_FALSE(review->PrimarySlot);
  EXPECT_FALSE(review->GhostSlot);
  EXPECT_FALSE(review->ShownTake);
  engine::PlayerLoop::RunFrame(0.01, 0.01);
  EXPECT_FALSE(shown);  // destroyed at the end of the frame
  // A real take yields a routine. It is not advanced here, so no load runs.
  EXPECT_TRUE(review->ApplyTakeSelection(take));
}

// The editor (the avatar set-up studio) writes the working copy's set-up and may rename it: an
// accepted edit keeps both in the take's entry and in the saved workspace.
TEST_F(TakeReviewTest, RangeEditWritesBackOnlyAnAcceptedChange) {
  take->AvatarSnapshot = std::make_shared<AvatarDescriptorRecord>();
  take->AvatarSnapshot->Name = "before";
  AppState::CurrentWorkspace->Takes.push_back(take);
  const std::string index = JsonStore::IndexPath(root);
  const std::string setUp = R"({"weights":[0.97]})";
  // The refused edit has to run first: both rounds share one take, and an accepted edit would
  // leave "after" behind for the other to find.
  for (const bool accept : {false, true}) {
    SCOPED_TRACE(accept);
    auto editor = std::make_shared<RangeEditor>();
    // The callback is stored inside the editor, so capturing the shared_ptr would make the editor
    // own itself and never be freed. The raw pointer stays valid because editor outlives the loop
    // below.
    RangeEditor* const user = editor.get();
    editor->Edit = [user, accept, setUp](std::shared_ptr<AvatarDescriptorRecord> copy) {
      // The working copy is changed in both rounds and only the Accepted flag differs. If the copy
      // shared its data with the take, the refused round would already show "after".
      copy->Name = "after";
      copy->definitionJson = setUp;
      user->Accepted = accept;
      return CoroutineUtil::YieldOnce(nullptr);
    };
    engine::IEnumerator edit = TakeReviewController::CreateRangeEditRoutine(take, editor);
    // Runs the routine to its end without the player loop; the yielded values are not needed.
    while (edit.MoveNext()) {
    }
    EXPECT_EQ(take->AvatarSnapshot->Name, accept ? "after" : "before");
    EXPECT_EQ(take->AvatarSnapshot->definitionJson, accept ? setUp : std::string());
    const std::string saved = test_support::ReadFile(index);
    // Covers both directions: the new name must be in the saved index after an accepted edit and
    // absent after a refused one.
    EXPECT_EQ(saved.find("\"after\"") != std::string::npos, accept);
    EXPECT_EQ(saved.find("0.97") != std::string::npos, accept) << saved;
  }
}

}  // namespace
}  // namespace appweave
