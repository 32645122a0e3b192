#include <memory>
#include <string>
#include <vector>

#include "app/ui/framework/seams/SupportSectionFakes.h"
#include "tests/app/ui/browser/BrowserTestSupport.h"

namespace appweave::browser {
namespace {

namespace Texts = BrowserTexts;

class PageSetupTest : public BrowserPageTest {
 protected:
  void BeforeBuild() override {
    page_->Support = support_;
    page_->NoticeCheck = notices_;
    notices_->Answer = ui::RemoteNotice{"<b>Update</b> ready", "See <link=x>notes</link>"};
    AppState::Settings->OscOutputFormat = format_;
  }
  std::shared_ptr<ui::FakeSupportSections> support_ = std::make_shared<ui::FakeSupportSections>();
  std::shared_ptr<ui::FakeRemoteNoticeCheck> notices_ = std::make_shared<ui::FakeRemoteNoticeCheck>();
  std::int32_t format_ = 0;
};

// A controller that keeps the user on its page while Locked.
class LockingController final : public MainController {
 public:
  bool PageControlEnabled() const override { return !Locked; }
  bool Locked = false;
};

class PageControlTest : public PageSetupTest {
 protected:
  void BeforeBuild() override {
    PageSetupTest::BeforeBuild();
    locking_ = controllerObject_->AddComponent<LockingController>();
    page_->Controller = locking_;
  }
  engine::Ref<LockingController> locking_;
};

TEST_F(PageControlTest, ThePageControlFollowsTheControllersQuery) {
  engine::VisualElement& body = page_->RequirePart(ui::UiTexts::kPartFrameBody);
  EXPECT_TRUE(body.enabledSelf());
  locking_->Locked = true;
  Frames(1);
  EXPECT_FALSE(body.enabledSelf());
  locking_->Locked = false;
  Frames(1);
  EXPECT_TRUE(body.enabledSelf());
}

class NoticeFormatTest : public PageSetupTest {
 protected:
  void BeforeBuild() override {
    format_ = 5;
    PageSetupTest::BeforeBuild();
  }
};

TEST_F(PageSetupTest, TheHeaderSectionsAreBuiltAndNoNoticeIsAskedForOutsideFormat5) {
  EXPECT_EQ(support_->Built, (std::vector<std::string>{"feature", "check"}));
  EXPECT_EQ(notices_->Requests, 0);
  // The feature switch is the second port; the check section reads the live output target.
  support_->FeatureChanged(Root(), true);
  EXPECT_TRUE(AppState::Settings->SecondPortEnabled);
  AppState::Settings->PoseMode = 3;
  AppState::Settings->PoseModeEnabled = false;
  EXPECT_EQ(support_->CheckText(), std::nullopt);
  AppState::Settings->PoseModeEnabled = true;
  EXPECT_EQ(support_->CheckText(), SettingsEnums::PoseModeName(3));
}

TEST_F(NoticeFormatTest, InFormat5TheNoticeIsAskedForOnceAndShownAsPlainText) {
  Frames(3);
  EXPECT_EQ(notices_->Requests, 1);
  ASSERT_EQ(support_->Popups.size(), 1u);
  const auto& popup = support_->Popups[0];
  EXPECT_EQ(popup.Button, Root().Q(Texts::kNoticeButton));
  EXPECT_EQ(popup.Kind, 10);
  EXPECT_EQ(popup.First, engine::RichText::Escape("<b>Update</b> ready"));
  EXPECT_EQ(popup.Second, engine::RichText::Escape("See <link=x>notes</link>"));
  EXPECT_NE(popup.First, "<b>Update</b> ready");
}

TEST_F(PageSetupTest, HidingTheOverlaysHidesTheMessageAreaAtOnce) {
  engine::VisualElement& area = *Root().Q(ui::UiTexts::kMessageArea);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(area));
  AppState::OverlaysHidden = true;
  Frames(1);
  EXPECT_FALSE(ui::UiPanelBase::IsShown(area));
  AppState::OverlaysHidden = false;
  Frames(1);
  EXPECT_TRUE(ui::UiPanelBase::IsShown(area));
}

}  // namespace
}  // namespace appweave::browser
