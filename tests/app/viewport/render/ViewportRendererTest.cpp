/*
 * Checks a started view renderer from the outside: what it uploads, what it draws and where it
 * puts its camera. A test sets up AppState, the pose conversion or the near plane, calls into the
 * renderer, and then reads back the texture, the target's pixels, the camera or the materials.
 * DrawnAt does this for the projection by drawing a small cube and finding its pixels again.
 * Starting and deferred destruction both happen inside player loop frames, so the tests run frames
 * where they depend on either.
 */
#include "app/viewport/render/ViewportRenderer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/core/AppState.h"
#include "app/core/RendererCommandBuffer.h"
#include "app/core/ViewSceneParts.h"
#include "app/viewport/render/ViewportRenderShaders.h"
#include "app/viewport/render/ViewportRenderValues.h"
#include "app/viewport/seams/CameraRecordPose.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/SystemInfo.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Graphics.h"
#include "platform/engine/render/Material.h"
#include "platform/engine/render/MeshFilter.h"
#include "platform/engine/render/MeshRenderer.h"
#include "platform/engine/render/PrimitiveMeshes.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/app/viewport/render/ViewRenderTestSupport.h"

namespace appweave {
namespace {

using engine::Color32;
using engine::Matrix4x4;
using engine::Vector3;
using test_support::MakePicture;
using test_support::PixelFromTop;

const Color32 kBlack(0, 0, 0, 255);
const Color32 kRed(255, 0, 0, 255);
const Color32 kBlue(0, 0, 255, 255);
// The centroid is averaged over whole pixels of a cube that has some depth of its own, so it can't
// meet the pinhole formula exactly.
constexpr float kTolPixels = 1.0f;
constexpr float kTolMatrix = 1e-5f;

class ViewportRendererTest : public test_support::ViewRenderFixture {};

TEST_F(ViewportRendererTest, StartUpMakesTheReferenceTextureAndOwnMaterialCopies) {
  ASSERT_TRUE(renderer_->ImageTexture);
  EXPECT_EQ(renderer_->ImageTexture->width(), 1440);
  EXPECT_EQ(renderer_->ImageTexture->height(), 1080);
  EXPECT_EQ(renderer_->ImageTexture->format(), engine::TextureFormat::RGB24);
  EXPECT_EQ(renderer_->ImageTexture->wrapMode(), engine::TextureWrapMode::Clamp);
  EXPECT_EQ(renderer_->ImageTexture->filterMode(), engine::FilterMode::Bilinear);
  EXPECT_TRUE(renderer_->Camera);

  // The configured materials are replaced by copies of their own.
  const engine::Ref<engine::GameObject> object = engine::GameObject::Create("Other");
  object->AddComponent<engine::Camera>()->SetTargetTexture(engine::RenderTexture::Create(4, 4, 24));
  const engine::Ref<ViewportRenderer> other = object->AddComponent<ViewportRenderer>();
  const engine::Ref<engine::Material> overlay = ViewportRenderShaders::CreateOverlayMaterial();
  const engine::Ref<engine::Material> image = ViewportRenderShaders::CreateImageMaterial();
  other->OverlayMaterial = overlay;
  other->ImageMaterial = image;
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  // The handles are compared by identity here, and the shader names below show that the new
  // objects still are copies of the configured ones.
  EXPECT_NE(other->OverlayMaterial, overlay);
  EXPECT_NE(other->ImageMaterial, image);
  EXPECT_EQ(other->OverlayMaterial->shaderName(), overlay->shaderName());
  EXPECT_EQ(other->ImageMaterial->shaderName(), image->shaderName());

  // The handle is taken while the component still exists. It doesn't keep the texture alive: it
  // tests false once the texture has been destroyed, which is what the last check reads.
  const engine::Ref<engine::Texture2D> texture = other->ImageTexture;
  engine::Object::Destroy(object);
  // The object goes at the end of this frame; the texture it destroys then, at the end of the next.
  engine::PlayerLoop::RunFrames(2, 1.0 / 60.0);
  EXPECT_FALSE(texture) << "the component destroys its texture";
}

TEST_F(ViewportRendererTest, APictureOfAnotherSizeReinitialisesTheTextureOnlyThen) {
  const engine::Ref<engine::Texture2D> texture = renderer_->ImageTexture;
  // The marker is static and may already hold samples from earlier tests, so the count is compared
  // as a difference.
  const std::int64_t uploads = ViewportRenderer::UploadMarker().sampleCount();
  CameraImageItem picture = MakePicture(1920, 1200, kBlue);
  renderer_->RenderViews(&picture, nullptr, false, {});
  EXPECT_EQ(renderer_->ImageTexture, texture) << "the same texture, resized";
  EXPECT_EQ(texture->width(), 1920);
  EXPECT_EQ(texture->height(), 1200);
  // A second picture of that size is uploaded into the texture as it is.
  CameraImageItem next = MakePicture(1920, 1200, kRed);
  // The address of the pixel storage tells an upload in place from a reallocation inside the same
  // texture object, which comparing handles would miss.
  const auto before = texture->GetPixelData().data();
  renderer_->RenderViews(&next, nullptr, false, {});
  EXPECT_EQ(texture->GetPixelData().data(), before) << "no new pixel storage";
  // The storage stayed where it was, so the red pixel is what proves that the second picture was
  // really written into it.
  EXPECT_EQ(texture->GetPixel(0, 0), engine::Color(kRed));
  // Each upload is one sample of the profiler's marker; a frame without a picture adds none.
  renderer_->RenderViews(nullptr, nullptr, false, {});
  EXPECT_EQ(ViewportRenderer::UploadMarker().sampleCount(), uploads + 2);
}

TEST_F(ViewportRendererTest, ThePicturesTopLeftPixelIsTopLeftInThePngInBothDeviceSettings) {
  for (const bool uvStartsAtTop : {false, true}) {
    SCOPED_TRACE(uvStartsAtTop ? "rows from the top" : "rows from the bottom");
    engine::SystemInfo::SetGraphicsUVStartsAtTop(uvStartsAtTop);
    CameraImageItem picture = MakePicture(16, 12, kBlack);
    // Opposite corners get different colours. A picture drawn upside down would show black at both
    // ends of the PNG, and one turned by 180 degrees would swap red and blue.
    test_support::SetPicturePixel(picture, 0, 0, kRed);
    test_support::SetPicturePixel(picture, 15, 11, kBlue);
    renderer_->RenderViews(&picture, nullptr, false, {});
    const std::string path = test_support::RenderOutputDir() + "/top_left_" + (uvStartsAtTop ? "top" : "bottom") + ".png";
    Target()->WritePng(path);
    engine::test_support::PngImage png;
    ASSERT_TRUE(engine::test_support::ReadPng(path, png));
    ASSERT_EQ(png.width, 1440);
    // Each picture pixel covers 90 x 90 target pixels (1440 / 16 and 1080 / 12). The outermost
    // target pixel lies beyond the centre of the corner pixel, where clamping leaves its colour
    // unmixed, so an exact comparison holds.
    EXPECT_EQ(png.pixels.front(), kRed) << test_support::Describe(png.pixels.front());
    EXPECT_EQ(png.pixels.back(), kBlue) << test_support::Describe(png.pixels.back());
  }
}

TEST_F(ViewportRendererTest, GainAndOffsetComeFromTheApplicationState) {
  AppState::RenderParamA = 0.1f;  // offset
  AppState::RenderParamB = 0.5f;  // gain
  // One colour throughout keeps filtering out of the result. Blue starts at 0 to show the order of
  // the steps: the offset added after the gain gives 25.5, while adding it first would give 25.5 x
  // 0.5 = 12.75.
  CameraImageItem picture = MakePicture(4, 4, Color32(200, 100, 0, 255));
  renderer_->RenderViews(&picture, nullptr, false, {});
  // 200 x 0.5 + 25.5 = 125.5, 100 x 0.5 + 25.5 = 75.5, 0 + 25.5 (one step of rounding each way).
  EXPECT_TRUE(test_support::Near(PixelFromTop(Target(), 700, 500), Color32(126, 76, 26, 255), 1))
      << test_support::Describe(PixelFromTop(Target(), 700, 500));
}

TEST_F(ViewportRendererTest, WithoutPictureOrFrameTheViewIsOpaqueBlackAndTheDrawStepsRun) {
  // Dirties the target with a colour and an alpha that both differ from opaque black; a target
  // that happened to start black would hide a missing clear.
  std::fill_n(Target()->colorBuffer(), 1440 * 1080, Color32(9, 9, 9, 0));
  int calls = 0;
  bool castsToBoth = false;
  const DrawStep steps[] = {[&](ICommandBuffer& commands) {
    ++calls;
    // The pointer form of dynamic_cast gives null on a mismatch, so a wrong buffer type shows up
    // as a failed expectation and not as an exception thrown through RenderViews.
    castsToBoth = dynamic_cast<RendererCommandBuffer*>(&commands) != nullptr &&
                  dynamic_cast<RecordedCommandBuffer*>(&commands) != nullptr;
  }};
  renderer_->RenderViews(nullptr, nullptr, false, steps);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(castsToBoth) << "the live characters' and the point cloud's steps both reach it";
  // The step above draws nothing, so the whole target has to hold the clear colour, alpha
  // included.
  for (const Color32 c : engine::test_support::Pixels(Target())) ASSERT_EQ(c, kBlack);
}

TEST_F(ViewportRendererTest, RefusedPicturesLeaveTheTextureAsItWas) {
  CameraImageItem first = MakePicture(8, 8, kRed);
  renderer_->RenderViews(&first, nullptr, false, {});
  struct Case {
    const char* what;
    std::int32_t width, height;
    std::size_t bytes;
  };
  // The sizes are chosen to get past a careless length check. The short buffer has 191 of the 192
  // bytes it needs; a zero width needs none; 8 x -2 x 3 = -48 is less than 64 when compared as
  // signed; and 65536 x 65536 is 2^32, which wraps to 0 in 32 bits and would make 300 bytes look
  // like enough.
  const Case cases[] = {{"short buffer", 8, 8, 8 * 8 * 3 - 1},
                        {"zero width", 0, 8, 64},
                        {"negative height", 8, -2, 64},
                        {"past the intake's cap", 8193, 8192, 300},
                        {"product wraps 32 bits", 65536, 65536, 300}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CameraImageItem bad;
    bad.DecodedImage.Width = c.width;
    bad.DecodedImage.Height = c.height;
    // The bytes are 77, which no channel of kRed has, so data that reached the texture before the
    // refusal would show in the pixel check below.
    bad.DecodedImage.Buffer = std::make_shared<std::vector<std::uint8_t>>(c.bytes, 77);
    EXPECT_THROW(renderer_->RenderViews(&bad, nullptr, false, {}), std::out_of_range);
    EXPECT_EQ(renderer_->ImageTexture->width(), 8);
    EXPECT_EQ(renderer_->ImageTexture->GetPixel(3, 3), engine::Color(kRed));
  }
  CameraImageItem empty;  // no buffer at all
  empty.DecodedImage.Width = 2;
  empty.DecodedImage.Height = 2;
  // A missing buffer is reported like a short one, as out_of_range, and not as the null reference
  // that a missing target or material gives.
  EXPECT_THROW(renderer_->RenderViews(&empty, nullptr, false, {}), std::out_of_range);
}

TEST_F(ViewportRendererTest, MissingCameraTargetOrMaterialIsANullReference) {
  renderer_->Camera->SetTargetTexture({});
  EXPECT_THROW(renderer_->RenderViews(nullptr, nullptr, false, {}), engine::NullReferenceException);
  // The fixture's renderer has just lost its target and would throw for that reason, so the
  // material case needs a second renderer with a target of its own.
  const engine::Ref<ViewportRenderer> other = MakeRenderer();
  // MakeRenderer has already run the first frame, so this clears the renderer's own copy and not
  // the configured material.
  other->ImageMaterial = {};
  CameraImageItem picture = MakePicture(2, 2, kRed);
  EXPECT_THROW(other->RenderViews(&picture, nullptr, false, {}), engine::NullReferenceException);
}

// A view hides its renderer before the renderer's first frame: a target set then is kept and
// fitted once the renderer starts.
TEST_F(ViewportRendererTest, ATargetSetBeforeTheRendererStartsIsFittedAtItsStart) {
  const engine::Ref<engine::GameObject> object = engine::GameObject::Create("Hidden");
  object->AddComponent<engine::Camera>()->SetTargetTexture(engine::RenderTexture::Create(4, 4, 24));
  const engine::Ref<ViewportRenderer> hidden = object->AddComponent<ViewportRenderer>();
  hidden->OverlayMaterial = ViewportRenderShaders::CreateOverlayMaterial();
  hidden->ImageMaterial = ViewportRenderShaders::CreateImageMaterial();
  // Deactivated before any frame has run, so the frame below passes the component over and it
  // remains unstarted.
  object->SetActive(false);
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  EXPECT_FALSE(hidden->Camera);
  // The renderer has no camera yet, so there is no far plane to set; the call has to keep the
  // points and must not fail on the empty handle.
  EXPECT_NO_THROW(hidden->SetTarget({Vector3(0, 0, 1), Vector3(1, 2, 10)}));
  // The camera is reached through the object because the renderer's own Camera handle is still
  // empty.
  object->GetComponent<engine::Camera>()->SetNearClipPlane(0.3f);
  object->SetActive(true);
  engine::PlayerLoop::RunFrame(1.0 / 60.0);
  ASSERT_TRUE(hidden->Camera);
  EXPECT_FLOAT_EQ(hidden->Camera->farClipPlane(), 4.0f);  // the deepest point, capped
}

TEST_F(ViewportRendererTest, TheFarPlaneFollowsTheDeepestTargetPoint) {
  renderer_->Camera->SetNearClipPlane(0.3f);
  struct Case {
    std::vector<Vector3> points;
    float far;
  };
  // A deepest point at 10 is held to 4.0, one at 0.5 is raised to 0.8, and 2.5 passes unchanged.
  // The case giving 2.5 has to stay last, because the empty list after the loop is expected to
  // leave that value.
  const Case cases[] = {{{{0, 0, 1}, {1, 2, 10}}, 4.0f}, {{{0, 0, 0.5f}, {0, 0, -3}}, 0.8f}, {{{0, 1, 2.5f}}, 2.5f}};
  for (const Case& c : cases) {
    renderer_->SetTarget(c.points);
    EXPECT_FLOAT_EQ(renderer_->Camera->farClipPlane(), c.far);
  }
  renderer_->SetTarget({});  // no points: the plane stays
  EXPECT_FLOAT_EQ(renderer_->Camera->farClipPlane(), 2.5f);
  // The depth is taken in the renderer's own space.
  renderer_->transform()->SetPosition(Vector3(0, 0, 1));
  // World z 3 less the renderer's z 1 leaves 2; a depth taken in world space would give 3.
  renderer_->SetTarget({{0, 0, 3}});
  EXPECT_FLOAT_EQ(renderer_->Camera->farClipPlane(), 2.0f);
}

TEST_F(ViewportRendererTest, ACentredCalibrationGivesACentredFrustum) {
  // cx = 720, cy = 540, fx = fy = 1000, near 0.3: l = -0.216, r = 0.216, b = -0.162, t = 0.162.
  CameraIntrinsicsEndpoint record;
  // First holds cx, cy, fx, fy in that order. The left edge is -cx x near / fx = -720 x 0.3 / 1000
  // = -0.216, and the top edge is cy x near / fy = 540 x 0.3 / 1000 = 0.162.
  record.First = {720.0f, 540.0f, 1000.0f, 1000.0f};
  // The expected edges scale with the near plane, so it is set before the projection is built from
  // it.
  renderer_->Camera->SetNearClipPlane(0.3f);
  renderer_->PlaceRenderCamera(record, Matrix4x4::identity);
  const Matrix4x4 p = renderer_->Camera->projectionMatrix();
  const Matrix4x4 want = Matrix4x4::Frustum(-0.216f, 0.216f, -0.162f, 0.162f, 0.3f, renderer_->Camera->farClipPlane());
  for (int r = 0; r < 4; ++r) {
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(p(r, c), want(r, c), kTolMatrix) << r << ", " << c;
  }
  // These terms are written out so that the test doesn't rest on Matrix4x4::Frustum alone: 2 x
  // near / (r - l) = 0.6 / 0.432, about 1.389, and 2 x near / (t - b) = 0.6 / 0.324, about 1.852.
  // The third is (r + l) / (r - l), which is 0 for a centred frustum.
  EXPECT_NEAR(p(0, 0), 0.6f / 0.432f, kTolMatrix);
  EXPECT_NEAR(p(1, 1), 0.6f / 0.324f, kTolMatrix);
  EXPECT_NEAR(p(0, 2), 0.0f, kTolMatrix);
}

// Draws a 2 cm red cube at world point p into the view through a draw step; returns the centroid
// of the red pixels, counted from the top-left corner.
engine::Vector2 DrawnAt(const engine::Ref<ViewportRenderer>& renderer, Vector3 p) {
  const engine::Ref<engine::GameObject> cube = engine::GameObject::Create("Cube");
  cube->AddComponent<engine::MeshFilter>()->SetSharedMesh(engine::PrimitiveMeshes::Get(engine::PrimitiveType::Cube));
  const auto material = engine::Material::Create("Headless/UnlitColor");
  material->SetColor(engine::Color(1, 0, 0, 1));
  const engine::Ref<engine::Renderer> meshRenderer = cube->AddComponent<engine::MeshRenderer>();
  meshRenderer->SetSharedMaterials({material});
  cube->transform()->SetPosition(p);
  cube->transform()->SetLocalScale(Vector3(0.02f, 0.02f, 0.02f));
  const DrawStep steps[] = {[&](ICommandBuffer& commands) {
    // The reference form of dynamic_cast throws std::bad_cast when the buffer is of another type,
    // so a cube that can't be drawn doesn't pass unnoticed.
    dynamic_cast<RendererCommandBuffer&>(commands).DrawRenderer(meshRenderer, material, 0, 0);
  }};
  renderer->RenderViews(nullptr, nullptr, false, steps);
  // Destroyed at once because no frame runs between two calls to carry out a deferred Destroy. The
  // drawn pixels stay in the target and are read below.
  engine::Object::DestroyImmediate(cube);
  const engine::Ref<engine::RenderTexture> target = renderer->Camera->targetTexture();
  double sx = 0, sy = 0;
  int count = 0;
  for (int y = 0; y < target->height(); ++y) {
    for (int x = 0; x < target->width(); ++x) {
      // The background is black and the cube is pure red, so half of the red range separates the
      // two.
      if (PixelFromTop(target, x, y).r < 128) continue;
      // Half a pixel is added because a pixel's centre lies there: a cube covering columns 10 to
      // 12 has its centroid at 11.5, not 11.
      sx += x + 0.5, sy += y + 0.5, ++count;
    }
  }
  // With no red pixel there is nothing to divide by. The returned point lies outside the target,
  // so it can't pass for a real position in the caller's comparison.
  if (count == 0) return {-1.0f, -1.0f};
  return {static_cast<float>(sx / count), static_cast<float>(sy / count)};
}

TEST_F(ViewportRendererTest, ACalibratedPointLandsOnItsPinholePixelInBothDeviceSettings) {
  // An off-centre calibration, so that a flipped principal-point term shows.
  CameraIntrinsicsEndpoint record;
  // The target's centre is (720, 540). Mirroring the principal point about it would give (790,
  // 580), which is 140 and 80 pixels off and far beyond the tolerance.
  record.First = {650.0f, 500.0f, 900.0f, 950.0f};
  const Vector3 points[] = {{0.2f, -0.1f, 2.0f}, {-0.3f, 0.25f, 1.5f}, {0.0f, 0.0f, 3.0f}};
  for (const bool uvStartsAtTop : {false, true}) {
    engine::SystemInfo::SetGraphicsUVStartsAtTop(uvStartsAtTop);
    // Placed again inside the loop, so that the projection is built under the device setting being
    // tested.
    renderer_->PlaceRenderCamera(record, Matrix4x4::identity);
    for (const Vector3& p : points) {
      SCOPED_TRACE(testing::Message() << (uvStartsAtTop ? "top rows " : "bottom rows ") << p.x << ", " << p.y << ", " << p.z);
      const engine::Vector2 got = DrawnAt(renderer_, p);
      // For (0.2, -0.1, 2) this expects x = 650 + 900 x 0.1 = 740 and y = 500 + 950 x 0.05 =
      // 547.5. The y term is subtracted because world y points up while rows are counted
      // downwards. The point on the axis lands on the principal point itself.
      EXPECT_NEAR(got.x, 650.0f + 900.0f * p.x / p.z, kTolPixels);
      EXPECT_NEAR(got.y, 500.0f - 950.0f * p.y / p.z, kTolPixels);
    }
  }
}

TEST_F(ViewportRendererTest, TheRecordsPoseAndTheSceneTransformPlaceTheCamera) {
  // The record's pose (a fake conversion) and the scene transform: the camera sits at
  // inverse(P x inverse(S)) applied to the origin = S x inverse(P) x origin.
  const Matrix4x4 pose = Matrix4x4::Translate(Vector3(0.0f, -1.5f, 2.0f));
  // The pose is captured by value because the installed function stays in place until TearDown
  // replaces it, when this local is already gone.
  CameraRecordPose::Install([pose](const CameraIntrinsicsEndpoint&) { return pose; });
  const Matrix4x4 scene = Matrix4x4::Translate(Vector3(1.0f, 0.0f, 0.0f));
  CameraIntrinsicsEndpoint record;
  renderer_->PlaceRenderCamera(record, scene);
  const Vector3 at = renderer_->Camera->transform()->position();
  // inverse(P) takes the origin to (0, 1.5, -2), and S then adds 1 to x. Using S where its inverse
  // belongs would put x at -1.
  EXPECT_NEAR(at.x, 1.0f, kTolMatrix);
  EXPECT_NEAR(at.y, 1.5f, kTolMatrix);
  EXPECT_NEAR(at.z, -2.0f, kTolMatrix);
}

TEST_F(ViewportRendererTest, ProjectionMaterialsGetTheWorldToCameraMatrixAndTheIntrinsics) {
  const Matrix4x4 pose = Matrix4x4::TRS(Vector3(0.5f, 0.0f, -1.0f), engine::Quaternion::Euler(0, 30, 0), Vector3::one);
  CameraRecordPose::Install([pose](const CameraIntrinsicsEndpoint&) { return pose; });
  const Matrix4x4 scene = Matrix4x4::Translate(Vector3(0.0f, 2.0f, 0.0f));
  CameraIntrinsicsEndpoint record;
  record.First = {700.0f, 530.0f, 980.0f, 990.0f};
  const engine::Ref<engine::Material> materials[] = {engine::Material::Create("A"), engine::Material::Create("B")};
  renderer_->SetProjectionMaterial(record, materials, scene);
  // A world point goes through the inverse scene transform first and the pose second. The
  // translation comes to (0.5, -2, -1); without the inverse its y would be +2.
  const Matrix4x4 want = pose * scene.inverse();
  for (const auto& material : materials) {
    const Matrix4x4 got = material->GetMatrix(ViewportRenderValues::kWorldToCameraProperty);
    // The index walks the 16 entries row by row: i = 6 is row 1, column 2.
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got(i / 4, i % 4), want(i / 4, i % 4), kTolMatrix);
    // The focal lengths are the last two values of First and the principal point its first two, so
    // a mix-up of the pairs fails here.
    EXPECT_EQ(material->GetVector(ViewportRenderValues::kFocalLengthProperty), engine::Vector4(980, 990, 0, 0));
    EXPECT_EQ(material->GetVector(ViewportRenderValues::kPrincipalPointProperty), engine::Vector4(700, 530, 0, 0));
    EXPECT_EQ(material->GetVector(ViewportRenderValues::kImageSizeProperty), engine::Vector4(1440, 1080, 0, 0));
  }
  const engine::Ref<engine::Material> missing[] = {engine::Ref<engine::Material>()};
  EXPECT_THROW(renderer_->SetProjectionMaterial(record, missing, scene), engine::NullReferenceException);
}

}  // namespace
}  // namespace appweave

namespace appweave {
namespace {

// The direct copy of the image shader's work against the shader itself, drawn through the
// rasteriser, for a picture scaled up in one direction and down in the other.
TEST_F(ViewportRendererTest, TheDirectPictureCopyMatchesTheImageShader) {
  constexpr int kTolByte = 2;
  // These values keep both paths clear of clamping: the brightest channel is 252 x 0.7 + 0.05 x
  // 255, about 189, and the darkest about 13. A difference can't be hidden by saturation.
  AppState::RenderParamA = 0.05f;
  AppState::RenderParamB = 0.7f;
  const engine::Ref<ViewportRenderer> view = MakeRenderer(100, 60);
  // 37 columns are stretched to 100 and 83 rows squeezed into 60, so neither direction maps pixels
  // one to one.
  CameraImageItem picture = MakePicture(37, 83, kBlack);
  for (int y = 0; y < 83; ++y) {
    for (int x = 0; x < 37; ++x) {
      // Red grows with x up to 36 x 7 = 252 and green with y up to 82 x 3 = 246, so both fit a
      // byte. Blue wraps at 256, which adds sharp jumps that show a sample taken from the wrong
      // place.
      test_support::SetPicturePixel(picture, x, y,
                                    Color32(static_cast<std::uint8_t>(x * 7), static_cast<std::uint8_t>(y * 3),
                                            static_cast<std::uint8_t>((x * y) % 256), 255));
    }
  }
  view->RenderViews(&picture, nullptr, false, {});
  const engine::Ref<engine::RenderTexture> reference = engine::RenderTexture::Create(100, 60, 0);
  // Uses the texture that RenderViews has just filled, so it has to come after that call.
  engine::Graphics::Blit(view->ImageTexture, reference, *view->ImageMaterial, 0);
  const std::vector<Color32> direct = engine::test_support::Pixels(view->Camera->targetTexture());
  const std::vector<Color32> shaded = engine::test_support::Pixels(reference);
  for (size_t i = 0; i < direct.size(); ++i) {
    ASSERT_TRUE(test_support::Near(direct[i], shaded[i], kTolByte))
        << i << ": " << test_support::Describe(direct[i]) << " vs " << test_support::Describe(shaded[i]);
    // Near leaves alpha out, so opacity is checked on its own.
    ASSERT_EQ(direct[i].a, 255);
  }
}

}  // namespace
}  // namespace appweave
