/*
 * Keeps a buffer's elements as zero-initialised plain bytes, with checks on size and on each read.
 * Writing and releasing bump the scene revision; reading does not.
 */
#include "platform/engine/render/ComputeBuffer.h"

#include <stdexcept>
#include <string>

#include "platform/engine/core/SceneRevision.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/render/TextureLimits.h"

namespace engine {

ComputeBuffer::ComputeBuffer(int count, int stride, ComputeBufferType type)
    : count_(count), stride_(stride), type_(type) {
  // Must precede the casts to size_t below, where a negative value would become a huge one.
  if (count <= 0 || stride <= 0) {
    throw ArgumentException("ComputeBuffer: count and stride must be positive (" + std::to_string(count) + ", " +
                            std::to_string(stride) + ")");
  }
  internal::CheckBufferSize(count, stride, "ComputeBuffer");
  data_.assign(static_cast<size_t>(count) * static_cast<size_t>(stride), 0);
}

void ComputeBuffer::Release() {
  SceneRevision::Bump();
  // Swapping with an empty vector gives the memory back; clear() could keep the capacity.
  std::vector<uint8_t>().swap(data_);
  valid_ = false;
}

void ComputeBuffer::SetBytes(const uint8_t* bytes, size_t size) {
  SceneRevision::Bump();
  if (!valid_) throw ArgumentException("ComputeBuffer.SetData: the buffer was released");
  if (size > data_.size()) {
    throw ArgumentException("ComputeBuffer.SetData: " + std::to_string(size) + " bytes exceed the buffer's " +
                            std::to_string(data_.size()));
  }
  // Shorter data leaves the rest of the buffer as it was. Size 0 may come with a null pointer,
  // which memcpy must not get.
  if (size > 0) std::memcpy(data_.data(), bytes, size);
}

const uint8_t* ComputeBuffer::At(int64_t index, size_t size) const {
  // The index counts in units of the type read, not of the stride: in a 16-byte buffer, 4-byte
  // element 3 covers bytes 12 to 15 and element 4 throws.
  const int64_t offset = index * static_cast<int64_t>(size);
  if (index < 0 || offset + static_cast<int64_t>(size) > static_cast<int64_t>(data_.size())) {
    throw std::out_of_range("ComputeBuffer: element " + std::to_string(index) + " is outside the buffer");
  }
  return data_.data() + offset;
}

}  // namespace engine
