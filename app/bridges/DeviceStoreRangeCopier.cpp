/*
 * Copies a time range of one device store into an output folder and returns the path of the new
 * store. The file index selects the message type, and with it the decoder, the key taken from each
 * record and the encoder, all handed to TakeLoader's ExtractRangeIn. The encoders return spans
 * over thread-local buffers, so encoded bytes must be used before the same thread encodes the next
 * record.
 */
#include "app/bridges/DeviceStoreRangeCopier.h"

#include "app/bridges/DeviceRecordEncoder.h"
#include "app/bridges/GloveFrameMessage.h"
#include "app/bridges/HandFrameMessage.h"
#include "app/bridges/Msk1Codec.h"
#include "app/bridges/HandFrameCodec.h"
#include "app/bridges/Rkv4Codec.h"
#include "app/core/TakeLoader.h"
#include "app/foundation/Errors.h"
#include "app/tracking/CameraImageSubscriber.h"

namespace appweave {
namespace {

using RkvFramePtr = std::shared_ptr<rokoko::RkvFrame>;

std::span<const std::uint8_t> EncodeRkv(const RkvFramePtr& frame) {
  thread_local std::vector<std::uint8_t> buffer;
  // The conversion to a pointer to const shares the frame and does not copy it.
  buffer = Rkv4Codec::Encode(std::shared_ptr<const rokoko::RkvFrame>(frame));
  return buffer;
}

std::span<const std::uint8_t> EncodeImage(const CameraImageFrame& frame) {
  thread_local std::string buffer;
  buffer.clear();
  frame.SerializeToString(&buffer);
  return {reinterpret_cast<const std::uint8_t*>(buffer.data()), buffer.size()};
}

// The parser reports malformed bytes by returning false; this turns that into an exception, so a
// half-filled image never reaches the copy.
CameraImageFrame DecodeImage(std::span<const std::uint8_t> bytes) {
  CameraImageFrame frame;
  if (!frame.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    throw InvalidDataError("Camera image record: malformed message");
  }
  return frame;
}

}  // namespace

std::string DeviceStoreRangeCopier::CopyRange(const Workspace& workspace, std::int32_t fileIndex,
                                              const std::string& relativePath, float start, float end,
                                              const std::string& outputFolder, RangeRule rule) {
  using TakeLoader::ExtractRangeIn;
  using TakeLoader::IndexPair;
  switch (fileIndex) {
    // The item is itself a shared pointer here, so the key is read through it; in the other cases
    // the item is the message.
    case 2:
      return ExtractRangeIn<RkvFramePtr>(
                 workspace, relativePath, &Rkv4Codec::Decode,
                 [](const IndexPair<RkvFramePtr>& p) { return static_cast<double>(p.Item->Scene.Time); }, &EncodeRkv,
                 start, end, outputFolder, rule)
          ->Path();
    // Each pair of message type and Encode function instantiates its own encoder with its own
    // thread buffer, so glove and hand records do not overwrite each other's bytes.
    case 3:
      return ExtractRangeIn<GloveFrameMessage>(
                 workspace, relativePath, &Msk1Codec::Decode,
                 [](const IndexPair<GloveFrameMessage>& p) { return static_cast<double>(p.Item.Stamp); },
                 MakeDeviceRecordEncoder<GloveFrameMessage, &Msk1Codec::Encode>(), start, end, outputFolder, rule)
          ->Path();
    case 4:
      return ExtractRangeIn<HandFrameMessage>(
                 workspace, relativePath, &HandFrameCodec::Decode,
                 [](const IndexPair<HandFrameMessage>& p) { return p.Item.Time; }, MakeDeviceRecordEncoder<HandFrameMessage, &HandFrameCodec::Encode>(), start, end,
                 outputFolder, rule)
          ->Path();
    // Images are keyed by their frame id, widened to double, where the other stores use a time
    // member of the message.
    case 5:
      return ExtractRangeIn<CameraImageFrame>(
                 workspace, relativePath, &DecodeImage,
                 [](const IndexPair<CameraImageFrame>& p) { return static_cast<double>(p.Item.frame_id()); },
                 &EncodeImage, start, end, outputFolder, rule)
          ->Path();
    // An index such as 1 or 6 ends here before any store is touched.
    default:
      throw InvalidDataError("Store range copy: no device store at data file " + std::to_string(fileIndex));
  }
}

}  // namespace appweave
