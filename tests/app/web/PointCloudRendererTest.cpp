// The scenes' point-cloud component: its start, the capacity that grows by powers of two and
// never shrinks, refused messages that leave the previous points, the release of its buffers, and
// a small render that shows the points where the camera sees them.
#include "app/web/PointCloudRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/web/PointCloudShader.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/SceneManager.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave {
namespace {

// Decoded coordinates come from a float division, so they are compared to within a micrometre
// instead of exactly.
constexpr float kTolMetres = 1e-6f;

// Points one metre apart along x, each with its own x, so that a point stored at the wrong index
// does not compare equal. Row(0) is an empty list.
std::vector<engine::Vector3> Row(std::size_t n) {
  std::vector<engine::Vector3> points;
  for (std::size_t i = 0; i < n; ++i) points.emplace_back(static_cast<float>(i), 0.5f, -1.0f);
  return points;
}

// A message of records (x, y, z) in service units with the unread bytes set.
link::PointCloudFrame Message(const std::vector<std::array<std::int16_t, 3>>& records, float scale) {
  link::PointCloudFrame m;
  m.set_point_count(static_cast<std::uint32_t>(records.size()));
  m.set_scale(scale);
  std::string packed;
  for (const auto& r : records) {
    for (const std::int16_t v : r) {
      // Low byte first. The cast to uint16 makes the shift bring in zeros instead of copies of the
      // sign: -200 is 0xFF38 and is stored as 38 FF.
      packed.push_back(static_cast<char>(static_cast<std::uint16_t>(v) & 0xff));
      packed.push_back(static_cast<char>(static_cast<std::uint16_t>(v) >> 8));
    }
    // Fills the record up to 8 bytes. The values are not zero, so a decoder that mixed them into a
    // coordinate would give a visibly different point.
    packed += "\x7f\x7f";
  }
  m.set_packed_data(packed);
  return m;
}

class PointCloudRendererTest : public ::testing::Test {
 protected:
  // The order matters: the shader is registered before a material is created from its name, and
  // the material is assigned before the first frame, because the component takes its own copy of
  // it when it starts. The tests therefore begin with a started component.
  void SetUp() override {
    ResetEngine();
    PointCloudShader::Register();
    assigned = engine::Material::Create(std::string(PointCloudShader::kName));
    cloud = engine::GameObject::Create("PointCloud")->AddComponent<PointCloudRenderer>();
    cloud->Material = assigned;
    engine::PlayerLoop::RunFrame(0.02);  // starts the component
  }
  void TearDown() override { ResetEngine(); }

  // The engine keeps its scene, device and active render target in process-wide state. It is
  // cleared both before and after each test, so that no object or buffer passes from one test to
  // the next.
  static void ResetEngine() {
    engine::PlayerLoop::Reset();
    engine::SceneManager::Reset();
    engine::GraphicsDevice::Get().Reset();
    engine::GL::Reset();
    engine::RenderTexture::SetActive({});
  }

  int Capacity() const { return cloud->PointBuffer()->count(); }
  // The index counts 32-bit words, not buffer elements: the buffer is a single element of 16
  // bytes, which gives words 0 to 3. Word 1 holds the number of points to draw; the other three
  // keep their values whatever is uploaded.
  std::uint32_t Argument(int index) const { return cloud->ArgumentBuffer()->Read<std::uint32_t>(index); }
  engine::Vector3 Stored(int index) const { return cloud->PointBuffer()->Read<engine::Vector3>(index); }

  engine::Ref<engine::Material> assigned;
  engine::Ref<PointCloudRenderer> cloud;
};

// After the start cloud->Material is no longer the assigned material but a copy with the same
// shader, so property changes have to go through cloud->Material to reach the drawing. The
// one-point buffer means that the material has a buffer bound before any data has come.
TEST_F(PointCloudRendererTest, StartDrawsWithAPrivateCopyBoundToAOnePointBufferAndNoPoints) {
  ASSERT_TRUE(cloud->Material);
  EXPECT_NE(cloud->Material.get(), assigned.get());
  EXPECT_EQ(cloud->Material->shaderName(), PointCloudShader::kName);
  EXPECT_EQ(cloud->Material->GetBuffer(IPointCloudRenderer::kPointBufferProperty), cloud->PointBuffer());
  EXPECT_EQ(Capacity(), 1);
  // Three 4-byte floats for each point, with no padding between points.
  EXPECT_EQ(cloud->PointBuffer()->stride(), 12);
  EXPECT_EQ(cloud->ArgumentBuffer()->type(), engine::ComputeBufferType::IndirectArguments);
  EXPECT_EQ(cloud->ArgumentBuffer()->count(), 1);
  EXPECT_EQ(cloud->ArgumentBuffer()->stride(), 16);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(Argument(i), i == 0 ? 6u : 0u) << i;
  EXPECT_EQ(cloud->FindPass(IPointCloudRenderer::kDrawPass), 0);
}

TEST_F(PointCloudRendererTest, CapacityGrowsToPowersOfTwoAndNeverShrinks) {
  struct Step {
    std::size_t points;
    int capacity;
    bool newBuffer;
  };
  // The steps build on each other, since each one starts from the capacity the previous one left.
  // 5 points round up to 8, 8 fit exactly, 9 need 16, and 3 or even 0 points keep the 16.
  const Step steps[] = {{1, 1, false}, {5, 8, true}, {8, 8, false}, {9, 16, true}, {3, 16, false}, {0, 16, false}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.points);
    // Holding the old reference keeps the buffer object alive after the component has replaced it,
    // so that its release can still be checked below.
    const auto before = cloud->PointBuffer();
    const std::vector<engine::Vector3> points = Row(s.points);
    cloud->EnsureBufferCapacity(points);
    EXPECT_EQ(Capacity(), s.capacity);
    EXPECT_EQ(cloud->PointBuffer() != before, s.newBuffer);
    // A replaced buffer is released and the material reads the new one.
    EXPECT_EQ(before->IsValid(), !s.newBuffer);
    EXPECT_EQ(cloud->Material->GetBuffer(IPointCloudRenderer::kPointBufferProperty), cloud->PointBuffer());
    EXPECT_EQ(Argument(0), 6u);
    // The draw count follows the points uploaded, not the capacity: after the step with 3 points
    // the buffer has room for 16 and 3 are drawn.
    EXPECT_EQ(Argument(1), s.points);
    EXPECT_EQ(Argument(2), 0u);
    EXPECT_EQ(Argument(3), 0u);
    for (std::size_t i = 0; i < s.points; ++i) EXPECT_EQ(Stored(static_cast<int>(i)), points[i]);
  }
}

TEST_F(PointCloudRendererTest, MessagesAreDecodedAndAShortOneLeavesThePreviousPoints) {
  // Divided by the scale of 100 and with x mirrored, the first record (100, -200, 300) becomes
  // (-1, -2, 3). The two points also bring the capacity to 2, which the refused messages below
  // must leave alone.
  cloud->SetPoints(Message({{100, -200, 300}, {-50, 0, 25}}, 100.0f));
  ASSERT_EQ(Argument(1), 2u);
  const engine::Vector3 first = Stored(0);
  EXPECT_NEAR(first.x, -1.0f, kTolMetres);
  EXPECT_NEAR(first.y, -2.0f, kTolMetres);
  EXPECT_NEAR(first.z, 3.0f, kTolMetres);

  struct Case {
    const char* name;
    std::uint32_t count;
    std::size_t bytes;
  };
  // A record takes 8 bytes, so 3 points need 24 and 23 are refused; four billion points would need
  // 32 GB and come with 24 bytes.
  const Case refused[] = {{"one byte short", 3, 23}, {"four billion points", 4'000'000'000u, 24}};
  for (const Case& c : refused) {
    SCOPED_TRACE(c.name);
    const auto buffer = cloud->PointBuffer();
    link::PointCloudFrame message;
    message.set_point_count(c.count);
    message.set_scale(1.0f);
    message.set_packed_data(std::string(c.bytes, '\x05'));
    // A new capture for each case, so the single error counted below belongs to this message
    // alone.
    engine::LogCapture log;
    cloud->SetPoints(message);
    EXPECT_EQ(log.Count(engine::LogType::Error), 1u);
    // A refusal is decided before anything is written: the buffer object, its capacity, the draw
    // count and the stored points all stay as the last good message left them.
    EXPECT_EQ(cloud->PointBuffer(), buffer);
    EXPECT_EQ(Capacity(), 2);
    EXPECT_EQ(Argument(1), 2u);
    EXPECT_EQ(Stored(0), first);
  }
}

TEST_F(PointCloudRendererTest, DestroyReleasesBothBuffers) {
  // Both references are taken first, because the component that hands them out is gone after the
  // destroy call.
  const auto points = cloud->PointBuffer();
  const auto arguments = cloud->ArgumentBuffer();
  engine::Object::DestroyImmediate(cloud->gameObject());
  EXPECT_FALSE(points->IsValid());
  EXPECT_FALSE(arguments->IsValid());
}

// The object is inactive and no frame runs after the component is added, so its start has not
// happened. The upload itself has to create both buffers, with the same rounding as later: 5
// points give room for 8.
TEST_F(PointCloudRendererTest, AnUploadBeforeTheComponentStartsHasBuffersToGoTo) {
  const auto hidden = engine::GameObject::Create("Hidden");
  hidden->SetActive(false);
  const auto waiting = hidden->AddComponent<PointCloudRenderer>();
  waiting->EnsureBufferCapacity(Row(5));
  EXPECT_EQ(waiting->PointBuffer()->count(), 8);
  EXPECT_EQ(waiting->ArgumentBuffer()->Read<std::uint32_t>(1), 5u);
}

// An orthographic camera 10 m behind the origin looking along +z, 2 m of view height on 32 x 32
// pixels (16 pixels a metre), and points 0.1 m to each side: each point covers the pixels around
// the one its centre projects to, and nothing 4 pixels away.
TEST_F(PointCloudRendererTest, PointsAreDrawnWhereTheCameraSeesThemAndOnlyTheCurrentCount) {
  const auto cameraObject = engine::GameObject::Create("Camera");
  cameraObject->transform()->SetPosition(engine::Vector3(0.0f, 0.0f, -10.0f));
  const auto camera = cameraObject->AddComponent<engine::Camera>();
  camera->SetTargetTexture(engine::RenderTexture::Create(32, 32, 24));
  camera->SetOrthographic(true);
  camera->SetOrthographicSize(1.0f);
  // Each render begins by wiping the target to the background colour. The last check depends on
  // this, as red pixels of the first render would otherwise still be there in the second.
  camera->SetClearFlags(engine::CameraClearFlags::SolidColor);
  camera->SetBackgroundColor(engine::Color(0.0f, 0.0f, 0.0f, 1.0f));
  // 0.1 m is 1.6 pixels at this scale, so a probe 4 pixels to the right falls outside the point.
  cloud->Material->SetFloat(PointCloudShader::kPointSizeProperty, 0.1f);
  cloud->Material->SetColor(engine::Color(1.0f, 0.0f, 0.0f, 1.0f));
  // The object sits 0.25 m right of the origin; service x is mirrored.
  cloud->transform()->SetPosition(engine::Vector3(0.25f, 0.0f, 0.0f));
  cloud->SetPoints(Message({{50, 50, 0}, {-25, -50, 100}, {0, 0, 0}}, 100.0f));
  // The expected places: (50, 50, 0) is divided by 100 and mirrored to (-0.5, 0.5, 0), and the
  // object's 0.25 m shift moves it to (-0.25, 0.5, 0).
  const std::vector<engine::Vector3> world = {{-0.25f, 0.5f, 0.0f}, {0.5f, -0.5f, 1.0f}, {0.25f, 0.0f, 0.0f}};

  // Tells whether the pixel under a world point, moved dx pixels sideways, is pure red. The colour
  // buffer is read row by row, 32 pixels to a row, with rows counted in the direction of screen y.
  const auto lit = [&](const engine::Vector3& p, float dx) {
    const engine::Vector3 s = camera->WorldToScreenPoint(p);
    const int x = static_cast<int>(std::floor(s.x + dx));
    const int y = static_cast<int>(std::floor(s.y));
    const engine::Color32 c = camera->targetTexture()->colorBuffer()[y * 32 + x];
    return c.r == 255 && c.g == 0;
  };
  camera->Render();
  for (const engine::Vector3& p : world) {
    EXPECT_TRUE(lit(p, 0.0f)) << p.x << ", " << p.y;
    EXPECT_FALSE(lit(p, 4.0f)) << p.x << ", " << p.y;
  }

  // Two points now: the third stays in the buffer but is no longer drawn.
  cloud->SetPoints(Message({{50, 50, 0}, {-25, -50, 100}}, 100.0f));
  camera->Render();
  EXPECT_TRUE(lit(world[0], 0.0f));
  EXPECT_TRUE(lit(world[1], 0.0f));
  EXPECT_FALSE(lit(world[2], 0.0f));
}

}  // namespace
}  // namespace appweave
