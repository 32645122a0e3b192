/*
 * Checks how host addresses are classified, how an activity's start and end are reported, and how
 * the shared application state is reset and takes a new stream object. Begin marks the activity as
 * running and End reports what happened since then; UpdateStreamFlag can end it too, depending on
 * the output format. That state is static, so the tests set the fields they rely on before acting.
 */
#include "app/core/ActivityTimer.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/CoreTestSupport.h"

namespace appweave {
namespace {

using test_support::CoreTest;

TEST(ActivityTimerTest, HostsClassifyByTheirAddress) {
  // The pairs sit on both sides of the private ranges' edges: 172.16 to 172.31 and 100.64 to
  // 100.127. A host name is not resolved and counts as invalid. For IPv6, 0a01 gives the bytes 10
  // and 1, c0a8 gives 192 and 168, and ac1f gives 172 and 31.
  const std::pair<const char*, std::string_view> cases[] = {
      {"127.0.0.1", CoreTexts::kHostLocal},       {"::1", CoreTexts::kHostLocal},
      {"10.1.2.3", CoreTexts::kHostPrivate},      {"192.168.1.1", CoreTexts::kHostPrivate},
      {"172.15.0.1", CoreTexts::kHostPublic},     {"172.31.0.1", CoreTexts::kHostPrivate},
      {"100.63.0.1", CoreTexts::kHostPublic},     {"100.64.0.1", CoreTexts::kHostPrivate},
      {"100.127.255.1", CoreTexts::kHostPrivate}, {"100.128.0.1", CoreTexts::kHostPublic},
      {"169.254.9.9", CoreTexts::kHostPrivate},   {"198.51.100.7", CoreTexts::kHostPublic},
      {"", CoreTexts::kHostInvalid},              {"studio.local", CoreTexts::kHostInvalid},
      // IPv6 addresses are classified by their first two bytes like IPv4 ones.
      {"0a01::1", CoreTexts::kHostPrivate},       {"c0a8::5", CoreTexts::kHostPrivate},
      {"ac1f::1", CoreTexts::kHostPrivate},       {"2001:db8::1", CoreTexts::kHostPublic},
  };
  for (const auto& [host, expected] : cases) {
    SCOPED_TRACE(host);
    EXPECT_EQ(ActivityTimer::ClassifyHost(host), std::string(expected));
  }
}

class ActivityTimerStateTest : public CoreTest {};

TEST_F(ActivityTimerStateTest, AnActivityReportsItsGrowthOnceAndTheStreamFlagFollowsTheFormatSets) {
  AppState::ActivityCounter = 10;
  ActivityTimer::Begin(std::string("stream"), std::string("fingers"));
  EXPECT_TRUE(AppState::ActivityRunning);
  AppState::ActivityCounter = 13;
  // The frame advances the clock by 1.26 seconds, which the end event reports rounded to one
  // decimal as 1.3. The count is the counter's growth since Begin, 13 - 10 = 3, not its value.
  engine::PlayerLoop::RunFrame(1.26);
  ActivityTimer::End("done");
  // The activity is over by now, so this call sends nothing and the reason stays "done".
  ActivityTimer::End("again");
  ASSERT_EQ(telemetry->Of(20, 5).size(), 1u);
  const auto ends = telemetry->Of(20, 6);
  ASSERT_EQ(ends.size(), 1u);
  EXPECT_EQ(std::get<std::int32_t>(*Telemetry::Find(ends[0]->properties, CoreTexts::kKeyCount)), 3);
  EXPECT_FLOAT_EQ(std::get<float>(*Telemetry::Find(ends[0]->properties, CoreTexts::kKeyDuration)), 1.3f);
  EXPECT_EQ(std::get<std::string>(*Telemetry::Find(ends[0]->properties, CoreTexts::kKeyReason)), "done");

  // Format 0 is in both sets, 10 only in the first, 3 only in the second, 6 in neither.
  struct Case {
    int format;
    bool first;
    bool second;
    bool active;
  };
  const Case cases[] = {{0, false, true, true}, {0, true, false, true},  {10, false, true, false},
                        {10, true, false, true}, {3, true, false, false}, {3, false, true, true},
                        {6, true, true, false}};
  for (const Case& c : cases) {
    AppState::Settings->OscOutputFormat = c.format;
    // Starts an activity for each case, so that a false flag has something to end.
    ActivityTimer::Begin(std::string("s"), std::string());
    ActivityTimer::UpdateStreamFlag(c.first, c.second);
    EXPECT_EQ(AppState::StreamActive, c.active) << c.format << " " << c.first << " " << c.second;
    EXPECT_EQ(AppState::ActivityRunning, c.active);  // a false flag ends the activity
  }
}

TEST_F(ActivityTimerStateTest, ResetKeepsTheSettingsObjectAndTheUnresetFields) {
  const auto settings = AppState::Settings;
  // Each field gets a value other than its default, so the checks can tell a kept field from a
  // reset one.
  AppState::ImageWindowFraction = 0.25f;
  AppState::TrackingGraceSeconds = 3.0f;
  AppState::RenderParamB = 0.1f;
  AppState::VersionA = AppVersion{9, 9, 9, {}};
  AppState::ActivityRunning = true;
  AppState::ResetToDefaults();
  // Compares the pointers: code that holds the settings object keeps a valid one across a reset.
  EXPECT_EQ(AppState::Settings, settings);
  EXPECT_EQ(AppState::ImageWindowFraction, 0.25f);
  EXPECT_EQ(AppState::TrackingGraceSeconds, 3.0f);
  EXPECT_EQ(AppState::RenderParamB, 0.8f);
  EXPECT_EQ(AppState::VersionA, AppVersion::Parse(CoreTexts::kVersionA));
  EXPECT_FALSE(AppState::ActivityRunning);
  EXPECT_EQ(telemetry->clearedUsers, 1);
}

// Counts how often its arrays are returned, which must happen once, when another object takes its
// place.
class Snapshot final : public IStreamSnapshot {
 public:
  explicit Snapshot(int kind) : kind_(kind) {}
  void ReturnArrays() override { ++returned; }
  std::int32_t SourceKind() const override { return kind_; }
  int returned = 0;

 private:
  int kind_;
};

TEST_F(ActivityTimerStateTest, ANewStreamObjectReturnsThePreviousOnesArraysAndNamesItsSource) {
  auto posed = std::make_shared<Snapshot>(0);
  auto solved = std::make_shared<Snapshot>(1);
  AppState::SetStreamObject(posed);
  EXPECT_EQ(AppState::StreamObjectLabel, std::string(CoreTexts::kStreamLabelPosed));
  AppState::SetStreamObject(posed);
  // Returning them here would give up arrays that the current object still uses.
  EXPECT_EQ(posed->returned, 0);  // the same object keeps its arrays
  AppState::SetStreamObject(solved);
  EXPECT_EQ(posed->returned, 1);
  EXPECT_EQ(AppState::StreamObjectLabel, std::string(CoreTexts::kStreamLabelSolved));
  // Format 6 has a placeholder name, while a number outside the known formats is shown as its
  // digits.
  EXPECT_EQ(OutputFormats::GetDisplayName(6), "Unused6");
  EXPECT_EQ(OutputFormats::GetDisplayName(42), "42");
  EXPECT_EQ(OutputFormats::GetDisplayName(11), "Trackers (companion)");
}

}  // namespace
}  // namespace appweave
