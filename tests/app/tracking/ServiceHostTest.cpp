// The service host: subscribers created at start and idle, started in the core's order, and
// stopped with the ZeroMQ context released at quit, leaving no thread behind.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "app/tracking/LocalServiceConfig.h"
#include "app/tracking/ServiceHost.h"
#include "app/tracking/HandoffFileWatcher.h"
#include "app/tracking/ServiceHostComponent.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/tracking/TrackingTestSupport.h"

namespace appweave {
namespace {

// Drives a service host through creation, start and shutdown, both directly and as a component on
// the player loop, and checks its endpoints, initial values and folder upload. OnStart builds the
// subscribers without threads, StartSubscribers gives them threads and Shutdown ends them, so the
// calls come in that order. Leaked threads are found by comparing the number of entries in
// /proc/self/task before and after. LocalServiceConfig and PlayerLoop hold state for the whole
// process, so a test that changes them sets them back before it ends.
std::size_t ThreadCount() {
  std::size_t count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) {
    ++count;
  }
  return count;
}

// A joined thread can still be listed for a moment while the kernel finishes its exit, so the
// count is read until it settles at the expected value (bounded at 2 s).
std::size_t ThreadCountSettledAt(std::size_t expected) {
  std::size_t count = ThreadCount();
  for (int i = 0; i < 200 && count != expected; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    count = ThreadCount();
  }
  // Returned even when it never matched, so the caller's EXPECT_EQ fails with the real number of
  // threads.
  return count;
}

TEST(ServiceHostTest, CreatesStartsAndStopsTheThreeWorkersWithoutLeavingThreads) {
  test_support::TempFolder folder;
  engine::LogCapture log;
  // Taken before the host exists, so the threads ZeroMQ starts for its context count as extra ones
  // too, not just the workers.
  const std::size_t threadsBefore = ThreadCount();
  {
    // With 13 as the third option the context is released by Shutdown; the next test passes 0 and
    // expects it to be kept.
    ServiceHost host({folder.Path(), {}, 13});
    EXPECT_EQ(host.ObjsSubscriber(), nullptr);
    EXPECT_EQ(host.ImageSubscriber(), nullptr);
    EXPECT_EQ(host.AuxSubscriber(), nullptr);
    host.OnStart();
    // ASSERT rather than EXPECT, because the lines below dereference these pointers.
    ASSERT_NE(host.ObjectFrames(), nullptr);
    ASSERT_NE(host.CameraImages(), nullptr);
    ASSERT_NE(host.AuxStream(), nullptr);
    EXPECT_FALSE(host.ObjectFrames()->IsThreadAlive());
    EXPECT_FALSE(host.CameraImages()->IsThreadAlive());
    EXPECT_FALSE(host.AuxStream()->IsThreadAlive());
    EXPECT_EQ(host.CameraImages()->QueueLimit(), 3);
    EXPECT_EQ(std::filesystem::path(host.ObjectFrames()->Recorder().Path()),
              folder.Path() / "ObjsFrame.packets.bin");
    EXPECT_EQ(std::filesystem::path(host.CameraImages()->Recorder().Path()).filename(), "CameraImageFrame.packets.bin");
    // The aux subscriber's store carries the point-cloud stream's name, not the accessor's.
    EXPECT_EQ(std::filesystem::path(host.AuxStream()->Recorder().Path()).filename(), "PointCloudFrame.packets.bin");

    // No service is listening; the workers connect lazily and wait for it.
    host.StartSubscribers();
    EXPECT_TRUE(host.ObjectFrames()->IsThreadAlive());
    EXPECT_TRUE(host.CameraImages()->IsThreadAlive());
    EXPECT_TRUE(host.AuxStream()->IsThreadAlive());
    // Only "more than before" is checked, since ZeroMQ may add threads of its own to those of the
    // workers.
    EXPECT_GT(ThreadCount(), threadsBefore);

    host.Shutdown();
    EXPECT_FALSE(host.ObjectFrames()->IsThreadAlive());
    EXPECT_FALSE(host.CameraImages()->IsThreadAlive());
    EXPECT_FALSE(host.AuxStream()->IsThreadAlive());
    EXPECT_TRUE(host.ContextReleased());
    host.Shutdown();  // quit after destroy: nothing more happens
    // Counted while the host is still in scope, so Shutdown itself has to end the threads and
    // cannot leave that to the destructor.
    EXPECT_EQ(ThreadCountSettledAt(threadsBefore), threadsBefore);
  }
  EXPECT_EQ(ThreadCountSettledAt(threadsBefore), threadsBefore);
}

TEST(ServiceHostTest, MacOsKeepsTheContextAndEndpointsFollowTheConfiguredHost) {
  test_support::TempFolder folder;
  // Must come before OnStart, because a subscriber's endpoint is fixed when the subscriber is
  // created.
  LocalServiceConfig::SetHost("10.1.2.3");
  ServiceHost host({folder.Path(), {}, 0});
  host.OnStart();
  LocalServiceConfig::SetHost("");  // later changes affect only subscribers created afterwards
  EXPECT_EQ(host.ObjectFrames()->Endpoint(), "tcp://10.1.2.3:5570");
  EXPECT_EQ(host.CameraImages()->Endpoint(), "tcp://10.1.2.3:5571");
  EXPECT_EQ(host.AuxStream()->Endpoint(), "tcp://10.1.2.3:5572");
  // StartSubscribers was not called here, so this also covers shutting down subscribers that never
  // had a thread.
  host.Shutdown();
  EXPECT_FALSE(host.ContextReleased());
  EXPECT_EQ(LocalServiceConfig::Host(), "127.0.0.1");
}

// A service on other ports (a second one on the machine) is reached when the run is told them;
// a stream left alone, and every stream after 0, keeps the link's port.
TEST(ServiceHostTest, StreamPortsSetForTheRunReachTheEndpoints) {
  test_support::TempFolder folder;
  LocalServiceConfig::SetStreamPort(LinkStream::ObjsFrame, 41000);
  LocalServiceConfig::SetStreamPort(LinkStream::PointCloud, 41002);
  ServiceHost host({folder.Path(), {}, 13});
  host.OnStart();
  EXPECT_EQ(host.ObjectFrames()->Endpoint(), "tcp://127.0.0.1:41000");
  // No port was set for the image stream, so it stays on 5571 between the two changed ones; an
  // override belongs to one stream only.
  EXPECT_EQ(host.CameraImages()->Endpoint(), "tcp://127.0.0.1:5571");
  EXPECT_EQ(host.AuxStream()->Endpoint(), "tcp://127.0.0.1:41002");
  host.Shutdown();
  // Port 0 removes the override. Without these two calls the ports would carry over into later
  // tests of the same process.
  LocalServiceConfig::SetStreamPort(LinkStream::ObjsFrame, 0);
  LocalServiceConfig::SetStreamPort(LinkStream::PointCloud, 0);
  EXPECT_EQ(LocalServiceConfig::StreamEndpoint("h", LinkStream::ObjsFrame), "tcp://h:5570");
  EXPECT_EQ(LocalServiceConfig::StreamEndpoint("h", LinkStream::PointCloud), "tcp://h:5572");
}

TEST(ServiceHostTest, EndpointValuesAfterConstructionAndAreaOffset) {
  test_support::TempFolder folder;
  ServiceHost host({folder.Path(), {}, 13});
  EXPECT_EQ(host.AreaOffset().z, 0.0f);
  // The second value becomes the depth: {4, 7} gives the point (0, 0, 7), and the 4 does not
  // appear in it.
  host.Area().Values = {4.0f, 7.0f};
  const engine::Vector3 offset = host.GetAreaDepthPoint();
  EXPECT_EQ(offset.x, 0.0f);
  EXPECT_EQ(offset.y, 0.0f);
  EXPECT_EQ(offset.z, 7.0f);
  // With one value left there is no second one to read, and the call must throw rather than return
  // a made-up depth.
  host.Area().Values = {4.0f};
  EXPECT_THROW(host.AreaOffset(), std::out_of_range);
  EXPECT_EQ(host.StringList().State, 15);
  EXPECT_EQ(host.Transform().State, 3);
  EXPECT_EQ(host.CameraIntrinsics().Port, 8000);
  EXPECT_FLOAT_EQ(host.CameraIntrinsics().First.FocalX, 965.77307f);
  EXPECT_EQ(host.Transform().Matrix[5], 1.0f);
}

TEST(ServiceHostTest, ComponentCreatesSubscribersAtStartAndStopsThemWhenDestroyed) {
  engine::PlayerLoop::Reset();
  test_support::TempFolder folder;
  const std::size_t threadsBefore = ThreadCount();
  auto object = engine::GameObject::Create("service host");
  auto component = object->AddComponent<ServiceHostComponent>(ServiceHostOptions{folder.Path(), {}, 13});
  // Adding the component does not start it. The subscribers appear only once the player loop runs
  // a frame, so the accessor is still null here.
  EXPECT_EQ(component->Host().ObjectFrames(), nullptr);
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  ServiceHost& host = component->Host();
  ASSERT_NE(host.ObjectFrames(), nullptr);
  ASSERT_NE(host.CameraImages(), nullptr);
  ASSERT_NE(host.AuxStream(), nullptr);
  host.StartSubscribers();
  EXPECT_TRUE(host.ObjectFrames()->IsThreadAlive());
  // The teardown has to be finished when this call returns, as no further frame is run before the
  // checks. They read through `host`, a reference into the component, so that state must outlive
  // the destruction of the object.
  engine::Object::DestroyImmediate(object);
  EXPECT_FALSE(host.ObjectFrames()->IsThreadAlive());
  EXPECT_TRUE(host.ContextReleased());
  EXPECT_EQ(ThreadCount(), threadsBefore);
  engine::PlayerLoop::Reset();
}

// Stands in for a real upload. The single yield puts the result on a later step than the one that
// starts the routine, which lets the test see it pending first. The shared pointer is taken by
// value so that the coroutine frame holds its own share across the suspension; a reference could
// dangle by then.
engine::IEnumerator FakeUpload(std::shared_ptr<ServiceHost::UploadResult> result) {
  co_yield nullptr;
  result->SetResult(std::string("uploaded"));
}

TEST(ServiceHostTest, FolderUploadReturnsAtOnceAndCompletesFromTheRoutine) {
  engine::PlayerLoop::Reset();
  auto object = engine::GameObject::Create("uploader");
  auto host = object->AddComponent<HandoffRoutineHost>();
  auto result = ServiceHost::StartFolderUpload(*host, FakeUpload);
  EXPECT_FALSE(result->IsDone());
  engine::PlayerLoop::RunFrames(2, 1.0 / 60.0);
  ASSERT_TRUE(result->IsDone());
  // value_or turns a missing value into a failed comparison instead of an exception.
  EXPECT_EQ(result->Value().value_or(""), "uploaded");
  engine::Object::DestroyImmediate(object);
  engine::PlayerLoop::Reset();
}

}  // namespace
}  // namespace appweave
