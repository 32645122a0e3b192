// Signing in through the account page: the page's state must come back in a fresh callback file;
// one wait at a time; and a sign-in that ends in the throw-away keyring leaves no token in the log,
// the preferences or any file.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <regex>

#include "app/tracking/LinkConstants.h"
#include "app/web/WebApiClient.h"
#include "app/web/WebProtocol.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/web/WebAccountFixture.h"
#include "tests/platform/credentials/ThrowAwayKeyring.h"

namespace appweave {
namespace {

namespace fs = std::filesystem;
namespace protocol = web_protocol;

// Keeps ASCII letters, digits, '-', '_' and '.', and writes other bytes as '%' and two uppercase
// hex digits, so '{' (0x7B) becomes "%7B". A '&' or '=' inside the session JSON therefore cannot
// split the callback's query.
std::string PercentEncoded(const std::string& text) {
  static const char* kHex = "0123456789ABCDEF";
  std::string out;
  // The bytes are read as unsigned because isalnum is undefined for negative values other than
  // EOF, and c >> 4 would give a negative index into kHex.
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

class AccountPageTest : public web_test::WebAccountFixture {
 protected:
  int AddressPart() const override { return 64; }
  void SetUp() override {
    WebAccountFixture::SetUp();
    StartFake();
    client_ = MakeClient();
    // The opener records each address and reports success, so the client starts its wait without a
    // browser.
    engine::Application::SetUrlOpener([this](const std::string& url) {
      opened_.push_back(url);
      return true;
    });
  }

  fs::path CallbackFile() const {
    return fs::path(engine::Application::persistentDataPath() + std::string(link_constants::kHandoffSeparator) +
                    std::string(link_constants::kHandoffFileName));
  }
  // The state of the last page opened.
  std::string LastState() const {
    // Needs at least one opened page. The pattern demands exactly 32 lowercase hex digits at the
    // very end of the address; anything else gives an empty string, which the size check in the
    // first test catches.
    std::smatch match;
    const std::regex state("&state=([0-9a-f]{32})$");
    return std::regex_search(opened_.back(), match, state) ? match[1].str() : std::string();
  }
  // A callback text with the state and a fresh session of the built-in account.
  std::string Callback(const std::string& state, std::string* access = nullptr) {
    // Each call issues a new session. The optional access pointer hands its token to a test that
    // later compares it or searches the log for it.
    const auto session = fake_->IssueSession(web_test::kEmail);
    if (access) *access = session["access_token"];
    return "studio://signed-in?state=" + state + "&" + std::string(protocol::kTokensParameter) + "=" +
           PercentEncoded(session.dump());
  }
  // The temporary stream is destroyed at the end of the statement, so the file is complete and
  // closed before another frame can look for it.
  void WriteCallback(const std::string& text) { std::ofstream(CallbackFile(), std::ios::binary) << text; }

  engine::Ref<WebApiClient> client_;
  std::vector<std::string> opened_;
};

TEST_F(AccountPageTest, ThePageIsOpenedWithAStateThatMustComeBack) {
  const auto account = client_->OpenAccountPage();
  ASSERT_EQ(opened_.size(), 1u);
  // rfind with position 0 matches only at the start, which makes this a prefix test; the state
  // that follows differs from page to page.
  EXPECT_EQ(opened_[0].rfind(fake_->BaseUrl() + "/pages/sign-in?app=linux&state=", 0), 0u) << opened_[0];
  const std::string state = LastState();
  ASSERT_EQ(state.size(), 32u);
  EXPECT_TRUE(client_->IsWaitingForAccountPage());

  engine::LogCapture log;
  std::string access;
  // Frames without a callback file must leave the wait running.
  engine::PlayerLoop::RunFrames(3, 0.1);
  WriteCallback(Callback(state, &access));
  ASSERT_TRUE(Await(account, 0.1));
  ASSERT_TRUE(account->Value());
  EXPECT_EQ(account->Value()->Name(), "Ada");
  EXPECT_EQ(client_->Session().AccessToken, access);
  // The file holds the tokens, so it must be gone once it has been read.
  EXPECT_FALSE(fs::exists(CallbackFile()));
  EXPECT_FALSE(client_->IsWaitingForAccountPage());
  for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find(access), std::string::npos) << entry.message;

  // Each page gets its own state.
  client_->OpenAccountPage();
  EXPECT_NE(LastState(), state);
  client_->CancelAccountPage();
}

// Unlike a refused file, a readable callback with bad content ends the wait with a null account.
// The all-zero state is well formed but not the one sent. "%7Bsecret" decodes to "{secret", which
// is not JSON, and the word must not turn up in the warning.
TEST_F(AccountPageTest, ACallbackWithAnotherStateOrWithoutTokensSignsNobodyIn) {
  struct Case {
    const char* name;
    std::function<std::string(const std::string& state)> text;
    std::string_view why;
  } cases[] = {
      {"other state", [this](const std::string&) { return Callback(std::string(32, '0')); },
       protocol::text::kCallbackWrongState},
      {"no state", [this](const std::string&) { return Callback(""); }, protocol::text::kCallbackWrongState},
      {"no tokens", [](const std::string& state) { return "state=" + state + "&other=1"; },
       protocol::text::kCallbackNoTokens},
      {"tokens not JSON", [](const std::string& state) { return "state=" + state + "&tokens=%7Bsecret"; },
       protocol::text::kCallbackUnreadable},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    const auto account = client_->OpenAccountPage();
    engine::PlayerLoop::RunFrame(0.1);
    WriteCallback(c.text(LastState()));
    ASSERT_TRUE(Await(account, 0.1));
    EXPECT_EQ(account->Value(), nullptr);
    EXPECT_TRUE(client_->Session().AccessToken.empty());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, std::string(c.why)));
    EXPECT_FALSE(log.Contains(engine::LogType::Warning, "secret"));
    // A refused callback is dropped locally, before any token is checked with the service.
    EXPECT_EQ(fake_->RequestCount("POST /auth/check"), 0);
  }
}

// Every planted file carries the right state and valid tokens, so only the file itself can be the
// ground for refusal: its age of an hour, its being a symbolic link, or its size, where 17000
// bytes of padding alone exceed 16384.
TEST_F(AccountPageTest, StaleLinkedAndOversizeFilesAreRefusedAndTheWaitGoesOn) {
  const fs::path elsewhere = fs::path(folder_.path()) / "elsewhere.txt";
  struct Case {
    const char* name;
    std::function<void(const std::string& state)> plant;
  } cases[] = {
      {"left by an earlier run",
       [&](const std::string& state) {
         WriteCallback(Callback(state));
         fs::last_write_time(CallbackFile(), fs::file_time_type::clock::now() - std::chrono::hours(1));
       }},
      {"a link", [&](const std::string& state) {
         std::ofstream(elsewhere) << Callback(state);
         fs::create_symlink(elsewhere, CallbackFile());
       }},
      {"over 16 KiB", [&](const std::string& state) { WriteCallback(Callback(state) + "&pad=" + std::string(17000, 'x')); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    const auto account = client_->OpenAccountPage();
    engine::PlayerLoop::RunFrame(0.1);
    c.plant(LastState());
    engine::PlayerLoop::RunFrames(10, 0.1);
    EXPECT_FALSE(account->IsDone());
    // symlink_status looks at the name itself and does not follow a link, so this shows that the
    // link was removed, not merely that its target is absent.
    EXPECT_FALSE(fs::exists(fs::symlink_status(CallbackFile())));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Hand-off file refused"));
    EXPECT_TRUE(client_->Session().AccessToken.empty());
    // A fresh plain file is still taken.
    WriteCallback(Callback(LastState()));
    ASSERT_TRUE(Await(account, 0.1));
    EXPECT_TRUE(account->Value());
    if (std::string(c.name) == "a link") {
      EXPECT_NE(web_test::ReadText(elsewhere).find("state="), std::string::npos);  // the link's target is untouched
    }
    // Signs out again, so the next case's check for an empty access token starts from a clean
    // session.
    client_->SetSession(SessionTokens());
  }
}

TEST_F(AccountPageTest, OneWaitAtATimeAndCancelEndsIt) {
  const auto first = client_->OpenAccountPage();
  const auto second = client_->OpenAccountPage();
  // No frame has run since the first page was opened, so the second call itself must complete the
  // first wait. CancelAccountPage is held to the same below.
  ASSERT_TRUE(first->IsDone());  // replaced by the second page
  EXPECT_EQ(first->Value(), nullptr);
  EXPECT_FALSE(second->IsDone());
  client_->CancelAccountPage();
  ASSERT_TRUE(second->IsDone());
  EXPECT_EQ(second->Value(), nullptr);
  EXPECT_FALSE(client_->IsWaitingForAccountPage());
  // A callback after the cancel is left for nobody.
  WriteCallback(Callback(LastState()));
  engine::PlayerLoop::RunFrames(10, 0.1);
  // With no wait running, nothing reads or removes the file, even though its state matches the
  // last page.
  EXPECT_TRUE(fs::exists(CallbackFile()));
  EXPECT_TRUE(client_->Session().AccessToken.empty());

  // Without an account page base nothing is opened.
  WebServiceAddress::Configure(fake_->BaseUrl(), "", "");
  const size_t pages = opened_.size();
  const auto none = client_->OpenAccountPage();
  EXPECT_TRUE(none->IsDone());
  EXPECT_EQ(none->Value(), nullptr);
  EXPECT_EQ(opened_.size(), pages);
}

TEST_F(AccountPageTest, SignInFillsTheThrowAwayKeyringAndNothingElse) {
  if (const auto missing = ::test_support::MissingKeyringTools()) GTEST_SKIP() << *missing;
  const auto run = ::test_support::RunUnderThrowAwayKeyring("WebAccountKeyringChild.*", folder_.path());
  EXPECT_EQ(run.Status, 0) << run.Output;
  // The exit status alone would also be 0 if the child test had skipped itself. Skipped tests are
  // not counted as passed, so this line proves that it ran.
  EXPECT_NE(run.Output.find("[  PASSED  ] 1 test"), std::string::npos) << run.Output;
}

// A suite of its own, so that the filter "WebAccountKeyringChild.*" selects just the test meant
// for the separate keyring.
class WebAccountKeyringChild : public web_test::WebAccountFixture {
 protected:
  int AddressPart() const override { return 65; }
};

TEST_F(WebAccountKeyringChild, SignInStoresTheSessionInTheKeyringOnly) {
  // In an ordinary run the test stops here, before it touches the credential store.
  if (!::test_support::InThrowAwayKeyring()) GTEST_SKIP() << "runs inside SignInFillsTheThrowAwayKeyringAndNothingElse";
  ASSERT_TRUE(::test_support::StartKeyringDaemon());
  // The daemon has to be up before the store is reset and its backend checked. With any other
  // backend the checks below would say nothing about the keyring.
  engine::CredentialStore::Reset();
  ASSERT_EQ(engine::CredentialStore::backend(), engine::CredentialStore::Backend::SecretService);
  StartFake();
  engine::LogCapture log(/*forward=*/true);
  const auto client = MakeClient();
  engine::PlayerLoop::RunFrame(0.1);
  const auto signIn = client->FetchAccountPairA(web_test::kEmail, web_test::kPassword);
  ASSERT_TRUE(Await(signIn));
  ASSERT_TRUE(signIn->Value().first);
  const std::string access = signIn->Value().first->AccessToken;
  const std::string refresh = signIn->Value().first->RefreshToken;
  // Uses the new session for a further request, so the search below also covers what an authorized
  // call logs or queues.
  const auto account = client->FetchAccount();
  ASSERT_TRUE(Await(account));
  ASSERT_TRUE(account->Value());
  engine::Application::Quit();  // saves the preferences as a run's end does

  // What another run reads from the keyring.
  engine::CredentialStore::Reset();
  // After the reset the token has to come from the keyring, which shows that it was really stored
  // there.
  EXPECT_EQ(client->Session().AccessToken, access);
  // Both tokens are searched for in the log, the queued telemetry events, the test folder and the
  // home directory. This must follow Quit, since the preferences are saved there.
  for (const std::string& token : {access, refresh}) {
    for (const auto& entry : log.Entries()) EXPECT_EQ(entry.message.find(token), std::string::npos) << entry.message;
    for (const std::string& queued : WebTelemetry::ReadQueue(WebTelemetry::EventQueue())) {
      EXPECT_EQ(queued.find(token), std::string::npos);
    }
    EXPECT_FALSE(web_test::AnyFileHolds(folder_.path(), token));
    const char* home = std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_FALSE(web_test::AnyFileHolds(home, token));
  }
}

}  // namespace
}  // namespace appweave
