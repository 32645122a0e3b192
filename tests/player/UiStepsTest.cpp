#include "player/UiSteps.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/base/Screen.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/input/KeyCode.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/TextField.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::player {
namespace {

namespace fs = std::filesystem;

// Width and height from a PNG's header; (0, 0) when the file is no PNG.
std::pair<int, int> PngSize(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::string bytes(24, '\0');
  if (!in.read(bytes.data(), 24) || bytes.substr(1, 3) != "PNG") return {0, 0};
  const auto be32 = [&](std::size_t at) {
    int v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = (v << 8) | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  return {be32(16), be32(20)};
}

void SetInline(engine::VisualElement& e, std::string_view css) {
  std::vector<std::string> images;
  const engine::StyleRule rule = engine::StyleSheetParser::ParseDeclarations(css, "inline", images);
  for (const auto& d : rule.declarations) e.style().Set(d.property, d.value);
}

class UiStepsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::PlayerLoop::Reset();
    char pattern[] = "/tmp/studio-ui-steps-XXXXXX";
    dir_ = mkdtemp(pattern);
  }
  void TearDown() override {
    engine::PlayerLoop::Reset();
    std::error_code ignored;
    fs::remove_all(dir_, ignored);
  }
  fs::path dir_;
};

TEST_F(UiStepsTest, InputReachesThePanelAfterAFrameAndScreenshotsDrawItsBoxes) {
  auto panel = std::make_unique<engine::Panel>();
  panel->SetScreenSize(200, 100);
  int clicks = 0;
  auto ok = std::make_shared<engine::VisualElement>();
  ok->RegisterCallback<engine::ClickEvent>([&](engine::ClickEvent&) { ++clicks; });
  ok->SetName("ok");
  SetInline(*ok, "height: 20px; width: 50px");
  auto name = std::make_shared<engine::TextField>();
  name->SetName("name");
  SetInline(*name, "height: 20px");
  panel->visualTree().Add(ok);
  panel->visualTree().Add(name);
  engine::PlayerLoop::RunFrame(0.016);

  ASSERT_TRUE(UiSteps::Click("ok", false));
  EXPECT_EQ(clicks, 0);  // events come with the next frame's UI step
  engine::PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(UiSteps::Click("missing", false));
  EXPECT_FALSE(UiSteps::Wheel("missing", 1.0));

  ASSERT_TRUE(UiSteps::Click("name", false));
  engine::PlayerLoop::RunFrame(0.016);
  UiSteps::Type("walk");
  engine::PlayerLoop::RunFrame(0.016);
  UiSteps::Key(static_cast<int>(engine::KeyCode::Backspace));
  engine::PlayerLoop::RunFrame(0.016);
  EXPECT_EQ(name->value(), "wal");

  // A drag between panel points: pressed on "ok" at (10, 5), released over "name" at (150, 30).
  engine::Vector3 down, up;
  ok->RegisterCallback<engine::PointerDownEvent>([&](engine::PointerDownEvent& e) { down = e.position; });
  name->RegisterCallback<engine::PointerUpEvent>([&](engine::PointerUpEvent& e) { up = e.position; });
  ASSERT_TRUE(UiSteps::Drag(10, 5, 150, 30));
  engine::PlayerLoop::RunFrame(0.016);
  constexpr float kTolPx = 0.01f;
  EXPECT_NEAR(down.x, 10.0f, kTolPx);
  EXPECT_NEAR(down.y, 5.0f, kTolPx);
  EXPECT_NEAR(up.x, 150.0f, kTolPx);
  EXPECT_NEAR(up.y, 30.0f, kTolPx);

  // Drag ends: a panel point, an element's centre, a point from an element's top-left; a pointer
  // moved a frame at a time is what per-frame polling reads.
  float x = 0.0f;
  float y = 0.0f;
  ASSERT_TRUE(UiSteps::PointerAt(DragEnd{"ok", false, 0, 0}, x, y));
  const engine::Vector2 centre = engine::UiScriptDriver::ScreenCentre(*panel, *ok);
  EXPECT_NEAR(x, centre.x, kTolPx);
  EXPECT_NEAR(y, centre.y, kTolPx);
  ASSERT_TRUE(UiSteps::PointerAt(DragEnd{"name", true, 7, 3}, x, y));
  const engine::Vector2 offset = panel->PanelToScreen(engine::Vector2(name->worldBound().x + 7, name->worldBound().y + 3));
  EXPECT_NEAR(x, offset.x, kTolPx);
  EXPECT_NEAR(y, offset.y, kTolPx);
  ASSERT_TRUE(UiSteps::PointerAt(DragEnd{"", false, 10, 5}, x, y));
  const engine::Vector2 point = panel->PanelToScreen(engine::Vector2(10, 5));
  EXPECT_NEAR(x, point.x, kTolPx);
  EXPECT_FALSE(UiSteps::PointerAt(DragEnd{"missing", false, 0, 0}, x, y));
  UiSteps::Pointer(20, 30, true);
  engine::PlayerLoop::RunFrame(0.016);
  EXPECT_TRUE(engine::Input::GetMouseButtonDown(0));
  UiSteps::Pointer(40, 30, true);
  engine::PlayerLoop::RunFrame(0.016);
  EXPECT_TRUE(engine::Input::GetMouseButton(0));
  EXPECT_FALSE(engine::Input::GetMouseButtonDown(0));
  EXPECT_NEAR(engine::Input::mousePosition().x, 40.0f, kTolPx);
  UiSteps::Pointer(40, 30, false);
  engine::PlayerLoop::RunFrame(0.016);
  EXPECT_TRUE(engine::Input::GetMouseButtonUp(0));
  UiSteps::Pointer(40, 30, true, 1);
  engine::PlayerLoop::RunFrame(0.016);
  EXPECT_TRUE(engine::Input::GetMouseButtonDown(1));
  EXPECT_FALSE(engine::Input::GetMouseButton(0));
  UiSteps::Pointer(40, 30, false, 1);
  engine::PlayerLoop::RunFrame(0.016);

  EXPECT_EQ(UiSteps::Screenshot((dir_ / "shots" / "page.png").string(), ""), "");
  EXPECT_EQ(PngSize(dir_ / "shots" / "page.png"), std::make_pair(200, 100));
  EXPECT_EQ(UiSteps::Screenshot((dir_ / "ok.png").string(), "ok"), "");
  EXPECT_EQ(PngSize(dir_ / "ok.png"), std::make_pair(50, 20));
  EXPECT_NE(UiSteps::Screenshot((dir_ / "none.png").string(), "missing").find("no UI element is named \"missing\""),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir_ / "none.png"));

  // Without any panel the screen is what a screenshot shows; an element cannot be found.
  panel.reset();
  engine::Screen::SetResolution(32, 24);
  EXPECT_EQ(UiSteps::Screenshot((dir_ / "screen.png").string(), ""), "");
  EXPECT_EQ(PngSize(dir_ / "screen.png"), std::make_pair(32, 24));
  EXPECT_NE(UiSteps::Screenshot((dir_ / "none.png").string(), "ok").find("there is no UI"), std::string::npos);
  EXPECT_FALSE(UiSteps::Drag(0, 0, 1, 1));
}

}  // namespace
}  // namespace appweave::player
