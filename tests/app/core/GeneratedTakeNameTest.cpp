// A take recorded without a name is named after the selected actor profile and, when one is
// selected, the character, then the time stamp.
#include <gtest/gtest.h>

#include <memory>
#include <regex>
#include <string>

#include "app/core/AppState.h"
#include "app/core/TakeRecord.h"
#include "app/core/Workspace.h"
#include "tests/app/core/StudioTestSupport.h"

namespace appweave {
namespace {

using test_support::StudioTest;

TEST_F(StudioTest, AGeneratedTakeNameCarriesTheProfileThenTheCharacterThenTheTimeStamp) {
  ReachReady();  // profile "Ann" selected
  // The time stamp: two-digit year, month and day, '-', hours, minutes and seconds (UTC).
  const struct {
    const char* character;  // none when null
    const char* pattern;
  } cases[] = {{nullptr, "Ann_[0-9]{6}-[0-9]{6}"}, {"Bea", "Ann_Bea_[0-9]{6}-[0-9]{6}"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pattern);
    if (c.character != nullptr) {
      auto character = std::make_shared<AvatarDescriptorRecord>();
      character->Name = c.character;
      character->Selected = true;
      AppState::CurrentWorkspace->Avatars.push_back(character);
    }
    controller->TakeName.clear();
    ASSERT_NO_FATAL_FAILURE(RecordOneFrameTake());
    const std::string name = AppState::CurrentWorkspace->Takes.back()->Name;
    EXPECT_TRUE(std::regex_match(name, std::regex(c.pattern))) << name;
  }
  EXPECT_EQ(AppState::CurrentWorkspace->Takes.size(), 2u);
}

}  // namespace
}  // namespace appweave
