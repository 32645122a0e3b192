#pragma once
// The drawing kit's test fixture: a fresh kit record and engine (scene, device, GL, GUI) on a
// 1920 × 1080 screen with a main camera at (0, 0, −10) looking along +z, and the GL call log on
// with drawing off. Helpers read the log as a compact trace ("End", "SetPass:GlDrawLine",
// "Begin:1", "Color", "Vertex", "DrawMesh:GlDrawDisc") or as its vertices.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/Ref.h"
#include "platform/engine/math/Matrix4x4.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GL.h"

namespace appweave::test_support {

class GlDrawFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The calls since the last ClearCallLog as tokens joined by spaces.
  static std::string Trace();
  // Every logged vertex, in order.
  static std::vector<engine::Vector3> Vertices();
  // The matrices of the logged mesh draws, in order.
  static std::vector<engine::Matrix4x4> MeshMatrices();
  // How many calls of a kind were logged.
  static int Count(engine::GLCall::Kind kind);
  // Information messages captured since SetUp.
  size_t InfoCount() const { return log_.Count(engine::LogType::Log); }

  // A camera object with the given position and rotation; tagged as the main camera on request.
  static engine::Ref<engine::Camera> MakeCamera(engine::Vector3 position, bool main);

  engine::Ref<engine::Camera> camera_;
  engine::LogCapture log_;
};

// The same with a batch open for the test (closed again afterwards) and the log cleared.
class GlDrawInBatchFixture : public GlDrawFixture {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// Component-wise closeness of two points.
void ExpectNear(engine::Vector3 got, engine::Vector3 want, float tolerance, const std::string& what);

// Resets the engine and the kit's record (between tests, and before pixel tests).
void ResetEngineAndKit();

// The folder the pixel tests write their PNG files into (made when missing).
std::string OutputDir();

}  // namespace appweave::test_support
