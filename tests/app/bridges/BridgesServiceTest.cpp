#include "app/bridges/BridgesService.h"

#include <gtest/gtest.h>

#include "app/bridges/OscStreamer.h"
#include "app/core/seams/OscStreamSeam.h"
#include "app/core/seams/StoreRangeSeam.h"

namespace appweave {
namespace {

// Start-up installs every seam the application core reaches the bridges through, and the
// device-bridges service answers for the OSC, hand-pose and export sides.
TEST(BridgesServiceTest, InstallRegistersEverySeamAndTheServiceDelegates) {
  DeviceBridgesSeam::Install(nullptr);
  OscStreamSeam::Install(nullptr);
  DeviceBridgeFactorySeam::Install(nullptr);
  StoreRangeSeam::Install(nullptr);

  InstallBridges();
  InstallBridges();  // a second call replaces, never fails

  EXPECT_TRUE(DeviceBridgesSeam::IsInstalled());
  EXPECT_TRUE(OscStreamSeam::IsInstalled());
  EXPECT_TRUE(DeviceBridgeFactorySeam::IsInstalled());
  EXPECT_TRUE(StoreRangeSeam::IsInstalled());

  IDeviceBridges& bridges = DeviceBridgesSeam::Get();
  const OscTarget expected = OscDestination();
  const OscTarget target = bridges.GetTarget();
  EXPECT_EQ(target.Host, expected.Host);
  EXPECT_EQ(target.Port, expected.Port);

  // The default sampler is the identity track: every sampled rotation is the identity.
  const auto sampler = bridges.CreateDefaultSampler();
  ASSERT_NE(sampler, nullptr);
  for (float t : {0.0f, 0.5f, 1.0f}) {
    for (const engine::Quaternion& q : sampler->SampleAt(t)) {
      EXPECT_FLOAT_EQ(q.w, 1.0f);
      EXPECT_FLOAT_EQ(q.x, 0.0f);
    }
  }

  DeviceBridgesSeam::Install(nullptr);
  OscStreamSeam::Install(nullptr);
  DeviceBridgeFactorySeam::Install(nullptr);
  StoreRangeSeam::Install(nullptr);
}

}  // namespace
}  // namespace appweave
