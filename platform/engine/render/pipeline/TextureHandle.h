#pragma once
// A texture of the render graph: imported (a handle on a texture that lives outside the frame) or
// made by the graph for one frame. A handle is valid only while the graph that gave it records or
// runs that frame; during a pass it stands for its RTHandle, as the engine's handles do.

#include <cstdint>

namespace engine {

class RTHandle;

// How a pass uses a texture.
enum class AccessFlags : int32_t {
  None = 0,
  Read = 1,
  Write = 2,
  ReadWrite = 3,
  Discard = 4,
  WriteAll = 6,  // write, the old contents not kept
};

constexpr bool HasFlag(AccessFlags flags, AccessFlags flag) {
  return (static_cast<int32_t>(flags) & static_cast<int32_t>(flag)) != 0;
}

class TextureHandle {
 public:
  TextureHandle() = default;
  static TextureHandle nullHandle() { return {}; }

  // True when it names a texture of the frame the graph is recording or running.
  bool IsValid() const;
  // The texture while the graph runs a pass that declared it (InvalidOperationException
  // otherwise, or before the texture exists).
  operator const RTHandle&() const;

  friend bool operator==(const TextureHandle&, const TextureHandle&) = default;

 private:
  friend class RenderGraph;
  TextureHandle(uint64_t frame, int index) : frame_(frame), index_(index) {}
  uint64_t frame_ = 0;
  int index_ = -1;
};

}  // namespace engine
