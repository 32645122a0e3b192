// The layout checker on small hand-made pages: a clean page yields nothing, and each fault a user
// would meet is reported once, under its rule and the element that has it.
#include "tests/support/LayoutChecker.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/engine/render/Texture2D.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/DropdownField.h"
#include "platform/engine/ui/MeshGenerationContext.h"
#include "platform/engine/ui/Panel.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/StyleSheetParser.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/TextField.h"
#include "platform/engine/ui/Toggle.h"

namespace appweave::test_support {
namespace {

using engine::VisualElement;

constexpr double kRatioTolerance = 0.005;

void SetInline(VisualElement& e, std::string_view css) {
  std::vector<std::string> images;
  const engine::StyleRule rule = engine::StyleSheetParser::ParseDeclarations(css, "inline", images);
  for (const auto& d : rule.declarations) e.style().Set(d.property, d.value);
}

// A dark page of the framework's kind: every part readable, every control with a visible box,
// state and disabled look.
constexpr const char* kSheet = R"(
.page { background-color: #202020; flex-direction: column; padding: 10px; flex-grow: 1; }
Label { color: #E0E0E0; font-size: 14px; }
Button { background-color: #3A3A3A; color: #FFFFFF; text-align: middle-center; width: 120px; height: 28px; margin-top: 4px; }
Button:disabled { color: #8A8A8A; }
Toggle { width: 20px; height: 20px; background-color: #3A3A3A; border-width: 1px; border-color: #A0A0A0; margin-top: 4px; }
Toggle:checked { background-color: #4A90E2; }
Toggle:disabled { opacity: 0.5; }
Slider { width: 200px; height: 20px; margin-top: 4px; }
Slider:disabled { opacity: 0.5; }
TextField { width: 200px; height: 24px; margin-top: 4px; background-color: #2A2A2A; }
TextField:disabled { opacity: 0.5; }
.slider__track { background-color: #909090; }
DropdownField { width: 200px; height: 24px; margin-top: 4px; }
DropdownField:disabled { opacity: 0.5; }
)";

class LayoutCheckerTest : public ::testing::Test {
 public:
  // The clean page anew (the cases of a table each spoil a fresh one).
  void SetUp() override {
    panel_.SetScreenSize(400, 300);
    VisualElement& root = panel_.visualTree();
    root.Clear();
    if (root.styleSheets().empty()) root.AddStyleSheet(engine::StyleSheetParser::Parse(kSheet, "page.sheet"));
    auto page = std::make_shared<VisualElement>();
    page->SetName("page");
    page->AddToClassList("page");
    page_ = page.get();
    root.Add(page);
    auto title = std::make_shared<engine::Label>("Takes");
    title->SetName("title");
    title_ = title.get();
    auto button = std::make_shared<engine::Button>();
    button->SetName("export");
    button->SetText("Export");
    button_ = button.get();
    auto toggle = std::make_shared<engine::Toggle>();
    toggle->SetName("loop");
    toggle_ = toggle.get();
    auto slider = std::make_shared<engine::Slider>(0.0f, 1.0f);
    slider->SetName("speed");
    slider_ = slider.get();
    auto caption = std::make_shared<engine::Label>("Performer");
    caption->SetName("performer-caption");
    caption_ = caption.get();
    auto field = std::make_shared<engine::TextField>();
    field->SetName("performer");
    field_ = field.get();
    for (const std::shared_ptr<VisualElement>& e :
         std::vector<std::shared_ptr<VisualElement>>{title, button, toggle, slider, caption, field}) {
      page->Add(e);
    }
  }

  std::vector<LayoutFinding> Check(const LayoutCheckOptions& options = {}) {
    panel_.UpdateStylesAndLayout();
    return CheckLayout(panel_, options);
  }

  static std::string All(const std::vector<LayoutFinding>& findings) {
    std::string text;
    for (const LayoutFinding& f : findings) text += Describe(f) + "\n";
    return text;
  }

  engine::Panel panel_;
  VisualElement* page_ = nullptr;
  engine::Label* title_ = nullptr;
  engine::Button* button_ = nullptr;
  engine::Toggle* toggle_ = nullptr;
  engine::Slider* slider_ = nullptr;
  engine::Label* caption_ = nullptr;
  engine::TextField* field_ = nullptr;
};

TEST_F(LayoutCheckerTest, AReadableReachablePageHasNoFindings) {
  const std::vector<LayoutFinding> findings = Check();
  EXPECT_TRUE(findings.empty()) << All(findings);
  // Looking at the other states gives the controls theirs back.
  EXPECT_TRUE(toggle_->enabledSelf());
  EXPECT_EQ(toggle_->pseudoStates() & engine::kPseudoChecked, 0u);
  // A field that carries its own label needs none before it.
  caption_->style().SetDisplay(engine::DisplayStyle::None);
  field_->SetLabel("Name");
  const std::vector<LayoutFinding> labelled = Check();
  EXPECT_TRUE(labelled.empty()) << All(labelled);
}

TEST_F(LayoutCheckerTest, EachFaultIsReportedUnderItsRuleAndElement) {
  struct Case {
    const char* what;
    std::function<void(LayoutCheckerTest&)> spoil;
    LayoutRule rule;
    const char* element;
    const char* path;
  };
  const std::vector<Case> cases{
      {"a caption wider than its button",
       [](LayoutCheckerTest& t) {
         t.button_->SetText("Export every take of the list");
         SetInline(*t.button_, "white-space: nowrap");
       },
       LayoutRule::TextOverflow, "export", "root/page/export"},
      {"a caption wrapped past its button's height",
       [](LayoutCheckerTest& t) { t.button_->SetText("Export every take of the list into one folder"); },
       LayoutRule::TextOverflow, "export", "root/page/export"},
      {"a label squeezed to less than its text",
       [](LayoutCheckerTest& t) { SetInline(*t.title_, "width: 12px; white-space: nowrap"); },
       LayoutRule::TextOverflow, "title", "root/page/title"},
      {"a button pulled up over the label",
       [](LayoutCheckerTest& t) { SetInline(*t.button_, "margin-top: -10px"); }, LayoutRule::Overlap, "export",
       "root/page/export"},
      {"a state mark over the caption's first letter",
       [](LayoutCheckerTest& t) {
         auto mark = std::make_shared<VisualElement>();
         mark->SetName("state");
         SetInline(*mark, "position: absolute; left: 56px; top: 10px; width: 8px; height: 8px");
         t.button_->Add(mark);
       },
       LayoutRule::Overlap, "state", "root/page/export/state"},
      {"a button pushed past the right edge",
       [](LayoutCheckerTest& t) { SetInline(*t.button_, "margin-left: 330px"); }, LayoutRule::OffScreen, "export",
       "root/page/export"},
      {"a button cut by a page that hides what overflows",
       [](LayoutCheckerTest& t) {
         SetInline(*t.page_, "overflow: hidden; width: 100px");
         SetInline(*t.slider_, "width: 60px");
         SetInline(*t.field_, "width: 60px");
       },
       LayoutRule::Clipped, "export", "root/page/export"},
      {"grey text on the dark page",
       [](LayoutCheckerTest& t) { SetInline(*t.title_, "color: #606060"); }, LayoutRule::Contrast, "title",
       "root/page/title"},
      {"a caption at its button's top left",
       [](LayoutCheckerTest& t) { SetInline(*t.button_, "text-align: upper-left"); }, LayoutRule::CaptionCentre,
       "export", "root/page/export"},
      {"a caption centred in a box padded on one side",
       [](LayoutCheckerTest& t) { SetInline(*t.button_, "padding-left: 12px"); }, LayoutRule::CaptionCentre,
       "export", "root/page/export"},
      {"a toggle of 12 px", [](LayoutCheckerTest& t) { SetInline(*t.toggle_, "width: 12px; height: 12px"); },
       LayoutRule::TooSmall, "loop", "root/page/loop"},
      {"a label with no room at all", [](LayoutCheckerTest& t) { SetInline(*t.title_, "height: 0px"); },
       LayoutRule::EmptyText, "title", "root/page/title"},
      {"a slider whose track is the page's colour",
       [](LayoutCheckerTest& t) {
         SetInline(*t.slider_->Q("", "slider__track"), "background-color: #262626");
       },
       LayoutRule::StateContrast, "speed", "root/page/speed"},
      {"a toggle with no box",
       [](LayoutCheckerTest& t) { SetInline(*t.toggle_, "border-width: 0px"); },
       LayoutRule::StateContrast, "loop", "root/page/loop"},
      {"a field whose caption is gone",
       [](LayoutCheckerTest& t) { t.caption_->style().SetDisplay(engine::DisplayStyle::None); },
       LayoutRule::UnlabelledField, "performer", "root/page/performer"},
      {"a field whose caption is empty",
       [](LayoutCheckerTest& t) { t.caption_->SetText(""); }, LayoutRule::UnlabelledField, "performer",
       "root/page/performer"},
      {"a value that runs into its caption",
       [](LayoutCheckerTest& t) {
         auto row = std::make_shared<VisualElement>();
         row->SetName("time-row");
         SetInline(*row, "flex-direction: row");
         auto caption = std::make_shared<engine::Label>("Time");
         caption->SetName("time-caption");
         auto value = std::make_shared<engine::Label>("0:00.00");
         value->SetName("time-value");
         row->Add(caption);
         row->Add(value);
         t.page_->Add(row);
       },
       LayoutRule::Overlap, "time-value", "root/page/time-row/time-value"},
      {"a caption cut at its side by the strip that holds it",
       [](LayoutCheckerTest& t) {
         auto strip = std::make_shared<VisualElement>();
         strip->SetName("strip");
         SetInline(*strip, "width: 60px; height: 20px; overflow: hidden");
         auto tab = std::make_shared<engine::Label>("Characters");
         tab->SetName("tab");
         SetInline(*tab, "position: absolute; left: -4px; top: 0px");
         strip->Add(tab);
         t.page_->Add(strip);
       },
       LayoutRule::TextOverflow, "tab", "root/page/strip/tab"},
      {"a button with no disabled look",
       [](LayoutCheckerTest& t) { SetInline(*t.button_, "color: #FFFFFF"); }, LayoutRule::DisabledLook, "export",
       "root/page/export"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    c.spoil(*this);
    const std::vector<LayoutFinding> findings = Check();
    ASSERT_EQ(findings.size(), 1u) << All(findings);
    EXPECT_EQ(findings[0].Rule, c.rule) << All(findings);
    EXPECT_EQ(findings[0].Element, c.element);
    EXPECT_EQ(findings[0].Path, c.path);
  }
}

// A choice button reads as a field one opens: its choice stands at the left of its content box
// (the padding on its right keeps the drop mark clear), centred in height. A plain button's
// caption stands at its centre.
TEST_F(LayoutCheckerTest, AChoiceButtonsChoiceStandsAtItsBoxsLeftCentredInHeight) {
  struct Case {
    const char* what;
    const char* style;
    bool choice, reported;  // a choice button; its caption reported
  };
  const Case cases[] = {
      {"a choice at its box's left middle", "text-align: middle-left; padding-right: 22px", true, false},
      {"a choice at its box's top left", "text-align: upper-left; padding-right: 22px", true, true},
      {"a choice centred, away from its box's left", "text-align: middle-center; padding-right: 22px", true, true},
      {"a plain button's caption at its left", "text-align: middle-left; padding-right: 22px", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    if (c.choice) button_->AddToClassList("choice-button");
    SetInline(*button_, c.style);
    const std::vector<LayoutFinding> findings = Check();
    if (!c.reported) {
      EXPECT_TRUE(findings.empty()) << All(findings);
      continue;
    }
    ASSERT_EQ(findings.size(), 1u) << All(findings);
    EXPECT_EQ(findings[0].Rule, LayoutRule::CaptionCentre);
    EXPECT_EQ(findings[0].Path, "root/page/export");
  }
}

TEST_F(LayoutCheckerTest, ASliderRowIsOneLabelledControl) {
  // The row a slider row builds: its label, the slider, the number field after it. The slider's
  // fill and thumb lie over its rail at any value but the low end, and the field's label is the
  // one before the slider.
  auto row = std::make_shared<VisualElement>();
  row->SetName("row");
  SetInline(*row, "flex-direction: row");
  page_->Add(row);
  auto label = std::make_shared<engine::Label>("Speed");
  SetInline(*label, "flex-shrink: 0");
  auto slider = std::make_shared<engine::Slider>(0.0f, 1.0f);
  slider->SetName("row-slider");
  auto field = std::make_shared<engine::TextField>();
  field->SetName("row-field");
  row->Add(label);
  row->Add(slider);
  row->Add(field);
  slider->SetValueWithoutNotify(0.5f);
  // Drawn parts, as the framework's slider sheet gives them: the thumb lies over the fill's end.
  SetInline(*slider->Q("", "slider__fill"), "top: 4px; height: 4px; background-color: #3f6fb5");
  SetInline(*slider->Q("", "slider__thumb"), "top: 0px; width: 12px; height: 12px; margin-left: -6px; background-color: #e0e0e0");
  const std::vector<LayoutFinding> findings = Check();
  EXPECT_TRUE(findings.empty()) << All(findings);
  // Without the row's label the field is unlabelled: the slider's parts do not stand for one.
  label->style().SetDisplay(engine::DisplayStyle::None);
  const std::vector<LayoutFinding> bare = Check();
  ASSERT_EQ(bare.size(), 1u) << All(bare);
  EXPECT_EQ(bare[0].Rule, LayoutRule::UnlabelledField);
  EXPECT_EQ(bare[0].Path, "root/page/row/row-field");
}

TEST_F(LayoutCheckerTest, TextContrastIsHeldTo4Point5Or3WhenLarge) {
  struct Case {
    const char* css;
    bool reported;
  };
  // Greys on the page's #202020: #848484 is 4.36:1, #888888 4.60:1, #6C6C6C 3.10:1, #686868 2.92:1.
  const std::vector<Case> cases{
      {"color: #848484; font-size: 14px", true},
      {"color: #888888; font-size: 14px", false},
      {"color: #848484; font-size: 24px", false},
      {"color: #686868; font-size: 24px", true},
      {"color: #6C6C6C; font-size: 24px", false},
      {"color: #6C6C6C; font-size: 23px", true},
      {"color: #6C6C6C; font-size: 19px; font-style: bold", false},
      {"color: #6C6C6C; font-size: 18px; font-style: bold", true},
      {"color: #6C6C6C; font-size: 19px", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.css);
    SetUp();
    SetInline(*title_, c.css);
    const std::vector<LayoutFinding> findings = Check();
    ASSERT_EQ(findings.size(), c.reported ? 1u : 0u) << All(findings);
    if (c.reported) {
      EXPECT_EQ(findings[0].Rule, LayoutRule::Contrast);
    }
  }
}

TEST_F(LayoutCheckerTest, TextOverAPictureIsNotJudgedUntilAnOpaqueFillCoversIt) {
  // What a picture shows behind the text is not known: grey text over it is let be.
  SetInline(*title_, "color: #606060");
  page_->style().SetBackgroundImage(engine::Texture2D::Create(2, 2));
  EXPECT_TRUE(Check().empty()) << All(Check());
  // The label's own opaque fill hides the picture: 2.59:1 on #202020 again.
  SetInline(*title_, "background-color: #202020");
  const std::vector<LayoutFinding> findings = Check();
  ASSERT_EQ(findings.size(), 1u) << All(findings);
  EXPECT_EQ(findings[0].Rule, LayoutRule::Contrast);
  EXPECT_NE(findings[0].Detail.find("2.59:1"), std::string::npos) << findings[0].Detail;
}

TEST_F(LayoutCheckerTest, AToggleWhoseOnAndOffLookTheSameIsReported) {
  // The sheet's :checked fill gone: a click changes nothing a user can see.
  SetInline(*toggle_, "background-color: #3A3A3A");
  std::vector<LayoutFinding> findings = Check();
  ASSERT_EQ(findings.size(), 1u) << All(findings);
  EXPECT_EQ(findings[0].Rule, LayoutRule::StateContrast);
  EXPECT_EQ(findings[0].Detail, "on and off look the same");
  // Checked, it is judged against its unchecked look the same way.
  toggle_->SetValueWithoutNotify(true);
  findings = Check();
  ASSERT_EQ(findings.size(), 1u) << All(findings);
  EXPECT_EQ(findings[0].Detail, "on and off look the same");
  EXPECT_NE(toggle_->pseudoStates() & engine::kPseudoChecked, 0u);
}

// A button must show what it does: a caption, a text inside it or a drawn picture; its own face
// and a tooltip are not enough.
TEST_F(LayoutCheckerTest, AButtonWithNothingDrawnOnItsFaceIsReported) {
  // The button's caption is taken away; inside it goes nothing, a label or an 8 px element with
  // the given inline style.
  struct Case {
    const char* what;
    const char* ownStyle;  // the button's own inline style, "" none
    const char* label;     // a label's text inside, nullptr none
    const char* inner;     // an inner element's inline style, nullptr none
    bool reported;
  } cases[] = {
      {"a tooltip only", "", nullptr, nullptr, true},
      {"a face of its own colour", "background-color: #3D6FB6", nullptr, nullptr, true},
      {"a label inside", "", "E", nullptr, false},
      {"a shape drawn inside", "", nullptr, "width: 8px; height: 8px; background-color: #C9CED6", false},
      {"an empty element inside", "", nullptr, "width: 8px; height: 8px", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    button_->SetText("");
    button_->tooltip = "Export the take";
    if (*c.ownStyle != '\0') SetInline(*button_, c.ownStyle);
    if (c.label != nullptr) button_->Add(std::make_shared<engine::Label>(c.label));
    if (c.inner != nullptr) {
      auto inner = std::make_shared<VisualElement>();
      SetInline(*inner, c.inner);
      button_->Add(inner);
    }
    const std::vector<LayoutFinding> findings = Check();
    if (c.reported) {
      ASSERT_EQ(findings.size(), 1u) << All(findings);
      EXPECT_EQ(findings[0].Rule, LayoutRule::UnlabelledField);
      EXPECT_EQ(findings[0].Element, "export");
      EXPECT_EQ(findings[0].Detail, "is a button with no caption or picture");
    } else {
      EXPECT_TRUE(findings.empty()) << All(findings);
    }
  }
}

// A choice button's box is the text element that shows the current choice: its frame is judged
// against the page like a toggle's box.
TEST_F(LayoutCheckerTest, AChoiceButtonIsJudgedByTheBoxThatShowsItsChoice) {
  auto choice = std::make_shared<engine::DropdownField>();
  choice->SetName("quality");
  choice->choices = {"Low", "High"};
  choice->SetIndex(1);
  page_->Add(choice);
  engine::VisualElement* box = choice->Q("", "dropdown__text");
  ASSERT_NE(box, nullptr);
  // A light frame on a barely raised fill: 6.23:1 on #202020.
  SetInline(*box, "background-color: #2A2A2A; border-width: 1px; border-color: #A0A0A0");
  EXPECT_TRUE(Check().empty()) << All(Check());
  // A dim frame: the fill gives 1.14:1 and the frame 2.03:1, the better of the two is reported.
  SetInline(*box, "border-color: #4A515B");
  const std::vector<LayoutFinding> findings = Check();
  ASSERT_EQ(findings.size(), 1u) << All(findings);
  EXPECT_EQ(findings[0].Rule, LayoutRule::StateContrast);
  EXPECT_EQ(findings[0].Path, "root/page/quality");
  EXPECT_EQ(findings[0].Detail, "its box is at most 2.03:1 against #202020, under 3:1");
}

TEST_F(LayoutCheckerTest, NamedOverlaysMayCoverTheirSiblingsAndTheGizmoOnlyInsideItsView) {
  auto view = std::make_shared<VisualElement>();
  view->SetName("take-viewport-area");
  SetInline(*view, "height: 80px; width: 160px");
  auto empty = std::make_shared<engine::Label>("Select a take");
  empty->SetName("take-empty-state");
  auto gizmo = std::make_shared<VisualElement>();
  gizmo->SetName("take-gizmo-area");
  SetInline(*gizmo, "position: absolute; left: 0px; top: 0px; width: 60px; height: 60px");
  view->Add(empty);
  view->Add(gizmo);
  page_->Add(view);
  // A layer over the whole page that draws nothing and lets the pointer through is not seen.
  auto layer = std::make_shared<VisualElement>();
  layer->SetName("slot");
  layer->pickingMode = engine::PickingMode::Ignore;
  SetInline(*layer, "position: absolute; left: 0px; top: 0px; right: 0px; bottom: 0px");
  page_->Add(layer);
  EXPECT_TRUE(Check().empty()) << All(Check());
  // Pushed out of its view's box, the gizmo lies over the page's other parts: no longer an overlay.
  SetInline(*gizmo, "top: -30px");
  const std::vector<LayoutFinding> findings = Check();
  ASSERT_EQ(findings.size(), 1u) << All(findings);
  EXPECT_EQ(findings[0].Rule, LayoutRule::Overlap);
  EXPECT_EQ(findings[0].Path, "root/page/take-viewport-area/take-gizmo-area");
  // Without the list, the same gizmo inside its view is an overlap too.
  SetInline(*gizmo, "top: 0px");
  LayoutCheckOptions none;
  none.Overlays.clear();
  const std::vector<LayoutFinding> bare = Check(none);
  ASSERT_EQ(bare.size(), 1u) << All(bare);
  EXPECT_EQ(bare[0].Element, "take-gizmo-area");
}

// A header laid over the page (a layer that draws nothing) whose button lies on the page's own:
// the layers are not seen, their controls are.
TEST_F(LayoutCheckerTest, AControlOfAnotherBranchDrawnOverAControlIsReported) {
  auto header = std::make_shared<VisualElement>();
  header->SetName("header");
  header->pickingMode = engine::PickingMode::Ignore;
  SetInline(*header, "position: absolute; left: 0px; top: 0px; right: 0px; bottom: 0px");
  auto settings = std::make_shared<engine::Button>();
  settings->SetName("settings");
  settings->SetText("Set");
  // The page's export button lies at (10, 10 + 17 + 4) below the title: 30 px of it are covered.
  SetInline(*settings, "position: absolute; left: 100px; top: 20px; width: 60px; height: 28px; margin-top: 0px");
  header->Add(settings);
  panel_.visualTree().Add(header);
  std::vector<LayoutFinding> findings = Check();
  ASSERT_EQ(findings.size(), 1u) << All(findings);
  EXPECT_EQ(findings[0].Rule, LayoutRule::Overlap);
  EXPECT_EQ(findings[0].Path, "root/header/settings");
  EXPECT_NE(findings[0].Detail.find("covers the control root/page/export"), std::string::npos) << findings[0].Detail;
  // Moved clear of the button, it covers nothing; a named overlay may cover it.
  SetInline(*settings, "left: 200px");
  findings = Check();
  EXPECT_TRUE(findings.empty()) << All(findings);
  SetInline(*settings, "left: 100px");
  header->SetName("dialog");
  findings = Check();
  EXPECT_TRUE(findings.empty()) << All(findings);
}

TEST_F(LayoutCheckerTest, AListRowShowingNoneOfItsBoundNameIsReported) {
  auto row = std::make_shared<VisualElement>();
  row->SetName("bone-row");
  SetInline(*row, "height: 20px; flex-direction: row");
  auto name = std::make_shared<engine::Label>();
  name->SetName("bone-name");
  row->Add(name);
  page_->Add(row);
  LayoutCheckOptions options;
  options.BoundText = [](VisualElement& e) { return e.name() == "bone-row" ? std::string("Hips") : std::string(); };
  std::vector<LayoutFinding> findings = Check(options);
  ASSERT_EQ(findings.size(), 1u) << All(findings);
  EXPECT_EQ(findings[0].Rule, LayoutRule::EmptyText);
  EXPECT_EQ(findings[0].Path, "root/page/bone-row");
  name->SetText("Hips");
  findings = Check(options);
  EXPECT_TRUE(findings.empty()) << All(findings);
}

// A row list strokes its guide lines on a layer over its rows that lets the pointer through: the
// list's own layer may lie over the rows; any other drawn layer there hides them.
TEST_F(LayoutCheckerTest, OnlyARowListsGuideLineLayerMayLieOverItsRows) {
  for (const char* layerName : {"RowGuideLines", "stray-lines"}) {
    SCOPED_TRACE(layerName);
    SetUp();
    auto rows = std::make_shared<VisualElement>();
    rows->SetName("rows");
    SetInline(*rows, "width: 200px; height: 40px");
    auto row = std::make_shared<engine::Label>("Hips");
    row->SetName("row-hips");
    SetInline(*row, "height: 20px");
    auto lines = std::make_shared<VisualElement>();
    lines->SetName(layerName);
    lines->pickingMode = engine::PickingMode::Ignore;
    lines->generateVisualContent = [](engine::MeshGenerationContext&) {};
    SetInline(*lines, "position: absolute; left: 0; top: 0; right: 0; bottom: 0");
    rows->Add(row);
    rows->Add(lines);
    page_->Add(rows);
    const std::vector<LayoutFinding> findings = Check();
    if (std::string(layerName) == "RowGuideLines") {
      EXPECT_TRUE(findings.empty()) << All(findings);
      continue;
    }
    ASSERT_EQ(findings.size(), 1u) << All(findings);
    EXPECT_EQ(findings[0].Rule, LayoutRule::Overlap);
    EXPECT_EQ(findings[0].Path, "root/page/rows/stray-lines");
  }
}

TEST_F(LayoutCheckerTest, RowsScrolledOutOfAListAreNotReported) {
  auto list = std::make_shared<engine::ScrollView>();
  list->SetName("list");
  SetInline(*list, "height: 40px; width: 200px");
  for (int i = 0; i < 5; ++i) {
    auto b = std::make_shared<engine::Button>();
    b->SetName("row" + std::to_string(i));
    b->SetText("Take " + std::to_string(i));
    list->Add(b);
  }
  page_->Add(list);
  EXPECT_TRUE(Check().empty()) << All(Check());
}

// A scroll view's bar lies along the far edge of its viewport: over rows whose texts end before
// it, nothing is hidden; over a text or a control that reaches under it, the bar covers it.
TEST_F(LayoutCheckerTest, AScrollBarMayLieOnlyWhereItsViewShowsNothing) {
  struct Case {
    const char* what;
    const char* first;  // the first row's text
    bool button;        // the first row is a button across the whole row
    std::size_t findings;
  };
  const std::vector<Case> cases{
      {"short texts", "Turn", false, 0},
      {"a text set at the right, under the bar", "0:12", false, 1},
      {"a button under the bar", "Export", true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetUp();
    auto list = std::make_shared<engine::ScrollView>();
    list->SetName("list");
    SetInline(*list, "height: 60px; width: 200px");
    if (c.button) {
      auto b = std::make_shared<engine::Button>();
      b->SetName("export-take");
      b->SetText(c.first);
      SetInline(*b, "width: 200px");
      list->Add(b);
    } else {
      auto row = std::make_shared<engine::Label>(c.first);
      if (c.findings > 0) SetInline(*row, "text-align: upper-right");
      list->Add(row);
    }
    for (const char* name : {"Walk", "Run", "Jump", "Wave"}) list->Add(std::make_shared<engine::Label>(name));
    page_->Add(list);
    Check();  // the view shows its bar once it has seen its content overflow
    ASSERT_EQ(list->Q("", "scroller--vertical")->resolvedStyle().display(), engine::DisplayStyle::Flex);
    const std::vector<LayoutFinding> findings = Check();
    ASSERT_EQ(findings.size(), c.findings) << All(findings);
    if (c.findings == 0) continue;
    EXPECT_EQ(findings[0].Rule, LayoutRule::Overlap);
    EXPECT_EQ(findings[0].Path, "root/page/list/Scroller[1]");
  }
}

// A closed pane slides wholly out of its frame: what it holds is put away, not cut. The same
// pane half open, or any other element pushed out, is still reported.
TEST_F(LayoutCheckerTest, AClosedPaneIsPutAwayButAHalfOpenOneOrAPushedOutPanelIsCut) {
  struct Case {
    const char* name;
    const char* left;
    bool cut;
  };
  for (const Case& c : {Case{"RightPane", "210px", false}, Case{"RightPane", "150px", true},
                        Case{"side-panel", "210px", true}}) {
    SCOPED_TRACE(std::string(c.name) + " at " + c.left);
    SetUp();
    SetInline(*page_, "overflow: hidden; width: 200px");
    SetInline(*slider_, "width: 60px");
    SetInline(*field_, "width: 60px");
    auto pane = std::make_shared<VisualElement>();
    pane->SetName(c.name);
    SetInline(*pane, std::string("position: absolute; top: 220px; width: 100px; height: 40px; left: ") + c.left);
    auto button = std::make_shared<engine::Button>();
    button->SetName("pane-button");
    button->SetText("Reset");
    SetInline(*button, "width: 80px");
    pane->Add(button);
    page_->Add(pane);
    const std::vector<LayoutFinding> findings = Check();
    if (!c.cut) {
      EXPECT_TRUE(findings.empty()) << All(findings);
      continue;
    }
    // (A caption cut with its button is also a text finding; only the reach is judged here.)
    std::vector<LayoutFinding> cut;
    for (const LayoutFinding& f : findings) {
      if (f.Rule == LayoutRule::Clipped) cut.push_back(f);
    }
    ASSERT_EQ(cut.size(), 1u) << All(findings);
    EXPECT_EQ(cut[0].Path, std::string("root/page/") + c.name + "/pane-button");
  }
}

// A row list's side column follows the list's scroll: a toggle cut at its fold is reached by
// scrolling, as the row beside it is. The same column without its class cuts the toggle.
TEST_F(LayoutCheckerTest, ARowListsSideColumnScrollsWithItsList) {
  for (const bool sideColumn : {true, false}) {
    SCOPED_TRACE(sideColumn ? "a side column" : "a plain column");
    SetUp();
    auto column = std::make_shared<VisualElement>();
    column->SetName("toggles");
    if (sideColumn) column->AddToClassList("row-list__column");
    SetInline(*column, "overflow: hidden; width: 40px; height: 40px; margin-top: 4px");
    auto toggle = std::make_shared<engine::Toggle>();
    toggle->SetName("row-toggle");
    SetInline(*toggle, "position: absolute; left: 0; top: 30px");
    column->Add(toggle);
    page_->Add(column);
    const std::vector<LayoutFinding> findings = Check();
    if (sideColumn) {
      EXPECT_TRUE(findings.empty()) << All(findings);
      continue;
    }
    ASSERT_EQ(findings.size(), 1u) << All(findings);
    EXPECT_EQ(findings[0].Rule, LayoutRule::Clipped);
    EXPECT_EQ(findings[0].Path, "root/page/toggles/row-toggle");
  }
}

TEST(LayoutContrastTest, RatiosFollowRelativeLuminance) {
  struct Case {
    engine::Color a, b;
    double ratio;
  };
  const float grey77 = 0x77 / 255.0f, grey60 = 0x60 / 255.0f, grey20 = 0x20 / 255.0f;
  const std::vector<Case> cases{
      {{1, 1, 1}, {0, 0, 0}, 21.0},
      {{0, 0, 0}, {1, 1, 1}, 21.0},                         // either order
      {{grey77, grey77, grey77}, {1, 1, 1}, 4.478},         // the classic grey at the 4.5 line
      {{grey60, grey60, grey60}, {grey20, grey20, grey20}, 2.591},
      {{1, 0, 0}, {0, 0, 0}, 5.25},                         // red's weight 0.2126
      {{0, 1, 0}, {0, 0, 0}, 15.304},                       // green's 0.7152
      {{0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f}, 1.0},
  };
  for (const Case& c : cases) EXPECT_NEAR(ContrastRatio(c.a, c.b), c.ratio, kRatioTolerance);
}

}  // namespace
}  // namespace appweave::test_support
