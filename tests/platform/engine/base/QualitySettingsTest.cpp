/*
 * Checks that the vertical sync count starts at 0 and that values outside 0 to 4 are clamped, so 5
 * reads as 4 and -1 as 0.
 */
#include "platform/engine/base/QualitySettings.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

TEST(QualitySettings, VSyncCountStartsAtZeroAndStaysWithinZeroToFour) {
  EXPECT_EQ(QualitySettings::vSyncCount(), 0);
  struct Case {
    int set, read;
  } cases[] = {{1, 1}, {4, 4}, {0, 0}, {2, 2}, {5, 4}, {-1, 0}, {1000, 4}};
  for (const Case& c : cases) {
    QualitySettings::SetVSyncCount(c.set);
    EXPECT_EQ(QualitySettings::vSyncCount(), c.read) << "set " << c.set;
  }
  // The setting is static, so the starting value is put back for whatever runs next in the
  // process.
  QualitySettings::SetVSyncCount(0);
}

}  // namespace
}  // namespace engine
