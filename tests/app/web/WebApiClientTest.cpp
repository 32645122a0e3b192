// The web API client against the fake web account: the session's check, refresh and storage,
// sign-in and sign-up, the lists and texts, uploads with their jobs, TLS trust.
#include "app/web/WebApiClient.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/web/ApiRequest.h"
#include "app/web/WebAccountService.h"
#include "app/web/WebProtocol.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/web/WebAccountFixture.h"
#include "tests/platform/engine/web/LocalHttpServer.h"

namespace appweave {
namespace {

namespace protocol = web_protocol;
using fake_web::RouteScript;

// Each test has a running fake and one client pointed at it. A request returns a result object at
// once, and its value is filled in while frames run, so tests await it before reading. Scripts
// replace the fake's replies, request counts show what was really sent, and the client's Session
// shows what was stored.
class WebApiClientTest : public web_test::WebAccountFixture {
 protected:
  // Gives 127.0.0.62. The TLS tests below use 63, so the two fixtures' servers never share an
  // address.
  int AddressPart() const override { return 62; }
  void SetUp() override {
    WebAccountFixture::SetUp();
    StartFake();
    // Created after StartFake, so the bases are already configured when the client comes into
    // being.
    client_ = MakeClient();
  }

  engine::Ref<WebApiClient> client_;
};

// No frame runs in this test. The results must be complete when the calls return, because a caller
// without a session has no transfer to wait for.
TEST_F(WebApiClientTest, WithoutASessionTheAccountIsNullAndNothingIsSent) {
  const auto account = client_->FetchAccount();
  EXPECT_TRUE(account->IsDone());
  EXPECT_EQ(account->Value(), nullptr);
  const auto flag = client_->FetchAccountFlag();
  EXPECT_TRUE(flag->IsDone());
  EXPECT_FALSE(flag->Value());
  const auto upload = client_->UploadFileAndWait(folder_.path() + "/any.zip");
  EXPECT_TRUE(upload->IsDone());
  EXPECT_EQ(upload->Value(), nullptr);
  EXPECT_EQ(fake_->RequestCount("POST /auth/check"), 0);
  EXPECT_EQ(fake_->RequestCount("POST /uploads"), 0);
  // A stored session that was never written reads back as two empty tokens.
  EXPECT_TRUE(client_->Session().AccessToken.empty());
  EXPECT_TRUE(client_->Session().RefreshToken.empty());
}

TEST_F(WebApiClientTest, PasswordSignInStoresTheSessionAndAnIncompleteReplyStoresNothing) {
  const auto signIn = client_->FetchAccountPairA(web_test::kEmail, web_test::kPassword);
  ASSERT_TRUE(Await(signIn));
  // The reply is a pair: the sign-in on success, the error on failure. The error is read only if
  // the assertion fails, so its being null on success does no harm.
  ASSERT_TRUE(signIn->Value().first) << signIn->Value().second->Error;
  EXPECT_EQ(signIn->Value().first->Account->Name(), "Ada");
  EXPECT_EQ(client_->Session().AccessToken, signIn->Value().first->AccessToken);

  const auto wrong = client_->FetchAccountPairA(web_test::kEmail, "wrong");
  ASSERT_TRUE(Await(wrong));
  EXPECT_EQ(wrong->Value().first, nullptr);
  EXPECT_EQ(wrong->Value().second->Status, 401);

  // A reply without a refresh token: (null, result 4, status 0, the sign-in text); kept session.
  const std::string kept = client_->Session().AccessToken;
  // The status is 200 and the access token is there, so only the empty refresh token makes the
  // reply unusable. The script has no count and stays in force until ClearScripts.
  fake_->Script("POST /auth/sign-in",
                RouteScript::Reply(200, "{\"access_token\":\"a.b.c\",\"refresh_token\":\"\",\"account\":{\"name\":\"Ada\"}}"));
  engine::LogCapture log;
  const auto incomplete = client_->FetchAccountPairA(web_test::kEmail, web_test::kPassword);
  ASSERT_TRUE(Await(incomplete));
  EXPECT_EQ(incomplete->Value().first, nullptr);
  ASSERT_TRUE(incomplete->Value().second);
  EXPECT_EQ(incomplete->Value().second->Result, 4);
  // The error carries status 0 although the service answered 200, which separates an unusable
  // reply from a refusal such as the 401 above.
  EXPECT_EQ(incomplete->Value().second->Status, 0);
  EXPECT_EQ(incomplete->Value().second->Error, protocol::text::kSignInIncomplete);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string(protocol::text::kSignInIncomplete)));
  // The session from the first sign-in survives. Storing "a.b.c" without a refresh token would
  // have replaced a working session by one that cannot be renewed.
  EXPECT_EQ(client_->Session().AccessToken, kept);

  // Sign-up: an account without name in the reply fails with the sign-up text.
  fake_->Script("POST /auth/sign-up",
                RouteScript::Reply(200, "{\"access_token\":\"a.b.c\",\"refresh_token\":\"d.e.f\",\"account\":null}"));
  const auto noAccount = client_->FetchAccountPairB("new@example.test", "pw", "pw");
  ASSERT_TRUE(Await(noAccount));
  EXPECT_EQ(noAccount->Value().second->Error, protocol::text::kSignUpIncomplete);
  // Removes the sign-in and sign-up scripts, so the fake handles the next request itself and
  // really creates the account. The scripted sign-up above created none, so the same address is
  // still free.
  fake_->ClearScripts();
  const auto signUp = client_->FetchAccountPairB("new@example.test", "pw", "pw");
  ASSERT_TRUE(Await(signUp));
  ASSERT_TRUE(signUp->Value().first);
  // The fake names the new account after the part of the address before the '@'.
  EXPECT_EQ(signUp->Value().first->Account->Name(), "new");
}

// Runs every refusal through the same comparison of status and reply body. The three lambdas send
// one kind of request each and reduce its reply to that pair, so a case needs only its arguments
// and the expected text.
TEST_F(WebApiClientTest, RefusedAccountRequestsBringTheServicesErrorDocument) {
  // What a failed request keeps: (status, reply body), or none when it did not fail.
  using Refusal = std::optional<std::pair<std::int64_t, std::string>>;
  // Turns the client's error into a plain value that can be compared. A request that unexpectedly
  // succeeds gives an empty optional, which is unequal to every expected refusal.
  const auto refusal = [](const std::optional<ApiError>& error) {
    return error ? Refusal({error->Status, error->Text}) : Refusal();
  };
  const auto signIn = [&](const char* email, const char* password) {
    const auto reply = client_->FetchAccountPairA(email, password);
    // EXPECT and not ASSERT, because ASSERT leaves the function with a bare return, which a lambda
    // that returns a value does not allow.
    EXPECT_TRUE(Await(reply));
    return refusal(reply->Value().second);
  };
  const auto signUp = [&](const char* email, const char* password, const char* repeat) {
    const auto reply = client_->FetchAccountPairB(email, password, repeat);
    EXPECT_TRUE(Await(reply));
    return refusal(reply->Value().second);
  };
  const auto reset = [&](const char* email) {
    const auto reply = client_->FetchStatusWithRecord(email);
    EXPECT_TRUE(Await(reply));
    return refusal(reply->Value().second);
  };
  // The request is kept as a function and sent only inside the loop, so the cases run one after
  // another and each waits for its own reply.
  struct Case {
    const char* what;
    std::function<Refusal()> send;
    std::int64_t status;
    std::string body;
  };
  const std::vector<Case> cases = {
      {"wrong password", [&] { return signIn(web_test::kEmail, "wrong"); }, 401,
       R"({"non_field_errors":["Wrong e-mail or password."]})"},
      {"unknown address", [&] { return signIn("nobody@example.test", web_test::kPassword); }, 401,
       R"({"non_field_errors":["Wrong e-mail or password."]})"},
      {"sign-up without address", [&] { return signUp("", "pw", "pw"); }, 400,
       R"({"email":["An e-mail address is needed."]})"},
      {"sign-up without password", [&] { return signUp("new@example.test", "", ""); }, 400,
       R"({"password":["A password is needed."]})"},
      {"sign-up with differing passwords", [&] { return signUp("new@example.test", "pw", "other"); }, 400,
       R"({"password":["The two passwords differ."]})"},
      {"sign-up of an existing account", [&] { return signUp(web_test::kEmail, "pw", "pw"); }, 409,
       R"({"email":["An account with this e-mail address exists."]})"},
      {"reset without address", [&] { return reset(""); }, 400, R"({"email":["An e-mail address is needed."]})"},
  };
  for (const Case& c : cases) {
    // The body is compared as text, not as parsed JSON, so the client must hand on the service's
    // document unchanged.
    EXPECT_EQ(c.send(), Refusal({c.status, c.body})) << c.what;
  }
}

// FetchAccount first checks the access token, on failure tries the refresh token, and then fetches
// the account. The four stages take the same client through a valid check, a working refresh, a
// refresh without an answer and a refused refresh; each starts from the session the one before
// left behind.
TEST_F(WebApiClientTest, AFailedCheckRefreshesAndOnlyA401SignsOut) {
  StoreSession(client_);
  // A copy of the tokens, needed later to tell whether the refresh replaced them.
  const SessionTokens original = client_->Session();
  // Valid: one check and the account; the session stays as it was.
  auto account = client_->FetchAccount();
  ASSERT_TRUE(Await(account));
  ASSERT_TRUE(account->Value());
  EXPECT_EQ(account->Value()->Name(), "Ada");
  EXPECT_EQ(account->Value()->Id(), 7);
  EXPECT_EQ(fake_->RequestCount("POST /auth/refresh"), 0);

  // Check fails, refresh works: new tokens stored, account fetched.
  fake_->ExpireAccessTokens();
  account = client_->FetchAccount();
  ASSERT_TRUE(Await(account));
  ASSERT_TRUE(account->Value());
  const SessionTokens refreshed = client_->Session();
  EXPECT_NE(refreshed.AccessToken, original.AccessToken);
  // The refresh token changes too, so both new tokens have to be stored. Keeping the old refresh
  // token would leave the session with a mismatched pair.
  EXPECT_NE(refreshed.RefreshToken, original.RefreshToken);

  // Check fails and the refresh cannot connect: the tokens stay.
  fake_->ExpireAccessTokens();
  fake_->Script("POST /auth/refresh", RouteScript::Dropped(1));
  account = client_->FetchAccount();
  ASSERT_TRUE(Await(account));
  EXPECT_EQ(account->Value(), nullptr);
  // A dropped connection says nothing about the session. Emptying the tokens here would sign users
  // out whenever the network fails.
  EXPECT_EQ(client_->Session().AccessToken, refreshed.AccessToken);
  EXPECT_EQ(client_->Session().RefreshToken, refreshed.RefreshToken);

  // A refresh answered with 401: both tokens emptied.
  fake_->RevokeRefreshTokens();
  account = client_->FetchAccount();
  ASSERT_TRUE(Await(account));
  EXPECT_EQ(account->Value(), nullptr);
  EXPECT_TRUE(client_->Session().AccessToken.empty());
  EXPECT_TRUE(client_->Session().RefreshToken.empty());
}

// The boundary on a clock of the test's: 30 s left is enough, 29 s is not.
TEST_F(WebApiClientTest, ExactlyThirtySecondsLeftNeedsNoRefresh) {
  constexpr std::int64_t kNow = 2'000'000'000;
  // Fixes the fake's clock, so that the token issued for 30 s ends exactly at kNow + 30.
  fake_->SetNow(kNow);
  const std::string token = fake_->IssueSession(web_test::kEmail, 30)["access_token"];
  struct Case {
    std::int64_t now;
    bool expiring;
  } cases[] = {{kNow - 1, false}, {kNow, false}, {kNow + 1, true}, {kNow + 30, true}};
  // At kNow 30 s remain and the token is still good; at kNow + 1 only 29 remain and it counts as
  // expiring. The time is passed in, so the result does not depend on how fast the test runs.
  for (const Case& c : cases) EXPECT_EQ(WebApiClient::IsExpiring(token, c.now), c.expiring) << c.now - kNow;
  // A text that cannot be read as a token counts as expiring, which leads to a check instead of
  // trusting it.
  EXPECT_TRUE(WebApiClient::IsExpiring("not-a-token", kNow));
}

// The clock is not fixed here, so 29 and 31 stand on either side of the limit and 30 itself is
// left to the test above. With 31, up to a second may pass before the client looks.
TEST_F(WebApiClientTest, RefreshIfExpiringFetchesUnder30SecondsLeftOnly) {
  struct Case {
    std::int64_t secondsLeft;
    int checks;
  } cases[] = {{29, 1}, {31, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.secondsLeft);
    StoreSession(client_, c.secondsLeft);
    // The fake's counts add up over the whole test, so each case compares the count before and
    // after its own run.
    const int before = fake_->RequestCount("POST /auth/check");
    const engine::Coroutine routine = client_->StartCoroutine(client_->RefreshIfExpiring());
    ASSERT_TRUE(RunUntil([&] { return routine.IsFinished(); }));
    EXPECT_EQ(fake_->RequestCount("POST /auth/check") - before, c.checks);
  }
  // An invalid token counts as 0 s left.
  client_->SetSession(SessionTokens{"not-a-token", "x"});
  const int before = fake_->RequestCount("POST /auth/check");
  const engine::Coroutine routine = client_->StartCoroutine(client_->RefreshIfExpiring());
  ASSERT_TRUE(RunUntil([&] { return routine.IsFinished(); }));
  EXPECT_EQ(fake_->RequestCount("POST /auth/check") - before, 1);
}

// Seven requests run at the same time on one client, and each result must receive its own reply
// whatever order they finish in.
TEST_F(WebApiClientTest, ListsAndTextsCompleteWithTheirRepliesOrNull) {
  // "welcome" appears twice on purpose: FetchText must return the first entry, not the last.
  fake_->SetTexts({{"welcome", "first"}, {"help", "h"}, {"welcome", "second"}});
  const auto welcome = client_->FetchText("welcome");
  const auto missing = client_->FetchText("absent");
  const auto reachable = client_->CheckFlag();
  const auto releases = client_->FetchRecordListC();
  const auto showcase = client_->FetchRecordListH();
  const auto name = client_->FetchRecordG("Ada");
  const auto reset = client_->FetchStatusWithRecord(web_test::kEmail);
  ASSERT_TRUE(RunUntil([&] {
    return welcome->IsDone() && missing->IsDone() && reachable->IsDone() && releases->IsDone() &&
           showcase->IsDone() && name->IsDone() && reset->IsDone();
  }));
  EXPECT_EQ(welcome->Value(), "first");
  // A key missing from the list gives no value at all, which a caller can tell apart from an empty
  // text.
  EXPECT_EQ(missing->Value(), std::nullopt);
  EXPECT_TRUE(reachable->Value());
  ASSERT_TRUE(releases->Value());
  EXPECT_EQ((*releases->Value())[0].Version, "2.0.0");
  EXPECT_TRUE((*releases->Value())[0].Enabled);
  EXPECT_EQ((*releases->Value())[0].HighestServiceVersion, "1.9.9");
  // The platform's name is part of the path, so this count also shows which list the client asked
  // for.
  EXPECT_EQ(fake_->RequestCount("GET /releases/linux"), 1);
  ASSERT_TRUE(showcase->Value());
  EXPECT_EQ((*showcase->Value())[0].ImageUrl, fake_->BaseUrl() + "/pictures/a.png");
  ASSERT_TRUE(name->Value());
  EXPECT_EQ(name->Value()->Name, "Ada");
  // A reset that worked is true with no error beside it. The refusals are covered by the test of
  // the error documents.
  EXPECT_TRUE(reset->Value().first);
  EXPECT_FALSE(reset->Value().second);

  // On macOS the release list is asked for with the Windows text.
  EXPECT_EQ(WebApiClient::GetPlatformName(engine::RuntimePlatform::OSXPlayer), protocol::kPlatformWindows);
  EXPECT_EQ(WebApiClient::GetPlatformName(engine::RuntimePlatform::LinuxPlayer), protocol::kPlatformLinux);

  // The probe fails on any failure, the text on a failed list.
  fake_->Script("GET /status", RouteScript::MalformedReply());
  // A status of 500 gives the same empty value as a missing key, so a caller of FetchText cannot
  // tell the two apart.
  fake_->Script("GET /texts", RouteScript::Reply(500));
  const auto down = client_->CheckFlag();
  const auto noText = client_->FetchText("welcome");
  ASSERT_TRUE(RunUntil([&] { return down->IsDone() && noText->IsDone(); }));
  EXPECT_FALSE(down->Value());
  EXPECT_EQ(noText->Value(), std::nullopt);
}

// The pages' seam hands over the whole text list from one request, in reply order (repeated keys
// kept), and null when the request failed.
TEST_F(WebApiClientTest, TheTextListReachesThePagesWholeFromOneRequest) {
  fake_->SetTexts({{"welcome", "first"}, {"help", "h"}, {"welcome", "second"}});
  // The service sends through the fixture's client, so its requests reach the same fake and appear
  // in its counts.
  WebAccountService service(client_);
  const int before = fake_->RequestCount("GET /texts");
  const auto list = service.FetchTextList();
  ASSERT_TRUE(RunUntil([&] { return list->IsDone(); }));
  EXPECT_EQ(fake_->RequestCount("GET /texts") - before, 1);
  ASSERT_TRUE(list->Value());
  ASSERT_EQ(list->Value()->size(), 3u);
  EXPECT_EQ((*list->Value())[1].Key, "help");
  EXPECT_EQ((*list->Value())[1].Text, "h");
  // The second "welcome" is still in the list, at its own place, although FetchText would only
  // ever return the first.
  EXPECT_EQ((*list->Value())[2].Text, "second");

  fake_->Script("GET /texts", RouteScript::Reply(500));
  const auto failed = service.FetchTextList();
  ASSERT_TRUE(RunUntil([&] { return failed->IsDone(); }));
  // Null and not an empty list, so a page can tell a failed request from a service without texts.
  EXPECT_EQ(failed->Value(), nullptr);
}

TEST_F(WebApiClientTest, AnnouncementsArriveWithinTwentySecondsWholeOrNotAtAll) {
  const auto ok = client_->FetchRecordListI();
  ASSERT_TRUE(Await(ok));
  // The pages filter drafts themselves, so the client must not shorten the list.
  ASSERT_TRUE(ok->Value());
  // Every record arrives, the draft too (the page keeps the published ones).
  ASSERT_EQ(ok->Value()->size(), 3u);
  EXPECT_EQ((*ok->Value())[1].Title, "Maintenance on Sunday");
  EXPECT_TRUE((*ok->Value())[1].Published);
  EXPECT_TRUE((*ok->Value())[1].RequiresAck);
  EXPECT_FALSE((*ok->Value())[2].Published);

  engine::LogCapture log;
  // The first record is usable and the second is null. The whole list is refused, so the caller
  // never gets a list with records silently left out.
  fake_->SetAnnouncements(fake_web::Json::array({fake_web::Json{{"id", 1}}, nullptr}));
  const auto withNull = client_->FetchRecordListI();
  ASSERT_TRUE(Await(withNull));
  EXPECT_EQ(withNull->Value(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string(protocol::text::kListIncomplete)));

  // A reply that has not come 20 s of real time after the request: null, although it comes later.
  fake_->Script("GET /announcements", RouteScript::Delay(1500));
  const auto late = client_->FetchRecordListI();
  const auto wallStart = std::chrono::steady_clock::now();
  // The first argument is game time and stands still; the second moves real time by 1 s per frame.
  // 21 frames pass the 20 s limit, which shows that it holds even while the game is paused.
  for (int frame = 0; frame < 21 && !late->IsDone(); ++frame) engine::PlayerLoop::RunFrame(0.0, 1.0);
  ASSERT_TRUE(late->IsDone());
  EXPECT_EQ(late->Value(), nullptr);
  // The loop never sleeps, so it ends before the fake's 1.5 s delay is over. The null must
  // therefore come from the time limit and not from the late reply.
  EXPECT_LT(std::chrono::steady_clock::now() - wallStart, std::chrono::milliseconds(1500));
}

// UploadFileAndWait sends the file and then asks for the job until it is complete. The test covers
// its four endings: complete after a poll, complete at once, given up at the deadline, and cut off
// when the client is destroyed.
TEST_F(WebApiClientTest, UploadsPollTheirJobUntilItIsCompleteAndNotWhenItAlreadyIs) {
  StoreSession(client_);
  const std::filesystem::path file = std::filesystem::path(folder_.path()) / "archive.zip";
  // The stream is a temporary, so it is flushed and closed at the end of this statement and the
  // file is whole before the upload reads it.
  std::ofstream(file) << "zip bytes";
  // The fake reports the job complete at the first poll: one poll, 3 s of game time later.
  const auto polled = client_->UploadFileAndWait(file.string());
  // Steps of 0.25 s of game time, so the 3 s wait before the first poll passes in twelve frames.
  ASSERT_TRUE(Await(polled, 0.25));
  ASSERT_TRUE(polled->Value());
  EXPECT_TRUE(polled->Value()->Completed);
  EXPECT_EQ(fake_->RequestCount("GET /uploads/jobs/1"), 1);
  EXPECT_TRUE(fake_->Uploads()[0].Authorized);
  EXPECT_EQ(fake_->Uploads()[0].ContentType, "application/zip");

  // A first reply that is already complete: no poll.
  fake_->Script("POST /uploads", RouteScript::Reply(200, "{\"id\":9,\"status\":\"done\",\"completed\":true}", 1));
  const auto direct = client_->UploadFileAndWait(file.string());
  ASSERT_TRUE(Await(direct, 0.25));
  ASSERT_TRUE(direct->Value());
  EXPECT_EQ(direct->Value()->Id, 9);
  EXPECT_EQ(fake_->RequestCount("GET /uploads/jobs/9"), 0);

  // A job that never completes is given up at the polling deadline.
  fake_->Script("GET /uploads/jobs/2", RouteScript::Reply(200, "{\"id\":2,\"completed\":false}"));
  engine::LogCapture log;
  const auto stuck = client_->UploadFileAndWait(file.string());
  // Each frame moves 5 s, more than the wait between polls, so the deadline is reached in few
  // frames. The last argument allows 20 s of wall time for the polls' transfers.
  ASSERT_TRUE(RunUntil([&] { return stuck->IsDone(); }, 5.0, 20.0));
  EXPECT_EQ(stuck->Value(), nullptr);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, std::string(protocol::text::kJobDeadline)));
  // At least two polls show that the client kept asking and did not give up after the first
  // incomplete reply.
  EXPECT_GE(fake_->RequestCount("GET /uploads/jobs/2"), 2);

  // Destroying the client completes a running upload with null.
  const auto abandoned = client_->UploadFileAndWait(file.string());
  // No frame runs between this and the checks, so the destruction itself must complete the result.
  // Otherwise whoever awaits it would wait for ever.
  engine::Object::DestroyImmediate(client_->gameObject());
  EXPECT_TRUE(abandoned->IsDone());
  EXPECT_EQ(abandoned->Value(), nullptr);
}

TEST_F(WebApiClientTest, AnEarlierPreferenceSessionMovesIntoTheCredentialStoreOnce) {
  // Clears the loop, so that the client made below is the one that meets the stored preference.
  // The fixture's client was created before it existed.
  engine::PlayerLoop::Reset();
  const auto session = fake_->IssueSession(web_test::kEmail);
  const std::string access = session["access_token"];
  engine::PlayerPrefs::SetString(protocol::kLegacySessionPreference, session.dump());
  engine::PlayerPrefs::Save();
  const auto client = MakeClient();
  EXPECT_EQ(client->Session().AccessToken, access);
  EXPECT_FALSE(engine::PlayerPrefs::HasKey(protocol::kLegacySessionPreference));
  // Save above wrote the token with the preferences, so removing the key in memory is not enough;
  // the stored preferences must lose it as well. The credential store is kept in memory here and
  // writes no file.
  EXPECT_FALSE(web_test::AnyFileHolds(folder_.path(), access));

  // A stored session that is not JSON reads as signed out, without quoting it.
  engine::LogCapture log;
  // The text breaks off in the middle and contains a recognisable word, so the checks below can
  // tell whether the warning repeats any of the stored session.
  engine::CredentialStore::Set(protocol::kSessionCredentialKey, "{\"access_token\": secret-part");
  EXPECT_TRUE(client->Session().AccessToken.empty());
  EXPECT_TRUE(log.Contains(engine::LogType::Warning, std::string(protocol::text::kStoredSessionUnreadable)));
  EXPECT_FALSE(log.Contains(engine::LogType::Warning, "secret-part"));
}

// SetUp is left as the base has it, because the fake must be started with TLS options. The test
// therefore calls StartFake and MakeClient itself.
class WebApiClientTlsTest : public web_test::WebAccountFixture {
 protected:
  int AddressPart() const override { return 63; }
};

TEST_F(WebApiClientTlsTest, ASelfSignedServiceIsRefusedUnlessItsCertificateIsTrusted) {
  fake_web::FakeWebAccountOptions options;
  options.Tls = true;
  StartFake(options);
  ASSERT_EQ(fake_->BaseUrl().rfind("https://", 0), 0u);
  const auto client = MakeClient();
  // StartFake has already configured the fake's certificate as trusted. Configuring again with an
  // empty certificate file takes that trust away for the first half.
  WebServiceAddress::Configure(fake_->BaseUrl(), "", "");
  engine::LogCapture log;
  const auto refused = client->CheckFlag();
  ASSERT_TRUE(Await(refused));
  EXPECT_FALSE(refused->Value());
  // The connection fails while the certificate is checked, before any HTTP request is sent, so the
  // fake counts nothing.
  EXPECT_EQ(fake_->RequestCount("GET /status"), 0);

  // The same client is used again, so the changed trust must take effect on its next request
  // without a new client.
  WebServiceAddress::Configure(fake_->BaseUrl(), "", fake_->CertificateFile());
  const auto trusted = client->CheckFlag();
  ASSERT_TRUE(Await(trusted));
  EXPECT_TRUE(trusted->Value());
  EXPECT_EQ(fake_->RequestCount("GET /status"), 1);

  // A plain-http address that redirects to the trusted https service is followed there.
  engine::test_support::LocalHttpServer redirect;
  redirect.server().Get("/status", [this](const httplib::Request&, httplib::Response& res) {
    res.set_redirect(fake_->BaseUrl() + "/status");
  });
  redirect.Start();
  engine::WebRequest followed = engine::WebRequest::Get(redirect.Url("/status"));
  // The first address is plain http and needs no certificate. The file is set for the https
  // address that the redirect leads to, and has to stay in force across it.
  followed.SetExtraCaFile(fake_->CertificateFile());
  followed.Send();
  ASSERT_TRUE(RunUntil([&] { return followed.Poll(); }));
  EXPECT_EQ(followed.result(), engine::WebRequestResult::Success) << followed.error();
  EXPECT_EQ(followed.Text(), "{\"status\":\"ok\"}");
  // One request from the trusted check and one through the redirect. The second count proves that
  // the reply came from the https service and not from the redirecting server.
  EXPECT_EQ(fake_->RequestCount("GET /status"), 2);
}

}  // namespace
}  // namespace appweave
