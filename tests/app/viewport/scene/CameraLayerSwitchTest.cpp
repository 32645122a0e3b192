// The camera layer switch: its layer's bit in one camera's culling mask follows the switch's
// enabled-and-active state, and the mask's other bits stay as they were.
#include "app/viewport/scene/CameraLayerSwitch.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine/base/Debug.h"
#include "platform/engine/core/GameObject.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/render/RenderPipeline.h"

namespace appweave {
namespace {

using engine::Ref;

// The camera is shared by the whole test, while switches come and go. Both are handles to engine
// objects that are destroyed by hand, so a test that makes a further object has to destroy it too.
class CameraLayerSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::RenderPipeline::SetCameraRenderingEnabled(false);
    camera = engine::GameObject::Create("Camera")->AddComponent<engine::Camera>();
  }
  void TearDown() override {
    // The switch goes before the camera it refers to. The check covers a test that has already
    // destroyed its switch and cleared the handle.
    if (layerSwitch) engine::GameObject::DestroyImmediate(layerSwitch->gameObject());
    engine::GameObject::DestroyImmediate(camera->gameObject());
  }
  // A switch built on an inactive object and then activated, as a scene builds it.
  void MakeSwitch(std::int32_t layer, const Ref<engine::Camera>& target) {
    const auto object = engine::GameObject::Create("Switch");
    object->SetActive(false);
    layerSwitch = object->AddComponent<CameraLayerSwitch>();
    layerSwitch->camera = target;
    layerSwitch->layer = layer;
    // Camera and layer are set before this activation, so the first change to the mask already
    // uses them rather than the component's defaults.
    object->SetActive(true);
  }

  Ref<engine::Camera> camera;
  Ref<CameraLayerSwitch> layerSwitch;
};

TEST_F(CameraLayerSwitchTest, TheLayersBitFollowsTheSwitchAndTheOtherBitsStay) {
  const struct {
    // drawn is the mask expected while the switch is on, leftOut while it is off. Layer 10 is bit
    // 1 << 10 = 0x0400, so 0x0005 becomes 0x0405 and goes back. Starting from -1 the bit is
    // already set, yet switching off still clears it: the state from before the switch is not
    // restored.
    std::int32_t start, layer, drawn, leftOut;
    const char* what;
  } cases[] = {
      {0x0005, 10, 0x0405, 0x0005, "layer 10 beside layers 0 and 2"},
      {-1, 10, -1, ~0x0400, "every layer drawn at first"},
      {0x0000, 31, INT32_MIN, 0x0000, "the sign bit"},
      {0x0000, 0, 0x0001, 0x0000, "the default layer"},
      {0x0005, 32, 0x0005, 0x0005, "a layer past 31 changes nothing"},
      {0x0005, -1, 0x0005, 0x0005, "a negative layer changes nothing"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The mask is set before the switch exists, so nothing from the previous case carries over.
    camera->SetCullingMask(c.start);
    MakeSwitch(c.layer, camera);
    EXPECT_EQ(camera->cullingMask(), c.drawn) << "activated";
    layerSwitch->gameObject()->SetActive(false);
    EXPECT_EQ(camera->cullingMask(), c.leftOut) << "deactivated";
    layerSwitch->gameObject()->SetActive(true);
    EXPECT_EQ(camera->cullingMask(), c.drawn) << "activated again";
    // Here the object stays active and only the component is disabled; the bit must react to
    // either.
    layerSwitch->SetEnabled(false);
    EXPECT_EQ(camera->cullingMask(), c.leftOut) << "disabled";
    layerSwitch->SetEnabled(true);
    EXPECT_EQ(camera->cullingMask(), c.drawn) << "enabled again";
    // The switch is on at this point, so its destruction alone has to clear the bit.
    engine::GameObject::DestroyImmediate(layerSwitch->gameObject());
    layerSwitch = {};
    EXPECT_EQ(camera->cullingMask(), c.leftOut) << "destroyed";
  }
}

TEST_F(CameraLayerSwitchTest, WithoutACameraNothingHappensAndAnotherCameraKeepsItsMask) {
  const Ref<engine::Camera> other = engine::GameObject::Create("Other")->AddComponent<engine::Camera>();
  other->SetCullingMask(0x0005);
  camera->SetCullingMask(0x0005);
  // Nothing is logged either: a switch without a camera reaches no camera at all.
  std::vector<std::string> logged;
  // The sink writes to the local vector by reference, so the previous sink must be back before
  // this test returns.
  const engine::LogSink previous =
      engine::Debug::SetSink([&](engine::LogType, std::string_view message) { logged.emplace_back(message); });
  MakeSwitch(10, Ref<engine::Camera>());
  layerSwitch->gameObject()->SetActive(false);
  layerSwitch->gameObject()->SetActive(true);
  engine::Debug::SetSink(previous);
  EXPECT_EQ(camera->cullingMask(), 0x0005);
  // The streamed message is evaluated only when the expectation fails, so front() is never called
  // on an empty vector.
  EXPECT_TRUE(logged.empty()) << logged.front();
  engine::GameObject::DestroyImmediate(layerSwitch->gameObject());
  MakeSwitch(10, camera);
  EXPECT_EQ(camera->cullingMask(), 0x0405);
  EXPECT_EQ(other->cullingMask(), 0x0005);
  layerSwitch->gameObject()->SetActive(false);
  EXPECT_EQ(camera->cullingMask(), 0x0005);
  EXPECT_EQ(other->cullingMask(), 0x0005);
  // The fixture knows nothing of this second camera, so the test destroys it itself.
  engine::GameObject::DestroyImmediate(other->gameObject());
}

}  // namespace
}  // namespace appweave
