// The avatar services over the real avatar library: the generated humanoid model imported into an
// avatar file and rebuilt from it, and the core's routines (avatar addition, take loading and
// export) running end to end on them, down to a BVH file.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "app/avatar/AvatarComponent.h"
#include "app/avatar/AvatarModel.h"
#include "app/avatar/AvatarSlot.h"
#include "app/bridges/MotionFileExporter.h"
#include "app/core/AppCoreService.h"
#include "app/core/AppState.h"
#include "app/core/AvatarServices.h"
#include "app/core/CoreTexts.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/SceneObjects.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeExporter.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "app/core/seams/DeviceBridgeSeam.h"
#include "app/core/seams/FrameConverterSeam.h"
#include "app/foundation/Errors.h"
#include "app/ik/IkHelpersFactoryB.h"
#include "app/ik/IkRigFactory.h"
#include "app/pose/PoseKinematicsFactory.h"
#include "app/solver_gen1/BodySolverGen1Factory.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "app/solver_gen2/SolverGen2Factory.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/SkinnedMeshRenderer.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/ik/IkTestSupport.h"
#include "tools/humanoid_generator/HumanoidFiles.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using test_support::CoreTest;
using test_support::ReadFile;

// The generator's files, written once per program.
const synth::GeneratedFiles& Humanoid() {
  static const std::string folder = [] {
    std::string pattern = (fs::temp_directory_path() / "avatar-services-XXXXXX").string();
    return std::string(::mkdtemp(pattern.data()));
  }();
  static const synth::GeneratedFiles files = synth::WriteAll(folder);
  return files;
}

// Polls the load the way a routine that yields it does, for at most a minute.
ModelLoadResult Finish(const std::shared_ptr<AsyncResult<ModelLoadResult>>& load) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (load->keepWaiting() && std::chrono::steady_clock::now() < end) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(load->IsDone());
  return load->Value();
}

// The T-pose with the hips rising a centimetre and the right forearm bending a little more each
// frame, so the take has motion to export.
class MovingConverter final : public IFrameConverter {
 public:
  void ConvertFrame(const link::ObjsFrame&, FrameEntries& entries) override {
    std::vector<engine::Vector3> positions = test_support::TPoseLocalPositions();
    std::vector<engine::Quaternion> rotations(55, engine::Quaternion::identity);
    positions[1].y += 0.01f * static_cast<float>(frame_);
    rotations[11] = engine::Quaternion::Euler(0.0f, 2.0f * static_cast<float>(frame_), 0.0f);
    ++frame_;
    entries.Objects.assign(1, ObjectFrameData{positions, rotations, {}});
  }
  bool HasObjectData(const FrameEntries& e) override { return !e.Objects.empty(); }
  ObjectFrameData& GetObjectData(FrameEntries& e) override { return e.Objects[0]; }
  void ReleaseFrame(FrameEntries& e) override { e.Objects.clear(); }

 private:
  int frame_ = 0;
};

class NoHands final : public IHandPoseSampler {
 public:
  void Reset() override {}
  std::vector<engine::Quaternion> SampleAt(float) override { return {}; }
};

// The bridges' export as the studio installs it.
class ExportBridges final : public IDeviceBridges {
 public:
  OscTarget GetTarget() override { return {}; }
  std::shared_ptr<IHandPoseSampler> CreateDefaultSampler() override { return std::make_shared<NoHands>(); }
  void Export(IAvatarSlot& slot, const TakeRecord& take, const std::string& path,
              const SettingsDataSubsection& options) override {
    ExportLoadedTake(slot, take, path, options);
  }
};

class AvatarServicesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    AppCoreService::Install();
    InstallPoseKinematics();
    InstallBodySolverGen1();
    InstallSolverGen2();
    InstallIkHelpersB();
    InstallIkRig();
    ws = Workspace::Create(Folder() + "/ws");
    AppState::CurrentWorkspace = ws;
    services = &AvatarServicesSeam::Get();
  }
  void TearDown() override {
    AvatarServicesSeam::Install(nullptr);
    AppCoreSeam::Install(nullptr);
    DeviceBridgesSeam::Install(nullptr);
    FrameConverterSeam::Install(nullptr);
    IkRigSeam::Install(nullptr);
    IkHelpersSeam::Install(nullptr);
    BodySolverGen2Seam::Install(nullptr);
    BodySolverGen1Seam::Install(nullptr);
    PoseKinematicsSeam::Install(nullptr);
    CoreTest::TearDown();
  }

  // A workspace record for the avatar file at the root-relative path.
  static AvatarDescriptorRecord RecordFor(const std::string& relative) {
    AvatarDescriptorRecord record;
    record.Name = "Hero";
    record.avatarFilePath = relative;
    record.fromModelFile = true;
    record.boneNames = {"Armature", "Hips"};
    return record;
  }

  std::shared_ptr<Workspace> ws;
  IAvatarServices* services = nullptr;
};

TEST_F(AvatarServicesTest, AGeneratedModelBecomesAnAvatarFileAndIsRebuiltFromIt) {
  const ModelLoadResult loaded = Finish(services->LoadAvatarAsync(Humanoid().fbx));
  ASSERT_FALSE(loaded.Fault);
  ASSERT_TRUE(loaded.Ok) << loaded.Error.value_or("");
  ASSERT_TRUE(loaded.Root);
  EXPECT_FALSE(loaded.Error.has_value());

  const std::shared_ptr<IImportedModel> model = services->ModelOf(loaded.Root);
  const std::vector<std::string> names = model->Names();
  ASSERT_EQ(names.size(), 55u);  // Armature and the 54 bones below it, not the mesh objects
  EXPECT_EQ(names[1], "Hips");
  EXPECT_EQ(model->SourceKind(), AvatarSourceInfo::kModelFile);
  EXPECT_TRUE(model->UnitIsCentimetres());
  EXPECT_TRUE(model->FirstTransformIsNullNode());  // the generator marks the armature as a null node
  EXPECT_EQ(model->CollectNames().size(), names.size());

  model->RestoreRestRotations();
  std::shared_ptr<void> rigData;
  engine::IEnumerator setup = model->CreateRigSetup([&](std::shared_ptr<void> data) { rigData = std::move(data); });
  int steps = 0;
  while (setup.MoveNext() && steps < 10000) ++steps;
  ASSERT_NE(rigData, nullptr);
  EXPECT_THROW(model->SetupSolverHost(nullptr), ArgumentMissingError);
  model->SetupSolverHost(rigData);

  const std::unique_ptr<IAvatarFileData> data = model->ExtractFromRenderer();
  ASSERT_NE(data, nullptr);
  // One item per skinned mesh the import made (the importer splits Body by its two materials).
  EXPECT_EQ(data->ItemCount(),
            static_cast<std::int32_t>(loaded.Root->GetComponentsInChildren<engine::SkinnedMeshRenderer>().size()));
  EXPECT_GE(data->ItemCount(), 2);
  const std::string file = ws->PrepareTempAvatarPath();
  data->Write(file);
  engine::Object::Destroy(loaded.Root);
  engine::PlayerLoop::RunFrame(0.02);

  // The workspace record carries no solver definition: the build makes one from the file.
  AvatarDescriptorRecord record = RecordFor(StoragePaths::MakeRelative(ws->Root, file));
  record.unitIsCentimetres = true;
  const engine::Ref<engine::Component> built = services->BuildAvatar(record, true);
  const auto avatar = engine::DynamicRefCast<AvatarComponent>(built);
  ASSERT_TRUE(avatar);
  ASSERT_NE(avatar->solverHost, nullptr);
  EXPECT_NE(avatar->solverHost->Definition(), nullptr);
  EXPECT_EQ(avatar->rig->BoneNames(), names);
  ASSERT_NE(avatar->descriptor(), nullptr);
  EXPECT_EQ(avatar->descriptor()->Id, record.Id);
  EXPECT_EQ(avatar->descriptor()->Name, "Hero");
  EXPECT_EQ(avatar->descriptor()->boneNames, record.boneNames);
  EXPECT_TRUE(avatar->sourceInfo->unitIsCentimetres());

  // A set-up stored with the record (here told apart by its name) is what a build starts from; a
  // stored text that does not fit is not used.
  const auto stored = std::dynamic_pointer_cast<SkeletonDefinitionA>(
      AvatarServices::DefinitionFromAvatarFile(StoragePaths::ResolveRelative(*ws, record.avatarFilePath)));
  ASSERT_NE(stored, nullptr);
  const std::string fileName = stored->Name();
  stored->SetName("Stored set-up");
  for (const auto& [text, name] : {std::pair<std::string, std::string>{stored->ToJson(), "Stored set-up"},
                                   std::pair<std::string, std::string>{"[]", fileName}}) {
    record.definitionJson = text;
    const auto rebuilt = engine::DynamicRefCast<AvatarComponent>(services->BuildAvatar(record, true));
    ASSERT_TRUE(rebuilt);
    const auto* definition = dynamic_cast<const SkeletonDefinitionA*>(rebuilt->descriptor()->definition.get());
    ASSERT_NE(definition, nullptr);
    EXPECT_EQ(definition->Name(), name);
  }
}

TEST_F(AvatarServicesTest, RefusalsAreReportedNotCrashed) {
  // The model import reads model files by their own extension only.
  const ModelLoadResult glb = Finish(services->LoadAvatarAsync(Humanoid().glb));
  EXPECT_FALSE(glb.Ok);
  EXPECT_FALSE(glb.Root);
  ASSERT_TRUE(glb.Error.has_value());
  EXPECT_NE(glb.Error->find(".glb"), std::string::npos);
  const ModelLoadResult missing = Finish(services->LoadAvatarAsync(Folder() + "/none.fbx"));
  EXPECT_TRUE(missing.Fault || !missing.Ok);

  const auto bare = engine::GameObject::Create("bare");
  EXPECT_THROW(services->ModelOf(bare), InvalidOperationError);
  EXPECT_THROW(services->ModelOf(engine::Ref<engine::GameObject>()), InvalidOperationError);

  const auto cases = {std::pair<std::string, std::string>{"../outside.tqav", "outside the workspace"},
                      {"avatars/none.tqav", "missing file"}};
  for (const auto& [path, why] : cases) {
    EXPECT_ANY_THROW(services->BuildAvatar(RecordFor(path), true)) << why;
  }
  ws->PrepareTempAvatarPath();
  test_support::WriteFile(ws->GetTempAvatarPath(), "TQAV but nothing else");
  EXPECT_ANY_THROW(services->BuildAvatar(RecordFor(StoragePaths::MakeRelative(ws->Root, ws->GetTempAvatarPath())), true));

  EXPECT_THROW(services->BindAvatarToCharacter(bare->AddComponent<AvatarModel>(), bare), InvalidOperationError);
  const std::shared_ptr<IAvatarSlot> slot = services->AddSlot(engine::GameObject::Create("slot"));
  EXPECT_THROW(slot->LoadRoutine(engine::GameObject::Create("plain"), nullptr, nullptr), InvalidOperationError)
      << "an object without an avatar model";
}

TEST_F(AvatarServicesTest, AnAddedAvatarCarriesARecordedTakeIntoABvhFile) {
  // The avatar added from the generated model, as the studio's add dialog does it.
  const auto owner = engine::GameObject::Create("owner")->AddComponent<PlatformVariantSet>();
  auto dialog = std::make_shared<AvatarAddDialog>();
  dialog->Accepted = true;
  std::vector<std::string> outcomes;
  dialog->ReportOutcome = [&](const std::string& o) { outcomes.push_back(o); };
  const engine::Coroutine add = owner->StartCoroutine(SceneObjects::CreateLoadRoutine(owner, Humanoid().fbx, dialog, true));
  ASSERT_TRUE(test_support::RunFramesUntil([&] { return add.IsFinished(); }, 3000));
  ASSERT_EQ(outcomes, std::vector<std::string>{std::string(CoreTexts::kAddSucceeded)});
  ASSERT_EQ(ws->Avatars.size(), 1u);
  const std::shared_ptr<AvatarDescriptorRecord> added = ws->Avatars[0];
  EXPECT_TRUE(fs::is_regular_file(StoragePaths::ResolveRelative(*ws, added->avatarFilePath)));
  EXPECT_EQ(added->boneNames.size(), 55u);
  EXPECT_TRUE(added->fromModelFile);

  // Two recorded takes: one played on the character itself, one baked onto the added avatar.
  FrameConverterSeam::Install(std::make_shared<MovingConverter>());
  DeviceBridgesSeam::Install(std::make_shared<ExportBridges>());
  const auto fixture = test_support::BuildIkRigFixture(1.0f);
  owner->CharacterTemplate = fixture.humanoid.avatar;
  const std::string store = Folder() + "/rec/ObjsFrame.packets.bin";
  test_support::WriteStore(store, test_support::GeneratedRecords(30));

  struct Case {
    const char* name;
    bool withAvatar;
    std::int32_t mode;
  };
  for (const Case& c : {Case{"Plain", false, AvatarSlot::kModeModel}, Case{"Hero", true, AvatarSlot::kModeExternal}}) {
    SCOPED_TRACE(c.name);
    NewTakeData data;
    data.Name = c.name;
    data.DataFiles[0] = store;
    if (c.withAvatar) data.Avatar = added;
    const auto take = ws->AddTake(data);
    ASSERT_EQ(take->IsEmpty(), !c.withAvatar);

    // The take loads into a slot whose component the exporter reads.
    auto result = std::make_shared<TakeLoadResult>();
    engine::IEnumerator load = SceneObjects::CreateTakeLoadRoutine(take, owner, result, false, false);
    for (int i = 0; i < 100000 && load.MoveNext(); ++i) {
    }
    ASSERT_TRUE(result->Loaded);
    const engine::Ref<AvatarSlot> slot = result->Slot->Object()->GetComponent<AvatarSlot>();
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot->mode(), c.mode);
    ASSERT_TRUE(slot->readyClip());
    const std::int32_t frames = slot->readyClip()->FrameCount();
    EXPECT_GT(frames, 1);
    ASSERT_TRUE(result->Character.has_value());
    const CharacterParts& character = *result->Character;
    const auto model = character.Object->GetComponentInChildren<AvatarModel>(true);
    ASSERT_TRUE(model);
    EXPECT_EQ(model->rig->BoneCount(), 55);  // the character's rest pose, captured when it was bound
    EXPECT_EQ(model->sourceInfo->sourceKind(), AvatarSourceInfo::kFromRig);
    EXPECT_EQ(model->pose, character.Pose);
    for (const auto& shown : character.DisplayComponents) EXPECT_FALSE(shown->gameObject()->activeSelf());
    engine::Object::Destroy(result->Slot->Object());

    // The export routine loads the take again and writes it through the bridges.
    const std::string path = Folder() + "/" + c.name + ".bvh";
    auto report = std::make_shared<std::string>();
    std::vector<std::optional<std::string>> done;
    engine::IEnumerator exporter = TakeExporter::CreateExportRoutine(
        take, owner, path, SettingsDataSubsection{}, report, [&](const std::optional<std::string>& m) { done.push_back(m); });
    for (int i = 0; i < 100000 && exporter.MoveNext(); ++i) {
    }
    ASSERT_EQ(done.size(), 1u);
    EXPECT_FALSE(done[0].has_value()) << done[0].value_or("") << "\n" << *report;
    const std::string bvh = ReadFile(path);
    EXPECT_TRUE(bvh.starts_with("HIERARCHY")) << bvh.substr(0, 200);
    EXPECT_NE(bvh.find("Hips"), std::string::npos);
    EXPECT_NE(bvh.find("Frames: " + std::to_string(frames)), std::string::npos) << bvh.substr(0, 200);
  }
}

}  // namespace
}  // namespace appweave
