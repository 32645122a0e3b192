/*
 * Runs asset loading against real JSON files in a temporary folder that the fixture creates, hands
 * to Resources and deletes again. A test writes a file, loads it by its path without the
 * extension, and checks the fields, the name and the behaviour of copies. Absent and malformed
 * files must give an empty reference instead of an exception.
 */
#include "platform/engine/core/Resources.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <tuple>
#include <vector>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/ScriptableObject.h"

namespace engine {
namespace {

struct PointsAsset : ScriptableObject {
  std::vector<int> ids;
  float scale = 1.0f;
  static constexpr auto JsonFields() {
    // Ties each JSON key to the member it fills.
    return std::tuple{JsonField("ids", &PointsAsset::ids), JsonField("scale", &PointsAsset::scale)};
  }
};

class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id in the name keeps test processes that run at the same time out of each
    // other's files.
    folder_ = std::filesystem::temp_directory_path() /
              ("resources-test-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_ / "Rig");
    Resources::SetFolder(folder_);
  }
  void TearDown() override {
    Resources::SetFolder({});
    std::filesystem::remove_all(folder_);
  }
  void Write(const std::string& relative, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the text is on disk before a
    // test calls Load. The subfolder must exist already; SetUp makes only Rig.
    std::ofstream(folder_ / relative) << text;
  }

  std::filesystem::path folder_;
};

TEST_F(ResourcesTest, LoadReadsTheAssetByPathAndInstantiateCopiesIt) {
  Write("Rig/Points.json", R"({"ids": [3, 1, 2], "scale": 0.5})");
  const Ref<PointsAsset> asset = Resources::Load<PointsAsset>("Rig/Points");
  ASSERT_TRUE(asset);
  EXPECT_EQ(asset->ids, (std::vector<int>{3, 1, 2}));
  EXPECT_FLOAT_EQ(asset->scale, 0.5f);
  EXPECT_EQ(asset->name(), "Points");

  const Ref<PointsAsset> copy = ScriptableObject::Instantiate(asset);
  EXPECT_EQ(copy->name(), "Points(Clone)");
  EXPECT_EQ(copy->ids, asset->ids);
  EXPECT_NE(copy->GetInstanceID(), asset->GetInstanceID());
  // The copy has its own identity, so destroying the asset it came from must leave it alive.
  Object::DestroyImmediate(asset);
  EXPECT_FALSE(asset);
  EXPECT_TRUE(copy);
}

TEST_F(ResourcesTest, MissingOrBrokenAssetsGiveNothing) {
  EXPECT_FALSE(Resources::Load<PointsAsset>("Rig/Absent"));
  EXPECT_THROW(ScriptableObject::Instantiate(Resources::Load<PointsAsset>("Rig/Absent")), ArgumentException);
  Write("Rig/Broken.json", "{ not json");
  LogCapture log;
  EXPECT_FALSE(Resources::Load<PointsAsset>("Rig/Broken"));
  EXPECT_EQ(log.Count(LogType::Error), 1u);
  // Members absent from the file keep their defaults.
  Write("Rig/Partial.json", R"({"scale": 2})");
  const auto partial = Resources::Load<PointsAsset>("Rig/Partial");
  ASSERT_TRUE(partial);
  EXPECT_TRUE(partial->ids.empty());
}

TEST(ScriptableObjectTest, CreateInstanceGivesDefaults) {
  const Ref<PointsAsset> asset = ScriptableObject::CreateInstance<PointsAsset>();
  ASSERT_TRUE(asset);
  EXPECT_FLOAT_EQ(asset->scale, 1.0f);
  EXPECT_EQ(asset->name(), "");
}

}  // namespace
}  // namespace engine
