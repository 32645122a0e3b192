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

}  // namespace
}  // namespace appweave
