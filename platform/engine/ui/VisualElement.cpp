/*
 * Keeps the tree of UI elements, in which a parent shares ownership of its children and a child
 * points back with a plain pointer. Changes to names, classes, inline values or structure mostly
 * just set dirty flags, pass them up the ancestors and tell the panel. EnsureStyleResolved later
 * resolves parents before children and compares old and new values to choose between a new layout
 * and a repaint. SetPanel carries attaching and detaching through a subtree, with an event for
 * each element. Coordinates are worked out on demand by chaining local transforms up to the root,
 * and callbacks sit in a per-element list that is not shortened while an event walks it.
 */
#include "platform/engine/ui/VisualElement.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <set>
#include <stdexcept>

#include "platform/engine/base/Debug.h"
#include "platform/engine/base/EngineException.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/ui/EventDispatcher.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/StyleResolver.h"
#include "platform/engine/ui/UiEvents.h"

namespace engine {

namespace {
// Ids start at 1 and come from one counter for all elements.
int NextCallbackId() {
  static int next = 0;
  return ++next;
}

// Every name a selector of a sheet given to any element mentions (#name); it only grows. A name
// no selector mentions cannot change which rules match, so renaming between two such names needs
// no new style (a row list names each row after its label). Main thread only, like the tree.
std::set<std::string, std::less<>>& SelectorNames() {
  static std::set<std::string, std::less<>> names;
  return names;
}

void NoteSelectorNames(const StyleSheet& sheet) {
  for (const StyleRule& rule : sheet.rules) {
    for (const StyleSelector& selector : rule.selectors) {
      for (const StyleSelectorPart& part : selector.parts) {
        if (!part.name.empty()) SelectorNames().insert(part.name);
      }
    }
  }
}

// An empty name is not in the set, since NoteSelectorNames skips empty parts, so an unnamed
// element counts as unmentioned.
bool SomeSelectorNames(std::string_view name) { return SelectorNames().contains(name); }
}  // namespace

namespace internal {
// Ids are handed out in the order they are asked for, starting at 1, so they mean something only
// within one run.
std::uint32_t NextEventTypeId() {
  static std::uint32_t next = 0;
  return ++next;
}
}  // namespace internal

// Assigning the value a slot already holds does nothing, so code may set the same style every
// frame without a restyle. For a property that is not inherited only p is noted, which lets
// ResolveInlineValues leave the sheets alone.
void InlineStyle::Set(StyleProperty p, const StyleData& value) {
  StyleData& slot = values_[static_cast<std::size_t>(p)];
  if (slot == value) return;
  slot = value;
  // Only inherited properties reach the descendants' resolved styles.
  if (GetStylePropertyInfo(p).inherited) owner_.MarkStyleDirty();
  else owner_.MarkInlineValueDirty(p);
}

// The slot only says that there is an image; the texture itself is held beside it. Swapping one
// texture for another therefore leaves the slot equal, which is why this marks the element dirty
// without comparing as Set does.
void InlineStyle::SetBackgroundImage(Ref<Texture> texture) {
  backgroundImage_ = std::move(texture);
  StyleData d;
  d.kind = StyleData::Kind::Image;
  d.imageIndex = backgroundImage_ ? 0 : -1;
  if (!backgroundImage_) d = StyleData::FromKeyword(StyleKeyword::Null);
  values_[static_cast<std::size_t>(StyleProperty::BackgroundImage)] = d;
  owner_.MarkStyleDirty();
  owner_.MarkDirtyRepaint();
}

VisualElement::VisualElement() : inlineStyle_(*this) {}

VisualElement::~VisualElement() {
  // Others may still share ownership of a child, which would be left with a pointer to a destroyed
  // parent.
  for (auto& child : children_) child->parent_ = nullptr;
}

void VisualElement::SetProperty(std::string_view key, std::any value) {
  if (std::any* existing = GetProperty(key)) {
    *existing = std::move(value);
    return;
  }
  properties_.emplace_back(std::string(key), std::move(value));
}

// The pointer leads to the stored value itself, so adding a new key or clearing one may leave it
// dangling.
std::any* VisualElement::GetProperty(std::string_view key) {
  for (auto& entry : properties_) {
    if (entry.first == key) return &entry.second;
  }
  return nullptr;
}

void VisualElement::ClearProperty(std::string_view key) {
  for (auto it = properties_.begin(); it != properties_.end(); ++it) {
    if (it->first == key) {
      properties_.erase(it);
      return;
    }
  }
}

void VisualElement::SetName(std::string name) {
  if (name_ == name) return;
  // Both names count, since losing the old one can drop a rule just as gaining the new one can add
  // one. With only #title in the sheets, renaming "row1" to "row2" costs nothing.
  const bool matters = SomeSelectorNames(name_) || SomeSelectorNames(name);
  name_ = std::move(name);
  if (matters) MarkStyleDirty();
}

// A class already present is not added again, so one RemoveFromClassList undoes any number of
// adds.
void VisualElement::AddToClassList(std::string_view className) {
  if (className.empty() || ClassListContains(className)) return;
  classes_.emplace_back(className);
  MarkStyleDirty();
}

void VisualElement::RemoveFromClassList(std::string_view className) {
  const auto it = std::find(classes_.begin(), classes_.end(), className);
  if (it == classes_.end()) return;
  classes_.erase(it);
  MarkStyleDirty();
}

void VisualElement::EnableInClassList(std::string_view className, bool enable) {
  if (enable) AddToClassList(className);
  else RemoveFromClassList(className);
}

void VisualElement::ToggleInClassList(std::string_view className) {
  EnableInClassList(className, !ClassListContains(className));
}

bool VisualElement::ClassListContains(std::string_view className) const {
  return std::find(classes_.begin(), classes_.end(), className) != classes_.end();
}

void VisualElement::ClearClassList() {
  if (classes_.empty()) return;
  classes_.clear();
  MarkStyleDirty();
}

// An element is enabled here only if it and all its ancestors are, so disabling a container
// disables its contents without touching their own flags.
bool VisualElement::enabledInHierarchy() const {
  for (const VisualElement* e = this; e != nullptr; e = e->parent_) {
    if (!e->enabled_) return false;
  }
  return true;
}

void VisualElement::SetEnabled(bool enabled) {
  if (enabled_ == enabled) return;
  enabled_ = enabled;
  MarkStyleDirty();
}

// Add, Insert, Remove, RemoveAt and Clear act on contentContainer(), which need not be this
// element; the Hierarchy methods act on the element's direct children.
void VisualElement::Add(std::shared_ptr<VisualElement> child) {
  VisualElement* container = contentContainer();
  container->HierarchyInsert(container->HierarchyChildCount(), std::move(child));
}

void VisualElement::Insert(int index, std::shared_ptr<VisualElement> child) {
  contentContainer()->HierarchyInsert(index, std::move(child));
}

void VisualElement::Remove(VisualElement& child) {
  VisualElement* container = contentContainer();
  const int index = container->HierarchyIndexOf(child);
  if (index < 0) throw ArgumentException("VisualElement::Remove: not a child of this element");
  container->HierarchyRemoveAt(index);
}

void VisualElement::RemoveAt(int index) { contentContainer()->HierarchyRemoveAt(index); }

// Removal goes from the end, so no remaining child shifts. The count is read anew each turn
// because detach callbacks may change the list.
void VisualElement::Clear() {
  VisualElement* container = contentContainer();
  while (container->HierarchyChildCount() > 0) container->HierarchyRemoveAt(container->HierarchyChildCount() - 1);
}

void VisualElement::RemoveFromHierarchy() {
  if (parent_ == nullptr) return;
  parent_->HierarchyRemoveAt(parent_->HierarchyIndexOf(*this));
}

// The argument checks come before any change, so a call that they reject leaves both the old and
// the new parent as they were.
void VisualElement::HierarchyInsert(int index, std::shared_ptr<VisualElement> child) {
  if (!child) throw ArgumentException("VisualElement::Insert: null child");
  // Refuses a cycle: if child already holds this element, inserting it would make the parent chain
  // endless, and the upward walks here would not stop.
  if (child.get() == this || child->Contains(*this)) {
    throw ArgumentException("VisualElement::Insert: an element cannot contain itself");
  }
  if (index < 0 || index > HierarchyChildCount()) throw std::out_of_range("VisualElement::Insert: index out of range");
  if (child->parent_ != nullptr) {
    VisualElement* old = child->parent_;
    const int oldIndex = old->HierarchyIndexOf(*child);
    auto keep = child;
    // Leaving the old parent clears the child's panel, so a move within one panel still sends a
    // detach and then an attach event.
    old->HierarchyRemoveAt(oldIndex);
    // Taking the child out shifts later siblings down by one. Moving A to index 3 in A, B, C
    // leaves B, C, so the index becomes 2 and the result is B, C, A.
    if (old == this && oldIndex < index) --index;
  }
  child->parent_ = this;
  VisualElement* raw = child.get();
  children_.insert(children_.begin() + index, std::move(child));
  raw->MarkStyleDirty();
  raw->MarkLayoutDirty();
  // A child built outside the tree may already be marked dirty, and its own upward walk then stops
  // at once; this call marks the new ancestors regardless.
  MarkLayoutDirty();
  // Comes last, so that attach callbacks find the child linked to its parent and present in the
  // list.
  if (panel_ != nullptr) raw->SetPanel(panel_);
}

void VisualElement::HierarchyRemoveAt(int index) {
  if (index < 0 || index >= HierarchyChildCount()) throw std::out_of_range("VisualElement::RemoveAt: index out of range");
  // This copy keeps the child alive through the detach events below, even when the list held the
  // last reference.
  std::shared_ptr<VisualElement> child = children_[static_cast<std::size_t>(index)];
  children_.erase(children_.begin() + index);
  child->parent_ = nullptr;
  if (child->panel_ != nullptr) child->SetPanel(nullptr);
  MarkLayoutDirty();
}

VisualElement* VisualElement::HierarchyChildAt(int index) const {
  if (index < 0 || index >= HierarchyChildCount()) throw std::out_of_range("VisualElement::ElementAt: index out of range");
  return children_[static_cast<std::size_t>(index)].get();
}

int VisualElement::HierarchyIndexOf(const VisualElement& child) const {
  for (std::size_t i = 0; i < children_.size(); ++i) {
    if (children_[i].get() == &child) return static_cast<int>(i);
  }
  return -1;
}

// An element contains itself. The walk goes up from other, so the cost is its depth and not the
// size of this subtree.
bool VisualElement::Contains(const VisualElement& other) const {
  for (const VisualElement* e = &other; e != nullptr; e = e->parent_) {
    if (e == this) return true;
  }
  return false;
}

// Passes a new panel, or null, through the whole subtree, parents before children. An element
// already on that panel ends the walk for its branch.
void VisualElement::SetPanel(Panel* panel) {
  if (panel_ == panel) return;
  if (panel_ != nullptr) {
    // Sent while panel_ still holds the old panel, so callbacks can reach it one last time.
    auto event = DetachFromPanelEvent::GetPooled();
    event->target = this;
    SendEvent(*event);
    panel_->OnDetach(*this);
  }
  panel_ = panel;
  if (panel_ != nullptr) {
    panel_->OnAttach(*this);
    // Styles resolved earlier may rest on another parent or other sheets, so a full resolution is
    // forced and any inline-only shortcut is dropped.
    styleDirty_ = true;
    inlineOnly_ = false;
    MarkDirtyUp();
    auto event = AttachToPanelEvent::GetPooled();
    event->target = this;
    SendEvent(*event);
  }
  // Goes by index and reads the size each time, because the events just sent may have changed the
  // children.
  for (std::size_t i = 0; i < children_.size(); ++i) children_[i]->SetPanel(panel);
}

// An empty name or class places no condition, so with both empty every element matches.
bool VisualElement::Matches(const VisualElement& e, std::string_view name, std::string_view className) {
  return (name.empty() || e.name_ == name) && (className.empty() || e.ClassListContains(className));
}

VisualElement* VisualElement::Q(std::string_view name, std::string_view className) {
  return Q<VisualElement>(name, className);
}

// --- style ---

void VisualElement::MarkDirtyUp() {
  // Stops at the first ancestor already marked, relying on the rule that the ancestors of a marked
  // element are marked too. Clearing a flag midway up the chain while something below is still
  // dirty would break that.
  for (VisualElement* a = parent_; a != nullptr && !a->dirtyStyleBelow_; a = a->parent_) a->dirtyStyleBelow_ = true;
  if (panel_ != nullptr) panel_->MarkStyleDirty();
}

// Marks the whole subtree, because selectors can match through an ancestor and inherited values
// flow down. Full resolution replaces any pending inline-only one.
void VisualElement::MarkStyleDirty() {
  Visit([](VisualElement& e) {
    e.styleDirty_ = true;
    e.inlineOnly_ = false;
    e.dirtyStyleBelow_ = true;
    return true;
  });
  MarkDirtyUp();
}

// Leaves the descendants alone, so it suits only changes that cannot reach their styles.
void VisualElement::MarkOwnStyleDirty() {
  styleDirty_ = true;
  inlineOnly_ = false;
  MarkDirtyUp();
}

// Starts a short list of changed properties if the element was clean, or adds to it if only inline
// values have changed so far. An element already due for a full resolution needs no list, as that
// covers every property.
void VisualElement::MarkInlineValueDirty(StyleProperty p) {
  if (!styleDirty_) {
    styleDirty_ = true;
    inlineOnly_ = true;
    inlineChangedCount_ = 0;
  }
  if (inlineOnly_) {
    bool listed = false;
    for (int i = 0; i < inlineChangedCount_; ++i) listed = listed || inlineChanged_[static_cast<std::size_t>(i)] == p;
    // A property set twice is listed once. When the list is full, one more distinct property
    // switches the element to a full resolution.
    if (!listed && inlineChangedCount_ < kInlineOnlyCapacity) inlineChanged_[static_cast<std::size_t>(inlineChangedCount_++)] = p;
    else if (!listed) inlineOnly_ = false;
  }
  MarkDirtyUp();
}

bool VisualElement::EnsureStyleResolved() {
  // The parent goes first because ResolveStyle reads its computed values for inheritance. The
  // result tells only whether this element was resolved, not whether an ancestor was.
  if (parent_ != nullptr) parent_->EnsureStyleResolved();
  if (!styleDirty_) return false;
  ResolveStyle();
  return true;
}

namespace {

// Properties whose change needs a repaint alone; any other needs a new layout.
bool PaintOnly(StyleProperty p) {
  return p == StyleProperty::BackgroundColor || p == StyleProperty::BorderColor || p == StyleProperty::Color ||
         p == StyleProperty::Opacity || p == StyleProperty::BackgroundImageTintColor || p == StyleProperty::Visibility;
}

// Whether an inline value decides the resolved one by itself: a value, not a hand-back to the
// sheets nor the initial value.
bool InlineDecides(const StyleData& value) { return value.HasValue() && value.keyword != StyleKeyword::Initial; }

}  // namespace

bool VisualElement::ResolveInlineValues() {
  // All listed values are checked before any is written, so returning false leaves computed_
  // intact for the full resolution to compare against.
  for (int i = 0; i < inlineChangedCount_; ++i) {
    if (!InlineDecides(inlineStyle_.Get(inlineChanged_[static_cast<std::size_t>(i)]))) return false;
  }
  // Only inline values of properties the descendants do not inherit changed, and each gives
  // the resolved value outright (as the full resolution's last step would): the sheets' part
  // stands.
  bool layoutChanged = false;
  bool paintChanged = false;
  for (int i = 0; i < inlineChangedCount_; ++i) {
    const StyleProperty p = inlineChanged_[static_cast<std::size_t>(i)];
    StyleData& slot = computed_.values[static_cast<std::size_t>(p)];
    const StyleData& value = inlineStyle_.Get(p);
    // An equal value counts as no change. Opacity going from 1 to 0.5 asks for a repaint alone,
    // while a new translate, not being in PaintOnly, asks for a layout as well.
    if (slot == value) continue;
    slot = value;
    (PaintOnly(p) ? paintChanged : layoutChanged) = true;
  }
  styleDirty_ = false;
  inlineOnly_ = false;
  if (!computed_.customs.empty()) customStylePending_ = true;
  if (layoutChanged) MarkLayoutDirty();
  if (paintChanged || layoutChanged) MarkDirtyRepaint();
  return true;
}

// Tries the inline-only shortcut first and falls back to the sheets when it declines. The parent
// must already be resolved, which EnsureStyleResolved sees to.
void VisualElement::ResolveStyle() {
  if (inlineOnly_ && ResolveInlineValues()) return;
  inlineOnly_ = false;
  // What changed decides between relayout and repaint (the values only: copying the custom
  // properties would allocate on every hover).
  const std::array<StyleData, kStylePropertyCount> before = computed_.values;
  const Ref<Texture> beforeImage = computed_.backgroundImage;
  // Writes into computed_ in place, which is why the old values and image are copied first.
  const bool customsChanged = StyleResolver::Resolve(*this, parent_ != nullptr ? &parent_->computed_ : nullptr, computed_);
  styleDirty_ = false;
  if (customsChanged || !computed_.customs.empty()) customStylePending_ = true;
  bool layoutChanged = false;
  bool paintChanged = false;
  // Comparing the outcome means that a restyle ending in the same values, such as a class no rule
  // mentions, causes neither layout nor repaint.
  for (std::size_t i = 0; i < kStylePropertyCount; ++i) {
    if (before[i] == computed_.values[i]) continue;
    (PaintOnly(static_cast<StyleProperty>(i)) ? paintChanged : layoutChanged) = true;
  }
  // Compared separately because two different textures can give equal slot values.
  if (!(beforeImage == computed_.backgroundImage)) paintChanged = true;
  if (layoutChanged) MarkLayoutDirty();
  if (paintChanged || layoutChanged) MarkDirtyRepaint();
}

// Resolves on demand, so reading a style may mark layout or repaint dirty. The reference is to
// live data, which the next resolution overwrites.
const ComputedStyle& VisualElement::resolvedStyle() {
  EnsureStyleResolved();
  return computed_;
}

// On false, value is left untouched, so a caller can preset a default. Nothing is converted: a
// number stored under the name does not satisfy a request for a colour.
bool VisualElement::TryGetCustomValue(std::string_view name, Color& value) {
  const CustomStyleValue* v = resolvedStyle().FindCustom(name);
  if (v == nullptr || v->kind != CustomStyleValue::Kind::Color) return false;
  value = v->color;
  return true;
}

bool VisualElement::TryGetCustomValue(std::string_view name, float& value) {
  const CustomStyleValue* v = resolvedStyle().FindCustom(name);
  if (v == nullptr || v->kind != CustomStyleValue::Kind::Float) return false;
  value = v->number;
  return true;
}

bool VisualElement::TryGetCustomValue(std::string_view name, std::string& value) {
  const CustomStyleValue* v = resolvedStyle().FindCustom(name);
  if (v == nullptr || v->kind != CustomStyleValue::Kind::String) return false;
  value = v->text;
  return true;
}

void VisualElement::AddStyleSheet(std::shared_ptr<const StyleSheet> sheet) {
  if (!sheet) return;
  // SetName relies on these names, and they are read only here, so a sheet's selectors should be
  // complete before it is added.
  NoteSelectorNames(*sheet);
  sheets_.push_back(std::move(sheet));
  MarkStyleDirty();
}

// Compares by address, not content. A sheet added twice loses only its first entry.
void VisualElement::RemoveStyleSheet(const StyleSheet& sheet) {
  const auto it = std::find_if(sheets_.begin(), sheets_.end(), [&](const auto& s) { return s.get() == &sheet; });
  if (it == sheets_.end()) return;
  sheets_.erase(it);
  MarkStyleDirty();
}

// state is a bit mask and may carry several bits. With 01 set, turning 10 on gives 11 and turning
// it off again gives 01; a call that changes no bit causes no restyle.
void VisualElement::SetPseudoState(std::uint32_t state, bool on) {
  const std::uint32_t next = on ? (pseudoStates_ | state) : (pseudoStates_ & ~state);
  if (next == pseudoStates_) return;
  pseudoStates_ = next;
  MarkStyleDirty();
}

// --- layout and coordinates ---

void VisualElement::MarkLayoutDirty() {
  // Stops at the first element already marked, on the rule that its ancestors are marked too, so
  // repeated calls in one frame stay cheap.
  for (VisualElement* e = this; e != nullptr && !e->layoutDirty_; e = e->parent_) e->layoutDirty_ = true;
  layoutDirty_ = true;
  if (panel_ != nullptr) panel_->MarkLayoutDirty();
}

// In local coordinates, measured from the element's own corner. Insets wider than the box give
// zero: a width of 10 with 8 on each side yields 0, not -6.
Rect VisualElement::contentRect() const {
  const Insets& in = contentInsets_;
  return Rect(in.left, in.top, std::max(0.0f, layout_.width - in.left - in.right),
              std::max(0.0f, layout_.height - in.top - in.bottom));
}

// A point goes through in first and then through this. A scale of 2 with tx 10, followed by Then
// on a plain offset of 5, gives tx = 2 * 5 + 10 = 20.
VisualElement::Affine VisualElement::Affine::Then(const Affine& in) const {
  Affine r;
  r.a = a * in.a + c * in.b;
  r.b = b * in.a + d * in.b;
  r.c = a * in.c + c * in.d;
  r.d = b * in.c + d * in.d;
  r.tx = a * in.tx + c * in.ty + tx;
  r.ty = b * in.tx + d * in.ty + ty;
  return r;
}

VisualElement::Affine VisualElement::Affine::Inverse() const {
  const float det = a * d - b * c;
  // A scale of 0 flattens the element and has no inverse; the zero map sends every point to (0, 0)
  // instead of dividing by zero.
  if (det == 0.0f) return Affine{0, 0, 0, 0, 0, 0};
  Affine r;
  r.a = d / det;
  r.b = -b / det;
  r.c = -c / det;
  r.d = a / det;
  // The translation is undone through the inverted linear part, so that the point (tx, ty) maps
  // back to (0, 0).
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

// Uses computed_ and layout_ as they stand without resolving, so both must be up to date for a
// current answer.
VisualElement::Affine VisualElement::localTransform() const {
  // Local to parent: move to the layout position, then translate, rotate and scale about the
  // transform origin (translate/scale/rotate move drawing and picking only, never layout).
  const ComputedStyle& s = computed_;
  const StyleData& t = s.Get(StyleProperty::Translate);
  // A percentage is of the element's own size, not the parent's: 50% on a width of 200 moves it by
  // 100.
  const float tx = t.length.unit == LengthUnit::Percent ? t.length.value / 100.0f * layout_.width : t.length.value;
  const float ty = t.second.unit == LengthUnit::Percent ? t.second.value / 100.0f * layout_.height : t.second.value;
  const float scale = s.Number(StyleProperty::Scale);
  const float degrees = s.Number(StyleProperty::Rotate);
  if (degrees == 0.0f && scale == 1.0f) {  // the common case: a plain offset, no trigonometry
    Affine offset;
    offset.tx = layout_.x + tx;
    offset.ty = layout_.y + ty;
    return offset;
  }
  const float radians = degrees * 0.017453292f;
  // About the transform origin (the centre unless a sheet moves it).
  const StyleData& o = s.Get(StyleProperty::TransformOrigin);
  const float cx = o.length.unit == LengthUnit::Percent ? o.length.value / 100.0f * layout_.width : o.length.value;
  const float cy = o.second.unit == LengthUnit::Percent ? o.second.value / 100.0f * layout_.height : o.second.value;
  const float cosR = std::cos(radians) * scale, sinR = std::sin(radians) * scale;
  Affine local;
  local.a = cosR;
  local.b = sinR;
  local.c = -sinR;
  local.d = cosR;
  // Subtracting the turned and scaled origin from the origin keeps that point fixed. For a 100 by
  // 50 box scaled by 2 about its centre, this adds 50 - 100 = -50 here and 25 - 50 = -25 below, so
  // it grows evenly on all sides.
  local.tx = layout_.x + tx + cx - (cosR * cx - sinR * cy);
  local.ty = layout_.y + ty + cy - (sinR * cx + cosR * cy);
  return local;
}

// The parent's transform is applied last, up to the root. Nothing is cached, so each call costs
// the element's depth.
VisualElement::Affine VisualElement::worldTransform() const {
  const Affine local = localTransform();
  return parent_ != nullptr ? parent_->worldTransform().Then(local) : local;
}

Vector2 VisualElement::LocalToWorld(Vector2 local) const { return worldTransform().Apply(local); }
Vector2 VisualElement::WorldToLocal(Vector2 world) const { return worldTransform().Inverse().Apply(world); }

Rect VisualElement::worldBound() const { return BoundOf(worldTransform(), layout_); }

// Only the size of layout is used, as its position is already part of m. All four corners are
// needed because any of them can be outermost after a turn: a 100 by 100 box at 45 degrees gets a
// bound about 141 wide.
Rect VisualElement::BoundOf(const Affine& m, const Rect& layout) {
  const Vector2 corners[4] = {m.Apply(Vector2(0, 0)), m.Apply(Vector2(layout.width, 0)),
                              m.Apply(Vector2(0, layout.height)), m.Apply(Vector2(layout.width, layout.height))};
  float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
  for (const Vector2& c : corners) {
    x0 = std::min(x0, c.x);
    x1 = std::max(x1, c.x);
    y0 = std::min(y0, c.y);
    y1 = std::max(y1, c.y);
  }
  return Rect(x0, y0, x1 - x0, y1 - y0);
}

// Maps two opposite corners through world space. The min and abs keep the size from going negative
// when a mapping mirrors an axis, as a negative scale does.
Rect VisualElement::ChangeCoordinatesTo(const VisualElement& dest, Rect rect) const {
  const Vector2 a = dest.WorldToLocal(LocalToWorld(Vector2(rect.x, rect.y)));
  const Vector2 b = dest.WorldToLocal(LocalToWorld(Vector2(rect.x + rect.width, rect.y + rect.height)));
  return Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
}

// p is local. The far edges are excluded, so two elements that share an edge do not both claim a
// point on it.
bool VisualElement::ContainsPoint(Vector2 p) const {
  return p.x >= 0.0f && p.y >= 0.0f && p.x < layout_.width && p.y < layout_.height;
}

// --- events ---

CallbackId VisualElement::AddCallback(std::uint32_t typeId, bool trickleDown, bool once,
                                      std::function<void(EventBase&)> fn) {
  const CallbackId id = NextCallbackId();
  callbacks_.push_back(Callback{id, typeId, trickleDown, once, false, std::move(fn)});
  return id;
}

// An unknown id does nothing. During a dispatch the entry is only flagged, since erasing it would
// shift later ones under the walk's index and make it skip one.
void VisualElement::UnregisterCallback(CallbackId id) {
  for (std::size_t i = 0; i < callbacks_.size(); ++i) {
    if (callbacks_[i].id != id || callbacks_[i].removed) continue;
    if (dispatchDepth_ > 0) {
      callbacks_[i].removed = true;  // dropped after the dispatch; never called again
      callbacksRemoved_ = true;
    } else {
      callbacks_.erase(callbacks_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    return;
  }
}

bool VisualElement::HasCallbacks(std::uint32_t eventTypeId) const {
  for (const auto& c : callbacks_) {
    if (c.typeId == eventTypeId && !c.removed) return true;
  }
  return false;
}

void VisualElement::InvokeCallbacks(EventBase& event, bool trickleDownCallbacks) {
  const std::uint32_t type = event.eventTypeId();
  // Counts nested walks, as a callback may send another event to this same element; only the
  // outermost one may shorten the list.
  ++dispatchDepth_;
  // Callbacks added during the walk wait for the next event; the walk goes by index because
  // the list may grow.
  const std::size_t count = callbacks_.size();
  for (std::size_t i = 0; i < count && i < callbacks_.size(); ++i) {
    Callback& c = callbacks_[i];
    if (c.removed || c.typeId != type || c.trickleDown != trickleDownCallbacks) continue;
    // Flagged before the call, so that an event sent from inside the callback cannot run it a
    // second time.
    if (c.once) {
      c.removed = true;
      callbacksRemoved_ = true;
    }
    // Copy: the callback may register others, which may move the list.
    const auto fn = c.fn;
    // A throwing callback is logged and the next one still runs. Catching here also ensures that
    // the depth is counted down again below.
    try {
      fn(event);
    } catch (...) {
      Debug::LogException(std::current_exception());
    }
    if (event.isImmediatePropagationStopped()) break;
  }
  if (--dispatchDepth_ == 0 && callbacksRemoved_) {
    callbacks_.erase(std::remove_if(callbacks_.begin(), callbacks_.end(), [](const Callback& c) { return c.removed; }),
                     callbacks_.end());
    callbacksRemoved_ = false;
  }
}

void VisualElement::SendEvent(EventBase& event) { EventDispatcher::Dispatch(event, *this); }

// Silently ignored unless the element is on a panel, focusable and enabled along with all its
// ancestors.
void VisualElement::Focus() {
  if (panel_ != nullptr && focusable && enabledInHierarchy()) panel_->SetFocus(this);
}

// Clears the focus only when this element holds it, so a late call cannot take it from another.
void VisualElement::Blur() {
  if (panel_ != nullptr && panel_->focusedElement() == this) panel_->SetFocus(nullptr);
}

void VisualElement::CapturePointer(int pointerId) {
  if (panel_ != nullptr) panel_->CapturePointer(pointerId, this);
}

void VisualElement::ReleasePointer(int pointerId) {
  if (panel_ != nullptr) panel_->ReleasePointer(pointerId, this);
}

bool VisualElement::HasPointerCapture(int pointerId) const {
  return panel_ != nullptr && panel_->GetCapturingElement(pointerId) == this;
}

// --- scheduler and drawing ---

ScheduledItem& VisualElement::Execute(std::function<void(TimerState)> action) {
  // The time is passed in milliseconds: 1.5 seconds since startup becomes 1500.
  auto item = std::make_shared<ScheduledItem>(*this, std::move(action), Time::realtimeSinceStartupAsDouble() * 1000.0);
  scheduled_.push_back(item);
  // On an element without a panel the item is just kept in scheduled_.
  if (panel_ != nullptr) panel_->AddScheduledItem(item);
  return *item;
}

ScheduledItem& VisualElement::Execute(std::function<void()> action) {
  return Execute([a = std::move(action)](TimerState) { a(); });
}

// Marks this element alone and tells the panel; unlike style and layout marks, it does not climb
// the ancestors.
void VisualElement::MarkDirtyRepaint() {
  repaintDirty_ = true;
  if (panel_ != nullptr) panel_->MarkRepaintDirty();
}

}  // namespace engine
