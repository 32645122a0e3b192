// `LayoutChecker`: walks a laid-out UI panel as a user would look at it and reports what a user
// could not read or reach, by rule, element name and path:
//   text-overflow    text that does not fit its content box (a word or line cut, or wrapped past
//                    the box's height)
//   overlap          two visible siblings whose boxes overlap, unless one is a named overlay
//                    or a layer that draws nothing and lets the pointer through;
//                    a child drawn over its parent's own text; a control drawn over a control of
//                    another branch (a header's button over the page's)
//   off-screen       an interactive element (button, field, toggle, slider, choice, list row)
//                    outside the screen
//   clipped          an interactive element cut by an ancestor that hides overflow and does not
//                    scroll (of a top-layer element's ancestors, none cuts it)
//   contrast         text below 4.5:1 against what is drawn behind it (3:1 for text of 24 px, or
//                    18.66 px bold, and up)
//   caption-centre   a button whose caption's box is not centred in the button within 1 px (a
//                    choice button's: not at its content box's left, centred in height)
//   too-small        an interactive element smaller than 16 x 16 px
//   empty-text       a label that shows nothing although it (or the data bound to it) has text
//   unlabelled-field a text or number field with no label of its own and no label just before it
//   state-contrast   a slider's track, a toggle's or choice button's box with no 3:1 contrast
//                    against what lies behind it, or a toggle whose on and off look the same
//   disabled-look    a control drawn the same disabled as enabled
// Main thread only; the panel must have been laid out (Panel::UpdateStylesAndLayout). Looking at
// another state flips the element's pseudo states and gives them back before returning.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/math/Color.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/VisualElement.h"

namespace appweave::test_support {

enum class LayoutRule {
  TextOverflow,
  Overlap,
  OffScreen,
  Clipped,
  Contrast,
  CaptionCentre,
  TooSmall,
  EmptyText,
  UnlabelledField,
  StateContrast,
  DisabledLook,
};

// "text-overflow", "overlap", ... as listed above.
std::string_view LayoutRuleName(LayoutRule rule);

struct LayoutFinding {
  LayoutRule Rule = LayoutRule::Overlap;
  std::string Element;  // the element's name, or its type name when it has none
  std::string Path;     // names (or Type[index]) from the panel's root down, joined by '/'
  std::string Detail;   // what was measured
};

// An element placed over its siblings on purpose (a popup, a tooltip, the page cover). With
// Within set, only while it lies inside the box of its ancestor of that name (the gizmo within
// its own 3D view).
struct LayoutOverlay {
  std::string Name;
  std::string Within;
};

struct LayoutCheckOptions {
  // What shows through where no element draws a background (the 3D view's clear colour).
  engine::Color ScreenBackground{0.0f, 0.0f, 0.0f, 1.0f};
  std::vector<LayoutOverlay> Overlays = DefaultOverlays();
  // Panes that slide wholly out of their frame when closed (the page frame's side and bottom
  // panes): what lies in a closed one is put away, not cut.
  std::vector<std::string> Drawers = DefaultDrawers();
  // The text the data bound to an element holds (a list row's name); empty when none is known.
  std::function<std::string(engine::VisualElement&)> BoundText;

  static std::vector<LayoutOverlay> DefaultOverlays();
  static std::vector<std::string> DefaultDrawers();
};

// Every finding on the panel, in the tree's pre-order.
std::vector<LayoutFinding> CheckLayout(engine::Panel& panel, const LayoutCheckOptions& options = {});
// Every finding under root (root's own box as the screen).
std::vector<LayoutFinding> CheckLayout(engine::VisualElement& root, engine::Vector2 screenSize,
                                       const LayoutCheckOptions& options = {});

// "rule path: detail".
std::string Describe(const LayoutFinding& finding);

// The contrast ratio of two opaque colours, (L1 + 0.05) / (L2 + 0.05) of their relative
// luminances, lighter over darker: 1 to 21.
double ContrastRatio(engine::Color a, engine::Color b);

}  // namespace appweave::test_support
