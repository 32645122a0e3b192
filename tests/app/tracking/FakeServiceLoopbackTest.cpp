// The three subscribers against the fake service's synthetic streams over TCP on loopback
// (ephemeral ports): object frames, decoded camera pictures and point clouds reach the main
// thread, the recorded store reads back through the studio's reader, and the replay refuses
// exactly the stores the studio's reader refuses.
#include <gtest/gtest.h>

#include <fstream>

#include "app/tracking/AuxStreamSubscriber.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/ObjsFrameSubscriber.h"
#include "app/tracking/PointCloudPoints.h"
#include "app/foundation/Errors.h"
#include "app/foundation/PacketStoreReader.h"
#include "tests/app/tracking/TrackingTestSupport.h"
#include "tools/fake_tracking_service/ReplayStore.h"
#include "tools/fake_tracking_service/SyntheticFrames.h"

namespace appweave {
namespace {

// A publishing socket on a loopback port picked by the system. The context passed in must outlive
// it.
struct TcpPublisher {
  zmq::socket_t socket;
  std::string endpoint;
  explicit TcpPublisher(zmq::context_t& context) : socket(context, zmq::socket_type::pub) {
    // Without this, messages still queued when the socket closes could hold up the termination of
    // the context.
    socket.set(zmq::sockopt::linger, 0);
    socket.bind("tcp://127.0.0.1:*");
    // The bind address has a wildcard port; reading the endpoint back gives the real one, which
    // the subscribers need to connect.
    endpoint = socket.get(zmq::sockopt::last_endpoint);
  }
  // A publisher drops what it sends while nobody is subscribed, so early messages are lost rather
  // than queued or blocked. The test therefore keeps publishing.
  void Send(const std::string& bytes) { socket.send(zmq::buffer(bytes), zmq::send_flags::none); }
};

TEST(FakeServiceLoopbackTest, SyntheticStreamsReachTheMainThreadDecoded) {
  auto context = std::make_shared<zmq::context_t>();
  test_support::TempFolder folder;
  SubscriberWorkerOptions options{context, folder.Path(), {}};
  TcpPublisher objsPub(*context), imagePub(*context), cloudPub(*context);
  auto objs = ObjsFrameSubscriber::ForEndpoint(options, objsPub.endpoint);
  auto images = CameraImageSubscriber::ForEndpoint(options, imagePub.endpoint);
  auto clouds = AuxStreamSubscriber::ForEndpoint(options, cloudPub.endpoint);
  clouds->Start();
  images->Start();
  objs->Start();
  // Opened before the first publish, so the store can take frames from the first one that arrives.
  objs->Recorder().Open();

  fake_service::SynthesisOptions synthesis;
  synthesis.Objects = 8;
  // These keep the last item of each stream across polls, because the three streams may deliver in
  // different rounds.
  std::optional<ObjsFrame> frame;
  std::optional<CameraImageItem> image;
  std::optional<PointCloudFrame> cloud;
  std::uint32_t id = 0;
  // Publish until each stream has delivered an item (the subscriptions need a moment to reach
  // the publishers); bounded by the wait.
  ASSERT_TRUE(test_support::WaitFor([&] {
    // Ids start at 1 and rise by one per round, which the check of the recorded order relies on.
    ++id;
    objsPub.Send(fake_service::MakeObjsFrame(id, id, synthesis).SerializeAsString());
    imagePub.Send(fake_service::MakeCameraImage(id, id, synthesis).SerializeAsString());
    cloudPub.Send(fake_service::MakePointCloud(id, id, synthesis).SerializeAsString());
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::optional<ObjsFrame> f;
    std::optional<CameraImageItem> i;
    std::optional<PointCloudFrame> c;
    // The kept item is replaced only when a drain delivered something, so a quiet round does not
    // erase what an earlier one brought.
    if (objs->DrainLatest(f)) frame = f;
    if (images->DrainLatest(i)) image = i;
    if (clouds->DrainLatest(c)) cloud = c;
    return frame && image && cloud;
  }));
  // The subscribers stop before the recorder closes, and the store is read only after both, so
  // nothing is still being written to it.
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
  const PacketStoreReader<ObjsFrame> store(objs->Recorder().Path(), &ObjsFrameSubscriber::Decode);
  // Without this check an empty store would pass, since the loop below would have nothing to
  // compare.
  ASSERT_GT(store.Count(), 0);
  std::uint32_t previous = 0;
  for (const auto& record : store.Records()) {
    // Strictly rising ids rule out duplicates and reordering but allow gaps, as rounds sent before
    // the subscription took hold are lost. Starting from 0 works because the first id is 1.
    EXPECT_GT(record.Message.frame_id(), previous);
    previous = record.Message.frame_id();
  }
}

TEST(FakeServiceLoopbackTest, ReplayRefusesWhatTheStudioReaderRefuses) {
  test_support::TempFolder folder;
  enum class Outcome { kReplays, kInvalidData, kEndOfStream };
  // A store is a four-byte little-endian record count, then a four-byte length and the payload per
  // record. Bytes that stop inside one of these numbers are an end of stream; a count or length
  // that promises more than is there is invalid data. With count 2 and one record "ab", ending
  // right after it is invalid, while two more bytes, half a length, make it an end of stream. The
  // strings carry explicit sizes because they contain zero bytes.
  struct Case {
    const char* name;
    std::string bytes;
    Outcome outcome;
  } cases[] = {
      {"one record", std::string("\1\0\0\0\2\0\0\0ab", 10), Outcome::kReplays},
      {"empty record", std::string("\1\0\0\0\0\0\0\0", 8), Outcome::kReplays},
      {"no records: nothing to replay", std::string("\0\0\0\0", 4), Outcome::kInvalidData},
      {"short header", std::string("\1\0", 2), Outcome::kEndOfStream},
      {"length past end", std::string("\1\0\0\0\x09\0\0\0ab", 10), Outcome::kInvalidData},
      {"count past end", std::string("\2\0\0\0\2\0\0\0ab", 10), Outcome::kInvalidData},
      {"ends in a length", std::string("\2\0\0\0\2\0\0\0ab\0\0", 12), Outcome::kEndOfStream},
      {"trailing bytes", std::string("\1\0\0\0\1\0\0\0ab", 10), Outcome::kInvalidData},
      {"negative length", std::string("\1\0\0\0\xff\xff\xff\xff", 8), Outcome::kInvalidData},
  };
  for (const Case& c : cases) {
    const std::string path = (folder.Path() / "store.bin").string();
    // The temporary stream closes at the end of this statement, so the bytes are on file before
    // the store opens it. Truncating removes the previous case's content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
    switch (c.outcome) {
      case Outcome::kReplays: {
        const fake_service::ReplayStore store(path);
        ASSERT_EQ(store.Size(), 1u) << c.name;
        // Count and length take 8 bytes: the 10-byte case leaves the 2 bytes "ab", and the 8-byte
        // case leaves an empty payload.
        const std::size_t payload = c.bytes.size() - 8;
        EXPECT_EQ(std::string(store.Record(0).begin(), store.Record(0).end()),
                  c.bytes.substr(8, payload))
            << c.name;
        break;
      }
      case Outcome::kInvalidData:
        EXPECT_THROW(fake_service::ReplayStore{path}, InvalidDataError) << c.name;
        break;
      case Outcome::kEndOfStream:
        EXPECT_THROW(fake_service::ReplayStore{path}, EndOfStreamError) << c.name;
        break;
    }
  }
  EXPECT_THROW(fake_service::ReplayStore{(folder.Path() / "missing.bin").string()}, IoError);
}

}  // namespace
}  // namespace appweave
