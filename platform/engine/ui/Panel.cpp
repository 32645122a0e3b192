#include "platform/engine/ui/Panel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "platform/engine/base/Screen.h"
#include "platform/engine/base/Time.h"
#include "platform/engine/input/Input.h"
#include "platform/engine/render/Camera.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/FlexLayout.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/UiEvents.h"

namespace engine {

namespace {

std::vector<Panel*>& Registry() {
  static std::vector<Panel*> panels;
  return panels;
}

// The panel a press went to: the rest of that drag (moves, the release, the wheel) goes there too,
// wherever the pointer is, until every button is up and nothing holds the capture.
Panel* gPointerOwner = nullptr;
// The panel whose element holds the keyboard focus: one element for the whole window.
Panel* gFocusPanel = nullptr;

bool IsLive(const Panel* panel) {
  if (panel == nullptr) return false;
  const auto& panels = Registry();
  return std::find(panels.begin(), panels.end(), panel) != panels.end();
}

void SortTopFirst() {
  // Highest sort order first: the panel on top sees input first.
  auto& panels = Registry();
  const auto onTop = [](const Panel* a, const Panel* b) { return a->sortingOrder > b->sortingOrder; };
  // stable_sort takes a temporary buffer: sort only when an order changed, so that a steady
  // frame allocates nothing.
  if (!std::is_sorted(panels.begin(), panels.end(), onTop)) std::stable_sort(panels.begin(), panels.end(), onTop);
}

// The live panels as a person sees them, topmost first: a higher sorting order above a lower
// one, and of two alike the later made above (as the window composes them). Insertion sort over
// the few panels there are, into a buffer kept between calls: no allocation in a steady frame.
// Each caller keeps its own buffer, so a handler that asks again while a walk is under way does
// not change the list being walked.
const std::vector<Panel*>& TopFirst(std::vector<Panel*>& order) {
  order.clear();
  const auto& panels = Registry();
  for (auto it = panels.rbegin(); it != panels.rend(); ++it) {
    order.push_back(*it);
    for (std::size_t i = order.size() - 1; i > 0 && order[i - 1]->sortingOrder < order[i]->sortingOrder; --i) {
      std::swap(order[i - 1], order[i]);
    }
  }
  return order;
}

bool IsMouseKey(KeyCode key, int& button) {
  const int code = static_cast<int>(key) - static_cast<int>(KeyCode::Mouse0);
  button = code;
  return code >= 0 && code <= 6;
}

bool IsPointerChange(const InputChange& change) {
  int button = 0;
  return change.kind == InputChange::Kind::MouseMove || change.kind == InputChange::Kind::Scroll ||
         (change.kind == InputChange::Kind::Key && IsMouseKey(change.key, button));
}

// Ctrl and Shift as the key events meet them, in the order the changes came: a frame may hold Ctrl
// going down in one frame and A, A's release and Ctrl's release in the next (a quick Ctrl+A on a
// slow frame), and the input's held state says only how the frame ended.
struct HeldModifier {
  KeyCode key;
  bool held;
};
std::array<HeldModifier, 4> gModifiers{{{KeyCode::LeftControl, false},
                                        {KeyCode::RightControl, false},
                                        {KeyCode::LeftShift, false},
                                        {KeyCode::RightShift, false}}};

// Before a frame's changes: a modifier that went neither down nor up in the frame is as the input
// holds it (so that nothing stale outlives a missed change); one that changed is followed below.
void SettleModifiers() {
  for (HeldModifier& m : gModifiers) {
    if (!Input::GetKeyDown(m.key) && !Input::GetKeyUp(m.key)) m.held = Input::GetKey(m.key);
  }
}

void FollowModifier(const InputChange& change) {
  if (change.kind != InputChange::Kind::Key) return;
  for (HeldModifier& m : gModifiers) {
    if (m.key == change.key) m.held = change.down;
  }
}

bool ModifierHeld(KeyCode left, KeyCode right) {
  bool held = false;
  for (const HeldModifier& m : gModifiers) {
    if (m.key == left || m.key == right) held = held || m.held;
  }
  return held;
}

void UiUpdateStep() {
  SortTopFirst();
  Panel::RouteInput(Input::frameChanges());
  // A handler may have destroyed a panel: walk by index over what is left.
  auto& panels = Registry();
  for (std::size_t i = 0; i < panels.size(); ++i) panels[i]->UpdateAfterInput();
}

void UiRepaintStep() {
  auto& panels = Registry();
  for (std::size_t i = 0; i < panels.size(); ++i) panels[i]->Repaint();
}

}  // namespace

void Panel::InstallUiSteps() { PlayerLoop::SetUiSteps(&UiUpdateStep, &UiRepaintStep); }

void Panel::NextPaintVersion() {
  // One counter for every panel (main thread only), so versions are never reused.
  static std::uint64_t next = 0;
  paintVersion_ = ++next;
}

void Panel::MarkPaintChanged() {
  NextPaintVersion();
  gatheredWhole_ = true;
}

bool Panel::ChangedSince(std::uint64_t since, VisualElement::PixelExtent& area) const {
  if (gatheredWhole_ || since == 0 || since != gatheredFrom_) return false;
  area = gathered_;
  return true;
}

void Panel::StartGathering() {
  gathered_ = VisualElement::PixelExtent{};
  gatheredWhole_ = false;
  gatheredFrom_ = paintVersion_;
}

Panel::Panel() : root_(std::make_shared<VisualElement>()) {
  root_->SetName("root");
  root_->focusable = false;
  Registry().push_back(this);
  InstallUiSteps();
  root_->SetPanel(this);
  MarkPaintChanged();
  hover_.reserve(32);
  hoverNext_.reserve(32);
}

Panel::~Panel() {
  if (gPointerOwner == this) gPointerOwner = nullptr;
  if (gFocusPanel == this) gFocusPanel = nullptr;
  root_->SetPanel(nullptr);
  auto& r = Registry();
  r.erase(std::remove(r.begin(), r.end(), this), r.end());
}

std::span<Panel* const> Panel::AllPanels() { return Registry(); }

void Panel::SetScreenSize(int widthPixels, int heightPixels) {
  screenWidth_ = std::max(0, widthPixels);
  screenHeight_ = std::max(0, heightPixels);
  root_->MarkLayoutDirty();
  MarkPaintChanged();
}

void Panel::SetScale(float scale) {
  scale_ = std::isfinite(scale) && scale > 0.0f ? scale : 1.0f;
  root_->MarkLayoutDirty();
  MarkPaintChanged();
}

Vector2 Panel::panelSize() const {
  const int w = screenWidth_ > 0 ? screenWidth_ : Screen::width();
  const int h = screenHeight_ > 0 ? screenHeight_ : Screen::height();
  return Vector2(static_cast<float>(w) / scale_, static_cast<float>(h) / scale_);
}

Vector2 Panel::ScreenToPanel(Vector2 screen) const {
  const float h = screenHeight_ > 0 ? static_cast<float>(screenHeight_) : static_cast<float>(Screen::height());
  return Vector2(screen.x / scale_, (h - screen.y) / scale_);
}

Vector2 Panel::PanelToScreen(Vector2 p) const {
  const float h = screenHeight_ > 0 ? static_cast<float>(screenHeight_) : static_cast<float>(Screen::height());
  return Vector2(p.x * scale_, h - p.y * scale_);
}

// --- picking, focus, capture ---

VisualElement* Panel::PickIn(VisualElement& e, const VisualElement::Affine& parentWorld, Vector2 p) {
  const ComputedStyle& s = e.computedStyle();
  if (s.display() == DisplayStyle::None) return nullptr;
  // The world transform is built on the way down instead of from the root for every element.
  const VisualElement::Affine world = parentWorld.Then(e.localTransform());
  // Children drawn later are on top: test them last-first.
  const auto children = e.Children();
  for (std::size_t i = children.size(); i-- > 0;) {
    if (VisualElement* hit = PickIn(*children[i], world, p)) return hit;
  }
  if (e.pickingMode == PickingMode::Ignore || s.visibility() == Visibility::Hidden) return nullptr;
  return e.ContainsPoint(world.Inverse().Apply(p)) ? &e : nullptr;
}

VisualElement* Panel::PickTopLayer(VisualElement& e, const VisualElement::Affine& parentWorld, Vector2 p) {
  if (e.computedStyle().display() == DisplayStyle::None) return nullptr;
  const VisualElement::Affine world = parentWorld.Then(e.localTransform());
  const auto children = e.Children();
  for (std::size_t i = children.size(); i-- > 0;) {
    VisualElement& child = *children[i];
    if (VisualElement* hit = child.topLayer ? PickIn(child, world, p) : PickTopLayer(child, world, p)) return hit;
  }
  return nullptr;
}

VisualElement* Panel::Pick(Vector2 panelPoint) {
  // The top layer is drawn over the rest of the panel, so it is tried first.
  if (VisualElement* hit = PickTopLayer(*root_, VisualElement::Affine{}, panelPoint)) return hit;
  return PickIn(*root_, VisualElement::Affine{}, panelPoint);
}

template <class E>
static void SendFocusEvent(VisualElement& to, VisualElement* related) {
  auto event = E::GetPooled();
  event->relatedTarget = related;
  to.SendEvent(*event);
}

void Panel::SetFocus(VisualElement* element) {
  // One focus for the window: focusing here takes it from the panel that held it.
  if (element != nullptr && gFocusPanel != this && IsLive(gFocusPanel)) gFocusPanel->SetFocus(nullptr);
  if (element != nullptr) gFocusPanel = this;
  else if (gFocusPanel == this) gFocusPanel = nullptr;
  if (element == focused_) return;
  VisualElement* old = focused_;
  if (old != nullptr) {
    SendFocusEvent<FocusOutEvent>(*old, element);
    SendFocusEvent<BlurEvent>(*old, element);
    old->SetPseudoState(kPseudoFocus, false);
  }
  focused_ = element;
  if (element != nullptr) {
    element->SetPseudoState(kPseudoFocus, true);
    SendFocusEvent<FocusInEvent>(*element, old);
    SendFocusEvent<FocusEvent>(*element, old);
  }
}

VisualElement* Panel::GetCapturingElement(int pointerId) const {
  return pointerId >= 0 && pointerId < static_cast<int>(captured_.size()) ? captured_[static_cast<std::size_t>(pointerId)] : nullptr;
}

void Panel::CapturePointer(int pointerId, VisualElement* element) {
  if (pointerId < 0 || pointerId >= static_cast<int>(captured_.size())) return;
  VisualElement*& slot = captured_[static_cast<std::size_t>(pointerId)];
  if (slot == element) return;
  VisualElement* old = slot;
  slot = element;
  if (old != nullptr) {
    auto out = PointerCaptureOutEvent::GetPooled();
    out->pointerId = pointerId;
    old->SendEvent(*out);
  }
}

void Panel::ReleasePointer(int pointerId, VisualElement* element) {
  if (GetCapturingElement(pointerId) == element && element != nullptr) CapturePointer(pointerId, nullptr);
}

void Panel::OnAttach(VisualElement& element) {
  for (const auto& item : element.scheduledItems()) scheduled_.push_back(item);
  styleDirty_ = layoutDirty_ = repaintDirty_ = true;
  MarkPaintChanged();
}

void Panel::OnDetach(VisualElement& element) {
  MarkPaintChanged();
  if (focused_ == &element) {
    // Whoever follows the focus (a field's edit, the wheel's target) hears that it ended.
    focused_ = nullptr;
    if (gFocusPanel == this) gFocusPanel = nullptr;
    element.SetPseudoState(kPseudoFocus, false);
    SendFocusEvent<FocusOutEvent>(element, nullptr);
    SendFocusEvent<BlurEvent>(element, nullptr);
  }
  for (auto& c : captured_) {
    if (c == &element) c = nullptr;
  }
  for (auto& p : pressTarget_) {
    if (p == &element) p = nullptr;
  }
  hover_.erase(std::remove(hover_.begin(), hover_.end(), &element), hover_.end());
  if (!element.scheduledItems().empty()) {
    scheduled_.erase(std::remove_if(scheduled_.begin(), scheduled_.end(),
                                    [&](const auto& item) { return &item->element() == &element; }),
                     scheduled_.end());
  }
  for (std::size_t i = 0; i < changedGeometry_.size(); ++i) {
    if (changedGeometry_[i] == &element) changedGeometry_[i] = nullptr;
  }
}

void Panel::AddScheduledItem(std::shared_ptr<ScheduledItem> item) { scheduled_.push_back(std::move(item)); }

// --- the update ---

void Panel::Update(std::span<const InputChange> changes) {
  SettleModifiers();
  for (const InputChange& change : changes) {
    FollowModifier(change);
    ProcessInput(change);
  }
  UpdateAfterInput();
}

void Panel::UpdateAfterInput() {
  RunScheduler();
  UpdateStylesAndLayout();
}

// --- input across panels ---

VisualElement* Panel::ContentAt(Vector2 screenPoint) {
  UpdateStylesAndLayout();
  VisualElement* hit = Pick(ScreenToPanel(screenPoint));
  // The root spans the window whatever the panel shows: hitting only it is hitting nothing.
  return hit == root_.get() ? nullptr : hit;
}

bool Panel::ShowsContent() {
  UpdateStylesAndLayout();
  for (const auto& child : root_->Children()) {
    if (child->computedStyle().display() != DisplayStyle::None) return true;
  }
  return false;
}

Panel* Panel::PanelAt(Vector2 screenPoint) {
  static std::vector<Panel*> order;
  for (Panel* panel : TopFirst(order)) {
    if (panel->ContentAt(screenPoint) != nullptr) return panel;
  }
  return nullptr;
}

Panel* Panel::PointerTarget(Vector2 screenPoint) {
  if (IsLive(gPointerOwner)) return gPointerOwner;
  if (Panel* panel = PanelAt(screenPoint)) return panel;
  // Over no element: the topmost panel that shows anything hears it on its root (a click beside
  // an open menu closes it).
  static std::vector<Panel*> order;
  for (Panel* panel : TopFirst(order)) {
    if (panel->ShowsContent()) return panel;
  }
  return nullptr;
}

Panel* Panel::KeyTarget() {
  if (IsLive(gFocusPanel) && gFocusPanel->focused_ != nullptr) return gFocusPanel;
  static std::vector<Panel*> order;
  for (Panel* panel : TopFirst(order)) {
    if (panel->ShowsContent()) return panel;
  }
  return nullptr;
}

Panel* Panel::FocusedPanel() { return IsLive(gFocusPanel) && gFocusPanel->focused_ != nullptr ? gFocusPanel : nullptr; }

void Panel::LeavePointer() {
  if (!hover_.empty()) UpdateHover(nullptr, lastPointer_);
}

void Panel::RouteInput(std::span<const InputChange> changes) {
  // A handler may destroy panels (a page closing): the walk goes over a copy, checked as it goes.
  static std::vector<Panel*> others;
  SettleModifiers();
  for (const InputChange& change : changes) {
    FollowModifier(change);
    if (!IsPointerChange(change)) {
      if (Panel* target = KeyTarget()) target->ProcessInput(change);
      continue;
    }
    const Vector2 screen(change.position.x, change.position.y);
    Panel* target = PointerTarget(screen);
    others.assign(Registry().begin(), Registry().end());
    for (Panel* panel : others) {
      if (panel != target && IsLive(panel)) panel->LeavePointer();
    }
    if (target == nullptr) {
      // A press on no panel at all (the bare 3D view) ends the keyboard focus.
      if (change.kind == InputChange::Kind::Key && change.down && IsLive(gFocusPanel)) gFocusPanel->SetFocus(nullptr);
      continue;
    }
    target->ProcessInput(change);
    if (!IsLive(target)) {
      gPointerOwner = nullptr;
      continue;
    }
    gPointerOwner = target->pressedButtons_ != 0 || target->GetCapturingElement(0) != nullptr ? target : nullptr;
  }
}

void Panel::RunScheduler() {
  const double now = Time::realtimeSinceStartupAsDouble() * 1000.0;
  // Items added by an action wait for the next update.
  const std::size_t count = scheduled_.size();
  for (std::size_t i = 0; i < count && i < scheduled_.size(); ++i) {
    const std::shared_ptr<ScheduledItem> item = scheduled_[i];
    if (item->element().panel() == this) item->Tick(now);
  }
}

void Panel::ResolveStyles(VisualElement& e) {
  // The walk goes from the root down, so the parent is resolved already.
  e.ResolveStyleIfDirty();
  if (e.customStylePending()) {
    e.ClearCustomStylePending();
    auto event = CustomStyleResolvedEvent::GetPooled();
    e.SendEvent(*event);
  }
  if (!e.hasDirtyStyleBelow()) return;
  e.ClearDirtyStyleBelow();
  const auto children = e.Children();
  for (std::size_t i = 0; i < children.size(); ++i) ResolveStyles(*children[i]);
}

void Panel::UpdateStylesAndLayout() {
  if (styleDirty_) {
    styleDirty_ = false;
    ResolveStyles(*root_);
  }
  // A panel that follows Screen sees a resize only here: no element is dirty then, but the root's
  // given size is new.
  const Vector2 size = panelSize();
  if (layoutDirty_ || root_->layoutDirty() || size.x != laidOutSize_.x || size.y != laidOutSize_.y) {
    layoutDirty_ = false;
    laidOutSize_ = size;
    changedGeometry_.clear();
    changedGeometryOld_.clear();
    FlexLayout::Layout(*root_, size.x, size.y, changedGeometry_, changedGeometryOld_);
    for (std::size_t i = 0; i < changedGeometry_.size(); ++i) {
      VisualElement* e = changedGeometry_[i];
      if (e == nullptr) continue;  // detached by an earlier callback
      e->MarkDirtyRepaint();
      auto event = GeometryChangedEvent::GetPooled();
      event->oldRect = changedGeometryOld_[i];
      event->newRect = e->layout();
      e->SendEvent(*event);
    }
    changedGeometry_.clear();
  }
}

namespace {

bool Empty(const VisualElement::PixelExtent& e) { return e.x1 <= e.x0 || e.y1 <= e.y0; }

void Grow(VisualElement::PixelExtent& into, const VisualElement::PixelExtent& other) {
  if (Empty(other)) return;
  if (Empty(into)) {
    into = other;
    return;
  }
  into.x0 = std::min(into.x0, other.x0);
  into.y0 = std::min(into.y0, other.y0);
  into.x1 = std::max(into.x1, other.x1);
  into.y1 = std::max(into.y1, other.y1);
}

// Antialiased edges, borders and glyphs reach a little past an element's box.
constexpr int kExtentMargin = 2;

}  // namespace

void Panel::Repaint() {
  if (!repaintDirty_) return;
  repaintDirty_ = false;
  RepaintBelow(*root_);
}

VisualElement::PixelExtent Panel::RepaintBelow(VisualElement& e) {
  // Nothing below a hidden element is drawn: its marks wait until it shows, when the change that
  // shows it marks the element that changed, and the walk below that one repaints them all.
  if (e.computedStyle().display() == DisplayStyle::None && !e.repaintDirty()) return VisualElement::PixelExtent{};
  if (!e.repaintDirty()) {
    // Each ancestor's extent holds where its subtree may have been drawn: it takes in where the
    // repainted subtrees below it are drawn now.
    VisualElement::PixelExtent below;
    const auto children = e.Children();
    for (std::size_t i = 0; i < children.size(); ++i) Grow(below, RepaintBelow(*children[i]));
    Grow(e.paintedExtent, below);
    return below;
  }
  // The subtree as drawn before and as it is now; no ancestor is hidden (the walk came down here).
  const VisualElement::PixelExtent before = e.paintedExtent;
  const VisualElement* parent = e.parent();
  const VisualElement::Affine parentWorld = parent != nullptr ? parent->worldTransform() : VisualElement::Affine{};
  const VisualElement::PixelExtent now = RepaintSubtree(e, false, parent != nullptr ? &parentWorld : nullptr);
  Grow(gathered_, before);
  Grow(gathered_, now);
  return now;
}

VisualElement::PixelExtent Panel::RepaintSubtree(VisualElement& e, bool hidden, const VisualElement::Affine* parentWorld) {
  if (e.repaintDirty()) {
    e.ClearRepaintDirty();
    e.CountRepaint();
    MeshGenerationContext::Regenerate(e);
  }
  hidden = hidden || e.computedStyle().display() == DisplayStyle::None;
  // The world transform is built on the way down (the same product worldTransform forms from the
  // root for each element, without the climb).
  const VisualElement::Affine local = e.localTransform();
  const VisualElement::Affine world = parentWorld != nullptr ? parentWorld->Then(local) : local;
  VisualElement::PixelExtent extent;
  if (hidden) {
    // Not drawn, nor anything below it (see RepaintBelow): their marks stay for the walk that
    // shows them again.
    e.paintedExtent = extent;
    return extent;
  }
  {
    const Rect b = VisualElement::BoundOf(world, e.layout());
    const float x0 = b.x * scale_, y0 = b.y * scale_, x1 = (b.x + b.width) * scale_, y1 = (b.y + b.height) * scale_;
    constexpr float kLimit = 1e8f;  // far beyond any image; keeps the conversion defined
    const auto to = [&](float v) { return static_cast<int>(std::clamp(v, -kLimit, kLimit)); };
    if (std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1) && x1 > x0 && y1 > y0) {
      extent = VisualElement::PixelExtent{to(std::floor(x0)) - kExtentMargin, to(std::floor(y0)) - kExtentMargin,
                                          to(std::ceil(x1)) + kExtentMargin, to(std::ceil(y1)) + kExtentMargin};
    }
  }
  const auto children = e.Children();
  for (std::size_t i = 0; i < children.size(); ++i) Grow(extent, RepaintSubtree(*children[i], hidden, &world));
  e.paintedExtent = extent;
  return extent;
}

// --- input ---

void Panel::ProcessInput(const InputChange& change) {
  switch (change.kind) {
    case InputChange::Kind::MouseMove:
    case InputChange::Kind::Scroll:
      SendPointer(change);
      return;
    case InputChange::Kind::Key: {
      int button = 0;
      if (IsMouseKey(change.key, button)) SendPointer(change);
      else SendKey(change);
      return;
    }
    case InputChange::Kind::Text:
      SendKey(change);
      return;
  }
}

void Panel::UpdateHover(VisualElement* target, Vector2 position) {
  hoverNext_.clear();
  for (VisualElement* e = target; e != nullptr; e = e->parent()) hoverNext_.push_back(e);
  // Leave: in the old chain, not in the new (deepest first); enter: the reverse.
  for (VisualElement* e : hover_) {
    if (std::find(hoverNext_.begin(), hoverNext_.end(), e) != hoverNext_.end()) continue;
    e->SetPseudoState(kPseudoHover, false);
    auto leave = PointerLeaveEvent::GetPooled();
    leave->position = Vector3(position.x, position.y, 0);
    e->SendEvent(*leave);
  }
  for (std::size_t i = hoverNext_.size(); i-- > 0;) {
    VisualElement* e = hoverNext_[i];
    if (std::find(hover_.begin(), hover_.end(), e) != hover_.end()) continue;
    e->SetPseudoState(kPseudoHover, true);
    auto enter = PointerEnterEvent::GetPooled();
    enter->position = Vector3(position.x, position.y, 0);
    e->SendEvent(*enter);
  }
  hover_.swap(hoverNext_);
}

// A pointer event's position in the space of the element it is sent to (a press as much as a
// move: an element that hit-tests its own drawing reads it).
static Vector3 LocalPosition(const VisualElement& target, Vector2 panelPoint) {
  const Vector2 local = target.WorldToLocal(panelPoint);
  return Vector3(local.x, local.y, 0);
}

template <class T>
static void FillPointer(T& e, Vector2 p, Vector2 last, int button, int pressed, int clicks) {
  e.pointerId = 0;
  e.button = button;
  e.pressedButtons = pressed;
  e.clickCount = clicks;
  e.position = Vector3(p.x, p.y, 0);
  e.deltaPosition = Vector3(p.x - last.x, p.y - last.y, 0);
}

void Panel::SendPointer(const InputChange& change) {
  // Layout must be current before picking (a press right after a change).
  UpdateStylesAndLayout();
  const Vector2 p = ScreenToPanel(Vector2(change.position.x, change.position.y));
  VisualElement* hit = Pick(p);
  VisualElement* captor = GetCapturingElement(0);
  VisualElement* target = captor != nullptr ? captor : hit;
  UpdateHover(captor != nullptr ? captor : hit, p);
  if (change.kind == InputChange::Kind::Scroll) {
    if (hit == nullptr) return;
    auto wheel = WheelEvent::GetPooled();
    // Wheel up (positive notches) scrolls the content up: the event's delta points down the page.
    wheel->delta = Vector3(change.scroll.x, -change.scroll.y, 0);
    wheel->mousePosition = Vector3(p.x, p.y, 0);
    hit->SendEvent(*wheel);
    return;
  }
  if (change.kind == InputChange::Kind::MouseMove) {
    if (target != nullptr) {
      auto move = PointerMoveEvent::GetPooled();
      FillPointer(*move, p, lastPointer_, -1, pressedButtons_, 0);
      move->localPosition = LocalPosition(*target, p);
      target->SendEvent(*move);
    }
    lastPointer_ = p;
    return;
  }
  int button = 0;
  IsMouseKey(change.key, button);
  if (change.down) {
    pressedButtons_ |= 1 << button;
    const double now = Time::realtimeSinceStartupAsDouble();
    const bool repeat = lastClickTime_ >= 0.0 && now - lastClickTime_ <= kDoubleClickSeconds &&
                        std::abs(p.x - lastClickPosition_.x) <= kDoubleClickDistance &&
                        std::abs(p.y - lastClickPosition_.y) <= kDoubleClickDistance;
    clickCount_ = repeat ? clickCount_ + 1 : 1;
    lastClickTime_ = now;
    lastClickPosition_ = p;
    if (button < static_cast<int>(pressTarget_.size())) pressTarget_[static_cast<std::size_t>(button)] = hit;
    // A press focuses the first focusable element at or above it, or clears the focus.
    VisualElement* focusTarget = hit;
    while (focusTarget != nullptr && !(focusTarget->focusable && focusTarget->enabledInHierarchy())) {
      focusTarget = focusTarget->parent();
    }
    // A press on nothing focusable here also ends a focus another panel held.
    if (focusTarget == nullptr && gFocusPanel != this && IsLive(gFocusPanel)) gFocusPanel->SetFocus(nullptr);
    SetFocus(focusTarget);
    if (target != nullptr) {
      auto down = PointerDownEvent::GetPooled();
      FillPointer(*down, p, lastPointer_, button, pressedButtons_, clickCount_);
      down->localPosition = LocalPosition(*target, p);
      target->SendEvent(*down);
    }
  } else {
    pressedButtons_ &= ~(1 << button);
    if (target != nullptr) {
      auto up = PointerUpEvent::GetPooled();
      FillPointer(*up, p, lastPointer_, button, pressedButtons_, clickCount_);
      up->localPosition = LocalPosition(*target, p);
      target->SendEvent(*up);
    }
    VisualElement* pressed = button < static_cast<int>(pressTarget_.size()) ? pressTarget_[static_cast<std::size_t>(button)] : nullptr;
    if (button < static_cast<int>(pressTarget_.size())) pressTarget_[static_cast<std::size_t>(button)] = nullptr;
    // Only the primary button clicks: the secondary one opens the contextual menu below, and
    // neither it nor the middle one may act as a press of whatever lies under the pointer.
    if (button == 0 && pressed != nullptr && hit != nullptr && pressed->Contains(*hit) && pressed->panel() == this) {
      auto click = ClickEvent::GetPooled();
      FillPointer(*click, p, lastPointer_, button, pressedButtons_, clickCount_);
      click->localPosition = LocalPosition(*pressed, p);
      pressed->SendEvent(*click);
    }
    if (button == 1 && hit != nullptr) {
      contextMenu_.Clear();
      auto populate = ContextualMenuPopulateEvent::GetPooled();
      populate->menu = &contextMenu_;
      hit->SendEvent(*populate);
      if (!contextMenu_.MenuItems().empty() && onContextMenu) onContextMenu(contextMenu_, p);
    }
    // Releasing the last button ends a capture.
    if (pressedButtons_ == 0 && GetCapturingElement(0) != nullptr) CapturePointer(0, nullptr);
    // A capture that ended hands the hover back to what lies under the pointer (a drag released
    // outside the element it started on leaves it now, not at the next move).
    if (captor != nullptr && GetCapturingElement(0) == nullptr) UpdateHover(Pick(p), p);
  }
  lastPointer_ = p;
}

void Panel::SendKey(const InputChange& change) {
  VisualElement* target = focused_ != nullptr ? focused_ : root_.get();
  if (change.kind == InputChange::Kind::Text) {
    auto down = KeyDownEvent::GetPooled();
    down->character = change.character;
    target->SendEvent(*down);
    return;
  }
  if (change.down) {
    auto down = KeyDownEvent::GetPooled();
    down->keyCode = change.key;
    down->shiftKey = ModifierHeld(KeyCode::LeftShift, KeyCode::RightShift);
    down->ctrlKey = ModifierHeld(KeyCode::LeftControl, KeyCode::RightControl);
    target->SendEvent(*down);
    if (down->isDefaultPrevented()) return;
    if (change.key == KeyCode::Return || change.key == KeyCode::KeypadEnter) {
      auto submit = NavigationSubmitEvent::GetPooled();
      target->SendEvent(*submit);
    } else if (change.key == KeyCode::Escape) {
      auto cancel = NavigationCancelEvent::GetPooled();
      target->SendEvent(*cancel);
    } else if (change.key == KeyCode::Tab) {
      const bool back = down->shiftKey;
      auto move = NavigationMoveEvent::GetPooled();
      move->direction = back ? NavigationMoveEvent::Direction::Previous : NavigationMoveEvent::Direction::Next;
      target->SendEvent(*move);
      if (!move->isDefaultPrevented()) FocusNext(back);
    }
  } else {
    auto up = KeyUpEvent::GetPooled();
    up->keyCode = change.key;
    target->SendEvent(*up);
  }
}

void Panel::FocusNext(bool backwards) {
  // Focusable, enabled, displayed elements in tree order; Tab goes to the one after the
  // focused element (wrapping), Shift+Tab to the one before.
  static thread_local std::vector<VisualElement*> order;
  order.clear();
  const auto collect = [](const auto& self, VisualElement& e) -> void {
    if (e.computedStyle().display() == DisplayStyle::None) return;  // hidden with its subtree
    if (e.focusable && e.enabledInHierarchy()) order.push_back(&e);
    for (const auto& child : e.Children()) self(self, *child);
  };
  collect(collect, *root_);
  if (order.empty()) return;
  const auto it = std::find(order.begin(), order.end(), focused_);
  std::size_t next = 0;
  if (it == order.end()) {
    next = backwards ? order.size() - 1 : 0;
  } else {
    const auto at = static_cast<std::size_t>(it - order.begin());
    next = backwards ? (at + order.size() - 1) % order.size() : (at + 1) % order.size();
  }
  SetFocus(order[next]);
}

Vector2 Panel::CameraTransformWorldToPanel(const Camera& camera, Vector3 world) const {
  const Vector3 screen = camera.WorldToScreenPoint(world);
  return ScreenToPanel(Vector2(screen.x, screen.y));
}

}  // namespace engine
