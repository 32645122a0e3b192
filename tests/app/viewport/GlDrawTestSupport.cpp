/*
 * A fixture test starts and ends by putting the engine's global state and the kit's record back to
 * the same beginning, because both outlive a single test. In between, the GL call log is on, so
 * the code under test leaves a list of calls to compare. The readers walk that one shared log from
 * its last clearing and turn it into text, points, matrices or a number; none of them changes it,
 * so a test can use several on the same calls.
 */
#include "tests/app/viewport/GlDrawTestSupport.h"

#include <filesystem>

#include "app/viewport/gldraw/GlDrawBatch.h"
#include "app/viewport/gldraw/GlDrawState.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/Transform.h"
#include "platform/engine/gui/GUI.h"
#include "platform/engine/gui/GUIPass.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/RenderTexture.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace appweave::test_support {

using engine::GLCall;

void ResetEngineAndKit() {
  engine::GUIPass::Uninstall();
  engine::PlayerLoop::Reset();
  engine::GraphicsDevice::Get().Reset();
  engine::GL::Reset();
  engine::GUI::Reset();
  engine::RenderTexture::ReleaseUnusedTemporaries();
  engine::Application::SetIsPlaying(false);
  engine::Screen::SetResolution(1920, 1080);
  engine::Camera::SetCurrent(nullptr);
  // A fresh record: the next batch builds materials and geometry again.
  GlDrawState::Instance() = GlDrawState();
}

void GlDrawFixture::SetUp() {
  ResetEngineAndKit();
  // The camera is made after the reset, which sets the current camera to null. The log is cleared
  // last, so a test does not read calls made during setup.
  camera_ = MakeCamera(engine::Vector3(0.0f, 0.0f, -10.0f), true);
  engine::GL::SetCallLog(true, false);
  engine::GL::ClearCallLog();
}

void GlDrawFixture::TearDown() {
  engine::GL::SetCallLog(false);
  ResetEngineAndKit();
}

engine::Ref<engine::Camera> GlDrawFixture::MakeCamera(engine::Vector3 position, bool main) {
  const engine::Ref<engine::GameObject> go = engine::GameObject::Create(main ? "Main Camera" : "Camera");
  go->transform()->SetPosition(position);
  if (main) go->SetTag("MainCamera");
  return go->AddComponent<engine::Camera>();
}

void GlDrawInBatchFixture::SetUp() {
  GlDrawFixture::SetUp();
  GlDrawBegin();
  // Whatever opening the batch logged is dropped, so a trace starts with the test's own drawing.
  engine::GL::ClearCallLog();
}

void GlDrawInBatchFixture::TearDown() {
  // The batch is closed while its record is still in place; the base class then replaces that
  // record with a fresh one.
  GlDrawEnd();
  GlDrawFixture::TearDown();
}

void ExpectNear(engine::Vector3 got, engine::Vector3 want, float tolerance, const std::string& what) {
  EXPECT_NEAR(got.x, want.x, tolerance) << what;
  EXPECT_NEAR(got.y, want.y, tolerance) << what;
  EXPECT_NEAR(got.z, want.z, tolerance) << what;
}

std::string GlDrawFixture::Trace() {
  std::string out;
  for (const GLCall& c : engine::GL::callLog()) {
    // The space goes before every token but the first: a begin of mode 1, two vertices and an end
    // read "Begin:1 Vertex Vertex End".
    if (!out.empty()) out += ' ';
    switch (c.kind) {
      case GLCall::Kind::Begin: out += "Begin:" + std::to_string(c.mode); break;
      case GLCall::Kind::Vertex: out += "Vertex"; break;
      case GLCall::Kind::Color: out += "Color"; break;
      case GLCall::Kind::End: out += "End"; break;
      case GLCall::Kind::Clear: out += "Clear"; break;
      case GLCall::Kind::SetPass: out += "SetPass:" + c.name; break;
      case GLCall::Kind::DrawMeshNow: out += "DrawMesh:" + c.name; break;
      case GLCall::Kind::RenderTarget: out += "Target:" + c.name; break;
    }
  }
  return out;
}

std::vector<engine::Vector3> GlDrawFixture::Vertices() {
  std::vector<engine::Vector3> out;
  for (const GLCall& c : engine::GL::callLog()) {
    if (c.kind == GLCall::Kind::Vertex) out.push_back(c.vertex);
  }
  return out;
}

std::vector<engine::Matrix4x4> GlDrawFixture::MeshMatrices() {
  std::vector<engine::Matrix4x4> out;
  for (const GLCall& c : engine::GL::callLog()) {
    if (c.kind == GLCall::Kind::DrawMeshNow) out.push_back(c.matrix);
  }
  return out;
}

int GlDrawFixture::Count(GLCall::Kind kind) {
  int n = 0;
  for (const GLCall& c : engine::GL::callLog()) n += c.kind == kind ? 1 : 0;
  return n;
}

std::string OutputDir() {
  const std::filesystem::path dir(VIEWPORT_TEST_OUTPUT_DIR);
  // An existing folder is left as it is; a failure to create one throws, since no error code is
  // passed.
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace appweave::test_support
