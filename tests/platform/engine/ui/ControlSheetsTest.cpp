#include "platform/engine/ui/ControlSheets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/Resources.h"
#include "platform/engine/runtime/PlayerLoop.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Slider.h"
#include "platform/engine/ui/Toggle.h"
#include "platform/engine/ui/UiParseException.h"
#include "platform/engine/ui/VisualTreeAsset.h"
#include "tests/platform/engine/ui/UiTestSupport.h"

namespace engine {
namespace {

// The looks controls bring with them: every document's sheet, a declared type's sheet, the
// document's own sheets refining both, and one shared sheet reached through nested documents.
class ControlSheetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PlayerLoop::Reset();
    ControlSheets::Clear();
    folder = std::filesystem::temp_directory_path() / ("ui_control_sheets_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder / "UI");
    Write("UI/every.sheet", ".document-root { color: #102030; } Label { font-size: 20px; }");
    Write("UI/button.sheet", "Button { background-color: #112233; color: #445566; height: 30px; }");
    Write("UI/toggle.sheet", "Toggle > .toggle__box { width: 16px; } Toggle:checked > .toggle__box { background-color: #3D7BD9; }");
    ControlSheets::RegisterForEveryDocument("UI/every.sheet");
    ControlSheets::Register("Button", "UI/button.sheet");
    ControlSheets::Register("Toggle", "UI/toggle.sheet");
    panel.SetScreenSize(400, 300);
  }
  void TearDown() override {
    ControlSheets::Clear();
    std::filesystem::remove_all(folder);
    PlayerLoop::Reset();
  }
  void Write(const std::string& path, const std::string& text) { std::ofstream(folder / path) << text; }
  VisualElement& Show(const std::string& path) {
    auto root = VisualTreeAsset::Load(path, folder)->Instantiate();
    root->AddToClassList("document-root");
    VisualElement& shown = *root;
    panel.visualTree().Add(std::move(root));
    panel.UpdateStylesAndLayout();
    return shown;
  }
  std::filesystem::path folder;
  Panel panel;
};

TEST_F(ControlSheetsTest, ADocumentGetsTheSheetsOfTheControlsItDeclaresBeforeItsOwn) {
  Write("UI/own.sheet", "Button { color: #ABCDEF; }");
  Write("UI/with-button.xml",
        "<Document><Style src=\"UI/own.sheet\"/><Button name=\"go\" text=\"Go\"/><Label name=\"l\"/></Document>");
  Write("UI/without-button.xml", "<Document><Label name=\"l\" text=\"x\"/></Document>");
  const auto with = VisualTreeAsset::Load("UI/with-button.xml", folder);
  const auto without = VisualTreeAsset::Load("UI/without-button.xml", folder);
  ASSERT_EQ(with->sheets.size(), 3u);  // every document's, the button's, its own
  EXPECT_EQ(without->sheets.size(), 1u);
  // A sheet is read once and shared by every document that gets it.
  EXPECT_EQ(with->sheets[0], without->sheets[0]);

  VisualElement& root = Show("UI/with-button.xml");
  const ComputedStyle& go = root.Q("go")->resolvedStyle();
  EXPECT_EQ(go.backgroundColor(), Color(0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 1));
  EXPECT_EQ(go.Get(StyleProperty::Height).length.value, 30.0f);
  EXPECT_EQ(go.color(), Color(0xAB / 255.0f, 0xCD / 255.0f, 0xEF / 255.0f, 1));  // the document's own sheet refines
  EXPECT_EQ(root.Q("l")->resolvedStyle().fontSize(), 20.0f);

  VisualElement& plain = Show("UI/without-button.xml");
  EXPECT_EQ(plain.Q("l")->resolvedStyle().color(), Color(0x10 / 255.0f, 0x20 / 255.0f, 0x30 / 255.0f, 1));
}

TEST_F(ControlSheetsTest, ASharedSheetReachedThroughATemplateKeepsTheOuterDocumentsRefinement) {
  // Both documents declare a button, so both get the button sheet; the outer one's own sheet
  // recolours buttons at the same specificity and must still win inside the template.
  Write("UI/outer.sheet", "Button { background-color: #FF0000; }");
  Write("UI/inner.xml", "<Document><Button name=\"inner\" text=\"In\"/></Document>");
  Write("UI/outer.xml",
        "<Document><Style src=\"UI/outer.sheet\"/><Template name=\"T\" src=\"UI/inner.xml\"/>"
        "<Button name=\"outer\" text=\"Out\"/><Instance template=\"T\" name=\"t\"/></Document>");
  VisualElement& root = Show("UI/outer.xml");
  EXPECT_EQ(root.Q("outer")->resolvedStyle().backgroundColor(), Color(1, 0, 0, 1));
  EXPECT_EQ(root.Q("inner")->resolvedStyle().backgroundColor(), Color(1, 0, 0, 1));
}

TEST_F(ControlSheetsTest, AMissingControlSheetLeavesThePlainLookAndAMissingOwnSheetIsAnError) {
  ControlSheets::Register("Slider", "UI/absent.sheet");
  Write("UI/slider.xml", "<Document><Slider name=\"s\"/></Document>");
  LogCapture log;
  const auto asset = VisualTreeAsset::Load("UI/slider.xml", folder);
  EXPECT_EQ(asset->sheets.size(), 1u);  // every document's only
  EXPECT_EQ(log.Count(LogType::Warning), 1u);

  Write("UI/broken.xml", "<Document><Style src=\"UI/absent.sheet\"/></Document>");
  EXPECT_THROW(VisualTreeAsset::Load("UI/broken.xml", folder), UiParseException);
  // A registered path that leaves the data folder is refused like a document's own.
  ControlSheets::Register("Toggle", "../outside.sheet");
  Write("UI/toggle.xml", "<Document><Toggle name=\"t\"/></Document>");
  EXPECT_THROW(VisualTreeAsset::Load("UI/toggle.xml", folder), UiParseException);
}

TEST_F(ControlSheetsTest, AControlBuiltInCodeAttachesItsSheetOnce) {
  Resources::SetFolder(folder);
  auto button = std::make_shared<Button>();
  ControlSheets::Attach(*button, "Button");
  ControlSheets::Attach(*button, "Button");
  ControlSheets::Attach(*button, "Unknown");
  EXPECT_EQ(button->styleSheets().size(), 1u);
  panel.visualTree().Add(button);
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(button->resolvedStyle().backgroundColor(), Color(0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 1));
  Resources::SetFolder({});
}

TEST_F(ControlSheetsTest, AToggleShowsItsStateInItsBox) {
  Write("UI/toggle.xml", "<Document><Toggle name=\"t\" label=\"Loud\"/></Document>");
  VisualElement& root = Show("UI/toggle.xml");
  auto& toggle = *root.Q<Toggle>("t");
  // The box comes before the label.
  ASSERT_EQ(toggle.HierarchyChildAt(0), &toggle.box());
  EXPECT_EQ(toggle.box().layout().width, 16.0f);
  EXPECT_EQ(toggle.box().resolvedStyle().backgroundColor().a, 0.0f);
  toggle.SetValue(true);
  panel.UpdateStylesAndLayout();
  EXPECT_EQ(toggle.box().resolvedStyle().backgroundColor(), Color(0x3D / 255.0f, 0x7B / 255.0f, 0xD9 / 255.0f, 1));
}

// The thumb and the fill stand at the value's fraction of the track, whatever the bounds' order.
TEST_F(ControlSheetsTest, ASliderPlacesItsThumbAndFillAtTheValue) {
  struct Case {
    float low, high, value, thumbX;
  };
  constexpr float kPx = 1e-3f;  // layout rounding, pixels
  // A 200 px track: x = 200 * (value - low) / (high - low).
  for (const Case c : {Case{0, 10, 2.5f, 50}, Case{-90, 90, 45, 150}, Case{10, 0, 2.5f, 150}, Case{0, 1, 7, 200},
                       Case{3, 3, 3, 0}}) {
    auto slider = std::make_shared<Slider>(c.low, c.high);
    test_support::SetInline(*slider, "width: 200px; height: 20px");
    slider->SetValueWithoutNotify(c.value);
    panel.visualTree().Add(slider);
    panel.UpdateStylesAndLayout();
    EXPECT_NEAR(slider->thumb().layout().x, c.thumbX, kPx) << c.low << ".." << c.high << " at " << c.value;
    EXPECT_NEAR(slider->fill().layout().width, c.thumbX, kPx) << c.low << ".." << c.high << " at " << c.value;
    slider->RemoveFromHierarchy();
  }
}

}  // namespace
}  // namespace engine
