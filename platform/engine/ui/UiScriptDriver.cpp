/*
 * Turns element names and panel points into writes to the engine's input source. A named action
 * starts with Find, which searches the panels topmost first and updates each one's styles and
 * layout before looking in it, so the bounds read afterwards are current. ScreenCentre then gives
 * the screen point to which the pointer is moved before any button or wheel change is written.
 * Screenshot shares the same lookup but draws through UiRasterizer and writes no input.
 */
#include "platform/engine/ui/UiScriptDriver.h"

#include <algorithm>
#include <vector>

#include "platform/engine/input/Input.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/UiRasterizer.h"

namespace engine {

std::vector<Panel*> UiScriptDriver::PanelsTopFirst() {
  std::vector<Panel*> panels;
  const auto all = Panel::AllPanels();
  for (auto it = all.rbegin(); it != all.rend(); ++it) {
    if ((*it)->visualTree().HierarchyChildCount() > 0) panels.push_back(*it);
  }
  // Stability matters: the backward walk has put later panels first, and equal orders must stay
  // that way. Panels A(0), B(5), C(0) are collected as C, B, A and end as B, C, A.
  std::stable_sort(panels.begin(), panels.end(), [](const Panel* a, const Panel* b) { return a->sortingOrder > b->sortingOrder; });
  return panels;
}

namespace {

// Press at a screen point, pass the midpoint, release at the other: the midpoint makes the move
// a drag even for handlers that look at the motion between press and release.
void PressMoveRelease(Vector2 from, Vector2 to) {
  InputSource& source = Input::Source();
  // The position goes in before the button, so that the press happens at from and not where the
  // pointer was left.
  source.SetMousePosition(Vector3(from.x, from.y, 0));
  source.SetMouseButton(0, true);
  source.SetMousePosition(Vector3((from.x + to.x) / 2, (from.y + to.y) / 2, 0));
  source.SetMousePosition(Vector3(to.x, to.y, 0));
  source.SetMouseButton(0, false);
}
}  // namespace

// Stops at the first panel with a match, so panels below it are not updated. panelOut is left
// untouched when nothing is found.
VisualElement* UiScriptDriver::Find(std::string_view name, Panel** panelOut) {
  for (Panel* panel : PanelsTopFirst()) {
    panel->UpdateStylesAndLayout();
    if (VisualElement* e = panel->visualTree().Q(name)) {
      if (panelOut != nullptr) *panelOut = panel;
      return e;
    }
  }
  return nullptr;
}

bool UiScriptDriver::IsReachable(std::string_view name) {
  Panel* panel = nullptr;
  VisualElement* element = Find(name, &panel);
  if (element == nullptr) return false;
  const Rect box = element->worldBound();
  // Written as a negated comparison so that a NaN size is rejected along with zero.
  if (!(box.width > 0.0f) || !(box.height > 0.0f)) return false;
  // A centre off the panel (a page still waiting beside the view to slide in) is not on screen.
  const Vector2 centre(box.x + box.width / 2, box.y + box.height / 2);
  const Rect screen = panel->visualTree().worldBound();
  // The right and bottom edges lie outside: on a screen 800 wide starting at 0, a centre at x =
  // 800 is off it.
  if (centre.x < screen.x || centre.y < screen.y || centre.x >= screen.x + screen.width ||
      centre.y >= screen.y + screen.height) {
    return false;
  }
  // A panel above that has an element there takes the click first.
  if (Panel::PointerTarget(panel->PanelToScreen(centre)) != panel) return false;
  // What is picked may be a descendant, such as a label inside a button, so the walk climbs the
  // parents until it meets the element.
  for (VisualElement* picked = panel->Pick(centre); picked != nullptr;
       picked = picked->parent()) {
    if (picked == element) return true;
  }
  return false;
}

// Reads the bounds as they stand without updating the layout; callers here get the element from
// Find, which has just done so.
Vector2 UiScriptDriver::ScreenCentre(Panel& panel, VisualElement& element) {
  const Rect b = element.worldBound();
  return panel.PanelToScreen(Vector2(b.x + b.width / 2, b.y + b.height / 2));
}

// Does not ask IsReachable: the press is written at the centre even when something else covers the
// element there.
bool UiScriptDriver::Click(std::string_view name, int button) {
  Panel* panel = nullptr;
  VisualElement* e = Find(name, &panel);
  if (e == nullptr) return false;
  const Vector2 p = ScreenCentre(*panel, *e);
  InputSource& source = Input::Source();
  source.SetMousePosition(Vector3(p.x, p.y, 0));
  source.SetMouseButton(button, true);
  source.SetMouseButton(button, false);
  return true;
}

// The second click looks the name up again, and is not tried when the first finds nothing.
bool UiScriptDriver::DoubleClick(std::string_view name) { return Click(name) && Click(name); }

bool UiScriptDriver::Drag(std::string_view from, std::string_view to) {
  Panel* panelA = nullptr;
  Panel* panelB = nullptr;
  VisualElement* a = Find(from, &panelA);
  VisualElement* b = Find(to, &panelB);
  // Both ends are looked up before anything is written, so a missing target cannot leave the
  // button held. The two may be on different panels.
  if (a == nullptr || b == nullptr) return false;
  PressMoveRelease(ScreenCentre(*panelA, *a), ScreenCentre(*panelB, *b));
  return true;
}

bool UiScriptDriver::DragPoints(Vector2 from, Vector2 to) {
  const std::vector<Panel*> panels = PanelsTopFirst();
  if (panels.empty()) return false;
  Panel& top = *panels.front();
  top.UpdateStylesAndLayout();
  PressMoveRelease(top.PanelToScreen(from), top.PanelToScreen(to));
  return true;
}

bool UiScriptDriver::Wheel(std::string_view name, float notches) {
  Panel* panel = nullptr;
  VisualElement* e = Find(name, &panel);
  if (e == nullptr) return false;
  const Vector2 p = ScreenCentre(*panel, *e);
  Input::Source().SetMousePosition(Vector3(p.x, p.y, 0));
  Input::Source().AddScroll(Vector2(0, notches));
  return true;
}

void UiScriptDriver::Key(KeyCode key) {
  Input::Source().PressKey(key);
  Input::Source().ReleaseKey(key);
}

void UiScriptDriver::Type(std::string_view utf8) { Input::Source().AddText(utf8); }

KeyCode UiScriptDriver::KeyByName(std::string_view name) {
  struct Named {
    std::string_view name;
    KeyCode key;
  };
  static const Named kNames[] = {
      {"Return", KeyCode::Return}, {"Escape", KeyCode::Escape}, {"Tab", KeyCode::Tab},
      {"Backspace", KeyCode::Backspace}, {"Delete", KeyCode::Delete}, {"Space", KeyCode::Space},
      {"LeftArrow", KeyCode::LeftArrow}, {"RightArrow", KeyCode::RightArrow}, {"UpArrow", KeyCode::UpArrow},
      {"DownArrow", KeyCode::DownArrow}, {"Home", KeyCode::Home}, {"End", KeyCode::End},
      {"LeftControl", KeyCode::LeftControl}, {"LeftShift", KeyCode::LeftShift},
  };
  for (const Named& n : kNames) {
    if (n.name == name) return n.key;
  }
  // Letters and digits are offsets within runs of consecutive key codes: "c" and "C" both give A +
  // 2, and "7" gives Alpha0 + 7. An empty name falls through to None.
  if (name.size() == 1) {
    const char c = name[0];
    if (c >= 'a' && c <= 'z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'a'));
    if (c >= 'A' && c <= 'Z') return static_cast<KeyCode>(static_cast<int>(KeyCode::A) + (c - 'A'));
    if (c >= '0' && c <= '9') return static_cast<KeyCode>(static_cast<int>(KeyCode::Alpha0) + (c - '0'));
  }
  return KeyCode::None;
}

bool UiScriptDriver::Screenshot(const std::string& path, std::string_view elementName) {
  const auto panels = PanelsTopFirst();
  if (panels.empty()) return false;
  if (elementName.empty()) {
    UiRasterizer::WritePng(*UiRasterizer::RenderPanel(*panels.front()), path);
    return true;
  }
  // A named element may be found on a panel below the topmost one, in which case that panel's
  // image is used.
  Panel* panel = nullptr;
  VisualElement* e = Find(elementName, &panel);
  if (e == nullptr) return false;
  UiRasterizer::WritePng(*UiRasterizer::RenderElement(*panel, *e), path);
  return true;
}

}  // namespace engine
