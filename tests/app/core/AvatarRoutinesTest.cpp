// The avatar import and add routines, the take-load routine and the export routine against a
// fake of the avatar library's second half.
#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/PlatformVariantSet.h"
#include "app/core/SceneObjects.h"
#include "app/core/StoragePathRules.h"
#include "app/core/TakeExporter.h"
#include "app/core/Workspace.h"
#include "app/core/seams/DeviceBridgeSeam.h"
#include "app/core/seams/FrameConverterSeam.h"
#include "app/ik/IkRigFactory.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/ik/IkTestSupport.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using test_support::CoreTest;
using test_support::ReadFile;
using test_support::WriteFile;

// Writes a fixed marker text, so a test can tell a converted file from one that was there before.
// An item count of 0 drives the import into its error for an empty result.
class FakeFileData final : public IAvatarFileData {
 public:
  explicit FakeFileData(int items) : items_(items) {}
  std::int32_t ItemCount() const override { return items_; }
  void Write(const std::string& path) const override { WriteFile(path, "TQAV"); }

 private:
  int items_;
};

// Takes its arguments by value because the coroutine runs on after the call has returned. It waits
// the given number of frames, then either throws or hands over the rig data, so a failure arrives
// in the middle of the import and not at its start.
engine::IEnumerator RigSetup(int steps, bool fail, std::function<void(std::shared_ptr<void>)> done) {
  for (int i = 0; i < steps; ++i) co_yield nullptr;
  if (fail) throw std::runtime_error("rig set-up failed");
  done(std::make_shared<int>(7));
}

// The names, failSetup and items fields are what the tests change to steer an import into its
// different outcomes; the other answers are fixed.
class FakeModel final : public IImportedModel {
 public:
  std::vector<std::string> Names() const override { return names; }
  void RestoreRestRotations() override {}
  engine::IEnumerator CreateRigSetup(std::function<void(std::shared_ptr<void>)> onRigData) override {
    return RigSetup(3, failSetup, std::move(onRigData));
  }
  void SetupSolverHost(const std::shared_ptr<void>&) override {}
  std::unique_ptr<IAvatarFileData> ExtractFromRenderer() override { return std::make_unique<FakeFileData>(items); }
  std::int32_t SourceKind() const override { return 1; }
  bool HeaderFlag() const override { return true; }
  bool UnitIsCentimetres() const override { return false; }
  std::vector<std::string> CollectNames() const override { return {"Hips"}; }
  bool FirstTransformIsNullNode() const override { return false; }

  std::vector<std::string> names{"Root", "Hips", "Spine"};
  bool failSetup = false;
  int items = 1;
};

// Records which of the two load paths ran and how many frames the clip had, in place of really
// loading anything.
class FakeSlot final : public IAvatarSlot {
 public:
  explicit FakeSlot(engine::Ref<engine::GameObject> object) : object_(std::move(object)) {}
  engine::Ref<engine::GameObject> Object() const override { return object_; }
  void SetCharacter(const engine::Ref<engine::GameObject>&) override {}
  void SetBuiltAvatar(const engine::Ref<engine::Component>& avatar) override { built = avatar; }
  engine::IEnumerator LoadRoutine(const engine::Ref<engine::GameObject>&, std::shared_ptr<IRecordedClip> clip,
                                  std::shared_ptr<const ITakeRecord>) override {
    // This function is not a coroutine itself, so the frame count is recorded as soon as it is
    // called, before the returned routine takes its first step.
    frames = clip->FrameCount();
    return TwoFrames();
  }
  engine::IEnumerator LoadFromFileRoutine(const engine::Ref<engine::Component>&, const engine::Ref<engine::GameObject>&,
                                          std::shared_ptr<IRecordedClip> clip, std::shared_ptr<const ITakeRecord>) override {
    frames = clip->FrameCount();
    fromFile = true;
    return TwoFrames();
  }
  // Static, so the routine holds no pointer to the slot and stays valid if the slot goes away
  // while it is suspended.
  static engine::IEnumerator TwoFrames() {
    co_yield nullptr;
    co_yield nullptr;
  }
  engine::Ref<engine::Component> built;
  // -1 means that no load was requested, which an empty clip with 0 frames could not be confused
  // with.
  int frames = -1;
  bool fromFile = false;

 private:
  engine::Ref<engine::GameObject> object_;
};

// An empty behaviour, used both as the host that runs coroutines and as the built avatar.
class AvatarComponent : public engine::MonoBehaviour {};

// Answers at once and counts its calls. The latest root and slot are kept so that a test can
// inspect them after the routine has finished.
class FakeAvatarServices final : public IAvatarServices {
 public:
  std::shared_ptr<AsyncResult<ModelLoadResult>> LoadAvatarAsync(const std::string&) override {
    // Works on a copy, so the model object created below is not stored in the template and each
    // successful load gets a new one.
    ModelLoadResult result = load;
    if (result.Ok && !result.Root) result.Root = engine::GameObject::Create("model");
    root = result.Root;
    // The result is already complete when it is returned, so the load itself costs the import no
    // waiting.
    return AsyncResult<ModelLoadResult>::Completed(result);
  }
  // The same model is returned whatever object is asked about, so a change to it takes effect in
  // the next import.
  std::shared_ptr<IImportedModel> ModelOf(const engine::Ref<engine::GameObject>&) override { return model; }
  engine::Ref<engine::Component> BuildAvatar(const AvatarDescriptorRecord&, bool) override {
    // Counted before the throw, so failed attempts are included.
    ++builds;
    if (failBuild) throw std::runtime_error("avatar file unreadable");
    return engine::GameObject::Create("built")->AddComponent<AvatarComponent>();
  }
  void BindAvatarToCharacter(const engine::Ref<engine::Component>&, const engine::Ref<engine::GameObject>&) override {
    ++binds;
  }
  CharacterParts CharacterOf(const engine::Ref<engine::GameObject>& character) override {
    CharacterParts parts;
    parts.Object = character;
    parts.Pose = character->GetComponentInChildren<SkeletonPose>(true);
    parts.Rig = character->GetComponentInChildren<SkeletonRig>(true);
    return parts;
  }
  void FinishCharacter(const engine::Ref<engine::GameObject>&, const std::string&) override { ++finished; }
  std::shared_ptr<IAvatarSlot> AddSlot(const engine::Ref<engine::GameObject>& object) override {
    slot = std::make_shared<FakeSlot>(object);
    return slot;
  }

  ModelLoadResult load{nullptr, true, {}, {}};
  std::shared_ptr<FakeModel> model = std::make_shared<FakeModel>();
  engine::Ref<engine::GameObject> root;
  std::shared_ptr<FakeSlot> slot;
  bool failBuild = false;
  int builds = 0, binds = 0, finished = 0;
};

// Holds the arguments of the import callback. If the callback never runs, the defaults remain and
// read as a failure without any text.
struct ImportOutcome {
  bool called = false;
  bool success = false;
  std::shared_ptr<AvatarDescriptorRecord> descriptor;
  std::optional<std::string> detail, message;
};

class AvatarRoutinesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    // The seams are installed globally and outlive the test, so TearDown has to clear them again.
    AvatarServicesSeam::Install(services);
    ws = Workspace::Create(Folder() + "/ws");
    AppState::CurrentWorkspace = ws;
    model = Folder() + "/models/Hero.fbx";
    // The file has to exist, since a missing path ends the import with its own message before any
    // model is loaded.
    WriteFile(model, "model");
    host = engine::GameObject::Create("host")->AddComponent<AvatarComponent>();
  }
  void TearDown() override {
    // All three seams are cleared, whichever of them the test installed.
    AvatarServicesSeam::Install(nullptr);
    FrameConverterSeam::Install(nullptr);
    DeviceBridgesSeam::Install(nullptr);
    CoreTest::TearDown();
  }

  // Runs one import to its end on the player loop and returns what the callback received. The
  // outcome is shared with the callback, so it stays valid even if the routine were still alive
  // after this function returns.
  ImportOutcome Import(const std::string& path) {
    auto outcome = std::make_shared<ImportOutcome>();
    const engine::Coroutine c = host->StartCoroutine(SceneObjects::CreateImportRoutine(
        path, [outcome](bool ok, std::shared_ptr<AvatarDescriptorRecord> d, std::optional<std::string> detail,
                        std::optional<std::string> message) {
          EXPECT_FALSE(outcome->called) << "the callback runs once";
          *outcome = ImportOutcome{true, ok, std::move(d), std::move(detail), std::move(message)};
        }));
    // The fake rig set-up alone waits three frames. The limit of 20 turns a routine that never
    // ends into a failed check instead of an endless loop.
    for (int i = 0; i < 20 && !c.IsFinished(); ++i) engine::PlayerLoop::RunFrame(0.1);
    EXPECT_TRUE(c.IsFinished());
    return *outcome;
  }

  std::shared_ptr<FakeAvatarServices> services = std::make_shared<FakeAvatarServices>();
  std::shared_ptr<Workspace> ws;
  std::string model;
  engine::Ref<AvatarComponent> host;
};

TEST_F(AvatarRoutinesTest, TheImportReportsEachOutcomeOnce) {
  ImportOutcome r = Import(model);
  ASSERT_TRUE(r.success);
  // The name comes from the file name, without folder and extension.
  EXPECT_EQ(r.descriptor->Name, "Hero");
  // The stored path is relative to the workspace folder, while the check two lines below reads the
  // file through its full path.
  EXPECT_EQ(r.descriptor->avatarFilePath, "avatars/" + std::string(CoreTexts::kTempAvatarFileName));
  EXPECT_TRUE(r.descriptor->fromModelFile);
  EXPECT_EQ(ReadFile(ws->GetTempAvatarPath()), "TQAV");
  // One more frame lets the destruction take effect; the reference then tests as false.
  engine::PlayerLoop::RunFrame(0.1);
  EXPECT_FALSE(services->root);  // the loaded model is destroyed

  r = Import(Folder() + "/missing.fbx");
  EXPECT_EQ(r.message, std::string(CoreTexts::kImportN2));

  // Has three kinds of entry: "Hips" three times, "Arm" twice and one empty name. The detail lists
  // each repeated name once, in order of first appearance, and then adds the text for blank names.
  // The message names the duplicates, which take precedence over the blank.
  services->model->names = {"Hips", "Arm", "Hips", "", "Arm", "Hips"};
  r = Import(model);
  EXPECT_FALSE(r.success);
  EXPECT_EQ(r.detail, std::string(CoreTexts::kImportD1) + "'Hips', 'Arm'" + std::string(CoreTexts::kImportD2) +
                          std::string(CoreTexts::kImportProblemSeparator) + std::string(CoreTexts::kImportB1));
  EXPECT_EQ(r.message, std::string(CoreTexts::kImportP1));
  // A name made of a space counts as blank too. Nothing is repeated here, so the message is the
  // one for blank names.
  services->model->names = {"Hips", " "};
  EXPECT_EQ(Import(model).message, std::string(CoreTexts::kImportP2));
  services->model->names = {"Hips"};

  // The set-up succeeds but the extracted data is empty, which is reported as a failure of its
  // own.
  services->model->items = 0;
  r = Import(model);
  EXPECT_EQ(r.detail, std::string(CoreTexts::kImportE1));
  EXPECT_EQ(r.message, std::string(CoreTexts::kImportE2));
  services->model->items = 1;

  // A failing set-up ends the loop, skips the conversion and deletes an earlier temporary file.
  WriteFile(ws->GetTempAvatarPath(), "left over");
  services->model->failSetup = true;
  // Created before the import so that it catches the exception. The routine logs it once and
  // reports a fixed message instead of passing the exception on.
  engine::LogCapture log;
  r = Import(model);
  EXPECT_EQ(r.message, std::string(CoreTexts::kImportE3));
  EXPECT_FALSE(fs::exists(ws->GetTempAvatarPath()));
  EXPECT_EQ(log.Count(engine::LogType::Exception), 1u);

  // The loader's own text becomes the detail, next to a fixed message. The model is still told to
  // fail its set-up, but a failed load never gets that far, so the message is kImportL2 and not
  // kImportE3.
  services->load = ModelLoadResult{nullptr, false, {}, std::string("bad header")};
  r = Import(model);
  EXPECT_EQ(r.detail, std::string("bad header"));
  EXPECT_EQ(r.message, std::string(CoreTexts::kImportL2));
}

struct AddRun {
  std::vector<std::string> outcomes;
  std::shared_ptr<AvatarAddDialog> dialog = std::make_shared<AvatarAddDialog>();
};

TEST_F(AvatarRoutinesTest, AddingCommitsAUniqueSafeNameOrLeavesNothingBehind) {
  // Has the same name as the model file, which forces the added avatar to find another one, and is
  // selected, so the change of selection can be seen.
  auto existing = std::make_shared<AvatarDescriptorRecord>();
  existing->Name = "Hero";
  existing->Selected = true;
  ws->Avatars.push_back(existing);
  // Runs the whole add routine with the dialog's answer decided beforehand and returns the
  // reported outcomes. Comparing the full list also shows that each run reports exactly once.
  const auto run = [&](bool accept, bool select) {
    AddRun r;
    r.dialog->Accepted = accept;
    // The callback refers to the local r, so the routine has to finish before this lambda returns.
    r.dialog->ReportOutcome = [&r](const std::string& o) { r.outcomes.push_back(o); };
    const engine::Coroutine c = host->StartCoroutine(SceneObjects::CreateLoadRoutine(host, model, r.dialog, select));
    for (int i = 0; i < 40 && !c.IsFinished(); ++i) engine::PlayerLoop::RunFrame(0.1);
    EXPECT_TRUE(c.IsFinished());
    return r.outcomes;
  };
  // Cancelling comes after the import has written its temporary file, so the file has to be
  // removed and the list left at its one entry.
  EXPECT_EQ(run(false, false), std::vector<std::string>{std::string(CoreTexts::kAddCancelled)});
  EXPECT_FALSE(fs::exists(ws->GetTempAvatarPath()));
  EXPECT_EQ(ws->Avatars.size(), 1u);

  EXPECT_EQ(run(true, true), std::vector<std::string>{std::string(CoreTexts::kAddSucceeded)});
  ASSERT_EQ(ws->Avatars.size(), 2u);
  const auto added = ws->Avatars[1];
  // "Hero" is taken, so the name becomes "Hero (1)".
  EXPECT_EQ(added->Name, "Hero (1)");
  // Just the start of the path is compared, because the part after the underscore is not fixed by
  // the test.
  EXPECT_TRUE(added->avatarFilePath.starts_with("avatars/Hero (1)_")) << added->avatarFilePath;
  EXPECT_TRUE(fs::exists(StoragePaths::ResolveRelative(*ws, added->avatarFilePath)));
  // Adding with selection moves the selection, leaving the earlier avatar unselected.
  EXPECT_FALSE(existing->Selected);
  EXPECT_TRUE(added->Selected);
  // Loading the workspace again from its folder shows that the new entry was saved and not merely
  // added in memory.
  EXPECT_EQ(Workspace::Load(ws->Root)->Avatars.size(), 2u);

  // The build fails after the user has accepted. Nothing may be committed, so the list stays at
  // two and the temporary file is removed.
  services->failBuild = true;
  EXPECT_EQ(run(true, false), std::vector<std::string>{std::string(CoreTexts::kImportL1)});
  EXPECT_EQ(ws->Avatars.size(), 2u);
  EXPECT_FALSE(fs::exists(ws->GetTempAvatarPath()));
}

// ---- take loading and export ----

class OneEntryConverter final : public IFrameConverter {
 public:
  // Ignores the message and yields one object in the T-pose with 55 identity rotations. Using
  // assign replaces earlier content, so reused entries do not pile up.
  void ConvertFrame(const link::ObjsFrame&, FrameEntries& entries) override {
    entries.Objects.assign(1, ObjectFrameData{test_support::TPoseLocalPositions(),
                                              std::vector<engine::Quaternion>(55, engine::Quaternion::identity), {}});
  }
  bool HasObjectData(const FrameEntries& e) override { return !e.Objects.empty(); }
  ObjectFrameData& GetObjectData(FrameEntries& e) override { return e.Objects[0]; }
  void ReleaseFrame(FrameEntries& e) override { e.Objects.clear(); }
};

// Returns no rotations for any time, so the take is handled without hand data.
class NoHands final : public IHandPoseSampler {
 public:
  void Reset() override {}
  std::vector<engine::Quaternion> SampleAt(float) override { return {}; }
};

// Export either writes a known text to the path or throws, which lets the test follow both results
// through to the Done callback.
class ExportingBridges final : public IDeviceBridges {
 public:
  OscTarget GetTarget() override { return {}; }
  std::shared_ptr<IHandPoseSampler> CreateDefaultSampler() override { return std::make_shared<NoHands>(); }
  void Export(IAvatarSlot&, const TakeRecord&, const std::string& path, const SettingsDataSubsection&) override {
    if (fail) throw std::runtime_error("disk full");
    WriteFile(path, "exported");
  }
  bool fail = false;
};

// Follows one take through a load, a load with a missing avatar, a load dropped halfway, and then
// a successful and a failing export.
TEST_F(AvatarRoutinesTest, ATakeLoadsIntoASlotAndExportsOrCleansUp) {
  InstallIkRig();
  FrameConverterSeam::Install(std::make_shared<OneEntryConverter>());
  const auto fixture = test_support::BuildIkRigFixture(1.0f);
  const auto variants = engine::GameObject::Create("variants")->AddComponent<PlatformVariantSet>();
  variants->CharacterTemplate = fixture.humanoid.avatar;
  const std::string store = Folder() + "/rec/ObjsFrame.packets.bin";
  link::ObjsFrame frame;
  frame.add_objs();
  // Two packets are stored, and they should come out as the two clip frames checked on the slot
  // below.
  test_support::WriteStore(store, {frame.SerializeAsString(), frame.SerializeAsString()});
  NewTakeData data;
  data.Name = "Walk";
  data.DataFiles[0] = store;
  const auto take = ws->AddTake(data);

  auto result = std::make_shared<TakeLoadResult>();
  // The routine is stepped by hand instead of on the player loop, so that its steps can be
  // counted.
  engine::IEnumerator routine = SceneObjects::CreateTakeLoadRoutine(take, variants, result, true, true);
  int steps = 0;
  while (routine.MoveNext()) ++steps;
  EXPECT_TRUE(result->Loaded);
  EXPECT_EQ(services->slot->frames, 2);
  EXPECT_EQ(steps, 3);  // the slot's two frames and the closing one
  ASSERT_NE(result->Slot, nullptr);

  // A take whose avatar file is missing: logged, the slot goes, nothing is loaded.
  take->AvatarSnapshot = std::make_shared<AvatarDescriptorRecord>();
  // The snapshot names a file that was never written, so building the avatar has to fail.
  take->AvatarSnapshot->avatarFilePath = "avatars/none.tqav";
  auto failed = std::make_shared<TakeLoadResult>();
  engine::LogCapture log;
  routine = SceneObjects::CreateTakeLoadRoutine(take, variants, failed, true, true);
  while (routine.MoveNext()) {
  }
  EXPECT_FALSE(failed->Loaded);
  EXPECT_EQ(failed->Slot, nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string(CoreTexts::kAvatarBuildFailed) + "Walk"));

  // Dropping a routine while the slot loads destroys the slot.
  take->AvatarSnapshot.reset();
  auto dropped = std::make_shared<TakeLoadResult>();
  {
    // The inner scope ends the routine's life at its closing brace, while it is suspended.
    // Destroying the coroutine runs the clean-up of its locals, which has to remove the slot.
    engine::IEnumerator partial = SceneObjects::CreateTakeLoadRoutine(take, variants, dropped, true, true);
    // One step is enough to create the slot and reach the first wait of its load.
    partial.MoveNext();
    ASSERT_NE(dropped->Slot, nullptr);
  }
  EXPECT_EQ(dropped->Slot, nullptr);

  // The export: a success passes null to Done and removes the slot object.
  auto bridges = std::make_shared<ExportingBridges>();
  auto report = std::make_shared<std::string>();
  // A list rather than a single value, so that a second call to Done for the same export would
  // show up in the size.
  std::vector<std::optional<std::string>> done;
  DeviceBridgesSeam::Install(bridges);
  engine::IEnumerator exporter = TakeExporter::CreateExportRoutine(
      take, variants, Folder() + "/out.fbx", SettingsDataSubsection{}, report,
      [&](const std::optional<std::string>& m) { done.push_back(m); });
  while (exporter.MoveNext()) {
  }
  ASSERT_EQ(done.size(), 1u);
  EXPECT_FALSE(done[0].has_value());
  EXPECT_EQ(ReadFile(Folder() + "/out.fbx"), "exported");
  EXPECT_NE(report->find("Walk"), std::string::npos);
  // The seam holds the same shared object, so the flag takes effect without installing it again.
  bridges->fail = true;
  exporter = TakeExporter::CreateExportRoutine(take, variants, Folder() + "/out2.fbx", SettingsDataSubsection{}, report,
                                               [&](const std::optional<std::string>& m) { done.push_back(m); });
  while (exporter.MoveNext()) {
  }
  ASSERT_EQ(done.size(), 2u);
  // The text of the exception reaches Done unchanged; no exception escapes from the stepping loop.
  EXPECT_EQ(done[1], std::string("disk full"));
}

TEST(TakeExporterTest, TheOutcomeReportCountsABatch) {
  const std::string ok(CoreTexts::kAddSucceeded), cancel(CoreTexts::kAddCancelled);
  // One cancelled entry is enough to make the batch incomplete, and it becomes the overall
  // outcome. It is not an error, so the error entry stays null. Each outcome text also serves as a
  // key for its count: two successes and one cancel.
  auto p = TakeExporter::BuildOutcomeProperties({ok, ok, cancel});
  EXPECT_FALSE(std::get<bool>(*Telemetry::Find(p, CoreTexts::kOutcomeCompletionKey)));
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(p, CoreTexts::kOutcomeKey)), cancel);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*Telemetry::Find(p, CoreTexts::kOutcomeErrorsKey)));
  EXPECT_EQ(std::get<std::int32_t>(*Telemetry::Find(p, ok)), 2);
  EXPECT_EQ(std::get<std::int32_t>(*Telemetry::Find(p, cancel)), 1);
  // A text that is neither success nor cancel counts as an error. Mixed with a success it makes
  // the outcome partial, and the text itself goes into the error list.
  p = TakeExporter::BuildOutcomeProperties({ok, "broken file"});
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(p, CoreTexts::kOutcomeKey)), std::string(CoreTexts::kOutcomePartial));
  EXPECT_EQ(std::get<std::vector<std::string>>(*Telemetry::Find(p, CoreTexts::kOutcomeErrorsKey)),
            std::vector<std::string>{"broken file"});
  // An empty batch counts as completed and has no outcome.
  p = TakeExporter::BuildOutcomeProperties({});
  EXPECT_TRUE(std::get<bool>(*Telemetry::Find(p, CoreTexts::kOutcomeCompletionKey)));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(*Telemetry::Find(p, CoreTexts::kOutcomeKey)));
}

TEST(TakeExporterTest, ExportSupportFunctions) {
  using engine::Quaternion;
  using engine::Vector3;
  // The outer list holds the frames and the index picks an entry within each. The two offsets,
  // 1e-6 and 2e-5, lie on either side of the motion threshold, and the rotations stay still, so
  // the position alone decides.
  const std::vector<std::vector<Vector3>> small{{Vector3::zero}, {Vector3(1e-6f, 0, 0)}};
  const std::vector<std::vector<Vector3>> large{{Vector3::zero}, {Vector3(2e-5f, 0, 0)}};
  const std::vector<std::vector<Quaternion>> still{{Quaternion::identity}, {Quaternion::identity}};
  EXPECT_FALSE(TakeExporter::HasMotion(0, small, still));
  EXPECT_TRUE(TakeExporter::HasMotion(0, large, still));
  // Empty lists mean no motion and must not be indexed.
  EXPECT_FALSE(TakeExporter::HasMotion(0, {}, {}));
  TakeRecord take;
  EXPECT_EQ(TakeExporter::GetEndSiteOffset(take, 53), Vector3(0, 0, 0.1438f));
  EXPECT_EQ(TakeExporter::GetEndSiteOffset(take, 33), Vector3(-0.0255f, 0, 0));
  EXPECT_FALSE(TakeExporter::GetEndSiteOffset(take, 0).has_value());
  // Once the take has an avatar snapshot the fixed offset no longer applies, so index 53 gives no
  // value either.
  take.AvatarSnapshot = std::make_shared<AvatarDescriptorRecord>();
  EXPECT_FALSE(TakeExporter::GetEndSiteOffset(take, 53).has_value());
  // The results match the second argument minus the first: 2 - 3 = -1 and 3 - 3 = 0.
  EXPECT_EQ(TakeExporter::ShiftIndex(3, 2), -1);
  EXPECT_EQ(TakeExporter::ShiftIndex(3, 3), 0);
  // Entry i holds the parent of i, and -1 marks the root. Going up from 2 passes 1 and then 0, so
  // 0 is an ancestor of 2, while 3 sits on another branch. The last check reverses the direction:
  // a child is not an ancestor of its parent.
  const std::vector<std::int32_t> parents{-1, 0, 1, 0};
  EXPECT_TRUE(TakeExporter::IsAncestorOrSelf(0, 2, parents));
  EXPECT_FALSE(TakeExporter::IsAncestorOrSelf(3, 2, parents));
  EXPECT_FALSE(TakeExporter::IsAncestorOrSelf(1, 0, parents));
  // The extension is compared without regard to case.
  EXPECT_TRUE(TakeExporter::HasExtension(".bvh", "/x/Take.BVH"));
  EXPECT_FALSE(TakeExporter::HasExtension(".bvh", "/x/Take.fbx"));
  const std::vector<std::string> names{"Hips"};
  EXPECT_EQ(TakeExporter::QuoteName(names, 0), "'Hips'");
}

}  // namespace
}  // namespace appweave
