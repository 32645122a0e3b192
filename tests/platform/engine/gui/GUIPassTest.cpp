/*
 * Follows a GUI texture from the draw call to the pixels on the screen. DrawTexture records a
 * command and also lists the texture for the current frame; the pass later draws that list into
 * the screen framebuffer and empties it. Some tests install the pass and run whole frames, so that
 * behaviours record from OnGUI, while others record directly and call DrawFrameTextures
 * themselves. Recorder, pass, GL state and framebuffer are shared statics, so the fixture resets
 * them before and after each test. The scale mode test checks only the rectangle arithmetic and
 * draws nothing.
 */
#include "platform/engine/gui/GUIPass.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/base/Screen.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/core/MonoBehaviour.h"
#include "platform/engine/gui/GUI.h"
#include "platform/engine/gui/GuiTextureShader.h"
#include "platform/engine/gui/ScaledTextureRects.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/GL.h"
#include "platform/engine/render/GraphicsDevice.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/render/ScreenFramebuffer.h"
#include "platform/engine/render/Texture2D.h"
#include "platform/engine/runtime/PlayerLoop.h"

namespace engine {
namespace {

// Width and height differ, so a mix-up of the axes would land on another pixel. The screen must
// stay large enough for the pixels the tests read, which reach x = 57 and y = 15.
constexpr int kScreenW = 100;
constexpr int kScreenH = 50;
constexpr float kTol = 1e-5f;

// Appends what it received to a shared trace.
class Tracer : public MonoBehaviour {
 public:
  std::vector<std::string>* trace = nullptr;
  std::string label;

 protected:
  void OnRenderObject() override { trace->push_back(label + ":render"); }
  void OnGUI() override { trace->push_back(label + ":gui"); }
};

// Draws one texture from its OnGUI.
class ImageDrawer : public MonoBehaviour {
 public:
  Ref<Texture2D> image;
  Rect where;

 protected:
  void OnGUI() override { GUI::DrawTexture(where, image); }
};

class GUIPassTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetAll(); }
  void TearDown() override { ResetAll(); }
  // Uninstalling the pass here means a test gets it in its frames only by calling Install. The
  // resolution is set before the clear, so the clear applies to the size that ScreenAtGui indexes
  // with. Opaque black is then the colour of an untouched pixel, which the tests compare against.
  static void ResetAll() {
    GUIPass::Uninstall();
    PlayerLoop::Reset();
    GraphicsDevice::Get().Reset();
    GL::Reset();
    GUI::Reset();
    Screen::SetResolution(kScreenW, kScreenH);
    GL::Clear(true, true, Color(0, 0, 0, 1));
  }

  // The screen pixel at GUI position (x, y) (top-left origin, y down), read at the pixel's centre.
  static Color32 ScreenAtGui(int x, int y) {
    const Ref<RenderTexture>& screen = ScreenFramebuffer::Get();
    // Row 0 of the buffer is the bottom one, so y is flipped: GUI (20, 6) is row 50 - 1 - 6 = 43
    // and index 43 * 100 + 20 = 4320. Nothing checks the range, so x must be within 0 to 99 and y
    // within 0 to 49.
    return screen->colorBuffer()[static_cast<size_t>((kScreenH - 1 - y) * kScreenW + x)];
  }

  // 4 × 4 image: the top two rows red, the bottom two blue (row 0 is the bottom).
  static Ref<Texture2D> TopRedBottomBlue() {
    Ref<Texture2D> t = Texture2D::Create(4, 4);
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 4; ++x) t->SetPixel(x, y, y >= 2 ? Color(1, 0, 0, 1) : Color(0, 0, 1, 1));
    }
    // Point filtering keeps red and blue from mixing where they meet, and clamping keeps the
    // opposite edge from bleeding in, so the pixels can be compared exactly.
    t->SetFilterMode(FilterMode::Point);
    t->SetWrapMode(TextureWrapMode::Clamp);
    t->Apply();
    return t;
  }
};

TEST_F(GUIPassTest, OnGuiRunsOncePerFrameAfterEveryCameraAndOnlyOnActiveBehaviours) {
  std::vector<std::string> trace;
  const Ref<GameObject> cam = GameObject::Create("Camera");
  cam->AddComponent<Camera>();
  const Ref<Tracer> a = GameObject::Create("a")->AddComponent<Tracer>();
  // The tracer uses this pointer without a null check, so it must be set before the first frame
  // runs.
  a->trace = &trace, a->label = "a";
  const Ref<Tracer> b = GameObject::Create("b")->AddComponent<Tracer>();
  b->trace = &trace, b->label = "b";
  b->SetEnabled(false);
  GUIPass::Install();
  // A second registration would show up as a second "a:gui" in the trace.
  GUIPass::Install();  // once only
  PlayerLoop::RunFrame(0.1);
  // The disabled b adds nothing, neither from rendering nor from the GUI, and a's render entry
  // precedes its GUI entry.
  EXPECT_EQ(trace, (std::vector<std::string>{"a:render", "a:gui"}));
  GUIPass::Uninstall();
  trace.clear();
  PlayerLoop::RunFrame(0.1);
  // Rendering goes on without the pass while OnGUI falls silent, so it is the pass that calls
  // OnGUI.
  EXPECT_EQ(trace, (std::vector<std::string>{"a:render"}));
}

TEST_F(GUIPassTest, DrawTextureIsRecordedWithItsSettingsAndAMissingImageIsRefused) {
  const Ref<Texture2D> t = Texture2D::Create(2, 2);
  // The border width 3 and the radius 7 differ, so exchanging them would be noticed. The single
  // width is expected on all four sides of the recorded command.
  GUI::DrawTexture(Rect(1, 2, 3, 4), t, ScaleMode::ScaleToFit, false, 2.0f, Color(1, 0, 0, 0.5f), 3.0f, 7.0f);
  ASSERT_EQ(GUI::Commands().size(), 1u);
  const GuiDrawCommand& c = GUI::Commands()[0];
  EXPECT_EQ(c.kind, GuiDrawCommand::Kind::DrawTexture);
  EXPECT_EQ(c.position, Rect(1, 2, 3, 4));
  EXPECT_EQ(c.texture, t);
  EXPECT_EQ(c.scaleMode, ScaleMode::ScaleToFit);
  EXPECT_FALSE(c.alphaBlend);
  EXPECT_EQ(c.imageAspect, 2.0f);
  EXPECT_EQ(c.color, Color(1, 0, 0, 0.5f));
  EXPECT_EQ(c.borderWidths, Vector4(3, 3, 3, 3));
  EXPECT_EQ(c.borderRadius, 7.0f);
  EXPECT_EQ(GUI::FrameTextures().size(), 1u);

  LogCapture log;
  // A null image logs one warning and enters neither list; both counts below remain at the 1 left
  // by the first call.
  GUI::DrawTexture(Rect(0, 0, 1, 1), Ref<Texture2D>());
  EXPECT_EQ(log.Count(LogType::Warning), 1u);
  EXPECT_EQ(GUI::Commands().size(), 1u);
  EXPECT_EQ(GUI::FrameTextures().size(), 1u);
}

TEST_F(GUIPassTest, TexturesLandOnTheScreenFromTheTopLeftUprightAndAreDrawnOnce) {
  const Ref<ImageDrawer> drawer = GameObject::Create("drawer")->AddComponent<ImageDrawer>();
  drawer->image = TopRedBottomBlue();
  drawer->where = Rect(10, 5, 20, 10);  // GUI x 10..30, y 5..15
  GUIPass::Install();
  PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(ScreenAtGui(20, 6), Color32(255, 0, 0, 255));   // upper half: the image's top rows
  EXPECT_EQ(ScreenAtGui(20, 14), Color32(0, 0, 255, 255));  // lower half: its bottom rows
  EXPECT_EQ(ScreenAtGui(10, 5), Color32(255, 0, 0, 255));   // the rectangle's first pixel
  EXPECT_EQ(ScreenAtGui(29, 14), Color32(0, 0, 255, 255));  // and its last
  // These four probes sit one pixel beyond the left, right, top and bottom edges. They keep the
  // clear colour, so the rectangle covers x 10 to 29 and y 5 to 14, with its far edges excluded.
  EXPECT_EQ(ScreenAtGui(9, 5), Color32(0, 0, 0, 255));
  EXPECT_EQ(ScreenAtGui(30, 5), Color32(0, 0, 0, 255));
  EXPECT_EQ(ScreenAtGui(20, 4), Color32(0, 0, 0, 255));
  EXPECT_EQ(ScreenAtGui(20, 15), Color32(0, 0, 0, 255));
  EXPECT_TRUE(GUI::FrameTextures().empty());

  // Drawn in this pass only: the next frame's pass draws what that frame recorded.
  drawer->SetEnabled(false);
  // Wipes the first frame's pixels, so red at (20, 6) could only come from drawing the old command
  // a second time.
  GL::Clear(true, true, Color(0, 0, 0, 1));
  PlayerLoop::RunFrame(0.1);
  EXPECT_EQ(ScreenAtGui(20, 6), Color32(0, 0, 0, 255));
}

TEST_F(GUIPassTest, TintAlphaAndTheImagesOwnAlphaBlendUnlessBlendingIsOff) {
  Ref<Texture2D> half = Texture2D::Create(1, 1);
  half->SetPixel(0, 0, Color(1, 1, 1, 0.5f));
  half->Apply();
  // Blue replaces the fixture's black so that the share of the background in a blended pixel can
  // be measured.
  GL::Clear(true, true, Color(0, 0, 1, 1));
  // White at alpha 0.5 times the opaque red tint gives red at alpha 0.5. Over blue, that leaves
  // 0.5 * 255 = 127.5 in both red and blue, hence the tolerance of 1 for rounding.
  GUI::DrawTexture(Rect(0, 0, 10, 10), half, ScaleMode::StretchToFill, true, 0.0f, Color(1, 0, 0, 1), 0.0f, 0.0f);
  // Same image and tint with blending off: the alpha of 0.5 is not applied, and the pixel ends up
  // fully red and opaque.
  GUI::DrawTexture(Rect(20, 0, 10, 10), half, ScaleMode::StretchToFill, false, 0.0f, Color(1, 0, 0, 1), 0.0f, 0.0f);
  GUIPass::DrawFrameTextures();
  // Half red over blue, and opaque red.
  const Color32 blended = ScreenAtGui(5, 5);
  EXPECT_NEAR(blended.r, 128, 1);
  EXPECT_EQ(blended.g, 0);
  EXPECT_NEAR(blended.b, 127, 1);
  EXPECT_EQ(ScreenAtGui(25, 5), Color32(255, 0, 0, 255));
}

TEST_F(GUIPassTest, ARoundedCornerOrAFrameLeavesTheirPixelsAlone) {
  const Ref<Texture2D> white = Texture2D::whiteTexture();
  // A border width of 0 means a filled shape, as the white centre pixel below confirms; a positive
  // width draws only the frame.
  GUI::DrawTexture(Rect(0, 0, 20, 20), white, ScaleMode::StretchToFill, true, 0.0f, Color::white, 0.0f, 100.0f);
  GUI::DrawTexture(Rect(40, 0, 20, 20), white, ScaleMode::StretchToFill, true, 0.0f, Color::white, 3.0f, 0.0f);
  GUIPass::DrawFrameTextures();
  // The radius is limited to half the side: a disc of diameter 20.
  EXPECT_EQ(ScreenAtGui(0, 0), Color32(0, 0, 0, 255));
  // This pixel's centre is 7.5 from the disc's centre on both axes, about 10.6 away and so outside
  // the radius of 10. Pixel (0, 10) is about 9.5 away and therefore inside.
  EXPECT_EQ(ScreenAtGui(2, 2), Color32(0, 0, 0, 255));
  EXPECT_EQ(ScreenAtGui(10, 10), Color32(255, 255, 255, 255));
  EXPECT_EQ(ScreenAtGui(0, 10), Color32(255, 255, 255, 255));
  // A frame 3 pixels wide: its edge pixels drawn, its inside not.
  EXPECT_EQ(ScreenAtGui(40, 0), Color32(255, 255, 255, 255));
  EXPECT_EQ(ScreenAtGui(42, 10), Color32(255, 255, 255, 255));
  // The left edge covers x 40 to 42 and the right edge 57 to 59, so 43 is the first empty pixel
  // and 57 the first drawn one after the gap.
  EXPECT_EQ(ScreenAtGui(43, 10), Color32(0, 0, 0, 255));
  EXPECT_EQ(ScreenAtGui(50, 10), Color32(0, 0, 0, 255));
  EXPECT_EQ(ScreenAtGui(57, 10), Color32(255, 255, 255, 255));
}

TEST_F(GUIPassTest, ScaleModesFitTheImageAspect) {
  // The expected screen rectangle is in GUI pixels; the source rectangle is in fractions of the
  // image, with (0, 0, 1, 1) being all of it.
  struct Case {
    ScaleMode mode;
    float aspect;
    Rect screen;
    Rect source;
  };
  const Rect where(10, 20, 200, 100);  // aspect 2
  // Fitting aspect 1 is limited by the height: 100 by 100, centred at x = 10 + (200 - 100) / 2 =
  // 60. Fitting aspect 4 is limited by the width: 200 / 4 = 50 high, at y = 20 + 25 = 45. Cropping
  // keeps the screen rectangle and cuts the image: at aspect 1 and width 200 it would be 200 high,
  // so the middle half is shown, from 0.25.
  const std::vector<Case> cases = {
      {ScaleMode::StretchToFill, 1.0f, where, Rect(0, 0, 1, 1)},
      {ScaleMode::ScaleToFit, 1.0f, Rect(60, 20, 100, 100), Rect(0, 0, 1, 1)},
      {ScaleMode::ScaleToFit, 4.0f, Rect(10, 45, 200, 50), Rect(0, 0, 1, 1)},
      {ScaleMode::ScaleAndCrop, 1.0f, where, Rect(0, 0.25f, 1, 0.5f)},
      {ScaleMode::ScaleAndCrop, 4.0f, where, Rect(0.25f, 0, 0.5f, 1)},
      {ScaleMode::ScaleToFit, 0.0f, where, Rect(0, 0, 1, 1)},  // no aspect: stretched
  };
  for (const Case& c : cases) {
    const ScaledTextureRects r = CalculateScaledTextureRects(where, c.mode, c.aspect);
    // Flattened so that one loop compares both rectangles; in a failure message, #0 to #3 are the
    // screen values and #4 to #7 the source values.
    const float got[8] = {r.screen.x, r.screen.y, r.screen.width, r.screen.height,
                          r.source.x, r.source.y, r.source.width, r.source.height};
    const float want[8] = {c.screen.x, c.screen.y, c.screen.width, c.screen.height,
                           c.source.x, c.source.y, c.source.width, c.source.height};
    for (int i = 0; i < 8; ++i) {
      EXPECT_NEAR(got[i], want[i], kTol) << "mode " << static_cast<int>(c.mode) << " aspect " << c.aspect << " #" << i;
    }
  }
}

}  // namespace
}  // namespace engine
