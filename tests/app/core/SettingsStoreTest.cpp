/*
 * Checks how settings stored as JSON are repaired on load and what is written back when the store
 * goes. LoadStored overwrites the stored text and loads it into a fresh AppSettings, so the tests
 * using it depend on no earlier state. The last test follows the other direction: Load fills
 * AppState, a workspace with a selected entry is attached, and the text is read back after the
 * store's object has been destroyed.
 */
#include "app/core/SettingsStore.h"

#include <gtest/gtest.h>

#include <string>

#include "app/core/AppSettings.h"
#include "app/core/AppState.h"
#include "app/core/Workspace.h"
#include "platform/engine/base/JsonUtility.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/SceneManager.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

using test_support::CoreTest;

class SettingsStoreTest : public CoreTest {};

AppSettings LoadStored(const std::string& json) {
  SettingsStore::Stored().Set(json);
  AppSettings settings;
  SettingsStore::LoadInto(settings);
  return settings;
}

TEST_F(SettingsStoreTest, LoadRepairsWhatAnotherVersionMayHaveStored) {
  struct Case {
    const char* json;
    int format;
    int port;
    int poseMode;
    int poseOption;
  };
  // Format 7 becomes 5 and keeps port 9000, while format 6 stays 6 but has 9000 replaced by 11235.
  // PoseMode 9 falls back to 1 and takes PoseOption 5 back to 0 with it; the valid pair 4 and 2
  // passes unchanged.
  const Case cases[] = {
      {R"({"OscOutputFormat":7,"OscPort":9000})", 5, 9000, 1, 0},
      {R"({"OscOutputFormat":6,"OscPort":9000})", 6, 11235, 1, 0},
      {R"({"OscOutputFormat":11})", 0, 11235, 1, 0},  // Windows only; this is Linux
      {R"({"OscOutputFormat":12})", 0, 11235, 1, 0},
      {R"({"OscOutputFormat":-1})", 0, 11235, 1, 0},
      {R"({"PoseMode":9,"PoseOption":5})", 0, 11235, 1, 0},
      {R"({"PoseMode":0})", 0, 11235, 1, 0},
      {R"({"PoseMode":4,"PoseOption":2,"OscOutputFormat":10})", 10, 11235, 4, 2},
      {"not json", 0, 11235, 1, 0},
      {"", 0, 11235, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    const AppSettings s = LoadStored(c.json);
    EXPECT_EQ(s.OscOutputFormat, c.format);
    EXPECT_EQ(s.OscPort, c.port);
    EXPECT_EQ(s.PoseMode, c.poseMode);
    EXPECT_EQ(s.PoseOption, c.poseOption);
    // None of the inputs names this field, so it has to be true even after text that is not JSON.
    EXPECT_TRUE(s.ChainStepEnabled);
  }
  EXPECT_FALSE(PlatformInfo::IsSupportedFeature(11));
  EXPECT_TRUE(PlatformInfo::IsSupportedFeature(10));
}

TEST_F(SettingsStoreTest, GloveYawsKeepFractionsAndReadWholeNumbersAsBefore) {
  constexpr float kTolDeg = 1e-6f;
  const AppSettings whole = LoadStored(R"({"LeftGloveYaw":15,"RightGloveYaw":-30})");
  EXPECT_NEAR(whole.LeftGloveYaw, 15.0f, kTolDeg);
  EXPECT_NEAR(whole.RightGloveYaw, -30.0f, kTolDeg);
  AppSettings fractional;
  fractional.LeftGloveYaw = 1.2f;
  // 1.2 would come back as 1 if the field went through an integer on either side.
  const AppSettings back = LoadStored(engine::JsonUtility::ToJson(fractional, false));
  EXPECT_NEAR(back.LeftGloveYaw, 1.2f, kTolDeg);
}

TEST_F(SettingsStoreTest, AFirstRunWritesEveryFieldWithItsDefaultWhenTheStoreGoes) {
  const auto store = SettingsStore::Load();
  ASSERT_TRUE(store);
  EXPECT_TRUE(AppState::Settings->ChainStepEnabled);
  auto ws = Workspace::Create(Folder() + "/ws");
  ws->TakeDetailsList.push_back(std::make_shared<TakeDetails>());
  ws->TakeDetailsList.back()->Selected = true;
  AppState::CurrentWorkspace = ws;
  // The store's object survives scene loads; it saves when it is destroyed.
  engine::SceneManager::LoadScene("Other");
  EXPECT_TRUE(store);
  engine::Object::DestroyImmediate(store->gameObject());
  const std::string stored = SettingsStore::Stored().Get();
  AppSettings expected;
  expected.ChainStepEnabled = true;
  // The save is expected to pick up the id of the entry selected in the current workspace.
  expected.SelectedItemIdA = ws->TakeDetailsList.back()->Id;
  EXPECT_EQ(stored, engine::JsonUtility::ToJson(expected, true));
}

}  // namespace
}  // namespace appweave
