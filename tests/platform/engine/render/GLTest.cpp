/*
 * Checks immediate-mode drawing, the call log, procedural draws and the size limits of compute
 * buffers. Each GLTest starts with a cleared 16 x 16 target bound and identity matrices, so -1 to
 * 1 spans the target and one pixel is 0.125 wide. Tests then count lit pixels or logged errors.
 * The call log is static state, so a test that turns it on turns it off again.
 */
#include "platform/engine/render/GL.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/render/ComputeBuffer.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/Shader.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace engine {
namespace {

class GLTest : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = RenderTexture::Create(16, 16, 24);
    Graphics::SetRenderTarget(target_);
    GL::Clear(true, true, Color(0, 0, 0, 1));
    GL::LoadIdentity();
    GL::LoadProjectionMatrix(Matrix4x4::identity);
  }
  // Alpha is left out because the clear to opaque black already sets it everywhere; only a colour
  // channel marks a drawn pixel.
  int Lit() const {
    int n = 0;
    for (const Color32& c : test_support::Pixels(target_)) n += c.r != 0 || c.g != 0 || c.b != 0;
    return n;
  }
  test_support::RenderScope scope_;
  Ref<RenderTexture> target_;
};

TEST_F(GLTest, UnmatchedBeginIsLoggedAndIgnoredAndAStrayEndDoesNothing) {
  LogCapture log;
  // The second argument keeps drawing on while calls are recorded; with false, as in the call log
  // test, they are recorded only.
  GL::SetCallLog(true, true);
  GL::End();  // nothing open: nothing to end, no message, but recorded as called
  EXPECT_EQ(log.Count(LogType::Error), 0u);
  ASSERT_EQ(GL::callLog().size(), 1u);
  EXPECT_EQ(GL::callLog()[0].kind, GLCall::Kind::End);
  EXPECT_EQ(GL::callLog()[0].mode, 0);
  GL::SetCallLog(false);
  GL::Begin(GL::QUADS);
  GL::Begin(GL::LINES);  // ignored: the quad batch stays open
  GL::Vertex3(-1, -1, 0), GL::Vertex3(-1, 1, 0), GL::Vertex3(1, 1, 0), GL::Vertex3(1, -1, 0);
  GL::End();
  EXPECT_EQ(log.Count(LogType::Error), 1u);
  EXPECT_EQ(Lit(), 256);
  GL::End();  // already ended: ignored, the quads stay drawn once
  EXPECT_EQ(Lit(), 256);
  GL::Begin(3);  // not a mode
  EXPECT_EQ(log.Count(LogType::Error), 2u);
  // Begin(3) opened no batch, so this End is a stray one and adds no third error.
  GL::End();
  EXPECT_EQ(log.Count(LogType::Error), 2u);
}

TEST_F(GLTest, EveryModeDrawsItsPrimitives) {
  struct Case {
    int mode;
    std::vector<Vector3> vertices;
    int lit;
  };
  // The height y = 0.0625 is the centre of row 8, so the first line lights 16 pixels. The triangle
  // covers half the square, and the 16 pixel centres its diagonal passes through are not drawn:
  // (256 - 16) / 2 = 120. The quad covers a quarter, 8 * 8 = 64.
  const std::vector<Case> cases = {
      {GL::LINES, {{-1, 0.0625f, 0}, {1, 0.0625f, 0}}, 16},
      {GL::LINE_STRIP, {{-1, 0.0625f, 0}, {0, 0.0625f, 0}, {0, -1, 0}}, 16},
      {GL::TRIANGLES, {{-1, -1, 0}, {-1, 1, 0}, {1, 1, 0}}, 120},
      {GL::TRIANGLE_STRIP, {{-1, -1, 0}, {-1, 1, 0}, {1, -1, 0}, {1, 1, 0}}, 256},
      {GL::QUADS, {{-1, -1, 0}, {-1, 0, 0}, {0, 0, 0}, {0, -1, 0}}, 64},
  };
  for (const Case& c : cases) {
    GL::Clear(true, true, Color(0, 0, 0, 1));
    GL::Begin(c.mode);
    GL::Color(Color(1, 1, 1, 1));
    for (const Vector3& v : c.vertices) GL::Vertex(v);
    GL::End();
    EXPECT_EQ(Lit(), c.lit) << "mode " << c.mode;
  }
}

TEST_F(GLTest, CallLogRecordsCallsWithOrWithoutDrawing) {
  GL::SetCallLog(true, false);
  Ref<Material> m = Material::Create(Shader::Find("Headless/UnlitColor"));
  m->SetName("Lines");
  ASSERT_TRUE(m->SetPass(0));
  // A pass the material lacks returns false and leaves no entry, so the seven entries are SetPass,
  // Begin, Color, two vertices, End and Clear.
  EXPECT_FALSE(m->SetPass(5));
  GL::Begin(GL::LINES);
  GL::Color(Color(1, 0, 0, 1));
  GL::Vertex3(-1, 0, 0);
  GL::Vertex3(1, 0, 0);
  GL::End();
  // Carried out, this clear would turn the whole target green and Lit() would be 256.
  GL::Clear(false, true, Color(0, 1, 0, 1));
  const auto& log = GL::callLog();
  ASSERT_EQ(log.size(), 7u);
  EXPECT_EQ(log[0].kind, GLCall::Kind::SetPass);
  EXPECT_EQ(log[0].name, "Lines");
  EXPECT_EQ(log[1].kind, GLCall::Kind::Begin);
  EXPECT_EQ(log[1].mode, GL::LINES);
  EXPECT_EQ(log[2].kind, GLCall::Kind::Color);
  EXPECT_EQ(log[3].vertex, Vector3(-1, 0, 0));
  EXPECT_EQ(log[5].kind, GLCall::Kind::End);
  EXPECT_EQ(log[6].kind, GLCall::Kind::Clear);
  EXPECT_EQ(Lit(), 0);  // logged, not drawn
  GL::SetCallLog(false);
}

// A shader that places one small quad per instance from a buffer of points (x, y, z per
// element), as point clouds are drawn.
void PointVertex(const ShaderContext& c, const ShaderVertex& in, raster::ClipVertex& out) {
  const auto buffer = c.material->GetBuffer("_Points");
  const Vector3 p = buffer->Read<Vector3>(in.instanceId);
  // Two clockwise triangles that form a square. The vertex id must stay within 0 to 5, which the
  // draw's vertex count of 6 ensures.
  static const float corner[6][2] = {{-1, -1}, {-1, 1}, {1, 1}, {-1, -1}, {1, 1}, {1, -1}};
  const float s = 0.1f;
  const Vector3 q = p + Vector3(corner[in.vertexId][0] * s, corner[in.vertexId][1] * s, 0);
  out.position = c.objectToClip * Vector4(q.x, q.y, q.z, 1.0f);
  out.varyings[0] = 1, out.varyings[1] = 1, out.varyings[2] = 1, out.varyings[3] = 1;
}

TEST_F(GLTest, ProceduralAndIndirectDrawsReadTheMaterialsBuffers) {
  ShaderPass pass;
  pass.name = "Points";
  pass.state.cull = {0, {}};
  pass.vertex = PointVertex;
  pass.fragment = [](const void*, const float* v, float* rgba) { rgba[0] = v[0], rgba[1] = v[1], rgba[2] = v[2], rgba[3] = 1; };
  // Has to match the four varyings that PointVertex writes.
  pass.varyingCount = 4;
  Shader::Register(Ref<Shader>(std::make_shared<Shader>("Test/PointCloud", std::vector<ShaderPass>{pass},
                                                        std::vector<ShaderProperty>{{"_Points", ShaderProperty::Kind::Buffer, 0, {}}})));
  Ref<Material> m = Material::Create(Shader::Find("Test/PointCloud"));
  EXPECT_TRUE(m->HasProperty("_Points"));
  auto points = ComputeBuffer::Create(2, 12);
  points->SetData(std::vector<Vector3>{{-0.5f, -0.5f, 0}, {0.5f, 0.5f, 0}});
  m->SetBuffer("_Points", points);
  auto args = ComputeBuffer::Create(1, 16, ComputeBufferType::IndirectArguments);
  // Six vertices per instance, two instances and both start offsets zero, so each point in the
  // buffer becomes one square.
  args->SetData(std::vector<uint32_t>{6, 2, 0, 0});
  Graphics::DrawProceduralIndirect(*m, 0, Matrix4x4::identity, MeshTopology::Triangles, *args);
  // A square centred on -0.5 spans pixels 3.2 to 4.8, which holds the two pixel centres 3.5 and
  // 4.5 in each direction.
  EXPECT_EQ(Lit(), 2 * 4);  // two 0.2 × 0.2 squares of a 16 × 16 target: 2 × 2 pixels each
  LogCapture log;
  // Four 4-byte arguments read from byte 4 would end at byte 20 of a 16-byte buffer. This is
  // logged, while the bad instance count below throws.
  Graphics::DrawProceduralIndirect(*m, 0, Matrix4x4::identity, MeshTopology::Triangles, *args, 4);
  EXPECT_EQ(log.Count(LogType::Error), 1u);
  args->SetData(std::vector<uint32_t>{6, 0xFFFFFFFFu, 0, 0});
  EXPECT_THROW(Graphics::DrawProceduralIndirect(*m, 0, Matrix4x4::identity, MeshTopology::Triangles, *args),
               ArgumentException);
}

TEST(ComputeBufferTest, SizesAreCheckedBeforeAllocating) {
  EXPECT_THROW(ComputeBuffer(0, 4), ArgumentException);
  EXPECT_THROW(ComputeBuffer(4, -1), ArgumentException);
  // The product is 2^32, which would wrap to 0 in 32 bits, so the size has to be worked out in a
  // wider type to be refused.
  EXPECT_THROW(ComputeBuffer(1 << 28, 16), ArgumentException);  // 4 GiB
  ComputeBuffer b(2, 4);
  EXPECT_THROW(b.SetData(std::vector<uint32_t>{1, 2, 3}), ArgumentException);
  EXPECT_THROW(b.Read<uint32_t>(2), std::out_of_range);
  b.Release();
  EXPECT_FALSE(b.IsValid());
}

}  // namespace
}  // namespace engine
