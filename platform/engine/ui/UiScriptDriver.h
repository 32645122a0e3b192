#pragma once
// Drives the UI the way a person would, by writing into the engine's input source: click,
// double-click, drag and wheel over an element found by name, keys and typed text. The
// changes become events in the next frame's UI step (RunFrame), so polled Input and events
// agree. Screenshots draw the panel, or one element's box, to a PNG.
//
// For the studio player's --script steps: click NAME, double_click NAME, type TEXT, key KEY,
// wheel NAME DELTA, drag FROM TO, screenshot FILE [NAME]; --screen WxH sets Screen's resolution.

#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/input/KeyCode.h"
#include "platform/engine/math/Vector2.h"

namespace engine {

class Panel;
class VisualElement;

class UiScriptDriver {
 public:
  UiScriptDriver() = delete;

  // The panels a person sees, topmost first: a higher sorting order above a lower one, and of two
  // with the same order the one made later above the earlier. A panel that no document draws on
  // (its documents are gone, as after a page change) shows nothing and is left out.
  static std::vector<Panel*> PanelsTopFirst();

  // The element named name on the topmost panel that has one (panels in sort order); nullptr
  // when none has it. *panel is set to its panel.
  static VisualElement* Find(std::string_view name, Panel** panel = nullptr);
  // Whether a click at the centre of the element named name reaches it: it is laid out with a
  // size, its centre lies on the panel, and what lies topmost there is the element or one of its
  // children (not hidden, not under a cover). False when no element has the name.
  static bool IsReachable(std::string_view name);
  // The element's centre in screen pixels (y up), as Input.mousePosition reads.
  static Vector2 ScreenCentre(Panel& panel, VisualElement& element);

  // Each returns false (and writes nothing) when no element has the name.
  static bool Click(std::string_view name, int button = 0);
  static bool DoubleClick(std::string_view name);
  // Press on from's centre, move to to's centre, release.
  static bool Drag(std::string_view from, std::string_view to);
  // Press at the panel point from, move to the panel point to, release: points of the topmost
  // panel's layout (y down from its top-left corner), for drags that start or end inside an
  // element rather than at its centre. False (writing nothing) when there is no panel.
  static bool DragPoints(Vector2 from, Vector2 to);
  // Wheel notches over the element (positive: up, as the mouse wheel's y).
  static bool Wheel(std::string_view name, float notches);
  static void Key(KeyCode key);
  static void Type(std::string_view utf8);
  // A key by name: "Return", "Escape", "Tab", "Backspace", "Delete", arrows ("LeftArrow"...),
  // "Space", "LeftControl", "LeftShift" or a single letter or digit; KeyCode::None when unknown.
  static KeyCode KeyByName(std::string_view name);

  // Draws the topmost panel (all of it, or the named element's box) to a PNG at path; false
  // when there is no panel or no such element.
  static bool Screenshot(const std::string& path, std::string_view elementName = {});
};

}  // namespace engine
