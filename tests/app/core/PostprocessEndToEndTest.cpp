// The real clipwright, started by the post-processing queue on a generated take.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/PacketStore.h"
#include "app/core/PostprocessRunner.h"
#include "app/core/PrivateFolders.h"
#include "app/core/StoragePathRules.h"
#include "app/core/Workspace.h"
#include "platform/engine/base/Application.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
using test_support::CoreTest;
using test_support::RunFramesUntil;

class PostprocessEndToEndTest : public CoreTest {};

TEST_F(PostprocessEndToEndTest, AGeneratedTakeIsPostProcessedAndFiledNextToItsRecording) {
  // Both checks stop the test here, so a build without the program fails at once instead of
  // running 6000 frames for an event that cannot come.
  ASSERT_TRUE(PostprocessRunner::GetExecutablePath().has_value());
  ASSERT_TRUE(fs::exists(*PostprocessRunner::GetExecutablePath())) << "the build places clipwright there";

  const std::string recorded = Folder() + "/recorded/ObjsFrame.packets.bin";
  test_support::WriteStore(recorded, test_support::GeneratedRecords(150));
  auto ws = Workspace::Create(Folder() + "/ws");
  NewTakeData data;
  data.Name = "Walk";
  data.DataFiles[0] = recorded;
  const auto take = ws->AddTake(data);
  ASSERT_TRUE(take->HasRawMotion);
  // Bootstrap takes no workspace argument, so the current workspace is set before the runner
  // starts.
  AppState::CurrentWorkspace = ws;

  const auto runner = PostprocessRunner::Bootstrap();
  ASSERT_TRUE(runner);
  // Event (21, 7) ends a run whether it succeeded or failed, so its arrival alone proves nothing
  // about the result; the checks below do that.
  ASSERT_TRUE(RunFramesUntil([&] { return !telemetry->Of(21, 7).empty(); }, 6000));

  EXPECT_FALSE(take->PipelineVersion.empty());
  EXPECT_TRUE(take->DataPath.ends_with("/post_motion.packets.bin")) << take->DataPath;
  // DataPath is relative to the workspace. Its parent is the take's folder, where the input store,
  // the output store and both logs are expected side by side.
  const fs::path folder = fs::path(StoragePaths::ResolveRelative(*ws, take->DataPath)).parent_path();
  for (const std::string_view name : {CoreTexts::kOutputStoreName, CoreTexts::kRepairLogName, CoreTexts::kRunLogName}) {
    EXPECT_TRUE(fs::is_regular_file(folder / name)) << name;
  }
  // Post-processing must keep one output record for each input record. Comparing the two stores
  // with each other ties the check to the filed input, not to the 150 records generated above.
  EXPECT_EQ(PacketStore::ReadCount((folder / CoreTexts::kOutputStoreName).string()),
            PacketStore::ReadCount((folder / CoreTexts::kInputStoreName).string()));

  // Loading the workspace again from its root shows that the results were written to disk and not
  // just set on the take in memory.
  const auto reloaded = Workspace::Load(ws->Root);
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->Takes.at(0)->PipelineVersion, take->PipelineVersion);
  EXPECT_EQ(reloaded->Takes.at(0)->HandWristSource, "body-model");
  EXPECT_EQ(reloaded->Takes.at(0)->PostprocessMark, std::string(CoreTexts::kPostprocessMark));

  const auto events = telemetry->Of(21, 7);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(std::get<bool>(*Telemetry::Find(events[0]->properties, CoreTexts::kKeySuccess)), true);
  EXPECT_EQ(std::get<bool>(*Telemetry::Find(events[0]->properties, CoreTexts::kKeyStored)), true);
  EXPECT_EQ(messages->Count(MessageKind::Success), 2u);  // added, then post-processed

  // The queue has to remove its own work folder after a stored run; a leftover would show here
  // under the work-folder prefix.
  for (const auto& entry : fs::directory_iterator(engine::Application::temporaryCachePath())) {
    EXPECT_FALSE(PrivateFolders::MatchesWorkFolderName(entry.path().filename().string(), CoreTexts::kWorkFolderPrefix))
        << "work folder left: " << entry.path();
  }
  // Stored once, the take is no longer pending: no second run.
  RunFramesUntil([] { return false; }, 80);
  // The condition above stays false, so all 80 frames run; a second run finishing in that time
  // would raise this count to 2.
  EXPECT_EQ(telemetry->Of(21, 7).size(), 1u);
}

}  // namespace
}  // namespace appweave
