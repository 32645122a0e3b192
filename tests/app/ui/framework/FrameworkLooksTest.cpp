#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/FrameworkElements.h"
#include "app/ui/framework/RowListController.h"
#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/UiTexts.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/NumberFields.h"
#include "platform/engine/ui/ScrollView.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/engine/ui/TextField.h"
#include "platform/engine/ui/Toggle.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::Color;
using engine::VisualElement;
using test_support::FrameworkTest;

constexpr double kRatioTol = 0.01;  // contrast ratios, worked out by hand to two decimals
constexpr float kPxTol = 0.5f;      // layout positions, pixels

// WCAG 2.x relative luminance and contrast ratio.
double Luminance(const Color& c) {
  const auto channel = [](float v) {
    const double s = v;
    return s <= 0.04045 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(c.r) + 0.7152 * channel(c.g) + 0.0722 * channel(c.b);
}
double Contrast(const Color& a, const Color& b) {
  const double la = Luminance(a), lb = Luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
// The first opaque background at or above the element: what its text is drawn on.
Color Behind(VisualElement& e) {
  for (VisualElement* a = &e; a != nullptr; a = a->parent()) {
    const Color bg = a->resolvedStyle().backgroundColor();
    if (bg.a >= 1.0f) return bg;
  }
  return Color(0, 0, 0, 1);
}

class BarePanel : public UiPanelBase {};

// Documents that name their controls and no sheet: the looks must come with the controls.
class FrameworkLooksTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    RegisterFrameworkElements();
  }
  void Show(std::string_view xml) {
    panel = MakePanelOn<BarePanel>(engine::VisualTreeAsset::Parse(xml, "looks.xml", engine::Resources::Folder()), {});
    Frames(2);
    PanelOf().UpdateStylesAndLayout();
  }
  engine::Ref<BarePanel> panel;
};

TEST_F(FrameworkLooksTest, AButtonsCaptionIsReadableAndCentredInEveryState) {
  Show(R"(<Document><VisualElement style="background-color: #1E2126; padding: 20px">
    <Button name="b" text="Export" style="width: 120px; height: 28px"/>
  </VisualElement></Document>)");
  auto& button = Find<engine::Button>("b");
  struct Case {
    const char* state;
    std::uint32_t pseudo;
    bool enabled;
    double ratio;  // caption against the button's face
  };
  // Faces #343A43 (rest, hover, focus), #23272D (pressed), #24272C (disabled); captions #E6E8EB,
  // the disabled one #9198A1.
  const Case cases[] = {
      {"rest", 0, true, 9.34},
      {"hover", engine::kPseudoHover, true, 9.34},
      {"pressed", engine::kPseudoActive, true, 12.22},
      {"focus", engine::kPseudoFocus, true, 9.34},
      {"disabled", 0, false, 5.14},
  };
  std::vector<std::pair<Color, Color>> looks;  // (face, frame) per state
  for (const Case& c : cases) {
    button.SetPseudoState(engine::kPseudoHover | engine::kPseudoActive | engine::kPseudoFocus, false);
    button.SetPseudoState(c.pseudo, c.pseudo != 0);
    button.SetEnabled(c.enabled);
    PanelOf().UpdateStylesAndLayout();
    const auto& s = button.resolvedStyle();
    EXPECT_NEAR(Contrast(s.color(), s.backgroundColor()), c.ratio, kRatioTol) << c.state;
    looks.emplace_back(s.backgroundColor(), s.ColorOf(engine::StyleProperty::BorderColor));
  }
  // Every state looks different from rest: face or frame.
  for (std::size_t i = 1; i < looks.size(); ++i) {
    EXPECT_FALSE(looks[i].first == looks[0].first && looks[i].second == looks[0].second) << cases[i].state;
  }

  // The caption's glyphs stand as far from the left edge as from the right.
  button.SetEnabled(true);
  PanelOf().UpdateStylesAndLayout();
  const auto& glyphs = button.layoutForDrawing().glyphs();
  ASSERT_FALSE(glyphs.empty());
  const float left = glyphs.front().x;
  const float right = button.layout().width - (glyphs.back().x + glyphs.back().advance);
  EXPECT_NEAR(left, right, 1.0f);
  EXPECT_GT(left, 10.0f);  // not packed at the left edge
}

TEST_F(FrameworkLooksTest, ToggleSliderAndFieldShowTheirPartsAndState) {
  Show(R"(<Document><VisualElement style="background-color: #1E2126; padding: 10px; width: 300px">
    <Toggle name="t" label="Loud"/>
    <Slider name="s" low-value="0" high-value="4" value="1" style="width: 214px"/>
    <TextField name="f" label="Host" value="127.0.0.1" style="width: 240px"/>
  </VisualElement></Document>)");
  auto& toggle = Find<engine::Toggle>("t");
  const Color behind = Behind(*toggle.parent());
  const Color off = toggle.box().resolvedStyle().backgroundColor();
  // Unchecked, the box's frame stands out from the panel behind it (#8A94A0 on #1E2126).
  EXPECT_NEAR(Contrast(toggle.box().resolvedStyle().ColorOf(engine::StyleProperty::BorderColor), behind), 5.25, kRatioTol);
  toggle.SetValue(true);
  PanelOf().UpdateStylesAndLayout();
  const Color on = toggle.box().resolvedStyle().backgroundColor();
  EXPECT_EQ(off, Color(0x15 / 255.0f, 0x18 / 255.0f, 0x1C / 255.0f, 1));
  EXPECT_EQ(on, Color(0x3D / 255.0f, 0x7B / 255.0f, 0xD9 / 255.0f, 1));
  EXPECT_EQ(toggle.box().layout().width, 16.0f);
  // Checked, the filled box keeps 3:1 against the panel, as a control's state must.
  EXPECT_NEAR(Contrast(on, behind), 3.87, kRatioTol);

  // A 200 px track (214 less the 7 px each side kept for the thumb): 1 of 0..4 is 50 px in; the
  // 14 px thumb is centred there.
  auto& slider = Find<engine::Slider>("s");
  EXPECT_NEAR(slider.dragContainer().layout().width, 200.0f, kPxTol);
  EXPECT_NEAR(slider.thumb().layout().x, 43.0f, kPxTol);
  EXPECT_NEAR(slider.thumb().layout().width, 14.0f, kPxTol);
  EXPECT_NEAR(slider.fill().layout().width, 50.0f, kPxTol);

  // Label and value are apart: the label's box ends 8 px before the value's box begins.
  auto& field = Find<engine::TextField>("f");
  const auto label = field.labelElement().layout();
  const auto input = field.textInput().layout();
  EXPECT_NEAR(input.x - (label.x + label.width), 8.0f, kPxTol);
  EXPECT_NEAR(Contrast(field.textInput().resolvedStyle().color(), Behind(field.textInput())), 14.51, kRatioTol);
  EXPECT_NEAR(Contrast(field.labelElement().resolvedStyle().color(), Behind(field.labelElement())), 10.09, kRatioTol);
}

TEST_F(FrameworkLooksTest, ASliderRowShowsItsLabelApartFromItsNumber) {
  Show(R"(<Document><Template name="SliderRow" src="UI/Framework/SliderRow.xml"/>
    <VisualElement style="width: 400px"><Instance template="SliderRow" name="row"/></VisualElement></Document>)");
  UiPanelBase::SliderFieldBinding binding;
  binding.LabelText = "Leg turn";
  binding.Value = 0;
  binding.Low = -90;
  binding.High = 90;
  binding.Precision = 1;
  panel->BindSliderField(Find("row"), binding);
  PanelOf().UpdateStylesAndLayout();
  auto& label = Find<engine::Label>(UiTexts::kSliderRowLabel);
  auto& number = Find<engine::FloatField>(UiTexts::kSliderRowField);
  auto& slider = Find<engine::Slider>(UiTexts::kSliderRowSlider);
  EXPECT_EQ(label.text(), "Leg turn");
  EXPECT_EQ(number.label(), "");
  EXPECT_EQ(&UiPanelBase::SliderRowLabel(Find("row")), &label);
  // 400 px: label 96, gap 8, slider, gap 8, number 64.
  EXPECT_NEAR(label.layout().width, 96.0f, kPxTol);
  EXPECT_NEAR(slider.layout().x, 104.0f, kPxTol);
  EXPECT_NEAR(number.layout().x, 336.0f, kPxTol);
  EXPECT_NEAR(slider.layout().width, 224.0f, kPxTol);
  // 0 of -90..90 puts the thumb in the middle of the track.
  EXPECT_NEAR(slider.fill().layout().width, slider.dragContainer().layout().width / 2, kPxTol);
}

// A row list on a document that names no row-list sheet: the list brings its look, so the rows
// stand 20 px high with their names, indented 24 px a level, and a side column stands beside it.
TEST_F(FrameworkLooksTest, ARowListsRowsCarryNamesAndIndents) {
  Show(R"(<Document><ScrollView name="list" style="width: 300px; height: 200px; background-color: #20252B"/></Document>)");
  RowListController rows(RowListStyle{24.0f, 2.0f, 12.0f, Color(0.75f, 0.75f, 0.75f, 1)});
  rows.Attach(Find<engine::ScrollView>("list"));
  const std::vector<int> parents = {-1, 0, 1, 0};
  rows.SetItems({"Hips", "Spine", "Chest", "LeftUpLeg"}, parents);
  Frames(8);
  PanelOf().UpdateStylesAndLayout();
  // The list alone: its rows already stand in a line each.
  EXPECT_NEAR(rows.rows()[1].element->layout().y, 20.0f, kPxTol);
  EXPECT_NEAR(rows.rows()[1].element->layout().height, 20.0f, kPxTol);
  // A side column of cells: the list wraps itself and the column in a host of its own, which
  // must keep them side by side.
  rows.SetSideColumn(0, [](int) { return std::make_shared<VisualElement>(); }, 20.0f);
  Frames(8);
  PanelOf().UpdateStylesAndLayout();
  auto& list = Find<engine::ScrollView>("list");
  EXPECT_NEAR(list.layout().x, 20.0f, kPxTol);
  EXPECT_NEAR(list.layout().y, 0.0f, kPxTol);
  struct Expected {
    const char* name;
    float indent;
    float top;
  };
  const Expected expected[] = {{"Hips", 0, 0}, {"Spine", 24, 20}, {"Chest", 48, 40}, {"LeftUpLeg", 24, 60}};
  for (std::size_t i = 0; i < std::size(expected); ++i) {
    VisualElement& row = *rows.rows()[i].element;
    auto* label = row.Q<engine::Label>({}, UiTexts::kRowLabelClass);
    ASSERT_NE(label, nullptr) << i;
    EXPECT_EQ(label->text(), expected[i].name);
    EXPECT_NEAR(row.layout().height, 20.0f, kPxTol) << expected[i].name;
    EXPECT_NEAR(row.layout().y, expected[i].top, kPxTol) << expected[i].name;
    EXPECT_NEAR(row.Q(UiTexts::kRowIndentName)->layout().width, expected[i].indent, kPxTol) << expected[i].name;
    EXPECT_GT(label->layout().width, 0.0f) << expected[i].name;
    // #E0E0E0 names on the list's #20252B.
    EXPECT_NEAR(Contrast(label->resolvedStyle().color(), Behind(*label)), 11.69, kRatioTol) << expected[i].name;
  }
}

}  // namespace
}  // namespace appweave::ui
