// The start page against the fake web account: the busy overlay, the offline start, the release
// check and upgrade offer, and the sign-in form with its steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "app/tracking/LinkConstants.h"
#include "app/ui/framework/PageMessageArea.h"
#include "app/ui/framework/UiTexts.h"
#include "app/ui/pages/InstallerLaunch.h"
#include "app/ui/pages/ServerErrorReply.h"
#include "app/web/WebProtocol.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/base/Time.h"
#include "tests/app/ui/pages/StartPageTestSupport.h"

namespace appweave::ui {
namespace {

namespace texts = PageTexts;
using test_support::kStartEmail;
using test_support::kStartPassword;

// One frame at 60 frames a second: the most that a wait ending on a frame boundary may overshoot.
constexpr float kFrameSeconds = 1.0f / 60.0f;
// Absorbs float rounding in differences of game time, and is far below one frame (about 0.0167 s),
// so it cannot hide a late frame.
constexpr float kTolSeconds = 1e-4f;
// Layout positions are floats worked out in sums of a few terms.
constexpr float kTolPixels = 0.01f;

// ---- the error document ----

TEST(ServerErrorReplyTest, TheFirstUsableFirstTextWinsInMemberOrder) {
  // The kind tells which member supplied the text: a field's own name, the general kind for
  // non_field_errors, or the default kind when no member had a usable text.
  struct Case {
    const char* reply;
    std::string message;
    std::string kind;
  };
  // The first row passes over the empty email array and the blank first password entry and ends at
  // "g". The fourth has a null first entry and a number where an array belongs, so it gets the
  // defaults, as do a reply that is not JSON and one whose root is an array. The last row's text
  // is swapped for the page's own wording but keeps the general kind.
  const std::vector<Case> cases = {
      // Only the first text of an array counts: a blank one makes the array count as empty.
      {R"({"email": [], "password": [" ", "x"], "non_field_errors": ["g"]})", "g", std::string(texts::kErrorGeneralKind)},
      {R"({"email": ["taken"], "non_field_errors": ["g"]})", "taken", std::string(texts::kSignInEmail)},
      {R"({"password": ["short"]})", "short", std::string(texts::kSignInPassword)},
      {R"({"email": [null, "x"], "password": 5})", std::string(texts::kErrorDefaultMessage),
       std::string(texts::kErrorDefaultKind)},
      {"not json", std::string(texts::kErrorDefaultMessage), std::string(texts::kErrorDefaultKind)},
      {"[\"g\"]", std::string(texts::kErrorDefaultMessage), std::string(texts::kErrorDefaultKind)},
      {R"({"non_field_errors": ["Unable to log in with provided credentials."]})",
       std::string(texts::kErrorReplacingMessage), std::string(texts::kErrorGeneralKind)},
  };
  for (const Case& c : cases) {
    const auto [message, kind] = ServerErrorReply::Describe(c.reply);
    EXPECT_EQ(message, c.message) << c.reply;
    EXPECT_EQ(kind, c.kind) << c.reply;
  }
}

// ---- the page ----

class StartPageFlowTest : public test_support::StartPageTest {
 protected:
  int AddressPart() const override { return 71; }
  // The installer's test key is static state, so it is reset here; otherwise the key one test sets
  // would still hold in the next.
  void TearDown() override {
    InstallerLaunch::ResetForTests();
    StartPageTest::TearDown();
  }

  // Answers the release list request for the linux route with the given JSON and status 200. Call
  // it before MakeStartPage, because the page's chain asks for the list on its own.
  void ScriptReleases(const std::string& json) {
    fake->Script("GET " + std::string(web_protocol::kReleaseListRoute) + "linux",
                 fake_web::RouteScript::Reply(200, json));
  }
  // Starts the page with the service's probe held unanswered, then stops its chain: the test
  // drives the busy overlay itself.
  void StartWithThePageChainStopped() {
    fake->Script("GET " + std::string(web_protocol::kProbeRoute), fake_web::RouteScript::Delay(60000));
    MakeStartPage();
    // A few frames let the page create its flow. The flow object outlives the stopped chain, so
    // tests can start its routines on the page themselves.
    Frames(3);
    ASSERT_TRUE(page->flow());
    page->StopAllCoroutines();
  }
  // Starts the page and runs until the sign-in form shows.
  void StartAtSignIn() {
    // An empty release list means no upgrade offer, so the chain reaches the form without a key
    // press.
    ScriptReleases("[]");
    MakeStartPage();
    ASSERT_TRUE(RunUntilSection(texts::kSignInSection));
  }
};

// The first half polls a request that is done from the start, which leaves the overlay's minimum
// time as the one thing that keeps it up. The second half polls one that is never done, so the
// wait can end through Cancel alone.
TEST_F(StartPageFlowTest, ABusyOverlayOverADoneRequestStaysJustOverASecondAndCancelRunsItsActionOnce) {
  StartWithThePageChainStopped();
  const auto flow = page->flow();

  const float start = engine::Time::time();
  const engine::Coroutine done = page->StartCoroutine(flow->ShowBusy([] { return true; }, "done"));
  float ended = -1.0f;
  // The limit of 200 frames is about 3.3 s of game time. If the routine never finishes, ended
  // stays at -1 and the lower bound below fails instead of the test hanging.
  for (int i = 0; i < 200 && ended < 0.0f; ++i) {
    Frame();
    if (done.IsFinished()) ended = engine::Time::time();
  }
  // The accepted span is above 1.0 s and up to 1.0 + 0.0167 + 0.0001 s, so the overlay must close
  // on the first frame past the second.
  EXPECT_GT(ended - start, 1.0f);
  EXPECT_LE(ended - start, 1.0f + kFrameSeconds + kTolSeconds);
  EXPECT_EQ(Text(texts::kStartBusyText), "done");
  EXPECT_FALSE(Shown(texts::kStartBusyCancel));

  int cancels = 0;
  // The poll is asked for its text and cancel action together. Having an action here is what the
  // test relies on to press the button; the plain ShowBusy above shows none.
  const engine::Coroutine waiting = page->StartCoroutine(
      flow->ShowBusyWithCancel([&cancels] { return BusyPoll{false, "waiting", [&cancels] { ++cancels; }}; }));
  Frames(3);
  ASSERT_TRUE(Shown(texts::kStartBusyCancel));
  Press(texts::kStartBusyCancel);
  Frames(2);
  EXPECT_TRUE(waiting.IsFinished());
  EXPECT_EQ(cancels, 1);
  // Further frames after the end: an action run again by a late poll would raise the count to 2.
  Frames(3);
  EXPECT_EQ(cancels, 1);
}

// The spinner's box turns with it, 12 px x (|cos| + |sin|) either side of its centre: the text
// below keeps 8 px - 12 px x (|cos| + |sin| - 1) from it, 3.03 px at the widest turn.
TEST_F(StartPageFlowTest, TheBusyTextStaysClearOfTheTurningSpinnerAtEveryAngle) {
  StartWithThePageChainStopped();
  // A poll that is never done keeps the overlay up for as long as its routine runs.
  page->StartCoroutine(page->flow()->ShowBusyWithCancel([] { return BusyPoll{false, "Checking for updates", nullptr}; }));
  Frames(2);
  // The turn is held from here on.
  page->StopAllCoroutines();
  // Stopping the routine must leave the overlay showing, since a hidden one would give no useful
  // layout to measure.
  ASSERT_TRUE(Shown(texts::kStartBusy));
  engine::VisualElement& spinner = Find(texts::kStartBusySpinner);
  engine::VisualElement& text = Find(texts::kStartBusyText);
  const struct {
    float degrees;
    float gap;  // px between the turned box and the text
  } cases[] = {{0.0f, 8.0f}, {30.0f, 3.6077f}, {45.0f, 3.0294f}, {90.0f, 8.0f}, {135.0f, 3.0294f}};
  // Worked for 45 degrees: |cos| + |sin| is 1.4142, the box grows by 12 x 0.4142 = 4.9706 px
  // downwards, and 8 - 4.9706 leaves 3.0294 px. At 0 and 90 degrees the sum is 1 and the full 8 px
  // remain.
  for (const auto& c : cases) {
    spinner.style().SetNumber(engine::StyleProperty::Rotate, c.degrees);
    // The new angle is read back through worldBound, so a frame runs first to bring the bounds up
    // to date.
    Frames(1);
    const engine::Rect turned = spinner.worldBound();
    EXPECT_NEAR(text.worldBound().y - (turned.y + turned.height), c.gap, kTolPixels) << c.degrees << " degrees";
  }
}

// A 503 from the probe counts as unreachable although the server did answer. The page then reports
// a next page by itself, with the busy overlay still up and its text saying so.
TEST_F(StartPageFlowTest, AnUnreachableServiceStartsOfflineWithoutSignInOrUpdateCheck) {
  fake->Script("GET " + std::string(web_protocol::kProbeRoute), fake_web::RouteScript::Reply(503));
  MakeStartPage();
  ASSERT_TRUE(RunUntil([&] { return !pages.empty(); }));
  EXPECT_EQ(Text(texts::kStartBusyText), texts::kStartOffline);
  EXPECT_TRUE(Shown(texts::kStartBusy));
  EXPECT_FALSE(Shown(texts::kSignInSection));
  // Both counts are zero because the chain leaves before the release list and the account are
  // asked for.
  EXPECT_EQ(fake->RequestCount("GET " + std::string(web_protocol::kReleaseListRoute) + "linux"), 0);
  EXPECT_EQ(fake->RequestCount("GET " + std::string(web_protocol::kAccountRoute)), 0);
  // rfind with position 0 can match at the start alone, so this reads as "the label begins with
  // the prefix"; the version after it may change freely.
  EXPECT_EQ(Text(texts::kStartVersionLabel).rfind(std::string(texts::kStartVersionPrefix), 0), 0u);
}

// The message area keeps the page's lower right corner (its history button, and the popup over
// it while a message shows): the version label lies clear of both, in the lower left corner.
TEST_F(StartPageFlowTest, TheVersionLabelLiesClearOfTheMessageArea) {
  StartAtSignIn();
  // Added to the page's own object so that both share one document and their positions can be
  // compared.
  object_->AddComponent<PageMessageArea>();
  Frames(2);
  engine::VisualElement& popup = Find(UiTexts::kMessagePopup);
  engine::VisualElement& history = Find(UiTexts::kMessageHistoryButton);
  const engine::Rect screen = Root().worldBound();
  const engine::Rect version = Find(texts::kStartVersionLabel).worldBound();
  // A label without a size would overlap nothing, so the later checks would pass for the wrong
  // reason.
  ASSERT_GT(version.width, 0.0f);
  // 12 px in from the left edge, 8 px up from the bottom (the label's own insets).
  EXPECT_NEAR(version.x - screen.x, 12.0f, kTolPixels);
  EXPECT_NEAR(screen.y + screen.height - (version.y + version.height), 8.0f, kTolPixels);
  // One element is shown at a time, so each is measured in its own layout and a failure names the
  // one that covers the label.
  for (engine::VisualElement* shown : {&history, &popup}) {
    UiPanelBase::Hide({&history, &popup});
    UiPanelBase::Show(*shown);
    Frames(1);
    const engine::Rect area = shown->worldBound();
    ASSERT_GT(area.width, 0.0f) << shown->name();
    EXPECT_FALSE(area.Overlaps(version)) << shown->name() << " covers the version label";
  }
}

// Of the four entries, 2.4.0 shares the running major version and is not offered, while 3.0.0 and
// 3.1.0 both qualify and the higher one wins. The 2.3.1 entry is disabled, yet its service range
// is still the one applied.
TEST_F(StartPageFlowTest, OnlyANewerMajorReleaseIsOfferedAndTheRunningReleaseSetsTheServiceRange) {
  ScriptReleases(R"([{"version":"2.4.0","enabled":true,"notes":"minor"},
                     {"version":"3.0.0","enabled":true,"notes":"three"},
                     {"version":"3.1.0","enabled":true,"notes":"Three point one","url":"https://x.test/i.run"},
                     {"version":"2.3.1","enabled":false,"service_min":"1.2.0","service_max":"1.8.5"}])");
  MakeStartPage();
  ASSERT_TRUE(RunUntilSection(texts::kUpgradeSection));
  // The offered release's notes (3.1.0's, not 3.0.0's), at 140 % of the label's font size.
  EXPECT_EQ(Text(texts::kUpgradeNotes), "<size=140%>Three point one</size>");
  EXPECT_EQ(AppState::MinServiceVersion.ToString(), "1.2.0");
  EXPECT_EQ(AppState::MaxServiceVersion.ToString(), "1.8.5");
  EXPECT_FALSE(Shown(texts::kSignInSection));
  // Declining the offer must let the chain go on to the sign-in form.
  Press(texts::kUpgradeSkip);
  EXPECT_TRUE(RunUntilSection(texts::kSignInSection));
}

TEST_F(StartPageFlowTest, NotNowPutsTheOfferAwayBeforeTheNewsShows) {
  // The news waits for its confirmation: what the user sees beside it must not be the offer
  // just declined (the busy box that covered it while the news loaded goes).
  ScriptReleases(R"([{"version":"3.1.0","enabled":true,"notes":"Three point one"}])");
  fake->Script("GET " + std::string(web_protocol::kAnnouncementsRoute),
               fake_web::RouteScript::Reply(200, R"([{"id": 41, "published": true, "requires_ack": false,)"
                                                 R"( "title": "News", "text": "Read me.", "link": ""}])"));
  // Order matters in this chain: the offer comes first, then the news, then the sign-in form. The
  // final check that the form is hidden shows that the chain is still held by the news.
  MakeStartPage();
  ASSERT_TRUE(RunUntilSection(texts::kUpgradeSection));
  Press(texts::kUpgradeSkip);
  // Waits for both conditions together, because the news section may show while the busy box still
  // covers the page.
  ASSERT_TRUE(RunUntil([&] { return Shown(texts::kAnnouncementSection) && !Shown(texts::kStartBusy); }));
  EXPECT_FALSE(Shown(texts::kUpgradeSection));
  EXPECT_FALSE(Shown(texts::kSignInSection));
}

TEST_F(StartPageFlowTest, AFailedDownloadPostsTheFailureAndShowsTheOfferAgain) {
  // No release key is built in, so the installer is refused before any download.
  InstallerLaunch::ResetForTests();
  // An absent key is set explicitly, so the refusal does not depend on what key the build carries.
  InstallerLaunch::SetPublicKeyForTests(std::nullopt);
  ScriptReleases(R"([{"version":"3.1.0","enabled":true,"notes":"n","url":"https://x.test/i.run"}])");
  MakeStartPage();
  ASSERT_TRUE(RunUntilSection(texts::kUpgradeSection));
  Press(texts::kUpgradeButton);
  // The offer was already showing when the button was pressed, so the message is awaited first; it
  // proves the attempt ended before the section is looked for again.
  ASSERT_TRUE(RunUntil([&] { return !messages->Messages.empty(); }));
  ASSERT_TRUE(RunUntilSection(texts::kUpgradeSection));
  ASSERT_EQ(messages->Messages.size(), 1u);
  // The message names the cause the log gives.
  EXPECT_EQ(messages->Messages[0].Text,
            std::string(texts::kInstallerRefusedPrefix) + std::string(texts::kInstallerNoKey) + ".");
  EXPECT_EQ(messages->Messages[0].Kind, MessageKind::Error);
  // A refused installer must not close the application, since the user would lose the page with
  // nothing started.
  EXPECT_FALSE(engine::Application::quitRequested());
  // The offer that came back is a working one: declining it continues the chain as usual.
  Press(texts::kUpgradeSkip);
  EXPECT_TRUE(RunUntilSection(texts::kSignInSection));
}

TEST_F(StartPageFlowTest, WithoutANewerMajorReleaseTheChainGoesStraightToSignIn) {
  ScriptReleases(R"([{"version":"2.4.0","enabled":true},{"version":"2.5.0","enabled":true}])");
  MakeStartPage();
  ASSERT_TRUE(RunUntilSection(texts::kSignInSection));
  // The announcements are asked for once even when there was no offer to decline, so the news does
  // not hang on the upgrade step.
  EXPECT_EQ(fake->RequestCount("GET " + std::string(web_protocol::kAnnouncementsRoute)), 1);
}

TEST_F(StartPageFlowTest, AFailedReleaseListStopsOnTheMessage) {
  ScriptReleases("{\"not\": \"a list\"}");
  fake->Script("GET " + std::string(web_protocol::kReleaseListRoute) + "linux", fake_web::RouteScript::Reply(500));
  MakeStartPage();
  ASSERT_TRUE(RunUntil([&] { return Shown(texts::kStartMessageSection); }));
  EXPECT_EQ(Find(texts::kStartMessageSection).Q<engine::TextElement>(texts::kStartSectionLabel)->text(),
            texts::kStartReleasesFailed);
  // Half a second of further frames gives the chain the chance to move on; it must stay on the
  // message, with neither the form nor a next page.
  Frames(30);
  EXPECT_FALSE(Shown(texts::kSignInSection));
  EXPECT_TRUE(pages.empty());
}

TEST_F(StartPageFlowTest, AStoredSessionGoesStraightOnAndEntersTheApplication) {
  ScriptReleases("[]");
  fake->AddAccount("bea@example.test", "pw", "bea", 7);
  MakeStartPage(true);
  ASSERT_TRUE(RunUntil([&] { return !pages.empty(); }));
  // The properties of event (7, 16) are, in order, whether the sign-in succeeded, the method used
  // and the kind of error. The last is empty (monostate) on success.
  const auto results = Events(7, 16);
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(std::get<bool>(results[0].Properties[0].second), true);
  EXPECT_EQ(std::get<std::string>(results[0].Properties[1].second), texts::kSignInMethodStored);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(results[0].Properties[2].second));
  ASSERT_TRUE(AppState::Account);
  EXPECT_FALSE(Shown(texts::kSignInSection));
}

TEST_F(StartPageFlowTest, EnterMovesFromEmailToPasswordToSignInOrConfirmation) {
  StartAtSignIn();
  Key(texts::kSignInEmail, engine::KeyCode::Return);
  Frames(2);
  EXPECT_EQ(PanelOf().focusedElement(), &Field(texts::kSignInPassword));

  // Sign-in mode: Enter in the password field signs in (here with empty fields: E1, no request).
  Key(texts::kSignInPassword, engine::KeyCode::KeypadEnter);
  // Both Enter keys count: Return is used on the e-mail field and KeypadEnter here. With both
  // fields empty, the attempt ends in the form's own error text.
  Frames(2);
  EXPECT_EQ(Text(texts::kSignInError), texts::kSignInE1);

  // Sign-up mode: it moves on to the confirmation, whose Enter signs up.
  Press(texts::kSignInToSignUp);
  // Switching the mode clears the error, so E1 from the sign-in attempt does not stay beside the
  // sign-up form.
  EXPECT_EQ(Text(texts::kSignInError), "");
  // All three fields are filled before Enter is pressed in the password field, so the focus move
  // below cannot be put down to a missing confirmation.
  Type(texts::kSignInEmail, "new@example.test");
  Type(texts::kSignInPassword, "one secret");
  Type(texts::kSignInConfirm, "another secret");
  Key(texts::kSignInPassword, engine::KeyCode::Return);
  Frames(2);
  EXPECT_EQ(PanelOf().focusedElement(), &Field(texts::kSignInConfirm));
  Key(texts::kSignInConfirm, engine::KeyCode::Return);
  Frames(2);
  // The mismatch is refused before any request.
  EXPECT_EQ(Text(texts::kSignInError), texts::kSignInE2);
  EXPECT_EQ(fake->RequestCount("POST " + std::string(web_protocol::kSignUpRoute)), 0);
  EXPECT_EQ(fake->RequestCount("POST " + std::string(web_protocol::kSignInRoute)), 0);
  // Other keys are left alone.
  Key(texts::kSignInConfirm, engine::KeyCode::A);
  Frames(2);
  EXPECT_EQ(fake->RequestCount("POST " + std::string(web_protocol::kSignUpRoute)), 0);
}

// The scripted refusal is given once; the next attempt gets the fake account's normal answer. This
// lets one test cover a failure and the success that follows on the same form.
TEST_F(StartPageFlowTest, AFailedSignInShowsTheDescribedErrorAndTheFormKeepsItsFields) {
  fake->Script("POST " + std::string(web_protocol::kSignInRoute),
               fake_web::RouteScript::Reply(400, R"({"email": [], "password": [" ", "x"], "non_field_errors": ["g"]})", 1));
  StartAtSignIn();
  Type(texts::kSignInEmail, kStartEmail);
  Type(texts::kSignInPassword, "wrong");
  Press(texts::kSignInButton);
  ASSERT_TRUE(RunUntil([&] { return Text(texts::kSignInError) == "g"; }));
  const auto failures = Events(7, 16);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(std::get<bool>(failures[0].Properties[0].second), false);
  EXPECT_EQ(std::get<std::string>(failures[0].Properties[1].second), texts::kSignInEmail);
  EXPECT_EQ(std::get<std::string>(failures[0].Properties[2].second), texts::kErrorGeneralKind);
  // Both fields survive the failure, which is why the second attempt below types the password
  // alone.
  EXPECT_EQ(Field(texts::kSignInEmail).value(), kStartEmail);
  EXPECT_EQ(Field(texts::kSignInPassword).value(), "wrong");

  // The second attempt signs in; the password leaves the form and never reaches the log.
  engine::LogCapture log(true);
  Type(texts::kSignInPassword, kStartPassword);
  Press(texts::kSignInButton);
  ASSERT_TRUE(RunUntil([&] { return !pages.empty(); }));
  // The event list keeps the earlier failure, so the success is the second entry, at index 1.
  ASSERT_EQ(Events(7, 16).size(), 2u);
  EXPECT_EQ(std::get<bool>(Events(7, 16)[1].Properties[0].second), true);
  EXPECT_EQ(std::get<std::string>(Events(7, 16)[1].Properties[1].second), texts::kSignInEmail);
  EXPECT_EQ(Field(texts::kSignInPassword).value(), "");
  // The capture began before the password was typed, so the search covers the typing, the request
  // and the reply.
  for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find(kStartPassword), std::string::npos);
}

// No sign-in reply is scripted here: the texts and status codes come from the fake account's own
// checks, so the test covers the real wording of a refusal through to the form.
TEST_F(StartPageFlowTest, TheServicesRefusalsShowTheirOwnTextsWithTheirFieldKinds) {
  StartAtSignIn();
  Type(texts::kSignInEmail, kStartEmail);
  Type(texts::kSignInPassword, "wrong horse");
  Press(texts::kSignInButton);
  ASSERT_TRUE(RunUntil([&] { return Events(7, 16).size() == 1; }));
  EXPECT_EQ(Text(texts::kSignInError), "Wrong e-mail or password.");
  EXPECT_EQ(std::get<bool>(Events(7, 16)[0].Properties[0].second), false);
  EXPECT_EQ(std::get<std::string>(Events(7, 16)[0].Properties[2].second), texts::kErrorGeneralKind);
  const std::vector<std::string> log = fake->RequestLog();
  // Log lines have the form "METHOD route status", so this finds the sign-in request that was
  // answered with 401.
  EXPECT_NE(std::find(log.begin(), log.end(), "POST " + std::string(web_protocol::kSignInRoute) + " 401"), log.end());

  // A sign-up of the address that has an account: the e-mail field's text.
  ASSERT_TRUE(RunUntilSection(texts::kSignInSection));
  // The e-mail typed for the sign-in stays in its field across the mode switch, which makes this
  // sign-up use an address that already has an account.
  Press(texts::kSignInToSignUp);
  Type(texts::kSignInPassword, "new secret");
  Type(texts::kSignInConfirm, "new secret");
  Press(texts::kSignUpButton);
  ASSERT_TRUE(RunUntil([&] { return Events(7, 7).size() == 1; }));
  EXPECT_EQ(Text(texts::kSignInError), "An account with this e-mail address exists.");
  // Event (7, 7) orders its properties differently from (7, 16): the method is first, success
  // second and the kind of error third. The kind names the e-mail field because the refusal came
  // under that member.
  EXPECT_EQ(std::get<bool>(Events(7, 7)[0].Properties[1].second), false);
  EXPECT_EQ(std::get<std::string>(Events(7, 7)[0].Properties[2].second), texts::kSignInEmail);
  EXPECT_FALSE(AppState::Account);
  EXPECT_TRUE(pages.empty());
}

TEST_F(StartPageFlowTest, PasswordsAreMaskedUntilShownAndTheModesSwapTheirButtons) {
  StartAtSignIn();
  EXPECT_TRUE(Field(texts::kSignInPassword).isPasswordField);
  EXPECT_TRUE(Field(texts::kSignInConfirm).isPasswordField);
  EXPECT_FALSE(Shown(texts::kSignInConfirm));
  EXPECT_FALSE(Shown(texts::kSignUpButton));
  // The confirmation's row hides with it, so its show and hide buttons never stand alone.
  engine::VisualElement& confirmRow = *Field(texts::kSignInConfirm).parent();
  EXPECT_FALSE(UiPanelBase::IsShown(confirmRow));
  EXPECT_TRUE(UiPanelBase::IsShown(*Field(texts::kSignInPassword).parent()));
  Press(texts::kSignInShowPassword);
  EXPECT_FALSE(Field(texts::kSignInPassword).isPasswordField);
  // Show and hide act on both fields together, even while the confirmation is hidden, so switching
  // to sign-up never shows one masked and one plain.
  EXPECT_FALSE(Field(texts::kSignInConfirm).isPasswordField);
  EXPECT_FALSE(Shown(texts::kSignInShowPassword));
  Press(texts::kSignInHidePassword);
  EXPECT_TRUE(Field(texts::kSignInPassword).isPasswordField);
  Press(texts::kSignInToSignUp);
  EXPECT_TRUE(Shown(texts::kSignInConfirm));
  EXPECT_TRUE(UiPanelBase::IsShown(confirmRow));
  EXPECT_TRUE(Shown(texts::kSignUpButton));
  EXPECT_FALSE(Shown(texts::kSignInButton));
  // The reset belongs to signing in, so it leaves with the sign-in button when the mode changes.
  EXPECT_FALSE(Shown(texts::kSignInResetButton));
}

TEST_F(StartPageFlowTest, ACancelledBrowserSignInReportsC1AndALateCallbackSignsNobodyIn) {
  std::vector<std::string> opened;
  // Stands in for the browser: it records the address and reports success, so the page goes on to
  // wait for a callback that the test controls.
  engine::Application::SetUrlOpener([&opened](const std::string& url) {
    opened.push_back(url);
    return true;
  });
  StartAtSignIn();
  Press(texts::kSignInBrowserButton);
  ASSERT_TRUE(RunUntil([&] { return Shown(texts::kStartBusyCancel); }));
  // The state is cut out of opened[0] later, so exactly one opened address is required here.
  ASSERT_EQ(opened.size(), 1u);
  ASSERT_TRUE(client->IsWaitingForAccountPage());
  Press(texts::kStartBusyCancel);
  ASSERT_TRUE(RunUntilSection(texts::kSignInSection));
  // Cancelling must end the client's wait as well as the overlay; a wait left open could still
  // take the callback written below.
  EXPECT_FALSE(client->IsWaitingForAccountPage());
  const auto failures = Events(7, 16);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(std::get<std::string>(failures[0].Properties[1].second), texts::kSignInBrowserButton);
  EXPECT_EQ(std::get<std::string>(failures[0].Properties[2].second), texts::kSignInC1);

  // The browser finishes after all: its callback file is not read.
  const std::size_t at = opened[0].find("&state=");
  // The cut starts seven characters on, the length of "&state=". The callback therefore carries
  // the state the page sent and a session the service issued, and the ended wait is what keeps it
  // from signing anyone in.
  ASSERT_NE(at, std::string::npos);
  const auto session = fake->IssueSession(kStartEmail);
  std::ofstream(engine::Application::persistentDataPath() + std::string(link_constants::kHandoffSeparator) +
                std::string(link_constants::kHandoffFileName))
      << "studio://signed-in?state=" << opened[0].substr(at + 7) << "&" << web_protocol::kTokensParameter << "="
      << session.dump();
  // Two seconds of game time in which a client that was still waiting could find the file.
  Frames(120);
  EXPECT_FALSE(AppState::Account);
  EXPECT_TRUE(client->Session().AccessToken.empty());
  EXPECT_TRUE(pages.empty());
}

// ---- the password reset ----

TEST_F(StartPageFlowTest, ThePasswordResetNeedsAnAddressAndReportsWhatTheServiceSaid) {
  const std::string route = "POST " + std::string(web_protocol::kPasswordResetRoute);
  StartAtSignIn();
  // No address: E3 and no request.
  Press(texts::kSignInResetButton);
  // The address is checked on the form itself: the request count and the event list both stay
  // empty, so a missing address is not reported as a failed reset.
  Frames(2);
  EXPECT_EQ(Text(texts::kSignInError), texts::kSignInE3);
  EXPECT_EQ(fake->RequestCount(route), 0);
  EXPECT_TRUE(Events(7, 7).empty());

  // The service sends the mail: the confirmation names the address; the form stays.
  Type(texts::kSignInEmail, kStartEmail);
  Press(texts::kSignInResetButton);
  const std::string sent = "We sent an e-mail to ada@example.test with a link to choose a new password.";
  ASSERT_TRUE(RunUntil([&] { return Text(texts::kSignInError) == sent; }));
  EXPECT_EQ(fake->RequestCount(route), 1);
  // The confirmation uses the same label as the errors, and the form returns with its address so
  // the user can sign in once the password is changed.
  ASSERT_TRUE(RunUntilSection(texts::kSignInSection));
  EXPECT_EQ(Field(texts::kSignInEmail).value(), kStartEmail);
  // A reset reports through event (7, 7), the one sign-up uses; the method in the first property
  // tells them apart.
  ASSERT_EQ(Events(7, 7).size(), 1u);
  EXPECT_EQ(std::get<std::string>(Events(7, 7)[0].Properties[0].second), texts::kSignInMethodReset);
  EXPECT_EQ(std::get<bool>(Events(7, 7)[0].Properties[1].second), true);
  EXPECT_TRUE(std::holds_alternative<std::monostate>(Events(7, 7)[0].Properties[2].second));

  // A refusal shows the service's first text and reports its kind.
  fake->Script(route, fake_web::RouteScript::Reply(400, R"({"email": ["Unknown address."]})", 1));
  Press(texts::kSignInResetButton);
  ASSERT_TRUE(RunUntil([&] { return Text(texts::kSignInError) == "Unknown address."; }));
  // One request for the reset that worked and one for this refusal; the attempt without an address
  // added none.
  EXPECT_EQ(fake->RequestCount(route), 2);
  ASSERT_EQ(Events(7, 7).size(), 2u);
  EXPECT_EQ(std::get<bool>(Events(7, 7)[1].Properties[1].second), false);
  EXPECT_EQ(std::get<std::string>(Events(7, 7)[1].Properties[2].second), texts::kSignInEmail);
  EXPECT_FALSE(AppState::Account);
  EXPECT_TRUE(pages.empty());
}

// ---- the account check ----

class StartPageAccountCheckTest : public StartPageFlowTest {
 protected:
  const std::string flagRoute = "GET " + std::string(web_protocol::kAccountFlagRoute);
  // A stored session whose account is not confirmed the first time it is asked.
  void StartAtAccountCheck() {
    // The false flag is scripted for one request. Later requests get the fake account's normal
    // answer, which confirms the account, so a test that needs another refusal must script it
    // again.
    ScriptReleases("[]");
    fake->Script(flagRoute, fake_web::RouteScript::Reply(200, R"({"flag": false})", 1));
    MakeStartPage(true);
    ASSERT_TRUE(RunUntilSection(texts::kAccountSection));
  }
  std::string SectionText() {
    // The label's name is shared with other sections, such as the message section, so it is looked
    // up inside the account section and not in the whole page. A missing text element would make
    // the reference cast throw.
    auto& section = Find(texts::kAccountSection);
    return dynamic_cast<engine::TextElement&>(*section.Q(texts::kStartSectionLabel)).text();
  }
};

TEST_F(StartPageAccountCheckTest, AnUnconfirmedAccountIsNamedAndRetryAsksAgainThenEnters) {
  StartAtAccountCheck();
  EXPECT_EQ(fake->RequestCount(flagRoute), 1);
  EXPECT_EQ(SectionText(), "Please confirm the account <color=#FFC857>Ada</color> through the link in the e-mail we sent you.");
  EXPECT_TRUE(pages.empty());
  Press(texts::kAccountRetry);
  ASSERT_TRUE(RunUntil([&] { return !pages.empty(); }));
  EXPECT_EQ(fake->RequestCount(flagRoute), 2);
  EXPECT_TRUE(fake->LastAuthorized(flagRoute));
  // Retry just asks for the flag again; posting to this route is what Resend does.
  EXPECT_EQ(fake->RequestCount("POST " + std::string(web_protocol::kAccountNameRoute)), 0);
  ASSERT_TRUE(AppState::Account);
}

TEST_F(StartPageAccountCheckTest, RetryWhileStillUnconfirmedShowsTheCheckAgain) {
  StartAtAccountCheck();
  fake->Script(flagRoute, fake_web::RouteScript::Reply(200, R"({"flag": false})", 1));
  Press(texts::kAccountRetry);
  // The section is already up when Retry is pressed, so the second request is awaited first;
  // finding the section before that would prove nothing.
  ASSERT_TRUE(RunUntil([&] { return fake->RequestCount(flagRoute) == 2; }));
  ASSERT_TRUE(RunUntilSection(texts::kAccountSection));
  EXPECT_TRUE(pages.empty());
  // The check waits for a choice again: the next retry is answered normally and enters.
  Press(texts::kAccountRetry);
  ASSERT_TRUE(RunUntil([&] { return !pages.empty(); }));
  // The three requests are the start, the retry that was refused and the retry that entered.
  EXPECT_EQ(fake->RequestCount(flagRoute), 3);
}

TEST_F(StartPageAccountCheckTest, SignOutDeletesTheStoredSignInAndReportsTheSignInPage) {
  StartAtAccountCheck();
  // There must be a session and an account beforehand, or the empty values after signing out would
  // show nothing.
  ASSERT_FALSE(client->Session().AccessToken.empty());
  ASSERT_TRUE(AppState::Account);
  Press(texts::kAccountSignOut);
  ASSERT_TRUE(RunUntil([&] { return !pages.empty(); }));
  EXPECT_EQ(pages, (std::vector<std::string>{"SignIn"}));
  // The sign-in is gone from the credential store as well as from memory; one left in the store
  // could sign the user in again at the next start.
  EXPECT_FALSE(engine::CredentialStore::Get(web_protocol::kSessionCredentialKey).has_value());
  EXPECT_TRUE(client->Session().AccessToken.empty());
  EXPECT_TRUE(client->Session().RefreshToken.empty());
  EXPECT_FALSE(AppState::Account);
  const auto signOuts = Events(7, 17);
  ASSERT_EQ(signOuts.size(), 1u);
  ASSERT_EQ(signOuts[0].Properties.size(), 3u);
  EXPECT_EQ(std::get<std::string>(signOuts[0].Properties[0].second), "account_check");
  EXPECT_EQ(std::get<std::string>(signOuts[0].Properties[1].second), "signed_out");
  EXPECT_EQ(std::get<bool>(signOuts[0].Properties[2].second), true);
  // Signed out, the page asks the service nothing more.
  Frames(60);
  // The count is still the one request from the start, so signing out does not run the check
  // again.
  EXPECT_EQ(fake->RequestCount(flagRoute), 1);
  EXPECT_EQ(fake->RequestCount("POST " + std::string(web_protocol::kAccountNameRoute)), 0);
}

TEST_F(StartPageAccountCheckTest, ResendAsksForTheMailThenChecksAgain) {
  StartAtAccountCheck();
  Press(texts::kAccountResend);
  ASSERT_TRUE(RunUntil([&] { return !pages.empty(); }));
  const std::vector<std::string> log = fake->RequestLog();
  // Gives the index of the first matching log line, or the log's size when there is none; the
  // assertion below uses that to tell whether the resend happened.
  const auto at = [&log](const std::string& line) {
    return std::find(log.begin(), log.end(), line) - log.begin();
  };
  const auto resent = at("POST " + std::string(web_protocol::kAccountNameRoute) + " 200");
  ASSERT_LT(resent, static_cast<std::ptrdiff_t>(log.size()));
  // The second flag request follows the resend.
  EXPECT_EQ(fake->RequestCount(flagRoute), 2);
  const auto lastFlag = std::find(log.rbegin(), log.rend(), flagRoute + " 200");
  ASSERT_NE(lastFlag, log.rend());
  // Turns the reverse iterator into a forward index: in a log of five lines whose last is the flag
  // request, rend - lastFlag is 5, and minus 1 gives index 4. Searching from the back picks the
  // second flag request, as the first came before the resend.
  EXPECT_GT(log.rend() - lastFlag - 1, resent);
}

}  // namespace
}  // namespace appweave::ui
