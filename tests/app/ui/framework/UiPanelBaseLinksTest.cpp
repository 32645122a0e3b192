/*
 * Covers what happens to links inside text, how background fades treat an element's colour, and
 * which addresses and hosts the address rules accept. Link events are sent straight to a label; on
 * a click the handler asks the web client for the address behind the link's id, checks it, and
 * only then opens it or logs an error. The fixture's application scope records opened addresses,
 * so the tests can show that refused ones never got that far.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/ui/framework/UiPanelBase.h"
#include "app/ui/framework/WebAddressRules.h"
#include "platform/engine/base/Application.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/ui/TextElement.h"
#include "tests/app/ui/framework/FrameworkTestSupport.h"

namespace appweave::ui {
namespace {

using engine::StyleProperty;
using engine::VisualElement;
using test_support::FrameworkTest;

constexpr float kTolAlpha = 1e-5f;

class LinkPanel : public UiPanelBase {};

class LinksTest : public FrameworkTest {
 protected:
  void SetUp() override {
    FrameworkTest::SetUp();
    app = std::make_unique<test_support::AppStateScope>();
    // The link tag is written with entities so that the document parser delivers it as part of the
    // label's text instead of reading it as an element.
    panel = MakePanel<LinkPanel>(R"xml(<Document>
        <Label name="one" text="a &lt;link=&quot;help&quot;&gt;link&lt;/link&gt;"/>
        <Label name="two" text="another"/>
        <VisualElement name="box"/>
      </Document>)xml",
                                 "#box { background-color: rgba(10, 20, 30, 0.8); }");
    Frames(2);
  }
  void TearDown() override {
    // Released in the reverse order of SetUp, while the base fixture is still in place.
    app.reset();
    FrameworkTest::TearDown();
  }
  // Delivers a link event without moving a pointer. The event comes from a pool, so its id is set
  // on every use.
  template <class E>
  static void Send(VisualElement& target, std::string id) {
    auto event = E::GetPooled();
    event->linkID = std::move(id);
    target.SendEvent(*event);
  }

  engine::Ref<LinkPanel> panel;
  std::unique_ptr<test_support::AppStateScope> app;
};

TEST_F(LinksTest, HoverIsPerElementAndClicksOpenOnlyWebAddresses) {
  auto& one = Find<engine::Label>("one");
  auto& two = Find<engine::Label>("two");
  UiPanelBase::RegisterSharedHandlers(one);
  UiPanelBase::RegisterSharedHandlers(two);
  Send<engine::PointerOverLinkTagEvent>(one, "help");
  EXPECT_TRUE(one.ClassListContains(UiTexts::kLinkHoverClass));
  EXPECT_FALSE(two.ClassListContains(UiTexts::kLinkHoverClass));
  Send<engine::PointerOutLinkTagEvent>(one, "help");
  EXPECT_FALSE(one.ClassListContains(UiTexts::kLinkHoverClass));

  engine::LogCapture log;
  // Without a client the id cannot be turned into an address, so the click ends in an error that
  // carries the id.
  Send<engine::PointerUpLinkTagEvent>(one, "help");  // no web client yet
  EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string(UiTexts::kLinkNoHostError) + "help"));

  auto client = std::make_shared<test_support::FakeWebApiClient>();
  // Three ids resolve, but only one to a web address. The fourth id sent below has no entry, which
  // gives the separate "unresolved" error.
  client->Texts = {{"help", "https://example.org/help"}, {"local", "file:///etc/passwd"}, {"exe", "run:calc"}};
  const test_support::ScopedWebClient scoped(client);
  for (const char* id : {"help", "local", "exe", "unknown"}) Send<engine::PointerUpLinkTagEvent>(two, id);
  Frame();
  // All four ids were asked for, in click order: the check applies to the address that comes back,
  // not to the id.
  EXPECT_EQ(client->Asked, (std::vector<std::string>{"help", "local", "exe", "unknown"}));
  EXPECT_EQ(app->Opened, std::vector<std::string>{"https://example.org/help"});
  EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string(UiTexts::kLinkRefusedError) + "local"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string(UiTexts::kLinkRefusedError) + "exe"));
  EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string(UiTexts::kLinkUnresolvedError) + "unknown"));
}

TEST_F(LinksTest, FadesEaseTheResolvedAlphaAndRestoreTheInlineValue) {
  VisualElement& box = Find("box");
  // Reads the inline style only, which is where a running fade writes. The stylesheet's 0.8 is
  // visible through resolvedStyle instead.
  const auto alpha = [&box] { return box.style().Get(StyleProperty::BackgroundColor).color.a; };
  panel->StartCoroutine(UiPanelBase::FadeOutBackground(box));
  Frame(0.125);  // t = 0.5: 0.8 x (1 - 0.25)
  EXPECT_NEAR(alpha(), 0.6f, kTolAlpha);
  engine::PlayerLoop::RunFrames(3, 0.125);  // the fade ends at 0.25 s
  // The box had no inline colour before the fade, so none may remain. A leftover value would go on
  // hiding the stylesheet's colour.
  EXPECT_FALSE(box.style().Get(StyleProperty::BackgroundColor).HasValue());  // absent again
  EXPECT_NEAR(box.resolvedStyle().backgroundColor().a, 0.8f, kTolAlpha);

  box.style().SetColor(StyleProperty::BackgroundColor, engine::Color(0, 0, 0, 0.4f));
  panel->StartCoroutine(UiPanelBase::FadeInBackground(box));
  // Half of the 0.25 s has passed and the alpha is 0.4 x 0.75 = 0.3. The base is now the inline
  // 0.4, since it overrides the stylesheet.
  Frame(0.125);  // three quarters of the resolved alpha
  EXPECT_NEAR(alpha(), 0.3f, kTolAlpha);
  // Restoring must not depend on the routine reaching its end, or a stopped fade would leave the
  // box at 0.3.
  panel->StopAllCoroutines();  // stopped half-way: the inline value comes back too
  EXPECT_NEAR(alpha(), 0.4f, kTolAlpha);
}

TEST(WebAddressRulesTest, OnlyAbsoluteWebAddressesAndPlainHostsPass) {
  const struct {
    const char* text;
    bool web;
  } addresses[] = {
      {"https://example.org/a?b", true}, {"HTTP://example.org", true}, {"file:///etc/passwd", false},
      {"https://", false},               {"https:///path", false},     {"javascript:alert(1)", false},
      {"https://a b", false},            {"https://a\\b", false},      {"mailto:x@y", false},
  };
  // The scheme is matched without regard to case, a host must follow it, and spaces and
  // backslashes are refused anywhere shown here.
  for (const auto& a : addresses) EXPECT_EQ(WebAddressRules::IsHttpAddress(a.text), a.web) << a.text;
  const struct {
    const char* text;
    bool valid;
  } hosts[] = {
      {"127.0.0.1", true},   {"studio.local", true}, {"[::1]", true},         {"host:8000", true},
      {"[fe80::1]:80", true}, {"a/b", false},         {"256.0.0.1", false},    {"host:0", false},
      {"host:70000", false}, {"", false},            {"-bad.example", false}, {"[::1", false},
      {"ho st", false},      {"host#frag", false},   {"1.2.3", false},        {"evil.com/x?", false},
  };
  for (const auto& h : hosts) EXPECT_EQ(WebAddressRules::IsValidHost(h.text), h.valid) << h.text;
}

}  // namespace
}  // namespace appweave::ui
