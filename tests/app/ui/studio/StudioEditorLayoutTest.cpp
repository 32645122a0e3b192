// The studio editor document with its own sheet, laid out on a 1920 x 1080 screen: a dark page
// whose three columns keep their widths (bone list 320, tabs 320, the joint view the rest), and
// whose header, joint rows and footer set their parts side by side instead of over each other.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/studio/data/StudioEditorNames.h"
#include "platform/engine/math/Rect.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave {
namespace {

namespace N = StudioEditorNames;
constexpr float kTolPx = 0.5f;
constexpr float kTolChannel = 0.5f / 255.0f;

class EditorPage : public ui::UiPanelBase {};

class StudioEditorLayoutTest : public ui::test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    host = MakePanelFromFile<EditorPage>(N::kDocument);
    // The opening fills the header; here it reads as the player shows it.
    Find<engine::Label>("studio-title").SetText("humanoid (2)");
    Find<engine::Label>("studio-heading").SetText("Avatar set-up");
    Find<engine::Label>("studio-tab-title").SetText("Body");
    Frames(2);
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
  }
  engine::Rect Box(engine::VisualElement& element) { return element.worldBound(); }
  // Each element's box ends (within the tolerance) where the next one's begins or before.
  void ExpectSideBySide(const std::vector<engine::VisualElement*>& elements, const std::string& what) {
    for (std::size_t i = 0; i + 1 < elements.size(); ++i) {
      const engine::Rect a = Box(*elements[i]);
      const engine::Rect b = Box(*elements[i + 1]);
      EXPECT_GT(a.width, 0.0f) << what << " part " << i;
      EXPECT_LE(a.x + a.width, b.x + kTolPx) << what << " part " << i;
    }
  }
  // The opening shows one tab page at a time; here the others are put away as it does.
  void ShowOnlyTab(int shown) {
    for (int tab = 0; tab < 5; ++tab) {
      Find(std::string(N::kTabPagePrefix) + std::to_string(tab))
          .style()
          .SetDisplay(tab == shown ? engine::DisplayStyle::Flex : engine::DisplayStyle::None);
    }
  }
  void LayOut(int width, int height) {
    PanelOf().SetScreenSize(width, height);
    for (int i = 0; i < 3; ++i) PanelOf().UpdateStylesAndLayout();
  }
  engine::Ref<EditorPage> host;
};

TEST_F(StudioEditorLayoutTest, ThePageIsDarkAndItsColumnsKeepTheirWidths) {
  const engine::Color page = Find(N::kEditorRoot).resolvedStyle().backgroundColor();
  EXPECT_NEAR(page.r, 0x1E / 255.0f, kTolChannel);
  EXPECT_NEAR(page.g, 0x21 / 255.0f, kTolChannel);
  EXPECT_NEAR(page.b, 0x26 / 255.0f, kTolChannel);
  EXPECT_NEAR(page.a, 1.0f, kTolChannel);

  EXPECT_NEAR(Box(Find("studio-list-panel")).width, 320.0f, kTolPx);
  EXPECT_NEAR(Box(Find("studio-tab-controls")).width, 320.0f, kTolPx);
  EXPECT_NEAR(Box(Find(N::kJointViewport)).width, 1920.0f - 320.0f - 320.0f, kTolPx);
  EXPECT_NEAR(Box(Find("studio-header")).height, 28.0f, kTolPx);
  EXPECT_NEAR(Box(Find("studio-shared-area")).height, 32.0f, kTolPx);
}

TEST_F(StudioEditorLayoutTest, HeaderRowsAndFooterSetTheirPartsSideBySide) {
  engine::VisualElement& header = Find("studio-header");
  ExpectSideBySide({header.Q("studio-title"), header.Q("studio-heading"), header.Q("studio-tab-title")}, "header");

  engine::VisualElement& rows = Find(N::kBodyRows);
  float previousBottom = Box(rows).y;
  for (const char* name : {"pelvis", "head", "left-hand", "right-toes"}) {
    engine::VisualElement& row = *rows.Q(name);
    ExpectSideBySide({row.Q("joint-row-title"), row.Q("joint-row-value"), row.Q("joint-row-clear"),
                      row.Q("joint-row-select")},
                     name);
    EXPECT_NEAR(Box(row).height, 20.0f, kTolPx) << name;
    EXPECT_GE(Box(row).y, previousBottom - kTolPx) << name;
    previousBottom = Box(row).y + Box(row).height;
  }

  engine::VisualElement& footer = Find("studio-shared-area");
  ExpectSideBySide({footer.Q("studio-issues"), footer.Q(N::kPreviousTabButton), footer.Q(N::kNextTabButton),
                    footer.Q(N::kCancelButton), footer.Q(N::kApplyButton)},
                   "footer");
  const engine::Rect apply = Box(*footer.Q(N::kApplyButton));
  EXPECT_NEAR(apply.x + apply.width, 1920.0f - 8.0f, kTolPx);  // the footer's right padding
}

// The body tab on a short screen: the picture gives up height (from 240 px) before the fourteen
// rows do, so every row's buttons stay whole; on a tall screen the picture keeps its 240 px.
TEST_F(StudioEditorLayoutTest, TheBodyPictureGivesUpHeightBeforeTheJointRows) {
  ShowOnlyTab(0);
  struct Case {
    int width, height;
    bool shrinks;
  };
  for (const Case c : {Case{1920, 1080, false}, Case{1280, 800, true}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    LayOut(c.width, c.height);
    const engine::Rect page = Box(Find(std::string(N::kTabPagePrefix) + "0"));
    const engine::Rect map = Box(Find(N::kBodyMapHost));
    if (c.shrinks) {
      EXPECT_LT(map.height, 240.0f - kTolPx);
      EXPECT_GE(map.height, 120.0f - kTolPx);
    } else {
      EXPECT_NEAR(map.height, 240.0f, kTolPx);
    }
    engine::VisualElement& rows = Find(N::kBodyRows);
    for (const char* name : {"pelvis", "right-foot", "right-toes"}) {
      for (const char* button : {"joint-row-clear", "joint-row-select"}) {
        const engine::Rect b = Box(*rows.Q(name)->Q(button));
        EXPECT_LE(b.y + b.height, page.y + page.height + kTolPx) << name << " " << button;
        EXPECT_GE(b.y, map.y + map.height - kTolPx) << name << " " << button;
      }
    }
  }
}

// The finger tab's Mirror button stands in the page's flow under the two hand pictures (160 px
// tall), at the column's right edge inside its 4 px padding, over neither picture.
TEST_F(StudioEditorLayoutTest, TheFingerTabsMirrorStandsUnderTheHandPictures) {
  ShowOnlyTab(3);
  LayOut(1920, 1080);
  engine::VisualElement& area = Find(N::kFingerArea);
  const engine::Rect maps = Box(*area.Q("studio-hand-maps"));
  const engine::Rect mirror = Box(*area.Q(N::kMirrorButton));
  EXPECT_NEAR(maps.height, 160.0f, kTolPx);
  EXPECT_NEAR(mirror.y, maps.y + 160.0f, kTolPx);
  EXPECT_NEAR(mirror.x + mirror.width, 1920.0f - 4.0f, kTolPx);
  EXPECT_NEAR(mirror.width, 56.0f, kTolPx);
  EXPECT_NEAR(mirror.height, 20.0f, kTolPx);
  const engine::Rect focus = Box(*area.Q("studio-focus-left"));
  EXPECT_NEAR(focus.y, mirror.y + 20.0f + 2.0f, kTolPx);  // the button's 2 px bottom margin
}

}  // namespace
}  // namespace appweave
