#pragma once
// A buffer of count elements of stride bytes that procedural and indirect draws read through a
// material (the engine's GPU buffer; here plain memory). Sizes are checked in 64-bit arithmetic
// against the 1 GiB cap before anything is allocated (ArgumentException, buffer unchanged).
// Main thread only.

#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <type_traits>
#include <vector>

namespace engine {

enum class ComputeBufferType : int32_t { Default = 0, Raw = 1, Append = 2, Counter = 4, Structured = 16, IndirectArguments = 256 };

class ComputeBuffer {
 public:
  ComputeBuffer(int count, int stride, ComputeBufferType type = ComputeBufferType::Default);
  static std::shared_ptr<ComputeBuffer> Create(int count, int stride,
                                               ComputeBufferType type = ComputeBufferType::Default) {
    return std::make_shared<ComputeBuffer>(count, stride, type);
  }

  int count() const { return count_; }
  int stride() const { return stride_; }
  ComputeBufferType type() const { return type_; }
  bool IsValid() const { return valid_; }
  // Frees the memory; the buffer is invalid afterwards (draws reading it draw nothing).
  void Release();

  // Copies elements into the buffer from its start. More bytes than the buffer holds, or an
  // element size that does not divide into whole elements of the stride, throws ArgumentException.
  template <class T>
    requires std::is_trivially_copyable_v<T>
  void SetData(std::span<const T> data) {
    SetBytes(reinterpret_cast<const uint8_t*>(data.data()), data.size_bytes());
  }
  template <class T>
    requires std::is_trivially_copyable_v<T>
  void SetData(const std::vector<T>& data) {
    SetData(std::span<const T>(data));
  }
  void SetBytes(const uint8_t* bytes, size_t size);

  // The element at index read as T; std::out_of_range when it does not fit inside the buffer.
  template <class T>
    requires std::is_trivially_copyable_v<T>
  T Read(int64_t index) const {
    T out;
    std::memcpy(&out, At(index, sizeof(T)), sizeof(T));
    return out;
  }
  std::span<const uint8_t> bytes() const { return data_; }

 private:
  const uint8_t* At(int64_t index, size_t size) const;

  int count_;
  int stride_;
  ComputeBufferType type_;
  bool valid_ = true;
  std::vector<uint8_t> data_;
};

}  // namespace engine
