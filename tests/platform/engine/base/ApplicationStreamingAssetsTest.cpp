/*
 * Checks how the streaming assets folder is chosen, with the environment variable read again on
 * each call.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "platform/engine/base/Application.h"

namespace engine {
namespace {

TEST(ApplicationStreamingAssetsTest, TheVariableRedirectsTheFolderElseTheBuildFolderIsUsed) {
  ::unsetenv("STUDIO_STREAMING_ASSETS_PATH");
  const std::string built = Application::streamingAssetsPath();
  EXPECT_FALSE(built.empty());
  EXPECT_TRUE(built.ends_with("/StreamingAssets")) << built;

  ::setenv("STUDIO_STREAMING_ASSETS_PATH", "/opt/studio/assets//", 1);
  // Trailing slashes are dropped, however many there are.
  EXPECT_EQ(Application::streamingAssetsPath(), "/opt/studio/assets");
  ::setenv("STUDIO_STREAMING_ASSETS_PATH", "", 1);
  // A variable set to empty counts as unset, so the build folder comes back.
  EXPECT_EQ(Application::streamingAssetsPath(), built);
  ::unsetenv("STUDIO_STREAMING_ASSETS_PATH");
}

}  // namespace
}  // namespace engine
