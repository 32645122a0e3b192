// Text files written with a UTF-8 byte-order mark read like files without one.
#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/JsonUtility.h"

namespace engine {
namespace {

struct Index {
  std::string version;
  int count = 0;
  static constexpr auto JsonFields() {
    return std::tuple{JsonField("version", &Index::version), JsonField("count", &Index::count)};
  }
};

TEST(JsonUtilityBomTest, ALeadingByteOrderMarkIsSkippedAndOnlyThere) {
  const std::string bom = "\xEF\xBB\xBF";
  const Index read = JsonUtility::FromJson<Index>(bom + "{\"version\": \"1.2.3\", \"count\": 4}");
  EXPECT_EQ(read.version, "1.2.3");
  EXPECT_EQ(read.count, 4);
  // A mark alone is blank text; a mark after other text is not JSON.
  EXPECT_EQ(JsonUtility::FromJson<Index>(bom).count, 0);
  EXPECT_THROW(JsonUtility::FromJson<Index>(" " + bom + "{}"), ArgumentException);
}

}  // namespace
}  // namespace engine
