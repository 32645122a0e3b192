// The frame of every page: a custom element that documents declare by type and that builds its
// whole inner structure from a second document, its template. It takes over the template's
// style sheets, keeps nineteen named parts of it (a top bar, a tab strip, left, right and bottom
// panes with their resize handles, a centre view and the containers between them), and moves the
// content of the page's slot elements (FrameSlotElement) into the parts they name when it joins a
// panel.
//
// The same element carries the pane layout (edges opened and closed by a fraction, animated
// transitions, panes resized by dragging their handles with the sizes kept in the settings) and
// the strip of five tabs. A part missing from the template is logged when the template is bound;
// an operation that needs it later raises engine::NullReferenceException naming it.
// Main thread only.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/ui/framework/FrameSlotElement.h"
#include "app/ui/framework/FrameTab.h"
#include "app/ui/framework/PaneFlags.h"
#include "app/ui/framework/PaneResizeState.h"
#include "app/core/seams/TelemetrySeam.h"
#include "platform/engine/base/IEnumerator.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/ScheduledItem.h"
#include "platform/engine/ui/StyleSheet.h"
#include "platform/engine/ui/UiEvents.h"
#include "platform/engine/ui/VisualElement.h"
#include "platform/engine/ui/VisualTreeAsset.h"

namespace appweave {

// The parts of a tab: the look shown while it is selected, the clickable one shown while another
// tab is, and the small marker inside the clickable one.
struct FrameTabParts {
  engine::VisualElement* selectedPart = nullptr;
  engine::VisualElement* unselectedPart = nullptr;
  engine::VisualElement* marker = nullptr;
};

class CustomFieldElement : public engine::VisualElement {
 public:
  CustomFieldElement();
  ~CustomFieldElement() override;
  std::string_view typeName() const override { return "CustomFieldElement"; }

  // ---- template and parts ----
  const std::shared_ptr<const engine::VisualTreeAsset>& Template() const { return template_; }
  const std::string& TemplateName() const { return templateName_; }
  // Builds the frame from the template when it differs from the current one or nothing is built
  // yet; name is the template's asset name (the instance is named after it).
  void SetTemplate(std::shared_ptr<const engine::VisualTreeAsset> asset, std::string name);
  bool Resizable() const { return resizable_; }
  void SetResizable(bool resizable) { resizable_ = resizable; }
  engine::VisualElement* TemplateInstance() const { return templateInstance_.get(); }
  const std::vector<std::shared_ptr<const engine::StyleSheet>>& AdoptedStyleSheets() const { return adoptedStyleSheets_; }

#define APPWEAVE_FRAME_PART(Name)                                        \
  engine::VisualElement* Name() const { return parts_.Name; }            \
  void Set##Name(engine::VisualElement* part) { parts_.Name = part; }
  APPWEAVE_FRAME_PART(ContentColumn)
  APPWEAVE_FRAME_PART(ContentRow)
  APPWEAVE_FRAME_PART(PaneArea)
  APPWEAVE_FRAME_PART(CenterColumn)
  APPWEAVE_FRAME_PART(TopBar)
  APPWEAVE_FRAME_PART(TabStrip)
  APPWEAVE_FRAME_PART(LeftPane)
  APPWEAVE_FRAME_PART(RightPane)
  APPWEAVE_FRAME_PART(BottomPane)
  APPWEAVE_FRAME_PART(CenterView)
  APPWEAVE_FRAME_PART(BodySlot)
  APPWEAVE_FRAME_PART(BodyGroup)
  APPWEAVE_FRAME_PART(BodyGroupSlot)
  APPWEAVE_FRAME_PART(BodyExtra)
  APPWEAVE_FRAME_PART(FrameBody)
  APPWEAVE_FRAME_PART(FrameExtra)
  APPWEAVE_FRAME_PART(LeftPaneHandle)
  APPWEAVE_FRAME_PART(RightPaneHandle)
  APPWEAVE_FRAME_PART(BottomPaneHandle)
#undef APPWEAVE_FRAME_PART

  // The page's slot elements: the frame's direct children that are FrameSlotElements.
  std::vector<FrameSlotElement*> SlotElements() const;
  std::vector<std::string> SlotKeys() const;
  // The part a slot's content goes to; logs and returns false for an empty or unknown key.
  bool TryGetSlotTarget(const FrameSlotElement& slot, engine::VisualElement*& part) const;
  // The element among parent's children named name; logs and returns none when it is missing.
  engine::VisualElement* FindPart(engine::VisualElement* parent, std::string_view name) const;
  void Rebuild();
  void ClearParts();
  void BindParts(engine::VisualElement& instance);
  void OnAttached(engine::Panel& panel);
  // In a document designer: each slot element laid over its part (absolute, following it).
  void ArrangeSlotsForEditor();
  // In the player: each slot's children moved into its part, the slot hidden.
  void MoveSlotContent();

  // ---- panes (0 left, 1 right, 2 bottom) and edges ----
  static constexpr float kMinSidePaneSize = 200.0f;
  static constexpr float kMinBottomPaneSize = 160.0f;
  static constexpr float kTransitionSeconds = 0.2f;

  engine::VisualElement* GetPane(int index) const;
  static float GetMinPaneSize(int index) { return index == 2 ? kMinBottomPaneSize : kMinSidePaneSize; }
  float GetMaxPaneSize(int index) const;
  float GetPaneSize(int index) const;
  // Sets the pane's size; below the pane's minimum it collapses to 0 (hidden, collapsed class).
  void SetPaneSize(int index, float size);
  void SetTopOffset(float f);
  void SetLeftOffset(float f);
  void SetRightOffset(float f);
  void SetBottomOffset(float f);
  void SetIndicatorFlags(const PaneFlags& flags);
  void ClearIndicators();
  // Top open, the other edges closed; returns that layout.
  PaneFlags ShowFirstIndicatorOnly();
  // An unstarted routine animating from the current to the target layout: bottom closes, the
  // sides close, the top changes, the sides open, the bottom opens (0.2 s per applying step).
  engine::IEnumerator CreateIndicatorRoutine(PaneFlags current, PaneFlags target);
  void ShowResizeHandle(PaneResizeState* state, bool show);
  void SetUpResizeHandles();
  std::unique_ptr<PaneResizeState> CreateResizeHandle(engine::VisualElement& handle, int index);
  PaneResizeState* ResizeState(int index) const;
  float leftOpen() const { return leftOpen_; }
  float rightOpen() const { return rightOpen_; }
  float bottomOpen() const { return bottomOpen_; }

  // ---- tabs ----
  const std::array<FrameTabParts, kFrameTabCount>& Tabs() const { return tabs_; }
  bool TabsBuilt() const { return tabsBuilt_; }
  void BuildTabs();
  // Shows the tab as selected and sets the markers: tab 0's marker says whether the first mark
  // applies, tab 1's whether tab 1 is available (clicking it while not posts a warning and makes
  // tab 0 blink). Tabs 2 and 4 stay hidden.
  void SelectTab(FrameTab tab, bool markFirst, bool secondAvailable);
  void StopTabBlink();
  static std::string TabDisplayName(FrameTab tab);
  // The payload of a tab-click usage event; false when no tab is selected (then no event).
  bool BuildTabEventPayload(FrameTab target, bool flag, TelemetryProperties& payload) const;
  void OnTab0Clicked();
  void OnTab1Clicked();
  void OnTab3Clicked();
  // The warning of an unavailable tab 1: it names the first set-up step not yet done
  // (AppState::NavigationFlags A, B, C: connected, stream checked, area applied).
  static std::string_view UnavailableStudioText();
  void BlinkStep();
  bool TabBlinking() const { return !tabBlink_.expired() && tabBlinkRunning_; }

 private:
  struct Parts {
    engine::VisualElement* ContentColumn = nullptr;
    engine::VisualElement* ContentRow = nullptr;
    engine::VisualElement* PaneArea = nullptr;
    engine::VisualElement* CenterColumn = nullptr;
    engine::VisualElement* TopBar = nullptr;
    engine::VisualElement* TabStrip = nullptr;
    engine::VisualElement* LeftPane = nullptr;
    engine::VisualElement* RightPane = nullptr;
    engine::VisualElement* BottomPane = nullptr;
    engine::VisualElement* CenterView = nullptr;
    engine::VisualElement* BodySlot = nullptr;
    engine::VisualElement* BodyGroup = nullptr;
    engine::VisualElement* BodyGroupSlot = nullptr;
    engine::VisualElement* BodyExtra = nullptr;
    engine::VisualElement* FrameBody = nullptr;
    engine::VisualElement* FrameExtra = nullptr;
    engine::VisualElement* LeftPaneHandle = nullptr;
    engine::VisualElement* RightPaneHandle = nullptr;
    engine::VisualElement* BottomPaneHandle = nullptr;
  };

  void PlaceSlotOverPart(FrameSlotElement& slot, engine::VisualElement& part);
  void OnHandlePointerDown(PaneResizeState& state, int index, engine::PointerDownEvent& e);
  void OnHandlePointerMove(PaneResizeState& state, int index, engine::PointerMoveEvent& e);
  void OnHandleCaptureOut(PaneResizeState& state, int index);
  engine::VisualElement& RequireTabPart(FrameTab tab, engine::VisualElement* part, std::string_view suffix) const;
  void SendTabEvent(FrameTab target, bool flag) const;

  std::shared_ptr<const engine::VisualTreeAsset> template_;
  std::string templateName_;
  std::shared_ptr<engine::VisualElement> templateInstance_;
  std::vector<std::shared_ptr<const engine::StyleSheet>> adoptedStyleSheets_;
  Parts parts_;
  std::vector<std::pair<std::string, engine::VisualElement*>> slotTargets_;
  std::array<FrameTabParts, kFrameTabCount> tabs_{};
  bool tabsBuilt_ = false;
  std::weak_ptr<engine::ScheduledItem> tabBlink_;
  bool tabBlinkRunning_ = false;
  int blinkCounter_ = 0;
  // The availability of tab 1 as the last SelectTab gave it; its one click handler reads it.
  bool secondAvailable_ = true;
  bool resizable_ = true;
  std::unique_ptr<PaneResizeState> leftResize_;
  std::unique_ptr<PaneResizeState> rightResize_;
  std::unique_ptr<PaneResizeState> bottomResize_;
  // The top bar's open fraction as last applied (negative: never applied); the column below the
  // bar follows the bar's height with it whenever the bar's content changes that height.
  float topOpen_ = -1.0f;
  float leftOpen_ = 1.0f;
  float rightOpen_ = 1.0f;
  float bottomOpen_ = 1.0f;
};

}  // namespace appweave
