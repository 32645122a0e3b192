// The reader of the set-up stored with a workspace avatar's record, on the studio tests' three-bone
// figure (Hips, Spine, Head): a text it takes overwrites the definition's slots and solver data; a
// refused one leaves the definition as it was and says why.
#include "app/core/StoredAvatarDefinition.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/core/seams/MessageQueueSeam.h"
#include "app/pose/JointSetupBuilder.h"
#include "app/solver_gen1/SkeletonDefinitionA.h"
#include "tests/app/core/CoreTestSupport.h"
#include "tests/app/ui/studio/StudioViewTestSupport.h"

namespace appweave {
namespace {

// A stored text the definition cannot take leaves it as it was, with the reason.
TEST(StoredAvatarDefinitionTest, AStoredSetUpThatDoesNotFitIsRefusedWithItsReason) {
  const std::shared_ptr<SkeletonDefinitionA> source = test_support::MakeFigureDefinition();
  const std::vector<std::int32_t> parents{-1, 0, 1};
  const std::vector<std::pair<std::int32_t, std::int32_t>> pelvisOnHips{{24, 0}};
  JointSetupBuilder::Build(*source, parents, pelvisOnHips, nullptr);
  const std::string good = source->ToJson();
  // The first entry's bone becomes 3, one past the figure's last bone.
  std::string tooFar = good;
  const std::string key = "\"nodeIndex\":";
  const std::size_t at = tooFar.find(key);
  ASSERT_NE(at, std::string::npos) << good;
  const std::size_t digits = tooFar.find_first_of("0123456789", at + key.size());
  const std::size_t end = tooFar.find_first_not_of("0123456789", digits);
  tooFar.replace(digits, end - digits, "3");
  struct Case {
    std::string text;
    bool taken;
    const char* reason;
  };
  const Case cases[] = {
      {good, true, ""},
      {"", false, "not a JSON object"},
      {"[1, 2]", false, "not a JSON object"},
      {"{\"name\": ", false, "not a JSON object"},
      {tooFar, false, "names bone 3 of an avatar with 3 bones"},
      {std::string(StoredAvatarDefinition::kMaxTextBytes + 1, ' '), false, "longer than"},
  };
  for (const Case& c : cases) {
    const std::shared_ptr<SkeletonDefinitionA> target = test_support::MakeFigureDefinition();
    const std::string before = target->ToJson();
    std::string error;
    EXPECT_EQ(StoredAvatarDefinition::Apply(c.text, *target, error), c.taken) << c.reason;
    if (c.taken) {
      EXPECT_EQ(target->ToJson(), good);
    } else {
      EXPECT_NE(error.find(c.reason), std::string::npos) << error;
      EXPECT_EQ(target->ToJson(), before);
    }
  }

  // Restored from the avatar's record, a refused set-up is told to the user, once, with the
  // avatar's name and the reason; one that fits says nothing.
  const auto messages = std::make_shared<test_support::RecordingMessages>();
  MessageQueueSeam::Install(messages);
  AvatarDescriptorRecord record;
  record.Name = "Robot";
  record.definitionJson = good;
  EXPECT_TRUE(StoredAvatarDefinition::Restore(record, *test_support::MakeFigureDefinition()));
  EXPECT_TRUE(messages->posted.empty());
  record.definitionJson = tooFar;
  EXPECT_FALSE(StoredAvatarDefinition::Restore(record, *test_support::MakeFigureDefinition()));
  MessageQueueSeam::Install(nullptr);
  ASSERT_EQ(messages->posted.size(), 1u);
  EXPECT_EQ(messages->posted[0].first,
            "The set-up applied to the avatar \"Robot\" could not be used: the stored set-up names bone 3 of an "
            "avatar with 3 bones. The avatar file's own set-up is used instead.");
  EXPECT_EQ(messages->posted[0].second, MessageKind::Warning);
}

}  // namespace
}  // namespace appweave
