// The service set-up page: which page it reports for the pending request and the service flags,
// a set-up flow that ends without a service, and the request consumed once.
#include <gtest/gtest.h>

#include "app/core/AppState.h"
#include "app/core/CoreTexts.h"
#include "app/core/PageTracker.h"
#include "app/ui/pages/ServiceSetupPanel.h"
#include "tests/app/ui/pages/GuidedFlowTestSupport.h"

namespace appweave::ui {
namespace {

namespace T = GuidedFlowTexts;

class ServiceSetupPageTest : public test_support::GuidedFlowTest {
 protected:
  void SetUp() override {
    GuidedFlowTest::SetUp();
    handler_ = PageTracker::AddPageChanged([this](const std::string& page) { pages.push_back(page); });
  }
  void TearDown() override {
    PageTracker::RemovePageChanged(handler_);
    PageTracker::SubPage = 0;
    GuidedFlowTest::TearDown();
  }
  test_support::AppStateScope scope;
  std::vector<std::string> pages;

 private:
  int handler_ = 0;
};

TEST_F(ServiceSetupPageTest, ASetUpServiceReportsThePageOfTheRequestAndFlags) {
  struct Case {
    std::int32_t Index;
    bool B;
    bool C;
    std::string_view Page;
  };
  const Case cases[] = {
      {0, true, true, CoreTexts::kPageStudio},   // N4
      {0, true, false, CoreTexts::kPageCaptureArea},  // N3
      {0, false, true, CoreTexts::kPageStreamCheck},  // N2
      {2, true, true, CoreTexts::kPageStreamCheck},   // N2 whatever the flags
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "index " << c.Index << " flags " << c.B << c.C);
    pages.clear();
    AppState::NavigationFlags = NavigationFlagSet{true, c.B, c.C};
    PageTracker::SubPage = c.Index;
    auto page = MakeFlowPage<ServiceSetupPanel>(false);
    EXPECT_EQ(pages, std::vector<std::string>{std::string(c.Page)});
    EXPECT_EQ(page->RequestedIndex(), c.Index);
    EXPECT_EQ(PageTracker::SubPage, 0);  // consumed
    EXPECT_FALSE(UiPanelBase::IsShown(flow->GetFooterRoot()));  // no set-up ran
    engine::Object::Destroy(object_);
    Frames(1);
  }
}

TEST_F(ServiceSetupPageTest, AFlowEndingWithoutServiceReportsNothingHere) {
  AppState::NavigationFlags = NavigationFlagSet{false, false, false};
  PageTracker::SubPage = 2;
  MakeFlowPage<ServiceSetupPanel>(false);
  Frames(5);
  ASSERT_TRUE(UiPanelBase::IsShown(flow->GetFooterRoot()));
  EXPECT_TRUE(pages.empty());
  Click(flow->GetBarButton4());
  Frames(5);
  // Only the flow's own report: the page after leaving the set-up.
  EXPECT_EQ(pages, std::vector<std::string>{std::string(CoreTexts::kPageLibrary)});
}

TEST_F(ServiceSetupPageTest, ASecondStartWithoutRequestUsesIndexZero) {
  AppState::NavigationFlags = NavigationFlagSet{true, true, true};
  PageTracker::SubPage = 2;
  MakeFlowPage<ServiceSetupPanel>(false);
  engine::Object::Destroy(object_);
  Frames(1);
  MakeFlowPage<ServiceSetupPanel>(false);
  EXPECT_EQ(pages, (std::vector<std::string>{std::string(CoreTexts::kPageStreamCheck), std::string(CoreTexts::kPageStudio)}));
}

}  // namespace
}  // namespace appweave::ui
