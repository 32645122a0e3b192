// Solved-motion decoding, frame slots and the drain of the object-frame queue.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/FrameSlot.h"
#include "app/core/MainController.h"
#include "app/foundation/ArrayPools.h"
#include "app/foundation/Errors.h"
#include "app/foundation/ValueWatch.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/ServiceHost.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/core/StudioTestSupport.h"

namespace appweave {
namespace {

using engine::Quaternion;
using engine::Vector2;
using engine::Vector3;
using test_support::AddEntry;
using test_support::Frame;
using test_support::SolvedMotion;

// Wraps packed motion bytes in a shared constant entry with its motion flag set, the form
// DecodePose is given in these tests.
std::shared_ptr<const link::ObjEntry> Entry(std::string motion) {
  auto entry = std::make_shared<link::ObjEntry>();
  entry->set_has_motion(true);
  entry->set_motion(std::move(motion));
  return entry;
}

// Compares component by component, so q and -q count as different although they are the same
// rotation. The decoder's choice of sign is therefore part of what is tested.
void ExpectNear(const Quaternion& q, float x, float y, float z, float w) {
  EXPECT_NEAR(q.x, x, 1e-5f);
  EXPECT_NEAR(q.y, y, 1e-5f);
  EXPECT_NEAR(q.z, z, 1e-5f);
  EXPECT_NEAR(q.w, w, 1e-5f);
}

TEST(PoseDecodeTest, MirrorsPositionsAndRotationsAndKeepsPairAndOffsets) {
  // Orientation axes a = y, b = -x: before mirroring a quarter turn about z.
  const auto entry = Entry(SolvedMotion({1, 2, 3}, {0.7f, 0.2f}, {0, 1, 0}, {-1, 0, 0}));
  PoseRecord pose = MainController::DecodePose(entry);
  // Compares the shared pointers: the pose refers to the very entry it was decoded from, not to a
  // copy.
  EXPECT_EQ(pose.Source, entry);
  ASSERT_EQ(pose.Positions->size(), 55u);
  // Mirroring across the YZ plane negates x alone, so (1, 2, 3) becomes (-1, 2, 3).
  EXPECT_EQ((*pose.Positions)[0], Vector3(-1, 2, 3));
  EXPECT_EQ((*pose.Positions)[10], Vector3(-1, 2.1f, 3));
  // The sine and cosine of 45 degrees. The axes y and -x have z as their cross product, which is a
  // 90 degree turn about z, or (0, 0, h, h) as a quaternion; the mirroring negates its y and z
  // parts.
  const float h = 0.70710678f;
  // (0, 0, h, h) mirrored across the YZ plane.
  ExpectNear((*pose.Rotations)[0], 0, 0, -h, h);
  ExpectNear((*pose.Rotations)[54], 0, 0, -h, h);
  EXPECT_EQ((*pose.VectorsB)[3], Vector3(-1, 0, 0));
  EXPECT_EQ((*pose.VectorsC)[3], Vector3(0, 0, 2));
  EXPECT_EQ(pose.Pair, Vector2(0.7f, 0.2f));
  // One fewer than the 55 positions and rotations.
  ASSERT_EQ(pose.BoneOffsets->size(), 54u);
  EXPECT_EQ((*pose.BoneOffsets)[5], Vector3(0.05f, 0.005f, -0.05f));
  pose.Release();
  EXPECT_FALSE(pose.IsRented());
  pose.Release();  // a second release finds nothing to return
}

TEST(PoseDecodeTest, RefusesEveryOtherWidthNamingTheCount) {
  // An empty block and the two widths next to the accepted 989, so an error of one in either
  // direction is noticed.
  for (const std::size_t floats : {0u, 988u, 990u}) {
    SCOPED_TRACE(floats);
    const std::size_t before = ArrayPools::PooledArrays().size();
    // Caught by hand because the message is checked too: it has to name both the width found and
    // the width expected.
    try {
      MainController::DecodePose(Entry(SolvedMotion({0, 0, 0}, {0, 0}, {1, 0, 0}, {0, 1, 0}, floats)));
      ADD_FAILURE() << "no error";
    } catch (const InvalidDataError& error) {
      EXPECT_NE(std::string(error.what()).find(std::to_string(floats)), std::string::npos);
      EXPECT_NE(std::string(error.what()).find("989"), std::string::npos);
    }
    EXPECT_EQ(ArrayPools::PooledArrays().size(), before);  // nothing rented for it
  }
}

TEST(FrameSlotTest, StateFlagsAndFirstPose) {
  link::ObjsFrame frame;
  FrameSlot empty;
  EXPECT_EQ(empty.GetFirstObjectState(), 0);
  EXPECT_FALSE(empty.HasFlaggedObject());
  // A default slot has no poses at all, and asking for the first one throws. Callers check HasPose
  // beforehand.
  EXPECT_THROW(empty.FirstPose(), std::out_of_range);

  AddEntry(frame, 4, false);
  AddEntry(frame, 3, false);
  // make_shared copies the message, so the entry added to frame further down does not reach this
  // slot.
  FrameSlot unflagged = MainController::BuildSlot(std::make_shared<const link::ObjsFrame>(frame));
  // The state comes from the first entry, 4, and not from the 3 that follows it.
  EXPECT_EQ(unflagged.GetFirstObjectState(), 4);
  EXPECT_FALSE(unflagged.HasFlaggedObject());
  // A built slot has a pose list even when no entry is flagged; the list is just empty.
  ASSERT_NE(unflagged.Poses, nullptr);
  EXPECT_TRUE(unflagged.Poses->empty());
  EXPECT_THROW(unflagged.FirstPose(), std::out_of_range);

  AddEntry(frame, 3, true, SolvedMotion({5, 0, 0}, {0, 0}));
  FrameSlot slot = MainController::BuildSlot(std::make_shared<const link::ObjsFrame>(frame));
  // Unflagged entries take no place in the list: pose 0 here belongs to entry 2, so the two
  // indexes must not be mixed.
  ASSERT_EQ(slot.Poses->size(), 1u);  // the first pose belongs to the first flagged entry
  EXPECT_EQ((*slot.FirstPose().Positions)[0].x, -5.0f);
  FrameSlot copy = slot;
  slot.Release();
  EXPECT_FALSE(copy.HasPose());  // copies share the released poses
  EXPECT_EQ(slot.Frame, nullptr);
}

class DrainTest : public test_support::StudioTest {};

// Covers what a drain does with its arrays: a refused entry costs only its own pose, and each slot
// that a newer frame replaces returns what it rented.
TEST_F(DrainTest, AMalformedEntryIsDroppedTheRestDrainedAndThePoolsBalance) {
  // Four entries: a good one at x = 1, one of 988 floats that the decoder refuses, an unflagged
  // one and a good one at x = 3. Two poses remain, and the second has x = -3.
  auto frameOf = [](std::uint32_t id) {
    link::ObjsFrame frame;
    frame.set_frame_id(id);
    AddEntry(frame, 3, true, SolvedMotion({1, 0, 0}, {0, 0}));
    AddEntry(frame, 3, true, SolvedMotion({2, 0, 0}, {0, 0}, {1, 0, 0}, {0, 1, 0}, 988));
    AddEntry(frame, 3, false);
    AddEntry(frame, 3, true, SolvedMotion({3, 0, 0}, {0, 0}));
    return frame;
  };
  ObjsFrameSubscriber& queue = *Host().ObjectFrames();
  FrameSlot newest;
  queue.Enqueue(frameOf(1));
  ASSERT_TRUE(controller->DrainObjectFrames(newest));
  ASSERT_EQ(newest.Poses->size(), 2u);
  EXPECT_EQ((*(*newest.Poses)[1].Positions)[0].x, -3.0f);
  queue.Enqueue(frameOf(2));
  ASSERT_TRUE(controller->DrainObjectFrames(newest));
  // Counted after one slot has already been replaced and while newest holds another. The next
  // drain ends in the same position, so the counts can be compared exactly.
  const std::size_t held = ArrayPools::PooledArrays().size();
  // Three frames wait for a single drain; only the last, frame 5, stays in newest.
  for (std::uint32_t id = 3; id < 6; ++id) queue.Enqueue(frameOf(id));
  ASSERT_TRUE(controller->DrainObjectFrames(newest));
  EXPECT_EQ(newest.Frame->frame_id(), 5u);
  EXPECT_FALSE(controller->DrainObjectFrames(newest));  // the queue is empty now
  // Each replaced slot gave its arrays back: the pools hold what they held after the first.
  EXPECT_EQ(ArrayPools::PooledArrays().size(), held);

  // A frame whose flagged entries were all dropped has no pose to take.
  link::ObjsFrame broken;
  AddEntry(broken, 3, true, SolvedMotion({0, 0, 0}, {0, 0}, {1, 0, 0}, {0, 1, 0}, 988));
  queue.Enqueue(broken);
  ASSERT_TRUE(controller->DrainObjectFrames(newest));
  // The flag is read from the message's entries and HasPose from the decoded poses, so a refused
  // entry leaves them disagreeing. Code that wants a pose has to ask HasPose.
  EXPECT_TRUE(newest.HasFlaggedObject());
  EXPECT_FALSE(newest.HasPose());
}

// Each state keeps the last frame filed under it, and the current slot is the one with the latest
// arrival time.
TEST_F(DrainTest, FramesFileUnderTheirStateAndTheNewestArrivalIsCurrent) {
  ObjsFrameSubscriber& queue = *Host().ObjectFrames();
  FrameSlot newest;
  queue.Enqueue(Frame(1, 3));
  engine::PlayerLoop::RunFrame(0.5, 0.5);  // the update drains it
  const float first = controller->Slots.at(3).ArrivalTime;
  // Two frames in one engine frame: same arrival time; the earlier state wins the tie.
  queue.Enqueue(Frame(2, 4));
  queue.Enqueue(Frame(3, 2));
  engine::PlayerLoop::RunFrame(0.5, 0.5);
  EXPECT_EQ(controller->Slots.at(3).Frame->frame_id(), 1u);  // other states keep their frames
  EXPECT_GT(controller->Slots.at(2).ArrivalTime, first);
  EXPECT_EQ(controller->Slots.at(2).ArrivalTime, controller->Slots.at(4).ArrivalTime);
  // Frame 3 is filed under state 2 and frame 2 under state 4 with equal times, so the lower state
  // gives frame 3.
  EXPECT_EQ(controller->GetCurrentSlot().Frame->frame_id(), 3u);
  link::ObjsFrame noObjects;
  noObjects.set_frame_id(9);
  queue.Enqueue(noObjects);
  engine::PlayerLoop::RunFrame(0.5, 0.5);
  // A frame without objects is filed under state 0, and as the latest arrival it becomes current.
  EXPECT_EQ(controller->Slots.at(0).Frame->frame_id(), 9u);
  EXPECT_EQ(controller->GetCurrentSlot().GetFirstObjectState(), 0);
}

TEST_F(DrainTest, TheControllerConvertsRecordedFramesForTakeCapture) {
  // The cast gives the address of the controller's converter interface, which is what the seam
  // holds; the installed converter has to be this controller and no other.
  ASSERT_EQ(FrameConverterSeam::Current().get(), static_cast<IFrameConverter*>(controller.get()));
  link::ObjsFrame frame;
  AddEntry(frame, 3, false);
  AddEntry(frame, 3, true, SolvedMotion({1, 0, 0}, {0.25f, 0.5f}));
  AddEntry(frame, 3, true, SolvedMotion({2, 0, 0}, {0, 0}));
  FrameEntries entries;
  const std::size_t pooled = ArrayPools::PooledArrays().size();
  controller->ConvertFrame(frame, entries);
  ASSERT_TRUE(controller->HasObjectData(entries));
  // The unflagged first entry yields no object, so the data returned next comes from the second
  // entry, at x = 1 before mirroring.
  ASSERT_EQ(entries.Objects.size(), 2u);
  const ObjectFrameData& first = controller->GetObjectData(entries);
  EXPECT_EQ(first.Positions[0], Vector3(-1, 0, 0));
  EXPECT_EQ(first.Rotations.size(), 55u);
  EXPECT_EQ(first.Value, Vector2(0.25f, 0.5f));
  controller->ReleaseFrame(entries);
  EXPECT_FALSE(controller->HasObjectData(entries));
  EXPECT_THROW(controller->GetObjectData(entries), IndexError);
  // At least, not exactly: arrays the pools had to create for this decode were not counted before
  // it and are added on their return.
  EXPECT_GE(ArrayPools::PooledArrays().size(), pooled);  // the decode's arrays went back
}

TEST_F(DrainTest, AFrameEqualByContentFiresNoWatcher) {
  // The watcher's getter captures current by reference, so assigning a new pointer below is all it
  // takes to change the watched value.
  auto current = std::make_shared<const link::ObjsFrame>(Frame(1, 3));
  int fired = 0;
  controller->StartCoroutine(ValueWatch::Observe([&] { return current; },
                                                 [&](const std::shared_ptr<const link::ObjsFrame>&) { ++fired; }));
  // The first value is reported as soon as the coroutine starts, before any frame has run.
  EXPECT_EQ(fired, 1);
  current = std::make_shared<const link::ObjsFrame>(Frame(1, 3));  // a new message, same content
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  EXPECT_EQ(fired, 1);
  current = std::make_shared<const link::ObjsFrame>(Frame(2, 3));
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  // The second frame shows that a change is reported once and not again while the value stays the
  // same.
  engine::PlayerLoop::RunFrame(0.1, 0.1);
  EXPECT_EQ(fired, 2);
}

}  // namespace
}  // namespace appweave
