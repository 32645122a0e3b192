// The remote notice of the stream format menu: fetched from the web client, shown once per
// distinct text as plain text beside the menu row of the remote-control output, closed with the menu.
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/core/OutputFormat.h"
#include "app/ui/pages/PageTexts.h"
#include "app/ui/pages/PopupLayerService.h"
#include "app/ui/pages/RemoteNoticeCheck.h"
#include "app/ui/pages/RemoteNoticeSupport.h"
#include "app/ui/pages/UiPointerTracker.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/ui/TextElement.h"
#include "platform/menukit/MenuKitNames.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::VisualElement;

class RemoteNoticeTest : public test_support::FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    // The client's host object is made after the player loop's reset.
    client = std::make_shared<test_support::FakeWebApiClient>();
    scopedClient.emplace(client);
    service = MakePanelFromFile<PopupLayerService>(PageTexts::kPopupLayerDocument);
    object_->AddComponent<UiPointerTracker>();
    button = std::make_shared<VisualElement>();
    Root().Insert(0, button);
    Frames(2);
  }
  // A menu row as the menu kit lays it out, at the screen's right.
  std::shared_ptr<VisualElement> AddMenuRow(const std::string& text) {
    auto row = std::make_shared<VisualElement>();
    row->AddToClassList(menukit::kItemClass);
    row->style().Set(engine::StyleProperty::Position, engine::StyleData::FromEnum(engine::Position::Absolute));
    row->style().SetLength(engine::StyleProperty::Left, engine::Length::Pixels(1500));
    row->style().SetLength(engine::StyleProperty::Top, engine::Length::Pixels(300));
    auto label = std::make_shared<engine::Label>(text);
    label->AddToClassList(menukit::kItemTextClass);
    row->Add(label);
    Root().Insert(0, row);
    return row;
  }
  std::optional<PopupText> Fetch() {
    const auto result = RemoteNoticeCheck::Start();
    for (int i = 0; i < 3 && !result->IsDone(); ++i) Frame();
    EXPECT_TRUE(result->IsDone());
    return result->Value();
  }

  test_support::AppStateScope scope;
  std::shared_ptr<test_support::FakeWebApiClient> client;
  std::optional<test_support::ScopedWebClient> scopedClient;
  engine::Ref<PopupLayerService> service;
  std::shared_ptr<VisualElement> button;
};

TEST_F(RemoteNoticeTest, ANoticeIsOfferedOncePerTextAndNeverWithABlankBody) {
  EXPECT_FALSE(Fetch());  // the service has no texts
  client->Texts = {{"remote_notice_title", "New"}, {"remote_notice_body", " \\n "}};
  EXPECT_FALSE(Fetch());  // blank once its line breaks are made
  client->Texts = {{"remote_notice_title", "New"}, {"remote_notice_body", "Line one\\nLine <b>two</b>"}};
  const auto notice = Fetch();
  ASSERT_TRUE(notice);
  EXPECT_EQ(notice->Title, "New");
  EXPECT_EQ(notice->Body, "Line one\nLine <b>two</b>");

  RemoteNoticeCheck::ShowNotice(*service, *button, PopupPlacement::RightCenter, "source", notice->Title, notice->Body);
  Frame();
  EXPECT_EQ(RemoteNoticeCheck::SeenNotice().Get(), "New\n--\nLine one\nLine <b>two</b>");
  EXPECT_FALSE(Fetch());  // seen
  client->Texts[0].second = "Newer";
  EXPECT_TRUE(Fetch());  // a changed title is a new notice

  {
    const test_support::ScopedWebClient none{nullptr};
    EXPECT_FALSE(Fetch());
  }
}

// Each check asks for the text list once; only a failed request is logged as an error, while a
// list without a notice, or with a blank one, is quiet.
TEST_F(RemoteNoticeTest, OneListRequestPerCheckAndAnErrorOnlyWhenItFails) {
  struct Case {
    const char* name;
    bool fails;
    std::vector<std::pair<std::string, std::string>> texts;
    bool offered;
    std::size_t errors;
  };
  const std::vector<Case> cases = {
      {"no texts at all", false, {}, false, 0},
      {"a title without a body", false, {{"remote_notice_title", "New"}}, false, 0},
      {"an empty body", false, {{"remote_notice_title", "New"}, {"remote_notice_body", ""}}, false, 0},
      {"a notice", false, {{"remote_notice_body", "Body"}, {"remote_notice_body", "Later"}}, true, 0},
      {"a failed request", true, {{"remote_notice_body", "Body"}}, false, 1},
  };
  for (const Case& c : cases) {
    client->Texts = c.texts;
    client->FailTextList = c.fails;
    client->TextListRequests = 0;
    RemoteNoticeCheck::SeenNotice().Set("");
    engine::LogCapture log;
    const auto notice = Fetch();
    EXPECT_EQ(client->TextListRequests, 1) << c.name;
    EXPECT_TRUE(client->Asked.empty()) << c.name;
    EXPECT_EQ(notice.has_value(), c.offered) << c.name;
    if (notice) {
      EXPECT_EQ(notice->Title, "") << c.name;
      EXPECT_EQ(notice->Body, "Body") << c.name;  // the first entry of the key counts
    }
    EXPECT_EQ(log.Count(engine::LogType::Error), c.errors) << c.name;
    EXPECT_EQ(log.Contains(engine::LogType::Error, std::string(PageTexts::kNoticeFetchFailed)), c.errors > 0) << c.name;
  }
}

TEST_F(RemoteNoticeTest, TheNoticeShowsAsPlainTextBesideTheRowAndClosesWithTheMenu) {
  client->Texts = {{"remote_notice_title", "Remote <i>control</i>"}, {"remote_notice_body", "Body"}};
  const auto row = AddMenuRow(OutputFormats::GetDisplayName(10));
  Frames(1);
  service->StartCoroutine(RemoteNoticeCheck::MenuOpenRoutine(button, service, OutputFormats::GetDisplayName(10)));
  Frames(3);
  VisualElement* popup = service->OpenPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->name(), "RightCenter");  // the row lies right of the screen's centre
  const auto* title = popup->Q<engine::TextElement>(PageTexts::kPopupTitle);
  ASSERT_NE(title, nullptr);
  // Popup texts show at 120 % of the popup's font size.
  EXPECT_EQ(title->text(), "<size=120%>" + engine::RichText::Escape("Remote <i>control</i>") + "</size>");
  EXPECT_EQ(RemoteNoticeCheck::SeenNotice().Get(), "Remote <i>control</i>\n--\nBody");

  row->RemoveFromHierarchy();  // the menu closes
  Frames(2);
  EXPECT_EQ(service->OpenPopup(), nullptr);
}

// The framework seams' side, as the browser page uses it: ask, then show on its own button.
TEST_F(RemoteNoticeTest, ThePageSeamsAnswerTheNoticeAndShowItOnTheButtonOnce) {
  client->Texts = {{"remote_notice_title", "New"}, {"remote_notice_body", "Body <b>one</b>"}};
  RemoteNoticeSupport support(service, service);
  const auto answer = support.Start();
  for (int i = 0; i < 4 && !answer->IsDone(); ++i) Frame();
  ASSERT_TRUE(answer->IsDone());
  ASSERT_TRUE(answer->Value());
  EXPECT_EQ(answer->Value()->First, "New");
  EXPECT_EQ(answer->Value()->Second, "Body <b>one</b>");

  // The page hands the texts over made plain already; they are shown as handed.
  support.ShowLinkPopup(*button, 10, "Heading", "New", engine::RichText::Escape("Body <b>one</b>"));
  Frames(2);
  VisualElement* popup = service->OpenPopup();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->name(), "BelowCenter");
  EXPECT_EQ(popup->Q<engine::TextElement>(PageTexts::kPopupTitle)->text(), "<size=120%>Heading</size>");
  EXPECT_EQ(popup->Q<engine::TextElement>(PageTexts::kPopupBodyLabel)->text(),
            "<size=120%>New\n" + engine::RichText::Escape("Body <b>one</b>") + "</size>");
  EXPECT_EQ(RemoteNoticeCheck::SeenNotice().Get(), "New\n--\nBody <b>one</b>");
  EXPECT_FALSE(Fetch());  // shown once: not offered again

  // Without its host the check answers none at once; without its popup service nothing shows.
  engine::Ref<PopupLayerService> none;
  RemoteNoticeSupport orphan(none, none);
  const auto nothing = orphan.Start();
  EXPECT_TRUE(nothing->IsDone());
  EXPECT_FALSE(nothing->Value());
  service->Close();
  Frames(1);
  orphan.ShowLinkPopup(*button, 10, "Heading", "a", "b");
  Frames(1);
  EXPECT_EQ(service->OpenPopup(), nullptr);
}

}  // namespace
}  // namespace appweave::ui
