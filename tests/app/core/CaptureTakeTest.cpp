// Take capture through a temporary character with the real IK rig.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/avatar/RestPoseSolver.h"
#include "app/avatar/SkeletonDefinition.h"
#include "app/core/AppState.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/SceneObjects.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "app/core/seams/DeviceBridgeSeam.h"
#include "app/core/seams/FrameConverterSeam.h"
#include "app/foundation/Errors.h"
#include "app/ik/IkRigFactory.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/ik/IkTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector3;
using test_support::CoreTest;

// Every frame with an entry becomes the T-pose with the hips raised and the left arm lifted by
// the frame id.
class FakeConverter final : public IFrameConverter {
 public:
  void ConvertFrame(const link::ObjsFrame& frame, FrameEntries& entries) override {
    entries.Objects.clear();
    entries.Pooled = true;
    // A frame without objects leaves the entries empty, so HasObjectData answers false for it. The
    // records made with withEntry false take this path.
    if (frame.objs_size() == 0) return;
    ObjectFrameData data;
    data.Positions = test_support::TPoseLocalPositions();
    // The remainder keeps the rise between 0 and 6 centimetres however large the ids get: id 100
    // gives 100 % 7 = 2, so the hips go up by 0.02.
    data.Positions[1].y += 0.01f * static_cast<float>(frame.frame_id() % 7);
    data.Rotations.assign(SkeletonDefinition::Count, Quaternion::identity);
    // The angle grows by three degrees per id and does not wrap like the hip offset, so
    // consecutive frames always differ in pose.
    data.Rotations[SkeletonDefinition::LeftArm] = Quaternion::Euler(0, 0, 3.0f * static_cast<float>(frame.frame_id()));
    // Carries the frame id into the clip's FrameValues, so a value of zero there tells a frame
    // that had no entry from a converted one.
    data.Value = engine::Vector2(static_cast<float>(frame.frame_id()), 0);
    entries.Objects.push_back(std::move(data));
  }
  bool HasObjectData(const FrameEntries& entries) override { return !entries.Objects.empty(); }
  ObjectFrameData& GetObjectData(FrameEntries& entries) override { return entries.Objects.front(); }
  // Counts every call, including those for frames that had no object, which lets a test check that
  // each converted frame is handed back.
  void ReleaseFrame(FrameEntries& entries) override {
    ++released;
    entries.Objects.clear();
  }
  int released = 0;
};

// Logs the times it is asked for and how often it is reset. It returns no rotations, so it
// supplies no hand pose of its own.
class RecordingSampler final : public IHandPoseSampler {
 public:
  void Reset() override { ++resets; }
  std::vector<Quaternion> SampleAt(float t) override {
    times.push_back(t);
    return {};
  }
  int resets = 0;
  std::vector<float> times;
};

class FakeBridges final : public IDeviceBridges {
 public:
  OscTarget GetTarget() override { return {"127.0.0.1", 1}; }
  // Hands out the same sampler on every call, so its times and resets add up over all captures of
  // one test.
  std::shared_ptr<IHandPoseSampler> CreateDefaultSampler() override { return sampler; }
  void Export(IAvatarSlot&, const TakeRecord&, const std::string&, const SettingsDataSubsection&) override {}
  std::shared_ptr<RecordingSampler> sampler = std::make_shared<RecordingSampler>();
};

// Serializes one frame message as the store holds it. Without an entry the message still decodes
// and still counts as a frame, but yields no pose.
std::string FrameRecord(std::uint32_t id, bool withEntry) {
  link::ObjsFrame frame;
  frame.set_frame_id(id);
  if (withEntry) frame.add_objs()->set_obj_id(1);
  return frame.SerializeAsString();
}

// Captures run against fakes for the converter and the bridges, with the real IK rig. The fixture
// keeps its own pointers to the fakes so that tests can read their counters after a capture.
class CaptureTakeTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    InstallIkRig();
    FrameConverterSeam::Install(converter);
    DeviceBridgesSeam::Install(bridges);
    fixture = test_support::BuildIkRigFixture(1.0f);
    variants = engine::GameObject::Create("variants")->AddComponent<PlatformVariantSet>();
    variants->CharacterTemplate = fixture.humanoid.avatar;
  }
  void TearDown() override {
    FrameConverterSeam::Install(nullptr);
    DeviceBridgesSeam::Install(nullptr);
    CoreTest::TearDown();
  }

  // Every call writes the same store path, so a later call replaces the earlier source file; the
  // tests finish with one take before they make the next. The workspace is made on the first call
  // and shared by the takes that follow.
  std::shared_ptr<TakeRecord> Take(const std::vector<std::string>& records) {
    const std::string store = Folder() + "/rec/ObjsFrame.packets.bin";
    test_support::WriteStore(store, records);
    if (!ws) {
      ws = Workspace::Create(Folder() + "/ws");
      AppState::CurrentWorkspace = ws;
    }
    NewTakeData data;
    data.Name = "Take";
    data.DataFiles[0] = store;
    data.Details = std::make_shared<TakeDetails>();
    data.Details->Values = {0.8f, 0.8f, 0.8f, 0.8f};
    return ws->AddTake(data);
  }

  std::shared_ptr<FakeConverter> converter = std::make_shared<FakeConverter>();
  std::shared_ptr<FakeBridges> bridges = std::make_shared<FakeBridges>();
  test_support::IkRigFixture fixture;
  engine::Ref<PlatformVariantSet> variants;
  std::shared_ptr<Workspace> ws;
};

TEST_F(CaptureTakeTest, CapturesDoNotDependOnTheFrameTheyRunIn) {
  std::vector<std::string> records;
  // Forty records with ids 100 to 139. Multiples of nine (108, 117, 126 and 135) get no entry, so
  // gaps are replayed as well.
  for (std::uint32_t id = 100; id < 140; ++id) records.push_back(FrameRecord(id, id % 9 != 0));
  const auto take = Take(records);
  std::vector<std::shared_ptr<RecordedClip>> clips;
  // Only the engine's frame time varies between the three captures. If the replay took its step
  // from there, anything in the rig that depends on time would come out differently.
  for (const double dt : {0.0, 1.0 / 60.0, 1.0 / 30.0}) {
    engine::PlayerLoop::RunFrame(dt);  // Time.deltaTime is now dt
    clips.push_back(variants->CaptureTake(*take));
  }
  const RecordedClip& first = *clips[0];
  ASSERT_EQ(first.FrameCount(), 40);
  EXPECT_EQ(first.FrameIds.front(), 100u);
  EXPECT_FALSE(first.HasData[8]);  // frame id 108 has no entry
  EXPECT_EQ(first.FrameValues[8], engine::Vector2(0, 0));
  for (std::size_t c = 1; c < clips.size(); ++c) {
    for (std::size_t f = 0; f < first.Positions.size(); ++f) {
      for (std::size_t b = 0; b < first.Positions[f].size(); ++b) {
        // The first clip is the reference. Rotation components are compared as plain floats
        // without a tolerance, so even a small drift fails.
        ASSERT_EQ(clips[c]->Positions[f][b], first.Positions[f][b]) << "clip " << c << " frame " << f << " bone " << b;
        ASSERT_EQ(clips[c]->Rotations[f][b].x, first.Rotations[f][b].x);
        ASSERT_EQ(clips[c]->Rotations[f][b].w, first.Rotations[f][b].w);
      }
    }
  }
  // Three captures of forty frames each, with the four frames that have no entry released too.
  EXPECT_EQ(converter->released, 3 * 40);
}

TEST_F(CaptureTakeTest, TheSettingsComeBackTheSamplerSpansTheTakeAndTheCharacterGoes) {
  const auto take = Take({FrameRecord(1, true), FrameRecord(2, true), FrameRecord(3, true)});
  take->SettingsSnapshot->OscPort = 1;
  take->SettingsSnapshot->PoseModeEnabled = true;
  take->SettingsSnapshot->PoseMode = 2;  // a Windows-only hand source
  AppState::Settings->OscPort = 4242;
  AppState::Settings->PlaybackActive = true;
  // Taken after the edits above, since these live values, which differ from the take's snapshot,
  // are what must come back.
  const std::string before = engine::JsonUtility::ToJson(*AppState::Settings);
  const std::size_t objects = engine::Scene::AllGameObjects().size();
  variants->CaptureTake(*take);
  EXPECT_EQ(engine::JsonUtility::ToJson(*AppState::Settings), before);
  // Sample times are the frame's share of the take: 0/2, 1/2 and 2/2 for three frames.
  EXPECT_EQ(bridges->sampler->times, (std::vector<float>{0.0f, 0.5f, 1.0f}));
  EXPECT_EQ(bridges->sampler->resets, 1);
  // One warning for the whole capture, not one for each of the three frames.
  EXPECT_EQ(messages->Count(MessageKind::Warning), 1u);
  engine::PlayerLoop::RunFrame(0.0);  // the temporary character is destroyed at the frame's end
  EXPECT_EQ(engine::Scene::AllGameObjects().size(), objects);

  // An empty store is refused, with the settings restored all the same.
  const auto empty = Take({});
  EXPECT_THROW(variants->CaptureTake(*empty), InvalidDataError);
  EXPECT_EQ(engine::JsonUtility::ToJson(*AppState::Settings), before);
}

TEST_F(CaptureTakeTest, ADamagedStoreIsRefusedBeforeAnythingChanges) {
  const std::string before = engine::JsonUtility::ToJson(*AppState::Settings);
  const std::size_t objects = engine::Scene::AllGameObjects().size();
  // The counters start at zero for each test, so this can run after every refused capture and
  // still prove that none of them got as far as replaying a frame.
  const auto expectUntouched = [&] {
    EXPECT_EQ(engine::JsonUtility::ToJson(*AppState::Settings), before);
    EXPECT_EQ(engine::Scene::AllGameObjects().size(), objects);  // no character was made
    EXPECT_EQ(messages->Count(MessageKind::Warning), 0u);
    EXPECT_EQ(bridges->sampler->resets, 0);
    EXPECT_EQ(converter->released, 0);
  };
  const auto prepare = [&](const std::shared_ptr<TakeRecord>& take) {
    take->SettingsSnapshot->PoseModeEnabled = true;
    take->SettingsSnapshot->PoseMode = 2;  // a missing hand source would be warned about
    return take;
  };

  // The last record does not decode: the first ones are not replayed either.
  const auto undecodable = prepare(Take({FrameRecord(1, true), FrameRecord(2, true), std::string("\x0a\x05" "ab", 4)}));
  // The third record announces a field of five bytes but only two follow, so the message cannot be
  // parsed although the store around it is intact. The literal is split because "\x05ab" would be
  // read as one longer hex escape.
  EXPECT_THROW(variants->CaptureTake(*undecodable), InvalidDataError);
  expectUntouched();

  // The store ends inside its last record (its length field says more than is left).
  const auto truncated = prepare(Take({FrameRecord(1, true), FrameRecord(2, true)}));
  const std::string path = StoragePaths::ResolveRelative(*ws, truncated->DataPath);
  // Dropping a single byte leaves the first record whole and the last one short by one.
  std::filesystem::resize_file(path, std::filesystem::file_size(path) - 1);
  EXPECT_THROW(variants->CaptureTake(*truncated), InvalidDataError);
  expectUntouched();
}

TEST_F(CaptureTakeTest, BindingShapesTheCharacterAndFillsMissingWeights) {
  TakeDetails details;
  details.Name = "Ann";
  // Three weights where four are expected: the list is replaced by four zeros, and the 1, 2 and 3
  // are not kept.
  details.Values = {1, 2, 3};
  // Gives the template a solver of its own, so the lookup below has a wrong candidate it could
  // return.
  const auto templateRig = fixture.humanoid.avatar->AddComponent<RestPoseSolver>();
  const CharacterParts character = SceneObjects::BindCharacter(details, fixture.humanoid.avatar);
  EXPECT_EQ(details.Values, std::vector<float>(4, 0.0f));
  ASSERT_NE(details.RigOptions, nullptr);
  EXPECT_EQ(character.Object->name(), "Ann - " + fixture.humanoid.avatar->name());
  const auto bones = character.Pose->Bones();
  EXPECT_NEAR(bones[54].Transform()->position().y, 0.03f, 1e-5f);  // the left toe on the floor
  EXPECT_NE(character.Pose->IkRig(), nullptr);
  // The solver debug behaviour's lookup finds the bound character, not its template.
  const engine::Ref<RestPoseSolver> found = SceneObjects::FirstBoundCharacterRig();
  ASSERT_TRUE(found);
  EXPECT_TRUE(found->gameObject() == character.Object);
  engine::Object::DestroyImmediate(character.Object);
  // The template still has its solver here, so an empty result shows that it is never taken for a
  // bound character. The immediate destroy is needed because no frame runs in between.
  EXPECT_FALSE(SceneObjects::FirstBoundCharacterRig());
  (void)templateRig;
}

}  // namespace
}  // namespace appweave
