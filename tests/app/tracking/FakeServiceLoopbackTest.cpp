// The three subscribers against the fake service's synthetic streams over TCP on loopback
// (ephemeral ports): object frames, decoded camera pictures and point clouds reach the main
// thread, and a replayed packet store reads back record for record.
#include <gtest/gtest.h>

#include <fstream>

#include "app/tracking/AuxStreamSubscriber.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/PointCloudPoints.h"
#include "tests/app/tracking/TrackingTestSupport.h"
#include "tools/fake_tracking_service/PacketStoreRecords.h"
#include "tools/fake_tracking_service/SyntheticFrames.h"

namespace appweave {
namespace {

struct TcpPublisher {
  zmq::socket_t socket;
  std::string endpoint;
  explicit TcpPublisher(zmq::context_t& context) : socket(context, zmq::socket_type::pub) {
    socket.set(zmq::sockopt::linger, 0);
    socket.bind("tcp://127.0.0.1:*");
    endpoint = socket.get(zmq::sockopt::last_endpoint);
  }
  void Send(const std::string& bytes) { socket.send(zmq::buffer(bytes), zmq::send_flags::none); }
};

TEST(FakeServiceLoopbackTest, SyntheticStreamsReachTheMainThreadDecoded) {
  auto context = std::make_shared<zmq::context_t>();
  testing::TempFolder folder;
  SubscriberWorkerOptions options{context, folder.Path(), {}};
  TcpPublisher objsPub(*context), imagePub(*context), cloudPub(*context);
  auto objs = ObjsFrameSubscriber::ForEndpoint(options, objsPub.endpoint);
  auto images = CameraImageSubscriber::ForEndpoint(options, imagePub.endpoint);
  auto clouds = AuxStreamSubscriber::ForEndpoint(options, cloudPub.endpoint);
  clouds->Start();
  images->Start();
  objs->Start();
  objs->Recorder().Open();

  fake_service::SynthesisOptions synthesis;
  synthesis.Objects = 8;
  std::optional<ObjsFrame> frame;
  std::optional<CameraImageItem> image;
  std::optional<PointCloudFrame> cloud;
  std::uint32_t id = 0;
  // Publish until each stream has delivered an item (the subscriptions need a moment to reach
  // the publishers); bounded by the wait.
  ASSERT_TRUE(testing::WaitFor([&] {
    ++id;
    objsPub.Send(fake_service::MakeObjsFrame(id, id, synthesis).SerializeAsString());
    imagePub.Send(fake_service::MakeCameraImage(id, id, synthesis).SerializeAsString());
    cloudPub.Send(fake_service::MakePointCloud(id, id, synthesis).SerializeAsString());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::optional<ObjsFrame> f;
    std::optional<CameraImageItem> i;
    std::optional<PointCloudFrame> c;
    if (objs->DrainLatest(f)) frame = f;
    if (images->DrainLatest(i)) image = i;
    if (clouds->DrainLatest(c)) cloud = c;
    return frame && image && cloud;
  }));
  objs->Stop();
  images->Stop();
  clouds->Stop();
  objs->Recorder().Close();

  EXPECT_EQ(frame->objs_size(), 8);
  EXPECT_EQ(frame->objs(0).motion().size(), 989u * 4u);
  EXPECT_EQ(frame->objs(0).raw_motion().size(), 672u * 4u);
  EXPECT_EQ(frame->objs(0).state(), link::TRACKING);
  ASSERT_TRUE(image->DecodedImage.Buffer);
  EXPECT_EQ(image->DecodedImage.Width, 160);
  EXPECT_EQ(image->DecodedImage.Height, 120);
  EXPECT_EQ(DecodePointCloud(*cloud).size(), 512u);

  // Every recorded object frame parses, in order of arrival.
  const auto records = fake_service::ReadPacketStoreRecords(objs->Recorder().Path());
  ASSERT_FALSE(records.empty());
  std::uint32_t previous = 0;
  for (const std::string& record : records) {
    ObjsFrame parsed;
    ASSERT_TRUE(parsed.ParseFromString(record));
    EXPECT_GT(parsed.frame_id(), previous);
    previous = parsed.frame_id();
  }
}

TEST(FakeServiceLoopbackTest, ReplayReaderRejectsMalformedStores) {
  testing::TempFolder folder;
  struct Case {
    const char* name;
    std::string bytes;
    bool ok;
  } cases[] = {
      {"empty store", std::string("\0\0\0\0", 4), true},
      {"one record", std::string("\1\0\0\0\2\0\0\0ab", 10), true},
      {"short header", std::string("\1\0", 2), false},
      {"length past end", std::string("\1\0\0\0\x09\0\0\0ab", 10), false},
      {"count past end", std::string("\2\0\0\0\2\0\0\0ab", 10), false},
      {"trailing bytes", std::string("\1\0\0\0\1\0\0\0ab", 10), false},
      {"huge length", std::string("\1\0\0\0\xff\xff\xff\xff", 8), false},
  };
  for (const Case& c : cases) {
    const auto path = folder.Path() / "store.bin";
    std::ofstream(path, std::ios::binary) << c.bytes;
    if (c.ok) {
      EXPECT_NO_THROW(fake_service::ReadPacketStoreRecords(path)) << c.name;
    } else {
      EXPECT_THROW(fake_service::ReadPacketStoreRecords(path), std::runtime_error) << c.name;
    }
  }
}

}  // namespace
}  // namespace appweave
