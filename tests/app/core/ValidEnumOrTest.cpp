/*
 * Checks that ValidEnumOr returns a defined enum value unchanged and gives the second argument for
 * numbers outside the enum, such as 99 or 0 for ReportedModeKind.
 */
#include <gtest/gtest.h>

#include "app/core/ValidEnumOr.h"

namespace appweave {
namespace {

TEST(ValidEnumOr, DefinedValuesPassAndOthersFallBack) {
  EXPECT_EQ(ValidEnumOr(ReportedModeKind::Gloves, ReportedModeKind::Body), ReportedModeKind::Gloves);
  EXPECT_EQ(ValidEnumOr(static_cast<ReportedModeKind>(99), ReportedModeKind::Body), ReportedModeKind::Body);
  EXPECT_EQ(ValidEnumOr(static_cast<ReportedModeKind>(0), ReportedModeKind::Body), ReportedModeKind::Body);
  EXPECT_EQ(ValidEnumOr(static_cast<PoseOptionKind>(3), PoseOptionKind::Neutral), PoseOptionKind::Neutral);
  EXPECT_EQ(ValidEnumOr(OutputFormat::Trackers, OutputFormat::BonePoses), OutputFormat::Trackers);
  // Being checked at compile time, this also requires a constexpr function; a wrong result stops
  // the build.
  static_assert(ValidEnumOr(static_cast<OutputFormat>(12), OutputFormat::BonePoses) == OutputFormat::BonePoses);
}

}  // namespace
}  // namespace appweave
