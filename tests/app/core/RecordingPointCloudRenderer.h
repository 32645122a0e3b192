// The application core's tests' point-cloud component: it keeps what the controllers hand it (the
// messages and the uploaded points) instead of drawing, and an argument buffer that holds
// {6, point count, 0, 0} like the real one.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "app/core/ViewSceneParts.h"

namespace appweave::test_support {

class RecordingPointCloudRenderer final : public IPointCloudRenderer {
 public:
  std::vector<link::PointCloudFrame> Messages;
  std::vector<engine::Vector3> Points;
  std::int32_t UploadCount = 0;

  void SetPoints(const link::PointCloudFrame& message) override { Messages.push_back(message); }
  void EnsureBufferCapacity(std::span<const engine::Vector3> points) override {
    Points.assign(points.begin(), points.end());
    const std::vector<std::uint32_t> arguments{6u, static_cast<std::uint32_t>(points.size()), 0u, 0u};
    arguments_->SetData(arguments);
    ++UploadCount;
  }
  std::shared_ptr<engine::ComputeBuffer> ArgumentBuffer() const override { return arguments_; }

 private:
  std::shared_ptr<engine::ComputeBuffer> arguments_ =
      engine::ComputeBuffer::Create(1, 16, engine::ComputeBufferType::IndirectArguments);
};

}  // namespace appweave::test_support
