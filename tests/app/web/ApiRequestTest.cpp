// The web request family against the fake web account: authorization, error results, reply
// decoding, the telemetry route's silence, uploads, and addresses.
#include "app/web/ApiRequest.h"

#include <gtest/gtest.h>

#include "app/web/WebProtocol.h"
#include "platform/engine/base/LogCapture.h"
#include "tests/app/web/WebAccountFixture.h"

namespace appweave {
namespace {

namespace protocol = web_protocol;

// Has no behaviour of its own; it is the component that the tests pass to each request as its
// host.
class RequestHost : public engine::MonoBehaviour {};

class ApiRequestTest : public web_test::WebAccountFixture {
 protected:
  int AddressPart() const override { return 61; }
  void SetUp() override {
    WebAccountFixture::SetUp();
    StartFake();
    host_ = engine::GameObject::Create("requests")->AddComponent<RequestHost>();
  }

  // Runs the loop until the request finishes. Tests assert on the outcome before they read Result
  // or Error, which describe a finished request.
  template <typename Reply>
  bool Done(const std::shared_ptr<ApiRequest<Reply>>& request) {
    return RunUntil([&] { return request->IsDone(); });
  }

  engine::Ref<RequestHost> host_;
};

TEST_F(ApiRequestTest, AuthorizationGoesOnlyWithAToken) {
  const auto session = fake_->IssueSession(web_test::kEmail);
  const auto anonymous = AnonymousGetRequest<FlagRecord>({std::string(protocol::kAccountFlagRoute)}, *host_);
  // An empty token must behave exactly like an anonymous request, with no authorization sent. The
  // 401 below comes from the service, so the request did go out and was not stopped on the
  // client's side.
  const auto empty = GetRequest<FlagRecord>({std::string(protocol::kAccountFlagRoute)}, "", *host_);
  ASSERT_TRUE(Done(anonymous));
  ASSERT_TRUE(Done(empty));
  EXPECT_FALSE(anonymous->IsAuthorized());
  EXPECT_FALSE(empty->IsAuthorized());
  EXPECT_FALSE(fake_->LastAuthorized("GET /account/flag"));
  EXPECT_EQ(ApiError::FromException(empty->Error())->Status, 401);

  const auto signedIn = GetRequest<FlagRecord>({std::string(protocol::kAccountFlagRoute)},
                                               session["access_token"].get<std::string>(), *host_);
  ASSERT_TRUE(Done(signedIn));
  EXPECT_TRUE(fake_->LastAuthorized("GET /account/flag"));
  ASSERT_TRUE(signedIn->Result());
  EXPECT_TRUE(signedIn->Result()->Flag);
}

TEST_F(ApiRequestTest, FailuresCarryTheEngineResultStatusAndReplyBody) {
  engine::LogCapture log;
  fake_->Script("GET /texts", fake_web::RouteScript::Reply(404, "{\"error\":\"gone\"}"));
  const auto missing = AnonymousGetRequest<std::vector<KeyTextRecord>>({std::string(protocol::kTextListRoute)}, *host_);
  ASSERT_TRUE(Done(missing));
  const std::optional<ApiError> error = ApiError::FromException(missing->Error());
  ASSERT_TRUE(error);
  EXPECT_EQ(error->Result, 3);
  EXPECT_EQ(error->Status, 404);
  // The caller gets the reply body through the error, while the log gets only the route.
  EXPECT_EQ(error->Text, "{\"error\":\"gone\"}");
  EXPECT_TRUE(error->IsNotFound());
  EXPECT_EQ(missing->Result(), nullptr);
  // One line naming the route; never the body.
  ASSERT_EQ(log.Count(engine::LogType::Error), 1u);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "/texts"));
  EXPECT_FALSE(log.Contains(engine::LogType::Error, "gone"));

  // The telemetry route fails without a word.
  log.Clear();
  fake_->Script("POST /telemetry", fake_web::RouteScript::Reply(500));
  const auto upload = PostRequest<TelemetryUploadRecord>({std::string(protocol::kTelemetryRoute)},
                                                         TelemetryUploadRecord{"s", "events", "{}"}, "", *host_);
  ASSERT_TRUE(Done(upload));
  EXPECT_EQ(ApiError::FromException(upload->Error())->Status, 500);
  // Counts entries of every level, so not even a warning is allowed. The caller can still read the
  // failure, with its status 500, from the request.
  EXPECT_EQ(log.Entries().size(), 0u);

  // Any other exception: result 4, status 0, its message; none for none.
  const auto other = ApiError::FromException(std::make_exception_ptr(std::runtime_error("broken")));
  EXPECT_EQ(other->Result, 4);
  EXPECT_EQ(other->Status, 0);
  EXPECT_EQ(other->Error, "broken");
  // A null exception gives an empty optional, so the result must be tested before it is
  // dereferenced when a request may have succeeded.
  EXPECT_FALSE(ApiError::FromException(nullptr));
}

// Two kinds of failure are told apart. "null" and a lone object are valid JSON but give no list,
// so the route "returned no reply". "[] x", plain text and blank space do not parse as a single
// JSON value, so the reply "is not JSON".
TEST_F(ApiRequestTest, RepliesDecodeAsOneJsonValueOrFailWithTheRoute) {
  struct Case {
    const char* name;
    const char* body;
    bool decoded;
    const char* message;  // of a failure
  } cases[] = {
      {"bare array", "[{\"key\":\"a\",\"text\":\"A\"},{\"key\":\"b\",\"text\":\"B\"}]", true, ""},
      {"null", "null", false, "/texts returned no reply"},
      {"object for a list", "{\"key\":\"a\"}", false, "/texts returned no reply"},
      {"trailing garbage", "[] x", false, "/texts returned a reply that is not JSON"},
      {"not JSON", "secret-token-text", false, "/texts returned a reply that is not JSON"},
      {"blank", " \n", false, "/texts returned a reply that is not JSON"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine::LogCapture log;
    fake_->Script("GET /texts", fake_web::RouteScript::Reply(200, c.body, 1));
    const auto list = AnonymousGetRequest<std::vector<KeyTextRecord>>({std::string(protocol::kTextListRoute)}, *host_);
    ASSERT_TRUE(Done(list));
    EXPECT_EQ(list->Result() != nullptr, c.decoded);
    if (c.decoded) {
      ASSERT_EQ(list->Result()->size(), 2u);
      EXPECT_EQ((*list->Result())[1].Text, "B");
    } else {
      EXPECT_EQ(ApiError::FromException(list->Error())->Error, c.message);
      // The message names the route only. A body that fails to decode may hold a token and must
      // not reach the log.
      EXPECT_FALSE(log.Contains(engine::LogType::Error, "secret-token-text"));
    }
  }
  // An empty reply completes an empty-reply request.
  const auto reset = AnonymousPostRequest<NameRecord>({std::string(protocol::kPasswordResetRoute)},
                                                      NameRecord{web_test::kEmail}, *host_);
  ASSERT_TRUE(Done(reset));
  EXPECT_EQ(reset->Error(), nullptr);
  // A request that expects no reply still gets a non-null Result, so a null Result means failure
  // here too.
  EXPECT_NE(reset->Result(), nullptr);
}

// The transfer's own refusals fail the request with the transfer's word for them, never as a
// reply that did not decode: a reply over the cap, and an upload whose file cannot be read.
TEST_F(ApiRequestTest, AReplyOverTheCapAndAnUnreadableUploadFailAsTheTransfersOwnErrors) {
  // The reply is 64 KiB longer than the limit, so the transfer itself has to give up before there
  // is anything to decode.
  fake_->Script("GET /texts", fake_web::RouteScript::Oversize(protocol::kMaxReplyBytes + 65536));
  const auto big = AnonymousGetRequest<std::vector<KeyTextRecord>>({std::string(protocol::kTextListRoute)}, *host_);
  ASSERT_TRUE(Done(big));
  const std::optional<ApiError> tooLarge = ApiError::FromException(big->Error());
  ASSERT_TRUE(tooLarge);
  EXPECT_EQ(tooLarge->Result, static_cast<std::int32_t>(engine::WebRequestResult::DataProcessingError));
  // An unreadable upload file gives the same Result value as this, so only the Error text tells
  // the two failures apart.
  EXPECT_EQ(tooLarge->Error, "Reply larger than the request's limit");
  EXPECT_EQ(big->Result(), nullptr);

  const std::string path = folder_.path() + "/missing.zip";
  const auto unreadable = FileUploadRequest(path, "", *host_);
  ASSERT_TRUE(Done(unreadable));
  const std::optional<ApiError> unread = ApiError::FromException(unreadable->Error());
  ASSERT_TRUE(unread);
  EXPECT_EQ(unread->Result, static_cast<std::int32_t>(engine::WebRequestResult::DataProcessingError));
  EXPECT_EQ(unread->Error, "Cannot read the upload file " + path);
  EXPECT_EQ(unreadable->Result(), nullptr);
  // The file is found unreadable before anything reaches the service.
  EXPECT_TRUE(fake_->Uploads().empty());
}

TEST_F(ApiRequestTest, UploadsNameTheirFileAndTypeAndAnUnreadableFileIsResultFour) {
  const std::filesystem::path file = std::filesystem::path(folder_.path()) / "Session.LOG";
  // The temporary stream closes at the end of the statement, so the content is on disk before the
  // upload starts. The upper-case extension checks that the type is matched without regard to case
  // while the name is sent unchanged.
  std::ofstream(file) << "log lines";
  const auto upload = FileUploadRequest(file.string(), "", *host_);
  ASSERT_TRUE(Done(upload));
  // The streamed part is evaluated only when the assertion fails. After a success Error is null
  // and the optional would be empty.
  ASSERT_TRUE(upload->Result()) << ApiError::FromException(upload->Error())->Error;
  EXPECT_EQ(upload->Result()->Id, 1);
  ASSERT_EQ(fake_->Uploads().size(), 1u);
  EXPECT_EQ(fake_->Uploads()[0].FileName, "Session.LOG");
  EXPECT_EQ(fake_->Uploads()[0].ContentType, "text/plain");
  EXPECT_EQ(fake_->Uploads()[0].Content, "log lines");

  const auto missing = FileUploadRequest(folder_.path() + "/missing.zip", "", *host_);
  ASSERT_TRUE(Done(missing));
  EXPECT_EQ(ApiError::FromException(missing->Error())->Result, 4);
  EXPECT_EQ(fake_->Uploads().size(), 1u);

  struct Case {
    const char* name;
    const char* type;
  } types[] = {{"a.zip", "application/zip"}, {"b.TXT", "text/plain"}, {"c.log", "text/plain"},
               {"d.json", "application/json"}, {"e.png", "image/png"}, {"f.JPG", "image/jpeg"},
               {"g.tar.gz", "application/octet-stream"}, {"noextension", "application/octet-stream"}};
  // Only the last extension counts: "g.tar.gz" is looked up as gz, which has no entry of its own
  // and falls back to application/octet-stream, as does a name without an extension.
  for (const Case& c : types) EXPECT_EQ(UploadContentType(c.name), c.type) << c.name;
}

TEST_F(ApiRequestTest, WithoutAUsableBaseEveryCallFailsAtOnceAndNothingIsSent) {
  struct Case {
    const char* base;
    bool usable;
  } bases[] = {{"https://api.example.test/v1", true}, {"http://127.0.0.61:8080", true},
               {"http://localhost", true},              {"http://[::1]:9", true},
               {"http://api.example.test", false},      {"https://user@api.example.test", false},
               {"ftp://127.0.0.1", false},              {"https://api.example.test/?x", false},
               {"https:// spaced", false},               {"", false}};
  for (const Case& c : bases) EXPECT_EQ(WebServiceAddress::IsUsableBase(c.base), c.usable) << c.base;

  engine::LogCapture log;
  WebServiceAddress::Configure("http://api.example.test", "", "");
  const auto refused = AnonymousGetRequest<ReachabilityRecord>({std::string(protocol::kProbeRoute)}, *host_);
  // Checked without running a frame: the request must already be complete when the call returns.
  EXPECT_TRUE(refused->IsDone());
  EXPECT_EQ(ApiError::FromException(refused->Error())->Result, 2);
  EXPECT_TRUE(log.Contains(engine::LogType::Error, "Web service address refused"));
  WebServiceAddress::Configure("", "", "");
  const auto none = AnonymousGetRequest<ReachabilityRecord>({std::string(protocol::kProbeRoute)}, *host_);
  EXPECT_TRUE(none->IsDone());
  // An empty base has an error text of its own, distinct from the refusal of a base that is set
  // but unusable.
  EXPECT_EQ(ApiError::FromException(none->Error())->Error, protocol::text::kNoBase);
  // Gives a request that was started by mistake time to reach the service before its log is
  // checked.
  engine::PlayerLoop::RunFrames(5, 0.1);
  EXPECT_TRUE(fake_->RequestLog().empty());
}

TEST_F(ApiRequestTest, TheEnvironmentAndPreferencesNameTheBaseWhenTheInstallerDoesNot) {
  WebServiceAddress::Configure("", "", "");
  engine::PlayerPrefs::SetString(protocol::kApiBasePreference, "https://preferred.example.test/");
  // The preference counts only while neither Configure nor the environment names a base. The
  // trailing slash is dropped, so a route that begins with a slash can be appended directly.
  EXPECT_EQ(WebServiceAddress::ApiBaseUrl(), "https://preferred.example.test");
  ::setenv("STUDIO_WEB_BASE_URL", fake_->BaseUrl().c_str(), 1);
  // The environment overrides the preference, and takes effect without another Configure call
  // because the base is looked up when asked for.
  EXPECT_EQ(WebServiceAddress::ApiBaseUrl(), fake_->BaseUrl());
  WebServiceAddress::Configure("https://configured.example.test", "", "");
  // A configured base beats both others, which are still set at this point. EXPECT does not end
  // the test on failure, so the variable is removed afterwards either way and cannot leak into
  // later tests of the same process.
  EXPECT_EQ(WebServiceAddress::ApiBaseUrl(), "https://configured.example.test");
  ::unsetenv("STUDIO_WEB_BASE_URL");
}

}  // namespace
}  // namespace appweave
