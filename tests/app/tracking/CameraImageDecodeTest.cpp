// Camera pictures: decoding into the buffer ring (rows bottom-up), the ring's lease validity and
// reuse, and refusal of data that is not a picture.
#include <gtest/gtest.h>

#include <stb/stb_image_write.h>

#include "app/tracking/AuxStreamSubscriber.h"
#include "app/foundation/Errors.h"
#include "app/tracking/CameraImageSubscriber.h"
#include "app/tracking/LinkConstants.h"
#include "app/tracking/PointCloudPoints.h"
#include "tests/app/tracking/TrackingTestSupport.h"

namespace appweave {
namespace {

// A width x 2 PNG whose top row is red and bottom row is blue.
std::string TwoRowPng(int width) {
  std::vector<std::uint8_t> rgb;
  for (int i = 0; i < width; ++i) rgb.insert(rgb.end(), {255, 0, 0});
  for (int i = 0; i < width; ++i) rgb.insert(rgb.end(), {0, 0, 255});
  std::string out;
  stbi_write_png_to_func(
      [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data),
                                                   static_cast<std::size_t>(size));
      },
      &out, width, 2, 3, rgb.data(), width * 3);
  return out;
}

TEST(CameraImageDecodeTest, DecodesIntoRingBottomRowFirst) {
  FrameBufferRing ring(6);
  CameraImageItem item;
  item.Frame.set_packed_data(TwoRowPng(3));
  CameraImageSubscriber::DecodeImage(item, ring);
  ASSERT_TRUE(item.DecodedImage.IsValid());
  EXPECT_EQ(item.DecodedImage.Width, 3);
  EXPECT_EQ(item.DecodedImage.Height, 2);
  const auto& pixels = *item.DecodedImage.Buffer;
  ASSERT_EQ(pixels.size(), 18u);
  EXPECT_EQ(pixels[0], 0);    // first buffer row: the picture's bottom (blue) row
  EXPECT_EQ(pixels[2], 255);
  EXPECT_EQ(pixels[9], 255);  // second buffer row: the top (red) row
  EXPECT_EQ(ring.Counter(), 1);
}

TEST(CameraImageDecodeTest, RejectsDataThatIsNotAPicture) {
  const std::string png = TwoRowPng(4);
  const std::string cases[] = {"", "not an image at all", png.substr(0, png.size() / 2),
                               png.substr(0, 20)};
  for (const std::string& data : cases) {
    FrameBufferRing ring(6);
    CameraImageItem item;
    item.Frame.set_packed_data(data);
    EXPECT_THROW(CameraImageSubscriber::DecodeImage(item, ring), InvalidDataError)
        << data.size();
    EXPECT_EQ(ring.Counter(), 0);
    EXPECT_FALSE(item.DecodedImage.Buffer);
  }
}

TEST(CameraImageDecodeTest, PicturesAboveThePixelCapAreRefusedFromTheirHeader) {
  // A whole, decodable 4 x 2 picture is decoded under a cap of exactly its 8 pixels and refused
  // under a cap one pixel short, so the refusal comes from the cap and not from a decode failure.
  const std::string png = TwoRowPng(4);
  // A header that declares 16384 x 16384 pixels (4 times the default cap, 768 MiB decoded, yet
  // small enough for the decoder's own header check), followed by nothing useful: refused with
  // the cap's reason before the decoder could allocate for it.
  std::string huge = png;
  const unsigned char size[8] = {0, 0, 0x40, 0x00, 0, 0, 0x40, 0x00};
  huge.replace(16, 8, reinterpret_cast<const char*>(size), 8);
  struct Case {
    const char* name;
    const std::string& data;
    std::uint64_t maxPixels;
    bool decodes;
  } cases[] = {
      {"cap of exactly the picture", png, 8, true},
      {"cap one pixel short", png, 7, false},
      {"16384 x 16384 declared", huge, link_constants::kMaxDecodedPixels, false},
  };
  for (const Case& test : cases) {
    FrameBufferRing ring(6);
    CameraImageItem item;
    item.Frame.set_packed_data(test.data);
    if (test.decodes) {
      CameraImageSubscriber::DecodeImage(item, ring, test.maxPixels);
      ASSERT_TRUE(item.DecodedImage.IsValid()) << test.name;
      EXPECT_EQ(item.DecodedImage.Width * item.DecodedImage.Height, 8) << test.name;
      continue;
    }
    try {
      CameraImageSubscriber::DecodeImage(item, ring, test.maxPixels);
      ADD_FAILURE() << test.name << ": decoded";
    } catch (const InvalidDataError& error) {
      EXPECT_STREQ(error.what(), CameraImageSubscriber::kImageTooLarge) << test.name;
    }
    EXPECT_EQ(ring.Counter(), 0) << test.name;
    EXPECT_FALSE(item.DecodedImage.Buffer) << test.name;
  }
}

TEST(CameraImageDecodeTest, RingLeasesRotateAndExpire) {
  FrameBufferRing ring(6);
  std::vector<FrameBufferLease> leases;
  for (int i = 0; i < 7; ++i) leases.push_back(ring.Lease(640, 480));
  EXPECT_FALSE(leases[0].IsValid());  // 7 - 0 > 6
  EXPECT_TRUE(leases[1].IsValid());   // 7 - 1 = 6
  // The first lease still holds its buffer, so slot 0 got a fresh one instead of being
  // overwritten under that holder.
  EXPECT_NE(leases[6].Buffer, leases[0].Buffer);
  EXPECT_EQ(leases[0].Buffer->size(), 640u * 480u * 3u);

  // Once nobody holds the slot's buffer, it is reused.
  const auto* reused = leases[1].Buffer.get();
  leases.clear();
  for (int i = 0; i < 6; ++i) ring.Lease(640, 480);  // counter 13: next slot is 1
  EXPECT_EQ(ring.Lease(640, 480).Buffer.get(), reused);

  // A size change reallocates only the slot being leased.
  FrameBufferRing sized(6);
  for (int i = 0; i < 6; ++i) sized.Lease(640, 480);
  sized.Lease(1280, 720);
  EXPECT_EQ(sized.SlotBuffer(0)->size(), 1280u * 720u * 3u);
  EXPECT_EQ(sized.SlotBuffer(1)->size(), 640u * 480u * 3u);
}

TEST(CameraImageDecodeTest, PointCloudPointsAreBoundedByTheBytesPresent) {
  link::PointCloudFrame frame;
  frame.set_scale(1.0f);
  // Two records: x = -1 (0xffff), y = 2, z = 3; bytes 6, 7, 14, 15 are padding.
  const unsigned char records[16] = {0xff, 0xff, 2, 0, 3, 0, 0xaa, 0xbb,
                                     10, 0, 20, 0, 30, 0, 0xcc, 0xdd};
  frame.set_packed_data(std::string(reinterpret_cast<const char*>(records), 16));
  struct Case {
    std::uint32_t count;
    std::size_t expected;
  } cases[] = {{0, 0}, {2, 2}, {1, 1}, {1000000, 2}};
  for (const Case& c : cases) {
    frame.set_point_count(c.count);
    std::vector<PointCloudPoint> points = DecodePointCloud(frame);
    ASSERT_EQ(points.size(), c.expected) << c.count;
    if (!points.empty()) {
      EXPECT_FLOAT_EQ(points[0].X, 1.0f);  // -(-1) / 1
      EXPECT_FLOAT_EQ(points[0].Y, 2.0f);
      EXPECT_FLOAT_EQ(points[0].Z, 3.0f);
    }
  }
  frame.set_point_count(2);
  frame.set_scale(0.0f);  // no scale: no usable points
  EXPECT_TRUE(DecodePointCloud(frame).empty());
}

}  // namespace
}  // namespace appweave
