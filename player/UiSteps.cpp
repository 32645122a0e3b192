/*
 * Turns a script's steps into calls on the engine's UI driver and input source, and keeps no state
 * of its own. Whole gestures such as a click or a drag go through the driver, while a pointer
 * moved step by step gets its screen point from `PointerAt` and is then fed to the input source
 * through `Pointer`. Elements are looked up by name again at each call. Failures come back as
 * false or as a reason in words.
 */
#include "player/UiSteps.h"

#include <exception>
#include <filesystem>

#include "app/ui/framework/UiTexts.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/ScreenCapture.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/UiScriptDriver.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::player {

bool UiSteps::Click(const std::string& element, bool twice) {
  return twice ? engine::UiScriptDriver::DoubleClick(element) : engine::UiScriptDriver::Click(element);
}

bool UiSteps::Wheel(const std::string& element, double notches) {
  return engine::UiScriptDriver::Wheel(element, static_cast<float>(notches));
}

bool UiSteps::Drag(float fromX, float fromY, float toX, float toY) {
  return engine::UiScriptDriver::DragPoints(engine::Vector2(fromX, fromY), engine::Vector2(toX, toY));
}

// Writes the two outputs only on success. Without an element the end's X and Y are a point of the
// topmost panel; with one they are an offset from its box's top left corner, or are ignored in
// favour of its centre. A box at (100, 40) with the offset (5, 6) gives the panel point (105, 46),
// which is then converted to the screen.
bool UiSteps::PointerAt(const DragEnd& end, float& screenX, float& screenY) {
  engine::Vector2 point;
  if (end.Element.empty()) {
    const std::vector<engine::Panel*> panels = engine::UiScriptDriver::PanelsTopFirst();
    if (panels.empty()) return false;
    engine::Panel* top = panels.front();
    top->UpdateStylesAndLayout();
    point = top->PanelToScreen(engine::Vector2(end.X, end.Y));
  } else {
    engine::Panel* panel = nullptr;
    engine::VisualElement* element = engine::UiScriptDriver::Find(end.Element, &panel);
    if (element == nullptr) return false;
    if (end.HasOffset) {
      const engine::Rect box = element->worldBound();
      point = panel->PanelToScreen(engine::Vector2(box.x + end.X, box.y + end.Y));
    } else {
      point = engine::UiScriptDriver::ScreenCentre(*panel, *element);
    }
  }
  screenX = point.x;
  screenY = point.y;
  return true;
}

bool UiSteps::Reachable(const std::string& element) {
  if (!engine::UiScriptDriver::IsReachable(element)) return false;
  engine::Panel* panel = nullptr;
  // Only the element's panel is wanted here, since the loop searches that panel's whole tree.
  engine::UiScriptDriver::Find(element, &panel);
  // A page's transition overlay takes no pointer itself, but its page ignores the pointer while it
  // shows: only a page whose overlay has gone answers a click.
  for (engine::VisualElement* host : panel->visualTree().Query(ui::UiTexts::kPresenterHost)) {
    // One displayed host that carries user data blocks every element of the panel, also those
    // outside the host's page.
    if (host->userData.has_value() && host->resolvedStyle().display() == engine::DisplayStyle::Flex) return false;
  }
  return true;
}

void UiSteps::Pointer(float screenX, float screenY, bool down, int button) {
  engine::InputSource& source = engine::Input::Source();
  // The position goes in first, so that a button change belongs to the new point.
  source.SetMousePosition(engine::Vector3(screenX, screenY, 0));
  source.SetMouseButton(button, down);  // the source ignores an unchanged state
}

void UiSteps::Key(int keyCode) { engine::UiScriptDriver::Key(static_cast<engine::KeyCode>(keyCode)); }

void UiSteps::HoldKey(int keyCode, bool down) {
  engine::Input::Source().SetKey(static_cast<engine::KeyCode>(keyCode), down);
}

void UiSteps::Type(const std::string& text) { engine::UiScriptDriver::Type(text); }

std::string UiSteps::Screenshot(const std::string& path, const std::string& element) {
  // With an error code these calls do not throw filesystem errors; a folder that could not be made
  // is left for the write below to report.
  std::error_code ignored;
  const std::filesystem::path target = std::filesystem::absolute(path, ignored);
  if (target.has_parent_path()) std::filesystem::create_directories(target.parent_path(), ignored);
  try {
    if (engine::Panel::AllPanels().empty()) {
      if (!element.empty()) return "there is no UI, so no element named \"" + element + "\"";
      // No UI yet: what the cameras drew is the window.
      engine::ScreenCapture::CaptureScreenshot(target.string());
      return {};
    }
    // False means the name was not found; other failures arrive as exceptions, whose text becomes
    // the reason.
    if (!engine::UiScriptDriver::Screenshot(target.string(), element)) {
      return "no UI element is named \"" + element + "\"";
    }
  } catch (const std::exception& error) {
    return error.what();
  }
  return {};
}

}  // namespace appweave::player
