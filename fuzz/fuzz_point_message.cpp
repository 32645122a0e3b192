// Entry point for the point-cloud component's message reader: the input is parsed as a
// PointCloudFrame, decoded and handed to a point-cloud component. A message is accepted exactly
// when its packed data holds 8 bytes for every announced point, each point equal to its int16
// record over the scale with x mirrored; the component then draws exactly those points from a
// power-of-two buffer that holds them, and a refused message leaves its points and arguments.
#include <bit>
#include <cstdint>
#include <string>

#include "app/web/PointCloudRenderer.h"
#include "app/web/PointMessageDecoder.h"
#include "fuzz/FuzzSupport.h"
#include "platform/engine/core/GameObject.h"

using fuzz_support::Int16At;
using fuzz_support::Require;
using fuzz_support::SameFloat;

namespace {

// One component for the whole run, never started: uploads reach its buffers all the same.
appweave::PointCloudRenderer& Renderer() {
  static const engine::Ref<appweave::PointCloudRenderer> renderer =
      engine::GameObject::Create("PointCloud")->AddComponent<appweave::PointCloudRenderer>();
  return *renderer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  appweave::link::PointCloudFrame message;
  if (!message.ParseFromArray(data, static_cast<int>(size))) return 0;
  const std::string& packed = message.packed_data();
  const std::uint64_t count = message.point_count();
  const bool fits = count * appweave::kPointRecordBytes <= packed.size();

  const auto points = appweave::DecodePointMessage(message);
  Require(points.has_value() == fits, "acceptance differs from the byte check");
  if (points) {
    Require(points->size() == count, "point count differs");
    const float scale = message.scale();
    for (std::size_t i = 0; i < points->size(); ++i) {
      const engine::Vector3& p = (*points)[i];
      Require(SameFloat(p.x, -Int16At(packed, 8 * i) / scale) && SameFloat(p.y, Int16At(packed, 8 * i + 2) / scale) &&
                  SameFloat(p.z, Int16At(packed, 8 * i + 4) / scale),
              "point value differs");
    }
  }

  appweave::PointCloudRenderer& renderer = Renderer();
  const std::uint32_t before = renderer.ArgumentBuffer() ? renderer.ArgumentBuffer()->Read<std::uint32_t>(1) : 0;
  renderer.SetPoints(message);
  const std::uint32_t drawn = renderer.ArgumentBuffer()->Read<std::uint32_t>(1);
  Require(drawn == (fits ? count : before), "drawn count differs");
  const auto capacity = static_cast<std::uint64_t>(renderer.PointBuffer()->count());
  Require(std::has_single_bit(capacity) && capacity >= drawn, "capacity is not a power of two that holds the points");
  Require(renderer.ArgumentBuffer()->Read<std::uint32_t>(0) == 6, "vertices per point differ");
  return 0;
}
