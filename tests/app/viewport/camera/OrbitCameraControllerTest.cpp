// The orbit camera against the engine's input: turning by near-plane mouse movement, zoom limits
// in both projections, panning that keeps the orbit, the pitch read from the camera, the height
// floor, the hover and UI tests, the presets and the reset.
#include "app/viewport/camera/OrbitCameraController.h"

#include <gtest/gtest.h>

#include <cmath>

#include "app/core/AppState.h"
#include "app/viewport/seams/PointerOverPanel.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/gui/EventSystem.h"
#include "platform/engine/gui/Graphic.h"
#include "platform/engine/gui/RectTransform.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/RenderPipeline.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "tests/platform/engine/render/RenderTestSupport.h"

namespace appweave {
namespace {

using engine::Input;
using engine::Ref;
using engine::Vector3;

// Angles are compared in degrees, positions and distances in metres.
constexpr float kTolDeg = 1e-3f;
constexpr float kTolM = 1e-4f;  // metres
// One pixel of a 1920 × 1080 screen on the near plane (0.3 m) of a 60° camera, in metres:
// 2 × 0.3 × tan 30° / 1080.
constexpr float kNearPixel = 2.0f * 0.3f * 0.57735027f / 1080.0f;

// Puts a camera 4 m behind a pivot at height 1 and drives the controller through whole player loop
// frames with injected input.
class OrbitCameraControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    // A copy of the shared settings, put back in TearDown, because some tests change OrbitSpeed or
    // ZoomSpeed for the whole process.
    settings = *AppState::Settings;
    const auto object = engine::GameObject::Create("Camera");
    camera = object->AddComponent<engine::Camera>();
    target = engine::GameObject::Create("Pivot");
    target->transform()->SetPosition(Vector3(0, 1, 0));
    object->transform()->SetPosition(Vector3(0, 1, -4));
    orbit = object->AddComponent<OrbitCameraController>();
    orbit->target = target;
    orbit->pivotHeight = 1.0f;
    // Placed before the first frame, so that later movements are measured from (960, 540).
    Mouse(960, 540);
    Frame();  // the start pose: yaw 0, pitch 0, distance 4
  }
  void TearDown() override {
    *AppState::Settings = settings;
    // The installed panel test is global as well and would otherwise block input in the tests that
    // follow.
    PointerOverPanel::Install(nullptr);
  }

  // Screen y grows upwards: going from 540 to 440 moves the mouse down.
  static void Mouse(float x, float y) { Input::Source().SetMousePosition(Vector3(x, y, 0)); }
  static void Frame() { engine::PlayerLoop::RunFrame(0.02); }
  // A button stays down over the following frames until it is released here.
  static void Button(int button, bool down) { Input::Source().SetMouseButton(button, down); }
  Vector3 CameraPosition() const { return orbit->transform()->position(); }
  // Measured from the two transforms, so it can confirm the controller's own distance field
  // independently.
  float PivotDistance() const { return (CameraPosition() - target->transform()->position()).magnitude(); }
  static void ExpectNear(Vector3 got, Vector3 want, const char* what) {
    EXPECT_NEAR(got.x, want.x, kTolM) << what;
    EXPECT_NEAR(got.y, want.y, kTolM) << what;
    EXPECT_NEAR(got.z, want.z, kTolM) << what;
  }

  // Declared first, so it is constructed before the references below and destroyed after them.
  engine::test_support::RenderScope scope_;
  AppSettings settings;
  Ref<engine::Camera> camera;
  Ref<engine::GameObject> target;
  Ref<OrbitCameraController> orbit;
};

// From (0, 1, -4) to (0, 1, 0) is 4 m straight along +z, which gives yaw 0 and pitch 0.
TEST_F(OrbitCameraControllerTest, StartReadsTheOrbitFromTheTransforms) {
  EXPECT_NEAR(orbit->distance, 4.0f, kTolM);
  EXPECT_NEAR(orbit->yaw, 0.0f, kTolDeg);
  EXPECT_NEAR(orbit->pitch, 0.0f, kTolDeg);
  ExpectNear(orbit->startCameraPosition, Vector3(0, 1, -4), "start camera");
  ExpectNear(orbit->startTargetPosition, Vector3(0, 1, 0), "start target");
}

TEST_F(OrbitCameraControllerTest, TheRightButtonTurnsByTheNearPlaneMovementAndKeepsLookingAtThePivot) {
  Button(1, true);
  Mouse(1060, 440);  // 100 px right, 100 px down
  Frame();
  // 100 near-plane pixels × OrbitSpeed 100: yaw +3.2075°, pitch +3.2075° (the mouse went down).
  EXPECT_NEAR(orbit->yaw, 100.0f * kNearPixel * 100.0f, kTolDeg);
  EXPECT_NEAR(orbit->pitch, 100.0f * kNearPixel * 100.0f, kTolDeg);
  // The orbit rule: pivot plus the rotation applied to (0, 0, -distance). With yaw and pitch 0
  // this is the start position (0, 1, -4).
  const Vector3 expected =
      Vector3(0, 1, 0) + engine::Quaternion::Euler(orbit->pitch, orbit->yaw, 0) * Vector3(0, 0, -4);
  ExpectNear(CameraPosition(), expected, "on the orbit");
  const Vector3 toPivot = (Vector3(0, 1, 0) - CameraPosition()).normalized();
  ExpectNear(orbit->transform()->forward(), toPivot, "looking at the pivot");

  // A mouse held still turns nothing.
  Frame();
  EXPECT_NEAR(orbit->yaw, 100.0f * kNearPixel * 100.0f, kTolDeg);
}

TEST_F(OrbitCameraControllerTest, PitchStopsAt89AndYawKeepsTheSignOfManyTurns) {
  AppState::Settings->OrbitSpeed = 2000.0f;  // 100 px = 64.15°
  const float step = 100.0f * kNearPixel * 2000.0f;
  // Moved with the button still up, so this frame only stores the position. The drag below then
  // measures 200 px from y = 100.
  Mouse(960, 100);
  Frame();
  Button(1, true);
  Mouse(960, 300);  // 200 px up: 128.3° downwards
  Frame();
  // Exact, because the clamp assigns the limit itself: -128.3° becomes -89°.
  EXPECT_EQ(orbit->pitch, -89.0f);
  float x = 960.0f;
  for (int i = 0; i < 9; ++i) {
    // The ninth step ends at x = 60, still inside the 1920 px wide view, where input counts.
    x -= 100.0f;
    Mouse(x, 300);
    Frame();
  }
  // Nine turns of -64.15° (-577.4°), kept within (-360, 360) with their sign: -217.4°.
  EXPECT_NEAR(orbit->yaw, std::fmod(-9.0f * step, 360.0f), 0.05f);
  // A wrap into 0 to 360 would give about 142.6° instead, the same direction but a different
  // number.
  EXPECT_LT(orbit->yaw, 0.0f);
  EXPECT_EQ(orbit->pitch, -89.0f);
}

TEST_F(OrbitCameraControllerTest, APitchReadFromTheCameraStaysUntilTheFirstTurn) {
  // A camera looking 30° up: Euler x 330.
  orbit->transform()->SetRotation(engine::Quaternion::Euler(330, 0, 0));
  // The pivot goes 4 m ahead along the view direction, so re-applying the orbit lands on the
  // camera's present position.
  target->transform()->SetPosition(CameraPosition() + orbit->transform()->forward() * 4.0f);
  // Needed after moving the transforms by hand; without it the next frame would place the camera
  // from the old yaw, pitch and distance.
  orbit->SyncOrbitState();
  EXPECT_NEAR(orbit->pitch, 330.0f, kTolDeg);
  Frame();
  Frame();
  EXPECT_NEAR(orbit->pitch, 330.0f, kTolDeg) << "zoom re-applies the orbit but keeps the angle";
  ExpectNear(CameraPosition(), Vector3(0, 1, -4), "the camera stays");
  // The mouse has not moved, so the turn itself adds 0°. Holding the button is enough to run the
  // clamp, which takes 330 down to 89.
  Button(1, true);
  Frame();
  EXPECT_EQ(orbit->pitch, 89.0f) << "clamped, not turned into -30";
}

TEST_F(OrbitCameraControllerTest, ZoomStaysBetweenTheNearPlaneAndTwentyMetres) {
  // One unit of scroll is one metre at the default zoom speed: 4 - 1.5 = 2.5. Scrolling up moves
  // closer.
  Input::Source().AddScroll(engine::Vector2(0, 1.5f));
  Frame();
  EXPECT_NEAR(orbit->distance, 2.5f, kTolM);
  EXPECT_NEAR(PivotDistance(), 2.5f, kTolM);
  // 2.5 - 100 would pass through the pivot; the distance stops at the camera's near plane instead.
  Input::Source().AddScroll(engine::Vector2(0, 100));
  Frame();
  EXPECT_NEAR(orbit->distance, 0.3f, kTolM) << "the near plane";
  Input::Source().AddScroll(engine::Vector2(0, -100));
  Frame();
  EXPECT_NEAR(orbit->distance, 20.0f, kTolM);

  // In orthographic projection the distance does not change the picture's scale, so the scroll
  // changes the orthographic size instead.
  orbit->SetOrthographic(true);
  camera->SetOrthographicSize(1.5f);
  AppState::Settings->ZoomSpeed = 0.5f;
  // One unit at speed 0.5: 1.5 - 0.5 = 1.0. The larger scrolls below run into the size's own
  // limits, 0.1 and 20.
  Input::Source().AddScroll(engine::Vector2(0, 1));
  Frame();
  EXPECT_NEAR(camera->orthographicSize(), 1.0f, kTolM);
  EXPECT_NEAR(orbit->distance, 20.0f, kTolM) << "orthographic zoom leaves the distance";
  Input::Source().AddScroll(engine::Vector2(0, 100));
  Frame();
  EXPECT_NEAR(camera->orthographicSize(), 0.1f, kTolM);
  Input::Source().AddScroll(engine::Vector2(0, -100));
  Frame();
  EXPECT_NEAR(camera->orthographicSize(), 20.0f, kTolM);
}

TEST_F(OrbitCameraControllerTest, PanMovesCameraAndPivotTogetherKeepingTheOrbit) {
  // Turns the camera first, so that its right axis differs from world x and a pan along the wrong
  // axis would show.
  Button(1, true);
  Mouse(1000, 500);
  Frame();
  // Released before the pan, or the same mouse movement would turn the orbit too.
  Button(1, false);
  const float yaw = orbit->yaw;
  const float pitch = orbit->pitch;
  const Vector3 pivot = target->transform()->position();
  const Vector3 start = CameraPosition();
  const Vector3 right = orbit->transform()->right();
  Button(2, true);
  Mouse(1100, 500);  // 100 px right: the world moves with the mouse, camera and pivot against it
  Frame();
  // 100 near-plane pixels are 0.032075 m; times the pan factor 10 this is 0.32075 m, against the
  // camera's right axis.
  const Vector3 delta = right * (-100.0f * kNearPixel * 10.0f);
  ExpectNear(CameraPosition(), start + delta, "camera");
  ExpectNear(target->transform()->position(), pivot + delta, "pivot");
  EXPECT_NEAR(orbit->yaw, yaw, kTolDeg);
  EXPECT_NEAR(orbit->pitch, pitch, kTolDeg);
  EXPECT_NEAR(orbit->distance, 4.0f, kTolM);
  EXPECT_NEAR(PivotDistance(), 4.0f, kTolM);
}

TEST_F(OrbitCameraControllerTest, FollowingASubjectMovesPivotAndCameraAlongTheFloorOnly) {
  // The hips at (2, 0.9, -1.5): the pivot goes from (0, 1, 0) to (2, 1, -1.5) (its height stays),
  // the camera by the same (2, 0, -1.5), from (0, 1, -4) to (2, 1, -5.5), still looking at it.
  orbit->FollowTarget(Vector3(2.0f, 0.9f, -1.5f));
  ExpectNear(target->transform()->position(), Vector3(2, 1, -1.5f), "pivot");
  ExpectNear(CameraPosition(), Vector3(2, 1, -5.5f), "camera");
  ExpectNear(orbit->transform()->forward(), Vector3(0, 0, 1), "looking along +z still");
  // Yaw, pitch and distance depend only on the offset between camera and pivot, which a shared
  // move leaves alone, so no SyncOrbitState is needed.
  EXPECT_NEAR(orbit->distance, 4.0f, kTolM);
  EXPECT_NEAR(orbit->yaw, 0.0f, kTolDeg);
  // A point that is not a number leaves the view where it was; without a target nothing moves.
  orbit->FollowTarget(Vector3(std::nanf(""), 0.0f, 0.0f));
  ExpectNear(CameraPosition(), Vector3(2, 1, -5.5f), "not a number");
  orbit->target = {};
  orbit->FollowTarget(Vector3(5, 0, 5));
  ExpectNear(CameraPosition(), Vector3(2, 1, -5.5f), "no target");
}

TEST_F(OrbitCameraControllerTest, WithoutATargetOnlyPanningMovesTheCamera) {
  orbit->target = {};
  Input::Source().AddScroll(engine::Vector2(0, 2));
  Button(1, true);
  // A move that would turn by 3.2075° if there were a pivot to turn around.
  Mouse(1060, 540);
  Frame();
  ExpectNear(CameraPosition(), Vector3(0, 1, -4), "no turn, no zoom");
  EXPECT_NEAR(orbit->distance, 4.0f, kTolM);
  EXPECT_NEAR(orbit->yaw, 0.0f, kTolDeg);
  Button(1, false);
  Button(2, true);
  // Back by 100 px. The camera moves to +x by 0.32075 m, which shows that the mouse position was
  // remembered at 1060 although nothing turned.
  Mouse(960, 540);
  Frame();
  ExpectNear(CameraPosition(), Vector3(100.0f * kNearPixel * 10.0f, 1, -4), "panned");
  ExpectNear(target->transform()->position(), Vector3(0, 1, 0), "the former pivot stays");
}

// The height floor is applied to the camera's position after the orbit is read or placed; the
// orbit values themselves stay as they were.
TEST_F(OrbitCameraControllerTest, TheCameraIsRaisedToTheMinimumHeightWithoutChangingTheOrbit) {
  target->transform()->SetPosition(Vector3(0, 0, 0));
  orbit->transform()->SetPosition(Vector3(0, -2, -4));
  orbit->transform()->LookAt(Vector3::zero);
  orbit->SyncOrbitState();
  EXPECT_NEAR(CameraPosition().y, 0.1f, kTolM);
  const float distance = orbit->distance;
  // Taken from the position before the raise: sqrt(2² + 4²) = 4.472. Measured after the raise it
  // would be about 4.001, and the orbit would shrink.
  EXPECT_NEAR(distance, std::sqrt(20.0f), kTolM);
  Frame();
  EXPECT_NEAR(CameraPosition().y, 0.1f, kTolM) << "re-placed on the orbit, raised again";
  EXPECT_NEAR(orbit->distance, distance, kTolM);
}

TEST_F(OrbitCameraControllerTest, InputCountsOnlyInsideThePixelRectangleAndOffTheUi) {
  // Spans x from 100 to 300 and y from 50 to 150. The lower edges count as inside and the upper
  // ones as outside: (299, 149) is in, x = 300 and y = 150 are out.
  camera->SetPixelRect(engine::Rect(100, 50, 200, 100));
  struct Case {
    float x, y;
    bool inside;
  };
  for (const Case c : {Case{100, 50, true}, Case{299, 149, true}, Case{300, 100, false}, Case{200, 150, false},
                       Case{99, 100, false}}) {
    Mouse(c.x, c.y);
    // Publishes the new mouse position without running a whole frame, so only the hover test is
    // exercised.
    Input::Update();
    EXPECT_EQ(orbit->IsMouseOverView(), c.inside) << c.x << ", " << c.y;
  }

  // Outside: no zoom, but the mouse position is remembered.
  Mouse(300, 100);
  Input::Source().AddScroll(engine::Vector2(0, 1));
  Frame();
  EXPECT_NEAR(orbit->distance, 4.0f, kTolM);
  // Storing the position outside too keeps a later drag from starting with a jump from the last
  // point inside.
  EXPECT_EQ(orbit->lastMousePosition, Vector3(300, 100, 0));

  // Inside the rectangle again, so from here only the UI tests or the input switch can hold the
  // zoom back.
  Mouse(200, 100);
  PointerOverPanel::Install([] { return true; });
  Input::Source().AddScroll(engine::Vector2(0, 1));
  Frame();
  EXPECT_TRUE(OrbitCameraController::IsPointerOverUi());
  EXPECT_NEAR(orbit->distance, 4.0f, kTolM) << "over the panel";
  PointerOverPanel::Install(nullptr);

  // An element of the event system's canvas under the mouse counts too.
  engine::GameObject::Create("Events")->AddComponent<engine::EventSystem>();
  const auto element = engine::GameObject::Create("Button");
  // Covers x from 150 to 250 and y from 60 to 140, which includes the mouse at (200, 100).
  element->AddComponent<engine::RectTransform>()->SetRect(engine::Rect(150, 60, 100, 80));
  element->AddComponent<engine::Graphic>();
  Input::Source().AddScroll(engine::Vector2(0, 1));
  Frame();
  EXPECT_NEAR(orbit->distance, 4.0f, kTolM) << "over a UI element";
  orbit->inputEnabled = false;
  // The element goes, so that inputEnabled alone explains the blocked zoom.
  element->SetActive(false);
  Input::Source().AddScroll(engine::Vector2(0, 1));
  Frame();
  EXPECT_NEAR(orbit->distance, 4.0f, kTolM) << "input switched off";
  orbit->inputEnabled = true;
  // Scrolls made while input was blocked are not saved up: this single unit takes 4 to 3.
  Input::Source().AddScroll(engine::Vector2(0, 1));
  Frame();
  EXPECT_NEAR(orbit->distance, 3.0f, kTolM);
}

TEST_F(OrbitCameraControllerTest, PresetsPlaceTheCameraFiveMetresFromThePivotAtItsHeight) {
  struct Case {
    // A pointer to member function, so one loop can call each preset on the same controller.
    void (OrbitCameraController::*preset)();
    Vector3 position;
    Vector3 forward;
    float yaw;
    float pitch;
  };
  // Yaw follows from the orbit rule: at 270° the camera looks along -x and so stands at +x. The
  // top view reaches pitch 90, past the 89° limit, since that clamp belongs to turning by mouse.
  const Case cases[] = {
      {&OrbitCameraController::ViewPresetPlusX, {5, 1, 0}, {-1, 0, 0}, 270, 0},
      {&OrbitCameraController::ViewPresetMinusX, {-5, 1, 0}, {1, 0, 0}, 90, 0},
      {&OrbitCameraController::ViewPresetTop, {0, 6, 0}, {0, -1, 0}, 0, 90},
      {&OrbitCameraController::ViewPresetPlusZ, {0, 1, 5}, {0, 0, -1}, 180, 0},
      {&OrbitCameraController::ViewPresetMinusZ, {0, 1, -5}, {0, 0, 1}, 0, 0},
  };
  for (const Case& c : cases) {
    // Moved away before each preset, to show that the preset itself brings the pivot back to (0,
    // 1, 0).
    target->transform()->SetPosition(Vector3(3, 7, 3));
    (orbit.get()->*c.preset)();
    ExpectNear(target->transform()->position(), Vector3(0, 1, 0), "pivot");
    ExpectNear(CameraPosition(), c.position, "camera");
    ExpectNear(orbit->transform()->forward(), c.forward, "forward");
    EXPECT_NEAR(orbit->distance, 5.0f, kTolM);
    EXPECT_NEAR(orbit->yaw, c.yaw, kTolDeg);
    EXPECT_NEAR(orbit->pitch, c.pitch, kTolDeg);
  }
}

TEST_F(OrbitCameraControllerTest, OrthographicPresetAndResetView) {
  // A size other than 1.5, so the check below proves that the preset sets it.
  camera->SetOrthographicSize(7.0f);
  orbit->ViewPresetOrthographic();
  EXPECT_TRUE(orbit->IsOrthographic());
  EXPECT_FLOAT_EQ(camera->orthographicSize(), 1.5f);
  ExpectNear(CameraPosition(), Vector3(0, 1, 5), "seen from +z");

  target->transform()->SetPosition(Vector3(2, 2, 2));
  // Goes back to the camera and pivot positions recorded at the start, and from the orthographic
  // preset to perspective.
  orbit->ResetView();
  EXPECT_FALSE(orbit->IsOrthographic());
  ExpectNear(target->transform()->position(), Vector3(0, 1, 0), "pivot back");
  ExpectNear(CameraPosition(), Vector3(0, 1, -4), "camera back");
  EXPECT_NEAR(orbit->distance, 4.0f, kTolM);
  EXPECT_NEAR(orbit->yaw, 0.0f, kTolDeg);
  EXPECT_EQ(orbit->GetCamera(), camera);
}

}  // namespace
}  // namespace appweave
