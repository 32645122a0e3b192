#pragma once
// One UI panel: the root of a tree shown on the screen at a scale. It turns the frame's input
// into events (with hover, focus, pointer capture and click counting), runs scheduled actions,
// resolves styles and lays out dirty subtrees, and repaints elements that asked for it.
// Panel coordinates: pixels / scale, origin top-left, y down. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "platform/engine/input/InputSource.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/math/Vector3.h"
#include "platform/engine/ui/DropdownMenu.h"
#include "platform/engine/ui/ScheduledItem.h"
#include "platform/engine/ui/VisualElement.h"

namespace engine {

class Camera;

class Panel {
 public:
  Panel();
  ~Panel();
  Panel(const Panel&) = delete;
  Panel& operator=(const Panel&) = delete;

  VisualElement& visualTree() { return *root_; }

  // Screen size in pixels and the scale (panel units per pixel = 1 / scale). A panel given no
  // size (or 0) follows Screen: the next layout after a Screen::SetResolution lays it out again
  // at the new size. Sort order: panels with a higher order are on top: a press goes to the
  // topmost panel that has an element under the pointer (see RouteInput).
  void SetScreenSize(int widthPixels, int heightPixels);
  float scale() const { return scale_; }
  void SetScale(float scale);
  int sortingOrder = 0;
  Vector2 panelSize() const;

  // Screen pixels (y up, as Input.mousePosition) to panel coordinates: y flipped, divided by scale.
  Vector2 ScreenToPanel(Vector2 screen) const;
  Vector2 PanelToScreen(Vector2 panelPoint) const;
  // A world point seen by camera, in panel coordinates.
  Vector2 CameraTransformWorldToPanel(const Camera& camera, Vector3 world) const;

  // The topmost displayed, visible, pickable element under the panel point (nullptr: none): the
  // top layer first (VisualElement::topLayer), then the rest of the tree.
  VisualElement* Pick(Vector2 panelPoint);

  VisualElement* focusedElement() const { return focused_; }
  void SetFocus(VisualElement* element);

  VisualElement* GetCapturingElement(int pointerId) const;
  void CapturePointer(int pointerId, VisualElement* element);
  void ReleasePointer(int pointerId, VisualElement* element);

  // The whole UI step of this panel alone: input events of the frame, scheduled actions, styles,
  // layout.
  void Update(std::span<const InputChange> changes);
  // Scheduled actions, styles and layout: what follows the input in the UI step.
  void UpdateAfterInput();

  // Input across every live panel, as a desktop toolkit hands it out: a pointer change (move,
  // press, release, wheel) goes to the topmost panel with an element under the pointer (its root
  // alone does not count), and the panels beneath see none of it (they lose their hover); the
  // rest of a press's drag stays with the panel the press went to. Keys and text go to the panel
  // whose element holds the one keyboard focus, else to the topmost panel that shows anything.
  // The frame's UI step calls this; tests may too.
  static void RouteInput(std::span<const InputChange> changes);
  // The topmost panel with an element under the screen point (pixels, y up); nullptr: the point
  // is over no UI.
  static Panel* PanelAt(Vector2 screenPoint);
  // The panel a pointer change at the screen point goes to (nullptr: none).
  static Panel* PointerTarget(Vector2 screenPoint);
  // The panel keys and text go to (nullptr: none).
  static Panel* KeyTarget();
  // The panel whose element holds the keyboard focus (nullptr: no element has it).
  static Panel* FocusedPanel();
  // The element under the screen point other than the root (nullptr: none).
  VisualElement* ContentAt(Vector2 screenPoint);
  // Some child of the root is displayed.
  bool ShowsContent();
  // Styles and layout only (tests, and after programmatic changes).
  void UpdateStylesAndLayout();
  // Runs generateVisualContent of elements marked for repaint.
  void Repaint();
  // Changes whenever what the panel draws may have changed: an element marked for repaint (a
  // style, layout, text or content change marks it), attached or detached, a new size or scale.
  // Process-wide unique, so a cached raster of one panel never matches a later panel's.
  std::uint64_t paintVersion() const { return paintVersion_; }
  // Where the panel's drawing may differ from its drawing at paint version `since`, in pixels
  // (x0, y0, x1, y1, from the top left; x1 <= x0: nowhere), gathered by Repaint from the
  // elements marked for repaint (each where it was drawn and where it is now, with its shown
  // descendants). False when that is not known (an element attached or detached, a new size or
  // scale, or changes gathered since another version): the whole panel may differ. One drawer
  // (the frame compositor) gathers: it calls StartGathering after each drawing.
  bool ChangedSince(std::uint64_t since, VisualElement::PixelExtent& area) const;
  void StartGathering();

  // A right-button release asks the elements under it (ContextualMenuPopulateEvent, bubbling)
  // to fill this menu, then calls onContextMenu with it and the panel position, when set.
  DropdownMenu& contextMenu() { return contextMenu_; }
  std::function<void(DropdownMenu&, Vector2)> onContextMenu;

  // One input change, as the frame's input step would replay it (the test driver uses it).
  void ProcessInput(const InputChange& change);
  // Double-click window on the real-time clock and distance in panel units.
  static constexpr double kDoubleClickSeconds = 0.5;
  static constexpr float kDoubleClickDistance = 4.0f;

  // Registry of live panels (the UI step updates them in sort order).
  static std::span<Panel* const> AllPanels();

  // Element bookkeeping (VisualElement calls these).
  void OnAttach(VisualElement& element);
  void OnDetach(VisualElement& element);
  void AddScheduledItem(std::shared_ptr<ScheduledItem> item);
  void MarkLayoutDirty() { layoutDirty_ = true; }
  void MarkStyleDirty() { styleDirty_ = true; }
  void MarkRepaintDirty() {
    repaintDirty_ = true;
    NextPaintVersion();
  }
  std::vector<const StyleSheet*>& sheetScratch() { return sheetScratch_; }

 private:
  void RunScheduler();
  void ResolveStyles(VisualElement& element);
  void SendPointer(const InputChange& change);
  void UpdateHover(VisualElement* target, Vector2 position);
  // The pointer went to another panel: every hovered element hears it leave.
  void LeavePointer();
  VisualElement* PickIn(VisualElement& element, const VisualElement::Affine& parentWorld, Vector2 panelPoint);
  // What PickIn finds among the top-layer elements at or below element (nullptr: none there).
  VisualElement* PickTopLayer(VisualElement& element, const VisualElement::Affine& parentWorld, Vector2 panelPoint);
  void SendKey(const InputChange& change);
  void FocusNext(bool backwards);
  static void InstallUiSteps();
  // A change anywhere (the whole panel is out of date) or, for NextPaintVersion alone, one the
  // next Repaint finds at the elements marked for it.
  void MarkPaintChanged();
  void NextPaintVersion();
  // Repaint below element: the marked subtrees regenerated, their extents gathered. Returns
  // where the repainted subtrees are now drawn, which every ancestor's extent takes in on the way
  // back up. The walk never enters below a hidden element.
  VisualElement::PixelExtent RepaintBelow(VisualElement& element);
  // parentWorld: the parent's world transform (nullptr at the root).
  VisualElement::PixelExtent RepaintSubtree(VisualElement& element, bool hidden, const VisualElement::Affine* parentWorld);

  std::shared_ptr<VisualElement> root_;
  int screenWidth_ = 0;
  int screenHeight_ = 0;
  float scale_ = 1.0f;
  VisualElement* focused_ = nullptr;
  std::array<VisualElement*, 8> captured_{};
  std::vector<VisualElement*> hover_;
  std::vector<VisualElement*> hoverNext_;
  std::array<VisualElement*, 3> pressTarget_{};
  int pressedButtons_ = 0;
  Vector2 lastPointer_;
  double lastClickTime_ = -1.0;
  Vector2 lastClickPosition_;
  int clickCount_ = 0;
  std::vector<std::shared_ptr<ScheduledItem>> scheduled_;
  std::vector<const StyleSheet*> sheetScratch_;
  bool layoutDirty_ = true;
  bool styleDirty_ = true;
  bool repaintDirty_ = true;
  Vector2 laidOutSize_{-1.0f, -1.0f};  // the panel size of the last layout
  std::uint64_t paintVersion_ = 0;
  // What changed since the paint version gatheredFrom_ (see ChangedSince).
  VisualElement::PixelExtent gathered_;
  bool gatheredWhole_ = true;
  std::uint64_t gatheredFrom_ = 0;
  std::vector<VisualElement*> changedGeometry_;
  std::vector<Rect> changedGeometryOld_;
  DropdownMenu contextMenu_;
  friend class FlexLayout;
};

}  // namespace engine
