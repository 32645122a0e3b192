/*
 * Copies a record through JsonUtil and checks that the copy has equal fields but its own storage.
 */
#include "app/foundation/JsonUtil.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/foundation/SelectableRecord.h"

namespace appweave {
namespace {

TEST(JsonUtilTest, DeepCopyIsAnIndependentEqualObject) {
  auto record = std::make_shared<SelectableRecord>("take-7", "Take 7", true);
  const std::shared_ptr<SelectableRecord> copy = JsonUtil::DeepCopy(record);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy.get(), record.get());
  EXPECT_EQ(copy->Id, "take-7");
  EXPECT_EQ(copy->Label, "Take 7");
  EXPECT_TRUE(copy->Selected);
  copy->Label = "changed";
  EXPECT_EQ(record->Label, "Take 7");
  // A null source gives a null copy, not an empty record.
  EXPECT_EQ(JsonUtil::DeepCopy(std::shared_ptr<SelectableRecord>()), nullptr);
}

}  // namespace
}  // namespace appweave
