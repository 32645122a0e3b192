#pragma once
// A node of the UI tree: name, style classes, children (through its content container), inline
// and resolved style, layout rectangles, event callbacks, scheduled actions and drawing.
// Elements are owned by their parent through shared_ptr (create them with std::make_shared);
// the parent pointer is plain. Main thread only.

#include <any>
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/math/Rect.h"
#include "platform/engine/math/Vector2.h"
#include "platform/engine/ui/ComputedStyle.h"
#include "platform/engine/ui/DisplayList.h"
#include "platform/engine/ui/EventBase.h"
#include "platform/engine/ui/InlineStyle.h"
#include "platform/engine/ui/ScheduledItem.h"
#include "platform/engine/ui/StyleSheet.h"

namespace engine {

class Panel;
class MeshGenerationContext;

using CallbackId = int;

class VisualElement : public std::enable_shared_from_this<VisualElement> {
 public:
  VisualElement();
  virtual ~VisualElement();
  VisualElement(const VisualElement&) = delete;
  VisualElement& operator=(const VisualElement&) = delete;

  // The type name sheets select on and documents declare ("Button").
  virtual std::string_view typeName() const { return "VisualElement"; }

  // --- identity ---
  const std::string& name() const { return name_; }
  void SetName(std::string name);
  void AddToClassList(std::string_view className);
  void RemoveFromClassList(std::string_view className);
  void EnableInClassList(std::string_view className, bool enable);
  void ToggleInClassList(std::string_view className);
  bool ClassListContains(std::string_view className) const;
  void ClearClassList();
  const std::vector<std::string>& GetClasses() const { return classes_; }
  std::string tooltip;
  std::any userData;
  PickingMode pickingMode = PickingMode::Position;
  bool focusable = false;
  // In the panel's top layer (a popup opened from inside a pane that clips what overflows it):
  // drawn after everything else of its panel, clipped by none of its ancestors and taking none of
  // their opacity, and picked before anything else. Its place in the tree still gives its layout,
  // styles and visibility (hidden with a hidden ancestor). Of two top-layer elements the later in
  // the tree is on top. Documents set it with top-layer="true".
  bool topLayer = false;
  // Values code attaches to an element under a key for the element's life (the toolkit's element
  // properties): a binding keeps what it must find again on a later call here, so nothing outlives
  // the element. SetProperty replaces a value under the same key.
  void SetProperty(std::string_view key, std::any value);
  // The value under key; nullptr when none is set.
  std::any* GetProperty(std::string_view key);
  void ClearProperty(std::string_view key);
  bool enabledSelf() const { return enabled_; }
  bool enabledInHierarchy() const;
  void SetEnabled(bool enabled);

  // --- hierarchy ---
  VisualElement* parent() const { return parent_; }
  // Where Add puts children (a scroll view's content, for example); this element by default.
  virtual VisualElement* contentContainer() { return this; }
  void Add(std::shared_ptr<VisualElement> child);
  void Insert(int index, std::shared_ptr<VisualElement> child);
  void Remove(VisualElement& child);
  void RemoveAt(int index);
  void Clear();
  int childCount() { return contentContainer()->HierarchyChildCount(); }
  VisualElement* ElementAt(int index) { return contentContainer()->HierarchyChildAt(index); }
  int IndexOf(const VisualElement& child) { return contentContainer()->HierarchyIndexOf(child); }
  void RemoveFromHierarchy();
  // The element's own children, regardless of the content container.
  void HierarchyAdd(std::shared_ptr<VisualElement> child) { HierarchyInsert(HierarchyChildCount(), std::move(child)); }
  void HierarchyInsert(int index, std::shared_ptr<VisualElement> child);
  void HierarchyRemoveAt(int index);
  int HierarchyChildCount() const { return static_cast<int>(children_.size()); }
  VisualElement* HierarchyChildAt(int index) const;
  int HierarchyIndexOf(const VisualElement& child) const;
  std::span<const std::shared_ptr<VisualElement>> Children() const { return children_; }
  // True when other is this element or one of its descendants.
  bool Contains(const VisualElement& other) const;
  Panel* panel() const { return panel_; }

  // --- queries (pre-order, this element included) ---
  // The first element with the name (empty: any) and the class (empty: any).
  VisualElement* Q(std::string_view name = {}, std::string_view className = {});
  template <class T>
  T* Q(std::string_view name = {}, std::string_view className = {}) {
    T* found = nullptr;
    Visit([&](VisualElement& e) {
      if (found == nullptr && Matches(e, name, className)) found = dynamic_cast<T*>(&e);
      return found == nullptr;
    });
    return found;
  }
  template <class T = VisualElement>
  std::vector<T*> Query(std::string_view name = {}, std::string_view className = {}) {
    std::vector<T*> out;
    Visit([&](VisualElement& e) {
      if (Matches(e, name, className)) {
        if (T* t = dynamic_cast<T*>(&e)) out.push_back(t);
      }
      return true;
    });
    return out;
  }
  // Calls visit on this element and its descendants in pre-order while it returns true.
  template <class F>
  bool Visit(F&& visit) {
    if (!visit(*this)) return false;
    for (std::size_t i = 0; i < children_.size(); ++i) {
      if (!children_[i]->Visit(visit)) return false;
    }
    return true;
  }

  // --- style ---
  InlineStyle& style() { return inlineStyle_; }
  // The resolved style, resolved now when anything changed since (an inline change reads back
  // in the same call).
  const ComputedStyle& resolvedStyle();
  // Custom properties (--name) from the sheets; false when not set or of another kind.
  bool TryGetCustomValue(std::string_view name, Color& value);
  bool TryGetCustomValue(std::string_view name, float& value);
  bool TryGetCustomValue(std::string_view name, std::string& value);
  void AddStyleSheet(std::shared_ptr<const StyleSheet> sheet);
  void RemoveStyleSheet(const StyleSheet& sheet);
  std::span<const std::shared_ptr<const StyleSheet>> styleSheets() const { return sheets_; }
  std::uint32_t pseudoStates() const { return pseudoStates_; }
  void SetPseudoState(std::uint32_t state, bool on);
  // Marks this element's and its descendants' styles for resolution.
  void MarkStyleDirty();
  // Marks this element's style alone: for a change its descendants cannot see (an inline value
  // of a property that is not inherited; selectors never look at inline values).
  void MarkOwnStyleDirty();
  // Marks the inline value of property p changed (p not inherited): while nothing else marked the
  // style, the next resolution takes the new inline values without matching the sheets again.
  void MarkInlineValueDirty(StyleProperty p);

  // --- layout (panel coordinates, y down) ---
  // Position relative to the parent's border box and size.
  Rect layout() const { return layout_; }
  // The box inside padding and borders, in local coordinates, as the last layout resolved them
  // (percent padding is of the containing block's width).
  Rect contentRect() const;
  Rect localBound() const { return Rect(0, 0, layout_.width, layout_.height); }
  Rect worldBound() const;
  Vector2 WorldToLocal(Vector2 world) const;
  Vector2 LocalToWorld(Vector2 local) const;
  Rect ChangeCoordinatesTo(const VisualElement& dest, Rect rect) const;
  virtual bool ContainsPoint(Vector2 localPoint) const;
  void MarkLayoutDirty();
  // Content size for layout when the style leaves the size to it (text elements).
  virtual bool MeasureContent(float availableWidth, Vector2& size) {
    (void)availableWidth;
    (void)size;
    return false;
  }
  // The narrowest content width without overflow (text: its longest unbreakable run), for
  // elements that measure their content.
  virtual bool MeasureMinContentWidth(float& width) {
    (void)width;
    return false;
  }

  // --- events ---
  template <class T>
  CallbackId RegisterCallback(std::function<void(T&)> callback, TrickleDown trickle = TrickleDown::NoTrickleDown) {
    return AddCallback(T::TypeId(), trickle == TrickleDown::TrickleDown, false,
                       [cb = std::move(callback)](EventBase& e) { cb(static_cast<T&>(e)); });
  }
  template <class T, class Args>
  CallbackId RegisterCallback(std::function<void(T&, Args)> callback, Args userArgs,
                              TrickleDown trickle = TrickleDown::NoTrickleDown) {
    return AddCallback(T::TypeId(), trickle == TrickleDown::TrickleDown, false,
                       [cb = std::move(callback), a = std::move(userArgs)](EventBase& e) { cb(static_cast<T&>(e), a); });
  }
  // Called at most once, then unregistered.
  template <class T>
  CallbackId RegisterCallbackOnce(std::function<void(T&)> callback, TrickleDown trickle = TrickleDown::NoTrickleDown) {
    return AddCallback(T::TypeId(), trickle == TrickleDown::TrickleDown, true,
                       [cb = std::move(callback)](EventBase& e) { cb(static_cast<T&>(e)); });
  }
  // Removes a callback; one removed during a dispatch is not called after.
  void UnregisterCallback(CallbackId id);
  bool HasCallbacks(std::uint32_t eventTypeId) const;
  // Dispatches the event with this element as target (trickle, target, bubble).
  void SendEvent(EventBase& event);
  // Runs the callbacks for event at this element: trickle-down ones or bubbling ones.
  void InvokeCallbacks(EventBase& event, bool trickleDownCallbacks);
  // Built-in behaviour after dispatch (controls override it).
  virtual void ExecuteDefaultAction(EventBase& event) { (void)event; }

  // --- focus and pointer capture ---
  void Focus();
  void Blur();
  void CapturePointer(int pointerId);
  void ReleasePointer(int pointerId);
  bool HasPointerCapture(int pointerId) const;

  // --- scheduler ---
  ScheduledItem& Execute(std::function<void(TimerState)> action);
  ScheduledItem& Execute(std::function<void()> action);
  std::span<const std::shared_ptr<ScheduledItem>> scheduledItems() const { return scheduled_; }

  // --- drawing ---
  std::function<void(MeshGenerationContext&)> generateVisualContent;
  void MarkDirtyRepaint();
  bool repaintDirty() const { return repaintDirty_; }
  void ClearRepaintDirty() { repaintDirty_ = false; }
  int repaintCount() const { return repaintCount_; }
  void CountRepaint() { ++repaintCount_; }
  // Where the element and its shown descendants were drawn at the panel's last repaint of it or
  // of an ancestor, in panel pixels (x0, y0, x1, y1; x1 <= x0: nowhere). The panel keeps it so
  // that a change redraws only where the element was and is.
  struct PixelExtent {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  PixelExtent paintedExtent;
  // What generateVisualContent drew at the last repaint.
  DisplayList& displayList() { return displayList_; }

  // Panel-internal state (layout pass, style pass).
  struct LayoutCache {
    // What the children were last laid out for: the border box, whether its height is definite
    // (percent heights inside resolve) and the width percent padding and margins are of.
    float givenWidth = -1.0f;
    float givenHeight = -1.0f;
    float givenContainingWidth = -1.0f;
    bool givenHeightDefinite = false;
    // Measurements, valid in the layout pass that took them and later while nothing below
    // changed: the content box's intrinsic widths (for a wrapping column, at the height its
    // lines break at), and the border-box height the content needs at a border-box width (with
    // the containing width and the line-breaking height it was taken for).
    std::uint32_t measuredPass = 0;
    float minContentWidth = -1.0f;
    float maxContentWidth = -1.0f;
    float widthsLineLimit = -1.0f;
    float widthsHeightBase = -1.0f;  // the definite height percentages were of (NaN: none)
    float heightAtWidth = -1.0f;
    float heightContainingWidth = -1.0f;
    float heightLineLimit = -1.0f;
    float measuredHeight = -1.0f;
  };
  LayoutCache& layoutCache() { return layoutCache_; }
  void SetLayoutRect(const Rect& rect) { layout_ = rect; }
  // Padding plus border on each side, as the layout resolved them.
  struct Insets {
    float left = 0, top = 0, right = 0, bottom = 0;
    friend bool operator==(const Insets&, const Insets&) = default;
  };
  const Insets& contentInsets() const { return contentInsets_; }
  void SetContentInsets(const Insets& insets) { contentInsets_ = insets; }
  bool layoutDirty() const { return layoutDirty_; }
  void ClearLayoutDirty() { layoutDirty_ = false; }
  bool styleDirty() const { return styleDirty_; }
  bool hasDirtyStyleBelow() const { return dirtyStyleBelow_; }
  void ClearDirtyStyleBelow() { dirtyStyleBelow_ = false; }
  const ComputedStyle& computedStyle() const { return computed_; }
  // Resolves this element's style if it is dirty (its parent first); true when it was resolved.
  bool EnsureStyleResolved();
  // The same for a walk from the root down, which has resolved the parent already: no climb.
  bool ResolveStyleIfDirty() {
    if (!styleDirty_) return false;
    ResolveStyle();
    return true;
  }
  // The element's style would be resolved without matching the sheets (tests).
  bool styleDirtyByInlineValuesOnly() const { return styleDirty_ && inlineOnly_; }
  bool customStylePending() const { return customStylePending_; }
  void ClearCustomStylePending() { customStylePending_ = false; }
  // The element's transform from its local space to the panel: world = m * local.
  struct Affine {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;  // x' = a x + c y + tx, y' = b x + d y + ty
    Vector2 Apply(Vector2 p) const { return Vector2(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty); }
    Affine Then(const Affine& inner) const;  // this * inner
    Affine Inverse() const;
  };
  Affine worldTransform() const;
  // The axis-aligned bounds of a layout rectangle's size under transform m (worldBound with the
  // world transform given).
  static Rect BoundOf(const Affine& m, const Rect& layout);
  // From this element's space to its parent's (layout position, then transform styles).
  Affine localTransform() const;
  // Called by the panel when the element joins or leaves it.
  void SetPanel(Panel* panel);

 protected:
  static bool Matches(const VisualElement& e, std::string_view name, std::string_view className);

 private:
  struct Callback {
    CallbackId id;
    std::uint32_t typeId;
    bool trickleDown;
    bool once;
    bool removed;
    std::function<void(EventBase&)> fn;
  };
  CallbackId AddCallback(std::uint32_t typeId, bool trickleDown, bool once, std::function<void(EventBase&)> fn);
  void ResolveStyle();
  // The resolution of an inline-only change (see MarkInlineValueDirty); false when it needs the
  // full one.
  bool ResolveInlineValues();
  void MarkDirtyUp();

  std::string name_;
  std::vector<std::string> classes_;
  std::vector<std::pair<std::string, std::any>> properties_;
  bool enabled_ = true;
  VisualElement* parent_ = nullptr;
  std::vector<std::shared_ptr<VisualElement>> children_;
  Panel* panel_ = nullptr;

  InlineStyle inlineStyle_;
  ComputedStyle computed_;
  std::vector<std::shared_ptr<const StyleSheet>> sheets_;
  std::uint32_t pseudoStates_ = 0;
  bool styleDirty_ = true;
  // The style is dirty only through the inline values of these properties (see
  // MarkInlineValueDirty); kInlineOnlyCapacity or more changed ones resolve in full.
  static constexpr int kInlineOnlyCapacity = 4;
  bool inlineOnly_ = false;
  int inlineChangedCount_ = 0;
  std::array<StyleProperty, kInlineOnlyCapacity> inlineChanged_{};
  bool dirtyStyleBelow_ = true;
  bool customStylePending_ = false;

  Rect layout_;
  Insets contentInsets_;
  LayoutCache layoutCache_;
  bool layoutDirty_ = true;

  std::vector<Callback> callbacks_;
  int dispatchDepth_ = 0;
  bool callbacksRemoved_ = false;

  std::vector<std::shared_ptr<ScheduledItem>> scheduled_;

  bool repaintDirty_ = true;
  int repaintCount_ = 0;
  DisplayList displayList_;
};

}  // namespace engine
