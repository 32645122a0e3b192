// Post-processing runs against fake post-processors (shell scripts in the test's streaming
// assets) and the queue's failure handling.
#include "app/core/PostprocessRunner.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/PrivateFolders.h"
#include "app/core/Workspace.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/core/GameObject.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using test_support::CoreTest;
using test_support::ReadFile;
using test_support::RunFramesUntil;
using test_support::WriteFakeClipwright;
using test_support::WriteFile;
using test_support::WriteStore;

// The fake's arguments: $1 --packets, $2 input, $3 output, $4 --hand-wrist-source, $5 value,
// $6 --log, $7 run log. The repair log goes next to the output store.
constexpr const char* kRepairOf = "repair=\"$(dirname \"$3\")/post_motion.repair.json\"";

// A plain behaviour to run jobs on (a PostprocessRunner would start its own queue).
class JobHost : public engine::MonoBehaviour {};

// Each test gets its own streaming-assets folder, where WriteFakeClipwright puts a shell script in
// place of the program. Run drives one job directly, without the queue, and hands the result to
// the test, which must delete the work folder if there is one.
class PostprocessRunnerTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    ::setenv("STUDIO_STREAMING_ASSETS_PATH", StreamingAssets().c_str(), 1);
    // The job's routine needs a behaviour to run on. It must outlive the job, so the fixture holds
    // it.
    host_ = engine::GameObject::Create("host")->AddComponent<JobHost>();
  }

  // The store is written on the first call and reused afterwards. Its three records are the count
  // that the "counts differ" case expects in its message.
  std::string Input() {
    const std::string path = Folder() + "/take/ObjsFrame.packets.bin";
    if (!fs::exists(path)) WriteStore(path, {"a", "b", "c"});
    return path;
  }

  // The job advances only while frames run, so the loop pumps up to 3000 of them until the
  // completion is done. The hand-wrist source is fixed to "body-model", which the scripts receive
  // as $5 and the repair log must repeat.
  PostprocessJobResult Run(const std::string& input, PostprocessJobOptions options = {}) {
    const auto completion = PostprocessRunner::StartJobRoutine(host_, input, "body-model", options);
    EXPECT_TRUE(RunFramesUntil([&] { return completion->IsDone(); }, 3000));
    return completion->Value();
  }

  // Counts just the entries whose name has the shape of a work folder; anything else in the cache
  // is ignored.
  int WorkFolders() {
    int n = 0;
    const std::string cache = engine::Application::temporaryCachePath();
    for (const auto& entry : fs::directory_iterator(cache)) {
      n += PrivateFolders::MatchesWorkFolderName(entry.path().filename().string(), CoreTexts::kWorkFolderPrefix) ? 1 : 0;
    }
    return n;
  }

  engine::Ref<JobHost> host_;
};

TEST_F(PostprocessRunnerTest, RunsEndWithTheirCodeOnEveryOutcome) {
  struct Case {
    const char* name;
    std::string script;
    std::string_view code;
    std::string message;  // a part of the message
  };
  // Copying the input to the output gives equal record counts, so a case that uses this fails
  // because of its repair log and not because of the store.
  const std::string copyStore = "cp \"$2\" \"$3\"; ";
  // The cases go from early to late failures: a non-zero exit with and without an error line in
  // the run log, a clean exit without a repair log, then repair logs whose content is refused.
  // "Body-model" shows that the source is compared with case. In the last case a store of four
  // zero bytes counts as 0 records against the input's 3.
  const Case cases[] = {
      {"error line", "echo '2024-01-01T00:00:00Z ERROR [replay] [clipwright] no rows in segment 2' > \"$7\"; exit 1",
       CoreTexts::kStatusRunFailed, "no rows in segment 2"},
      {"exit without log", "exit 3", CoreTexts::kStatusRunFailed, std::string(CoreTexts::kExitedWith)},
      {"no repair log", copyStore + "exit 0", CoreTexts::kStatusNoOutput, std::string(CoreTexts::kNoOutput)},
      {"empty repair log", copyStore + std::string(kRepairOf) + "; echo '{}' > \"$repair\"",
       CoreTexts::kStatusCheckFailed, std::string(CoreTexts::kNoPacketsBlock)},
      {"hand-wrist case", copyStore + std::string(kRepairOf) +
                              "; echo '{\"hand_wrist_source\":\"Body-model\",\"packets\":{}}' > \"$repair\"",
       CoreTexts::kStatusCheckFailed, "'Body-model' instead of 'body-model'"},
      {"counts differ", "head -c 4 /dev/zero > \"$3\"; " + std::string(kRepairOf) +
                            "; echo '{\"hand_wrist_source\":\"body-model\",\"packets\":{}}' > \"$repair\"",
       CoreTexts::kStatusCheckFailed, "holds 0 records, the recording 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The script is replaced before each run, so a case depends on nothing from the one before.
    WriteFakeClipwright(StreamingAssets(), c.script);
    const PostprocessJobResult r = Run(Input());
    EXPECT_FALSE(r.Success);
    EXPECT_EQ(r.StatusCode.value_or(""), std::string(c.code));
    EXPECT_NE(r.Message.value_or("").find(c.message), std::string::npos) << r.Message.value_or("");
    // A failed run hands out no repair log, even in the cases where the script wrote one.
    EXPECT_EQ(r.Repair, nullptr);
    EXPECT_TRUE(fs::is_directory(r.WorkFolder));  // the caller deletes it
    PostprocessRunner::DeleteWorkFolder(r);
  }
  // Each pass deleted its own folder, so any folder counted here was left behind by a job or by
  // DeleteWorkFolder.
  EXPECT_EQ(WorkFolders(), 0);
}

TEST_F(PostprocessRunnerTest, MissingProgramOrInputEndsAtOnceWithoutAFolder) {
  // The platform is overridden through the options, so the refusal for another system can be
  // tested on Linux. The message has to name that platform.
  PostprocessJobOptions mac;
  mac.Platform = engine::RuntimePlatform::OSXPlayer;
  PostprocessJobResult r = Run(Input(), mac);
  EXPECT_EQ(r.StatusCode.value_or(""), std::string(CoreTexts::kStatusNoExecutable));
  EXPECT_NE(r.Message->find("OSXPlayer"), std::string::npos);

  r = Run(Input());  // Linux, but no program in the assets
  EXPECT_EQ(r.StatusCode.value_or(""), std::string(CoreTexts::kStatusNoExecutable));

  // With a program in place, the empty input path is the one thing left that can end the job.
  WriteFakeClipwright(StreamingAssets(), "exit 0");
  r = Run("");
  EXPECT_EQ(r.StatusCode.value_or(""), std::string(CoreTexts::kStatusNoInput));
  EXPECT_TRUE(r.WorkFolder.empty());
  EXPECT_EQ(WorkFolders(), 0);
}

TEST_F(PostprocessRunnerTest, ASleeperPastTheTimeOutIsStoppedAndLeavesNoProcess) {
  const std::string pidFile = Folder() + "/pid";
  // $$ is the shell's process id, and exec replaces the shell with sleep under that same id. The
  // id in the file is therefore that of the process that must be stopped; without exec, sleep
  // would be a child with another id.
  WriteFakeClipwright(StreamingAssets(), "echo $$ > '" + pidFile + "'; exec sleep 30");
  PostprocessJobOptions options;
  // Half a second against a sleep of 30 leaves no doubt that the time-out ended the run.
  options.TimeoutSeconds = 0.5f;
  const PostprocessJobResult r = Run(Input(), options);
  EXPECT_EQ(r.StatusCode.value_or(""), std::string(CoreTexts::kStatusTimeout));
  EXPECT_NE(r.Message->find(std::string(CoreTexts::kTimedOutA)), std::string::npos);
  const pid_t pid = std::stoi(ReadFile(pidFile));
  // Signal 0 delivers nothing and just asks whether the process exists. A killed child that nobody
  // has waited for still exists as a zombie and would make this succeed, so ESRCH shows that it
  // was also reaped.
  EXPECT_EQ(::kill(pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  PostprocessRunner::DeleteWorkFolder(r);
}

TEST_F(PostprocessRunnerTest, AThrowingStepFailsItsJobAsARunFailure) {
  WriteFakeClipwright(StreamingAssets(), "exit 0");
  // The private temporary folder cannot be made: creating the work folder throws.
  WriteFile(Folder() + "/blocked", "x");
  ::setenv("STUDIO_TEMPORARY_CACHE_PATH", (Folder() + "/blocked/cache").c_str(), 1);
  // The exception has to end up in the result. If it escaped the routine, the completion would not
  // be done and Run would use up its frames.
  const PostprocessJobResult r = Run(Input());
  EXPECT_FALSE(r.Success);
  EXPECT_EQ(r.StatusCode.value_or(""), std::string(CoreTexts::kStatusRunFailed));
  // No folder was made, so the result names none and there is nothing to delete.
  EXPECT_TRUE(r.WorkFolder.empty());
}

// ---- the queue ----

class PostprocessQueueTest : public PostprocessRunnerTest {
 protected:
  // A workspace with count takes that carry raw motion, made current.
  std::shared_ptr<Workspace> WorkspaceWithTakes(int count) {
    // The takes share one recorded store and one name; the queue has to tell them apart by other
    // means.
    const std::string store = Folder() + "/recorded/ObjsFrame.packets.bin";
    WriteStore(store, test_support::GeneratedRecords(100));
    auto ws = Workspace::Create(Folder() + "/ws");
    for (int i = 0; i < count; ++i) {
      NewTakeData data;
      data.Name = "Take";
      data.DataFiles[0] = store;
      const auto take = ws->AddTake(data);
      EXPECT_TRUE(take->HasRawMotion);
    }
    // Tests call this before they add the runner, so the queue finds its takes from its first
    // frame.
    AppState::CurrentWorkspace = ws;
    return ws;
  }
};

TEST_F(PostprocessQueueTest, ThreeFailuresInARowGiveUpAndNoFourthRunStarts) {
  const std::string runs = Folder() + "/runs";
  WriteFakeClipwright(StreamingAssets(), "echo run >> '" + runs + "'; exit 1");
  // One take more than the limit of three, so a fourth run would have something to work on if the
  // queue did not give up.
  const auto ws = WorkspaceWithTakes(4);
  const auto runner = engine::GameObject::Create("queue")->AddComponent<PostprocessRunner>();
  // Event (21, 6) is sent once, when the queue gives up, while (21, 7) comes once per run.
  ASSERT_TRUE(RunFramesUntil([&] { return !telemetry->Of(21, 6).empty(); }, 3000));
  RunFramesUntil([] { return false; }, 100);  // more time: nothing else starts
  // The script adds a line each time it starts, so the file counts real starts, independent of
  // what the runner reports.
  EXPECT_EQ(ReadFile(runs), "run\nrun\nrun\n");
  EXPECT_EQ(telemetry->Of(21, 7).size(), 3u);
  EXPECT_EQ(telemetry->Of(21, 6).size(), 1u);
  // Each failed run shows an error, and giving up adds a single warning.
  EXPECT_EQ(messages->Count(MessageKind::Error), 3u);
  EXPECT_EQ(messages->Count(MessageKind::Warning), 1u);
  EXPECT_EQ(runner->FailedIds().size(), 3u);
  EXPECT_TRUE(ws->Takes[3]->PipelineVersion.empty());
  EXPECT_EQ(WorkFolders(), 0);
}

TEST_F(PostprocessQueueTest, AStoredTakeStartsTheFailureCountAfresh) {
  // Runs 1, 2, 4, 5 and 6 fail, run 3 succeeds. The count goes 1, 2, then 0 at the stored take,
  // then 1, 2, 3: the give-up comes after the sixth run, not after the fourth (no reset) nor the
  // fifth (a success that only took one failure back).
  const std::string runs = Folder() + "/runs";
  // The script adds its line first and then counts the lines, so n is the number of the current
  // run: 3 goes on to write the output, any other exits with 1. Passing $5 back as the source lets
  // run 3 pass the hand-wrist check.
  WriteFakeClipwright(StreamingAssets(),
                      "echo run >> '" + runs + "'; n=$(wc -l < '" + runs + "'); [ \"$n\" -eq 3 ] || exit 1; " +
                          "cp \"$2\" \"$3\"; " + std::string(kRepairOf) +
                          "; echo '{\"pipeline_version\":\"2.1\",\"hand_wrist_source\":\"'\"$5\"'\",\"packets\":{}}' "
                          "> \"$repair\"");
  // Six runs use up six takes; the seventh shows that nothing starts after the give-up.
  const auto ws = WorkspaceWithTakes(7);
  const auto runner = engine::GameObject::Create("queue")->AddComponent<PostprocessRunner>();
  ASSERT_TRUE(RunFramesUntil([&] { return telemetry->Of(21, 7).size() >= 3; }, 3000));
  // Read as soon as the third event is there, before the fourth run can fail and raise the count
  // to 1.
  EXPECT_EQ(runner->FailureCount(), 0);
  // The takes run in their workspace order, so the third run belongs to index 2.
  EXPECT_FALSE(ws->Takes[2]->PipelineVersion.empty());
  ASSERT_TRUE(RunFramesUntil([&] { return !telemetry->Of(21, 6).empty(); }, 3000));
  RunFramesUntil([] { return false; }, 100);  // more time: nothing else starts
  EXPECT_EQ(ReadFile(runs), "run\nrun\nrun\nrun\nrun\nrun\n");
  EXPECT_EQ(runner->FailureCount(), 3);
  // Five of the six runs failed. The count of 3 above covers just those since the stored take,
  // while the messages cover them all.
  EXPECT_EQ(messages->Count(MessageKind::Error), 5u);
  EXPECT_TRUE(ws->Takes[6]->PipelineVersion.empty());
}

TEST_F(PostprocessQueueTest, ARunThatThrowsFailsOneTakeAndTheQueueGoesOn) {
  // The second take's recording path leaves the workspace: it fails, the others run.
  WriteFakeClipwright(StreamingAssets(), "exit 1");
  const auto ws = WorkspaceWithTakes(3);
  // The path is changed before the runner exists, so the queue meets it on its first run.
  ws->Takes[0]->DataPath = "../outside.bin";
  const auto runner = engine::GameObject::Create("queue")->AddComponent<PostprocessRunner>();
  ASSERT_TRUE(RunFramesUntil([&] { return telemetry->Of(21, 7).size() >= 2; }, 3000));
  // The take with the changed path runs first, so its event is at the front. Its reason is the
  // missing input, unlike a script that exits with 1.
  const auto& first = telemetry->Of(21, 7).front()->properties;
  const TelemetryValue* reason = Telemetry::Find(first, CoreTexts::kKeyReason);
  ASSERT_NE(reason, nullptr);
  EXPECT_EQ(std::get<std::string>(*reason), std::string(CoreTexts::kStatusNoInput));
  // Both kinds of failure count alike: one for the refused path and one for the script's exit.
  EXPECT_EQ(runner->FailureCount(), 2);
}

TEST_F(PostprocessQueueTest, StaleWorkFoldersGoButYoungOnesAndPlantedLinksStay) {
  const std::string cache = engine::Application::temporaryCachePath();
  // The folder gets a file, so deleting it later has to remove its content too.
  const std::string stale = PrivateFolders::CreateWorkFolder(cache, CoreTexts::kWorkFolderPrefix);
  WriteFile(stale + "/out.bin", "x");
  // Folders cannot be back-dated portably: the threshold is moved instead.
  EXPECT_EQ(PrivateFolders::DeleteStaleWorkFolders(cache, CoreTexts::kWorkFolderPrefix,
                                                   std::chrono::system_clock::now() - std::chrono::seconds(600),
                                                   nullptr),
            0);
  // The folder is seconds old and the threshold lies 600 seconds back, so it counts as young and
  // stays.
  EXPECT_TRUE(fs::exists(stale));
  // A link with a work folder's name, pointing at something of the user's.
  WriteFile(Folder() + "/precious/keep.txt", "keep");
  // The six letters complete a valid work-folder name, so the link passes the name check and has
  // to be spared for being a link.
  fs::create_directory_symlink(Folder() + "/precious", cache + "/" + std::string(CoreTexts::kWorkFolderPrefix) + "AAAAAA");
  const int deleted = PrivateFolders::DeleteStaleWorkFolders(
      cache, CoreTexts::kWorkFolderPrefix, std::chrono::system_clock::now() + std::chrono::seconds(1), nullptr);
  // With the threshold one second ahead, every entry is old enough by age. The count of 1 is the
  // real folder alone.
  EXPECT_EQ(deleted, 1);
  EXPECT_FALSE(fs::exists(stale));
  // is_symlink looks at the link itself, where exists would follow it. The file check after it
  // shows that the target was not emptied through the link.
  EXPECT_TRUE(fs::is_symlink(cache + "/" + std::string(CoreTexts::kWorkFolderPrefix) + "AAAAAA"));
  EXPECT_EQ(ReadFile(Folder() + "/precious/keep.txt"), "keep");
  // Work folders are private.
  const std::string fresh = PrivateFolders::CreateWorkFolder(cache, CoreTexts::kWorkFolderPrefix);
  // Masked to the permission bits, the mode must be exactly 0700: full access for the owner and
  // none for group or others.
  EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all, fs::perms::owner_all);
}

}  // namespace
}  // namespace appweave
