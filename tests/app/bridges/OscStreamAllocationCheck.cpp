// The live stream allocates nothing once warm: every frame takes a snapshot of the posed
// character and sends it, in the per-bone message format and in the bundled channel format.
// A binary of its own: it links the counting global operator new.
#include <gtest/gtest.h>

#include "app/avatar/SkeletonDefinition.h"
#include "app/avatar/SkeletonPose.h"
#include "app/bridges/OscPosedSnapshotCache.h"
#include "app/bridges/OscStreamer.h"
#include "app/core/AppState.h"
#include "tests/app/bridges/OscTestSupport.h"
#include "tests/fixtures/AvatarTestSupport.h"
#include "tests/fixtures/HumanoidFixture.h"
#include "tests/support/AllocationCounter.h"

namespace appweave {
namespace {

using S = SkeletonDefinition;

class OscStreamAllocation : public test_support::SceneTest {};

TEST_F(OscStreamAllocation, WarmFramesOfAPosedCharacterAllocateNothing) {
  const test_support::HumanoidFixture f = test_support::BuildHumanoid();
  f.armature->gameObject()->AddComponent<SkeletonPose>()->Setup(f.Bone(S::Hips));
  test_support::LoopbackReceiver receiver;  // left unread: the kernel drops what overflows
  for (const std::int32_t format : {0, 4}) {
    test_support::StreamingScope scope{"127.0.0.1", receiver.Port(), format};
    OscPosedSnapshotCache cache;
    OscStreamer streamer;
    const auto frame = [&] {
      streamer.SendFrameByFormat(cache.Take(f.avatar));
      ASSERT_EQ(AppState::LastStreamError, nullptr);
    };
    for (int i = 0; i < 5; ++i) frame();
    const ::test_support::AllocationScope allocations;
    for (int i = 0; i < 50; ++i) frame();
    EXPECT_EQ(allocations.Count(), 0) << "format " << format;
    streamer.CloseClient();
    AppState::SetStreamObject(nullptr);
  }
}

}  // namespace
}  // namespace appweave
