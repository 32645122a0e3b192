// The page frame itself: its template, its parts and the page's slots.

#include "app/ui/framework/CustomFieldElement.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "app/ui/framework/UiTexts.h"
#include "platform/engine/base/Debug.h"

namespace appweave {

namespace {

// Builds the frame from its template and routes the page's content into it. SetTemplate leads to
// Rebuild, which drops the old instance, creates the new one, lifts its style sheets to the frame
// and has BindParts look up the parts. The part pointers and slot targets are raw pointers into
// that instance, so ClearParts empties them whenever the instance is replaced. OnAttached then
// moves the slots' children into their parts and sets up the resize handles; it runs on joining a
// panel and again after a rebuild inside one, so either order of setting the template and
// attaching works.
std::string Text(std::string_view s) { return std::string(s); }

engine::StyleData Pixels(float v) { return engine::StyleData::FromLength(engine::Length::Pixels(v)); }

}  // namespace

CustomFieldElement::CustomFieldElement() {
  // The frame covers its whole parent, so if it could be picked itself it would take the pointer
  // from whatever lies behind its empty areas.
  pickingMode = engine::PickingMode::Ignore;
  AddToClassList(UiTexts::kFrameClass);
  // The frame fills its parent.
  style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
  for (engine::StyleProperty p : {engine::StyleProperty::Left, engine::StyleProperty::Top, engine::StyleProperty::Right,
                                  engine::StyleProperty::Bottom}) {
    style().Set(p, Pixels(0));
  }
  RegisterCallback<engine::AttachToPanelEvent>([this](engine::AttachToPanelEvent&) {
    if (engine::Panel* p = panel()) OnAttached(*p);
  });
  RegisterCallback<engine::DetachFromPanelEvent>([this](engine::DetachFromPanelEvent&) { StopTabBlink(); });
}

CustomFieldElement::~CustomFieldElement() { StopTabBlink(); }

// Only the asset is compared: a new name alone does not rebuild. A null asset leaves no instance,
// so it gets past the check and Rebuild just tears the frame down.
void CustomFieldElement::SetTemplate(std::shared_ptr<const engine::VisualTreeAsset> asset, std::string name) {
  if (asset == template_ && templateInstance_) return;
  template_ = std::move(asset);
  templateName_ = std::move(name);
  Rebuild();
}

void CustomFieldElement::Rebuild() {
  // The old instance leaves the hierarchy before ClearParts frees the resize states, because the
  // callbacks on its handles hold raw pointers to those states.
  if (templateInstance_) {
    templateInstance_->RemoveFromHierarchy();
    templateInstance_.reset();
  }
  ClearParts();
  for (const auto& sheet : adoptedStyleSheets_) RemoveStyleSheet(*sheet);
  adoptedStyleSheets_.clear();
  if (!template_) return;

  templateInstance_ = template_->Instantiate();
  // The template's sheets move to the frame, so the page's own elements see them too.
  const auto sheets = templateInstance_->styleSheets();
  adoptedStyleSheets_.assign(sheets.begin(), sheets.end());
  for (const auto& sheet : adoptedStyleSheets_) templateInstance_->RemoveStyleSheet(*sheet);
  for (const auto& sheet : adoptedStyleSheets_) {
    // The list is read again on each pass, so a sheet the template names twice is added once.
    const auto own = styleSheets();
    if (std::find(own.begin(), own.end(), sheet) == own.end()) AddStyleSheet(sheet);
  }
  templateInstance_->SetName(templateName_);
  templateInstance_->pickingMode = engine::PickingMode::Ignore;
  templateInstance_->AddToClassList(UiTexts::kFrameTemplateClass);
  // As the first child, the template draws beneath the page's own children, which come after it.
  HierarchyInsert(0, templateInstance_);
  BindParts(*templateInstance_);
  // A frame already in a panel gets no further attach event, so the attach work is done here.
  if (engine::Panel* p = panel()) OnAttached(*p);
}

// The open fractions are not reset: once a new top bar gets its height, the callback from
// BindParts applies the last top fraction to it.
void CustomFieldElement::ClearParts() {
  StopTabBlink();
  slotTargets_.clear();
  tabs_ = {};
  tabsBuilt_ = false;
  parts_ = Parts{};
  leftResize_.reset();
  rightResize_.reset();
  bottomResize_.reset();
}

// Looks at direct children only and takes the first match, so callers must pass the exact parent.
// A null parent counts as a miss, so one missing container logs a line for itself and for each
// part sought inside it.
engine::VisualElement* CustomFieldElement::FindPart(engine::VisualElement* parent, std::string_view name) const {
  if (parent != nullptr) {
    const int count = parent->childCount();
    for (int i = 0; i < count; ++i) {
      engine::VisualElement* child = parent->ElementAt(i);
      if (child->name() == name) return child;
    }
  }
  std::string message(UiTexts::kFramePartMissingPrefix);
  message += name;
  message += UiTexts::kFramePartMissingUnder;
  if (parent != nullptr) message += parent->name();
  message += UiTexts::kFramePartMissingTemplate;
  message += templateName_;
  message += UiTexts::kFramePartMissingSuffix;
  engine::Debug::LogError(message);
  return nullptr;
}

// Containers are looked up before their contents, since each lookup starts from a pointer found
// earlier. Moving a part to another parent in the template means changing its lookup here.
void CustomFieldElement::BindParts(engine::VisualElement& instance) {
  Parts& p = parts_;
  p.FrameBody = FindPart(&instance, UiTexts::kPartFrameBody);
  p.FrameExtra = FindPart(&instance, UiTexts::kPartFrameExtra);
  engine::VisualElement* mainArea = FindPart(p.FrameBody, UiTexts::kPartMainArea);
  p.ContentColumn = FindPart(mainArea, UiTexts::kPartContentColumn);
  p.TopBar = FindPart(p.ContentColumn, UiTexts::kPartTopBar);
  p.ContentRow = FindPart(p.ContentColumn, UiTexts::kPartContentRow);
  // A header that wraps onto more lines (a narrow page, a large UI scale) makes the bar taller:
  // the content below moves down with it instead of lying under it.
  if (p.TopBar != nullptr) {
    // With the bar fully open and growing from 48 to 80 pixels, the column's top moves from 48 to
    // 80. A change of width alone is ignored, and so is any change before a top fraction was first
    // applied.
    p.TopBar->RegisterCallback<engine::GeometryChangedEvent>([this](engine::GeometryChangedEvent& e) {
      if (topOpen_ >= 0.0f && e.oldRect.height != e.newRect.height) SetTopOffset(topOpen_);
    });
  }
  p.TabStrip = FindPart(p.ContentRow, UiTexts::kPartTabStrip);
  p.PaneArea = FindPart(p.ContentRow, UiTexts::kPartPaneArea);
  p.LeftPane = FindPart(p.PaneArea, UiTexts::kPartLeftPane);
  p.RightPane = FindPart(p.PaneArea, UiTexts::kPartRightPane);
  p.CenterColumn = FindPart(p.PaneArea, UiTexts::kPartCenterColumn);
  p.CenterView = FindPart(p.CenterColumn, UiTexts::kPartCenterView);
  p.BottomPane = FindPart(p.CenterColumn, UiTexts::kPartBottomPane);
  p.LeftPaneHandle = FindPart(p.CenterColumn, UiTexts::kPartLeftPaneHandle);
  p.RightPaneHandle = FindPart(p.CenterColumn, UiTexts::kPartRightPaneHandle);
  p.BottomPaneHandle = FindPart(p.CenterColumn, UiTexts::kPartBottomPaneHandle);
  p.BodySlot = FindPart(p.FrameBody, UiTexts::kPartBodySlot);
  p.BodyGroup = FindPart(p.FrameBody, UiTexts::kPartBodyGroup);
  p.BodyGroupSlot = FindPart(p.BodyGroup, UiTexts::kPartBodyGroupSlot);
  p.BodyExtra = FindPart(p.FrameBody, UiTexts::kPartBodyExtra);
  // Missing parts are entered as null, so their keys still appear in SlotKeys and in the log,
  // while TryGetSlotTarget refuses them.
  slotTargets_ = {{Text(UiTexts::kPartTopBar), p.TopBar},
                  {Text(UiTexts::kPartLeftPane), p.LeftPane},
                  {Text(UiTexts::kPartRightPane), p.RightPane},
                  {Text(UiTexts::kPartBottomPane), p.BottomPane},
                  {Text(UiTexts::kPartCenterView), p.CenterView},
                  {Text(UiTexts::kPartBodySlot), p.BodySlot},
                  {Text(UiTexts::kPartBodyGroupSlot), p.BodyGroupSlot},
                  {Text(UiTexts::kSlotKeyPaneArea), p.PaneArea},
                  {Text(UiTexts::kSlotKeyMainArea), mainArea}};
  BuildTabs();
}

std::vector<FrameSlotElement*> CustomFieldElement::SlotElements() const {
  std::vector<FrameSlotElement*> slots;
  for (const auto& child : Children()) {
    if (auto* slot = dynamic_cast<FrameSlotElement*>(child.get())) slots.push_back(slot);
  }
  return slots;
}

std::vector<std::string> CustomFieldElement::SlotKeys() const {
  std::vector<std::string> keys;
  for (const auto& [key, part] : slotTargets_) keys.push_back(key);
  return keys;
}

// A known key whose part is missing fails the same way as an unknown one, and part is null after a
// failure.
bool CustomFieldElement::TryGetSlotTarget(const FrameSlotElement& slot, engine::VisualElement*& part) const {
  part = nullptr;
  if (!slot.SlotKey().empty()) {
    for (const auto& [key, target] : slotTargets_) {
      if (key == slot.SlotKey() && target != nullptr) {
        part = target;
        return true;
      }
    }
  }
  std::string message(UiTexts::kFrameSlotUnknownPrefix);
  message += slot.SlotKey();
  message += UiTexts::kFrameSlotUnknownKeys;
  for (std::size_t i = 0; i < slotTargets_.size(); ++i) {
    if (i > 0) message += UiTexts::kFrameKeySeparator;
    message += slotTargets_[i].first;
  }
  message += UiTexts::kFrameSlotUnknownSuffix;
  engine::Debug::LogError(message);
  return false;
}

// Runs on each attach. Slots emptied earlier have nothing left to move, so only children added
// since then go across.
void CustomFieldElement::OnAttached(engine::Panel& panel) {
  (void)panel;  // the headless engine's panels are all player panels
  if (!template_) {
    engine::Debug::LogError(UiTexts::kFrameNoTemplate);
    return;
  }
  MoveSlotContent();
  SetUpResizeHandles();
}

void CustomFieldElement::MoveSlotContent() {
  for (FrameSlotElement* slot : SlotElements()) {
    engine::VisualElement* part = nullptr;
    // A slot without a target keeps its children and stays as it was; the others are still
    // handled.
    if (!TryGetSlotTarget(*slot, part)) continue;
    const auto children = slot->Children();
    // Adding a child to the part takes it out of the slot, which would change the list during the
    // loop, so the loop runs over a copy that also keeps the children alive.
    const std::vector<std::shared_ptr<engine::VisualElement>> moving(children.begin(), children.end());
    for (const auto& child : moving) part->Add(child);
    slot->style().SetDisplay(engine::DisplayStyle::None);
  }
}

void CustomFieldElement::ArrangeSlotsForEditor() {
  for (FrameSlotElement* slot : SlotElements()) {
    engine::VisualElement* part = nullptr;
    if (!TryGetSlotTarget(*slot, part)) continue;
    slot->style().SetDisplay(engine::DisplayStyle::Flex);
    slot->style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
    // The callbacks sit on the frame and the part, either of which may outlive the slot, so they
    // hold weak pointers and do nothing once one side is gone.
    std::weak_ptr<engine::VisualElement> slotAlive = slot->weak_from_this();
    std::weak_ptr<engine::VisualElement> partAlive = part->weak_from_this();
    const auto place = [this, slotAlive, partAlive](engine::GeometryChangedEvent&) {
      const auto s = slotAlive.lock();
      const auto p = partAlive.lock();
      if (s && p) PlaceSlotOverPart(static_cast<FrameSlotElement&>(*s), *p);
    };
    part->RegisterCallback<engine::GeometryChangedEvent>(place);
    RegisterCallback<engine::GeometryChangedEvent>(place);
    PlaceSlotOverPart(*slot, *part);
  }
}

void CustomFieldElement::PlaceSlotOverPart(FrameSlotElement& slot, engine::VisualElement& part) {
  const engine::Rect world = part.worldBound();
  // Before the first layout the bounds are not numbers; the next geometry event places the slot
  // instead.
  if (std::isnan(world.x) || std::isnan(world.y)) return;
  // The slot is positioned absolutely inside the frame, so the part's rectangle is converted to
  // frame coordinates: a part 240 right of and 48 below the frame's corner gives left 240 and top
  // 48, however deeply it is nested.
  const engine::Rect local = part.ChangeCoordinatesTo(*this, part.localBound());
  slot.style().Set(engine::StyleProperty::Left, Pixels(local.x));
  slot.style().Set(engine::StyleProperty::Top, Pixels(local.y));
  slot.style().Set(engine::StyleProperty::Width, Pixels(local.width));
  slot.style().Set(engine::StyleProperty::Height, Pixels(local.height));
}

}  // namespace appweave
