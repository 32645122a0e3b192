// Usage events: rounding, the document, the stored queues and their limits, log capture, the
// uploads' pace and authorization, and the start and quit events.
#include "app/web/TelemetryEvents.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "app/core/CoreTexts.h"
#include "app/web/WebProtocol.h"
#include "app/web/WebRecords.h"
#include "platform/engine/base/Debug.h"
#include "platform/engine/base/LogCapture.h"
#include "platform/engine/core/SceneManager.h"
#include "tests/app/web/WebAccountFixture.h"

namespace appweave {
namespace {

namespace protocol = web_protocol;
using Json = WebTelemetry::Json;
using fake_web::RouteScript;

// Each test gets a service installed behind the telemetry seam and works on the stored queues,
// which Queue and Logs read back as JSON texts. Telemetry::Send fills the event queue, a client's
// error capture fills the log queue, and uploads go out only while frames run. Tests that look at
// uploads therefore call StartFake first, then MakeClient, then step the frames by chosen amounts
// of game time.
class TelemetryTest : public web_test::WebAccountFixture {
 protected:
  int AddressPart() const override { return 67; }
  void SetUp() override {
    WebAccountFixture::SetUp();
    // This has to follow the base SetUp, which resets the telemetry state. The base TearDown
    // installs nullptr again, so no test inherits another's service.
    TelemetrySeam::Install(std::make_shared<WebTelemetry::Service>());
  }

  static std::vector<std::string> Queue() { return WebTelemetry::ReadQueue(WebTelemetry::EventQueue()); }
  static std::vector<std::string> Logs() { return WebTelemetry::ReadQueue(WebTelemetry::LogQueue()); }
  static Json Document(const std::string& text) { return Json::parse(text); }
  // Runs frames without moving the clocks until the fake has received `count` uploads.
  bool UploadsReach(std::size_t count) {
    // A step of 0.0 keeps game time still, so the one-second pace cannot release a further upload
    // while waiting. RunUntil sleeps between frames, which gives the transfer real time to finish.
    return RunUntil([&] { return fake_->TelemetryUploads().size() >= count; }, 0.0);
  }
  // Gives an unwanted upload the chance to show itself, and the client the frames to handle a
  // reply that the fake has already recorded. RunStill(20) takes at least 40 ms of real time and
  // no game time.
  void RunStill(int frames) {
    for (int i = 0; i < frames; ++i) {
      engine::PlayerLoop::RunFrame(0.0);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

// Round takes the value first; the arguments the other way round do not compile.
template <typename First, typename Second>
concept RoundCallable = requires(First first, Second second) { Telemetry::Round(first, second); };
// Plain float and integer parameters would accept swapped arguments through implicit conversion.
// The pair of assertions therefore holds both sides: the right order compiles, the swapped one is
// rejected.
static_assert(RoundCallable<float, std::int32_t>);
static_assert(!RoundCallable<std::int32_t, float>);

// Ties go to the even digit: 2.25 to 2.2 and 2.75 to 2.8. 2.35f is really about 2.3499999, so
// widened to double it is no tie and gives 2.3. Scaled by ten in float it would become exactly
// 23.5 and end as 2.4.
TEST(TelemetryRoundTest, HalvesGoToEvenOnTheWidenedValue) {
  struct Case {
    float value;
    int decimals;
    float rounded;
  } cases[] = {{2.25f, 1, 2.2f},  {2.75f, 1, 2.8f},   {2.35f, 1, 2.3f},  {-2.25f, 1, -2.2f},
               {0.125f, 2, 0.12f}, {0.375f, 2, 0.38f}, {2.5f, 0, 2.0f},   {3.5f, 0, 4.0f},
               {1.04999f, 1, 1.0f}, {7.0f, 3, 7.0f}};
  for (const Case& c : cases) {
    EXPECT_EQ(Telemetry::Round(c.value, c.decimals), c.rounded) << c.value << " to " << c.decimals;
  }
}

TEST_F(TelemetryTest, TheDocumentCarriesItsFourteenEntriesInOrder) {
  // An empty address and the placeholder text both stand for "no service known". Both must appear
  // in the document as null, not as text.
  AppState::ServiceEndpoint.AddressA = "";
  AppState::ServiceEndpoint.AddressB = std::string(CoreTexts::kServiceAddressPlaceholder);
  Json payload = Json::object();
  payload["item"] = "button";
  const Json first = Document(WebTelemetry::BuildEvent(4, 1, payload));
  std::vector<std::string> keys;
  for (const auto& entry : first.items()) keys.push_back(entry.key());
  // Comparing vectors checks the order as well as the names, so a JSON type that sorts its keys
  // would fail here.
  EXPECT_EQ(keys, (std::vector<std::string>{"time", "version", "platform", "run", "user_id", "user_name", "context",
                                             "service_identity", "service_version", "scene", "schema", "category",
                                             "kind", "payload"}));
  EXPECT_EQ(first["platform"], protocol::kEventPlatformOther);
  EXPECT_TRUE(first["user_id"].is_null());
  EXPECT_TRUE(first["user_name"].is_null());
  EXPECT_TRUE(first["service_identity"].is_null());
  EXPECT_TRUE(first["service_version"].is_null());
  EXPECT_EQ(first["schema"], 3);
  EXPECT_EQ(first["category"], "Options");
  EXPECT_EQ(first["kind"], "Changed");
  EXPECT_EQ(first["payload"]["item"], "button");
  EXPECT_EQ(first["time"].get<std::string>().back(), 'Z');
  // The run: Unix seconds, '-', the device identifier; the same for the whole process.
  const std::string run = first["run"];
  // The first '-' ends the seconds, and exactly 40 characters must follow it. With ten-digit
  // seconds the '-' is at index 10 and the whole run text has 51 characters.
  EXPECT_EQ(run.size(), run.find('-') + 1 + 40);

  auto account = std::make_shared<AccountRecord>();
  account->UserName = "Ada";
  account->UserId = 7;
  AppState::Account = account;
  AppState::ServiceEndpoint.AddressA = "2.1.0";
  AppState::ServiceEndpoint.AddressB = "service-7";
  // 99 and -1 have no name in the tables, so they are written as their decimal digits instead of
  // being dropped. A null payload keeps its entry.
  const Json signedIn = Document(WebTelemetry::BuildEvent(99, -1, nullptr));
  EXPECT_EQ(signedIn["run"], run);
  EXPECT_EQ(signedIn["user_id"], 7);
  EXPECT_EQ(signedIn["user_name"], "Ada");
  EXPECT_EQ(signedIn["service_version"], "2.1.0");
  EXPECT_EQ(signedIn["service_identity"], "service-7");
  EXPECT_EQ(signedIn["category"], "99");
  EXPECT_EQ(signedIn["kind"], "-1");
  EXPECT_TRUE(signedIn["payload"].is_null());

  // The copy stays until ClearUser, even once the account is gone.
  AppState::Account.reset();
  EXPECT_EQ(Document(WebTelemetry::BuildEvent(0, 0, nullptr))["user_name"], "Ada");
  // Clearing is a separate step from dropping the account. The document built just before it still
  // carried the name with no account set.
  Telemetry::ClearUser();
  const Json cleared = Document(WebTelemetry::BuildEvent(0, 0, nullptr));
  EXPECT_TRUE(cleared["user_id"].is_null());
  EXPECT_TRUE(cleared["user_name"].is_null());
  // The fixture resets the account but not the service endpoint, so the values set here would
  // otherwise reach later tests in the same process.
  AppState::ServiceEndpoint.Reset();

  // Properties keep their order and kinds.
  const Json properties = WebTelemetry::PayloadOf({{"b", true}, {"a", 1.5f}, {"n", TelemetryValue{}}, {"t", std::string("x")}});
  // "b" before "a" shows that the order given by the caller is kept, and a default-constructed
  // value becomes null.
  EXPECT_EQ(properties.dump(), "{\"b\":true,\"a\":1.5,\"n\":null,\"t\":\"x\"}");
}

// No client exists in this test, so nothing uploads and no start events join in. Every change in
// the queue's length comes from Send alone.
TEST_F(TelemetryTest, SendQueuesWithoutAClientAndTheThousandAndFirstDropsTheOldest) {
  Telemetry::Send(5, 1, {{"item", std::string("export")}});
  ASSERT_EQ(Queue().size(), 1u);
  EXPECT_EQ(Document(Queue()[0])["payload"]["item"], "export");

  std::vector<std::string> full;
  for (int i = 0; i < 1000; ++i) full.push_back("{\"n\":" + std::to_string(i) + "}");
  // Fills the queue to its limit directly. The next Send would make 1001 entries, so {"n":0} goes,
  // {"n":1} becomes the head and the new event is the last of 1000.
  WebTelemetry::EventQueue().Set(full);
  Telemetry::Send(5, 2, {});
  const std::vector<std::string> after = Queue();
  ASSERT_EQ(after.size(), 1000u);
  EXPECT_EQ(after.front(), "{\"n\":1}");
  EXPECT_EQ(Document(after.back())["kind"], "Started");

  // An unreadable stored queue starts again (without quoting it).
  engine::PlayerPrefs::SetString(protocol::kEventQueuePreference, "{\"value\": [broken");
  Telemetry::Send(5, 3, {});
  // One entry, not 1001: the broken text replaced the full queue in the preferences, and Send
  // begins a new list with its own event.
  EXPECT_EQ(Queue().size(), 1u);
}

// Capture stays on while at most five documents wait. Failure 6 is still stored and makes six,
// which switches the capture off, so failure 7 finds it disabled. No frame runs here, so capture
// begins with the client's creation and does not wait for its Start.
TEST_F(TelemetryTest, ErrorsAreCapturedUntilMoreThanFiveWaitAndTheSeventhIsDropped) {
  const auto client = MakeClient();
  engine::Debug::LogWarning("a warning");
  engine::Debug::Log("a message");
  EXPECT_TRUE(Logs().empty());
  for (int i = 1; i <= 7; ++i) engine::Debug::LogError("failure " + std::to_string(i));
  const std::vector<std::string> logs = Logs();
  ASSERT_EQ(logs.size(), 6u);
  EXPECT_FALSE(client->LogCaptureEnabled);
  const Json last = Document(logs.back());
  EXPECT_EQ(last["category"], "Log");
  EXPECT_EQ(last["kind"], "Logged");
  EXPECT_EQ(last["payload"]["condition"], "failure 6");
  EXPECT_EQ(last["payload"]["type"], 0);
  // Off for the rest of the run, also once the queue drained.
  WebTelemetry::LogQueue().Set({});
  engine::Debug::LogError("later");
  EXPECT_TRUE(Logs().empty());
}

// The event queue holds four documents, two sent here and two from the client's Start, and the log
// queue holds two. Both queues keep their own pace, so every due second takes one document from
// each.
TEST_F(TelemetryTest, EachQueueUploadsOneDocumentASecondAuthorizedOnlyWhenSignedIn) {
  StartFake();
  Telemetry::Send(5, 1, {});
  Telemetry::Send(5, 2, {});
  WebTelemetry::LogQueue().Set({"{\"log\":1}", "{\"log\":2}"});
  const auto client = MakeClient();
  engine::PlayerLoop::RunFrame(0.0);  // Start: the session-start and scene events join the queue
  ASSERT_TRUE(UploadsReach(2));       // the first of each queue
  // Extra frames without game time: a client that uploaded on every frame would exceed the two
  // uploads here.
  RunStill(20);
  auto uploads = fake_->TelemetryUploads();
  ASSERT_EQ(uploads.size(), 2u);
  // The two transfers run side by side and may arrive in either order, so the channels are
  // compared without regard to it.
  std::multiset<std::string> channels{uploads[0].Channel, uploads[1].Channel};
  EXPECT_EQ(channels, (std::multiset<std::string>{"events", "logs"}));
  for (const auto& upload : uploads) {
    EXPECT_FALSE(upload.Authorized);
    EXPECT_EQ(upload.Source, "studio/" + engine::Application::version());
  }
  // 0.9 s later still nothing new; past 1 s, one more of each.
  engine::PlayerLoop::RunFrame(0.9);
  RunStill(20);
  EXPECT_EQ(fake_->TelemetryUploads().size(), 2u);
  // The session is stored between the two rounds, so only the uploads at index 2 and 3 can carry
  // its token. Queued documents do not remember whether somebody was signed in when they were
  // made.
  StoreSession(client);
  // 0.9 + 0.2 = 1.1 s of game time since the first round, which is past the one-second pace.
  engine::PlayerLoop::RunFrame(0.2);
  ASSERT_TRUE(UploadsReach(4));
  // The fake counts an upload before the client has handled the reply. These frames let the client
  // take the uploaded heads off before the queue lengths are checked.
  RunStill(20);
  uploads = fake_->TelemetryUploads();
  ASSERT_EQ(uploads.size(), 4u);
  EXPECT_TRUE(uploads[2].Authorized);
  EXPECT_TRUE(uploads[3].Authorized);
  EXPECT_EQ(Logs().size(), 0u);
  EXPECT_EQ(Queue().size(), 2u);  // two of the four events are up
}

TEST_F(TelemetryTest, WithoutABaseNothingIsReceived) {
  StartFake();
  // This must come after StartFake, which sets the bases itself. The fake keeps running so that
  // its request log can show that nothing arrived.
  WebServiceAddress::Configure("", "", "");
  Telemetry::Send(5, 1, {});
  const auto client = MakeClient();
  for (int i = 0; i < 10; ++i) {
    engine::PlayerLoop::RunFrame(1.0);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(fake_->RequestLog().empty());
  // One event sent here and two from the client's Start. Ten frames of a full second each made
  // uploads due, yet none was removed.
  EXPECT_EQ(Queue().size(), 3u);
}

TEST_F(TelemetryTest, DocumentsQueuedInOneRunAreUploadedInOrderByTheNext) {
  for (int kind = 11; kind <= 13; ++kind) Telemetry::Send(9, kind, {});
  // Reload below stands for a new process reading the stored preferences, so the queue has to be
  // saved first.
  engine::PlayerPrefs::Save();
  // The next run.
  engine::PlayerPrefs::Reload();
  WebTelemetry::ResetState();
  StartFake();
  const auto client = MakeClient();
  std::vector<std::string> kinds;
  ASSERT_TRUE(RunUntil(
      [&] {
        // The predicate runs once per frame and reads the whole upload list each time, so the
        // kinds are collected afresh to avoid counting any twice.
        kinds.clear();
        for (const auto& upload : fake_->TelemetryUploads()) {
          if (upload.Channel == "events") kinds.push_back(Document(upload.Event)["kind"]);
        }
        // Three events from the earlier run and two from this client's Start. The older ones must
        // come first, since new events join at the end.
        return kinds.size() >= 5;
      },
      0.5));
  EXPECT_EQ(kinds, (std::vector<std::string>{"Added", "Removed", "Loaded", "Started", "Changed"}));
}

TEST_F(TelemetryTest, AHeadDroppedByTheLimitDuringItsUploadIsNotRemovedTwice) {
  StartFake();
  std::vector<std::string> full;
  for (int i = 0; i < 1000; ++i) full.push_back("{\"n\":" + std::to_string(i) + "}");
  WebTelemetry::EventQueue().Set(full);
  // Start events would push more heads out of the full queue and spoil the count. They are left
  // out when the last scene is already the active one.
  WebTelemetry::Current().LastSceneName = engine::SceneManager::GetActiveScene().name();  // no start events
  // Holds the reply back for 300 ms, so that the Send below happens while the first document is
  // still in transfer.
  fake_->Script("POST /telemetry", RouteScript::Delay(300, 1));
  const auto client = MakeClient();
  engine::PlayerLoop::RunFrame(0.0);
  Telemetry::Send(5, 1, {});  // drops {"n":0} while it is being uploaded
  ASSERT_TRUE(UploadsReach(1));
  RunStill(10);
  EXPECT_EQ(fake_->TelemetryUploads()[0].Event, "{\"n\":0}");
  std::vector<std::string> queue = Queue();
  // The limit already took {"n":0} away and the new event filled the place. Removing the head
  // blindly after the upload would take {"n":1}, leave 999 entries and lose a document that was
  // never uploaded.
  ASSERT_EQ(queue.size(), 1000u);
  EXPECT_EQ(queue.front(), "{\"n\":1}");
  engine::PlayerLoop::RunFrame(1.1);
  ASSERT_TRUE(UploadsReach(2));
  EXPECT_EQ(fake_->TelemetryUploads()[1].Event, "{\"n\":1}");
}

// A refused upload leaves its document at the head of the queue, unlogged; the retry a second
// later takes it up and only then is it removed.
TEST_F(TelemetryTest, AFailedUploadKeepsItsEventQueuedForTheRetry) {
  StartFake();
  WebTelemetry::EventQueue().Set({"{\"n\":1}", "{\"n\":2}"});
  WebTelemetry::Current().LastSceneName = engine::SceneManager::GetActiveScene().name();  // no start events
  fake_->Script("POST /telemetry", RouteScript::Reply(500, {}, 1));
  engine::LogCapture log;
  const auto client = MakeClient();
  engine::PlayerLoop::RunFrame(0.0);
  // Waits on the request count because a refused request does not appear among the fake's uploads.
  ASSERT_TRUE(RunUntil([&] { return fake_->RequestCount("POST /telemetry") >= 1; }, 0.0));
  RunStill(20);
  EXPECT_TRUE(fake_->TelemetryUploads().empty());
  EXPECT_EQ(Queue(), (std::vector<std::string>{"{\"n\":1}", "{\"n\":2}"}));
  // An error logged here would itself be captured as a log document and uploaded, so a failing
  // service would feed the log queue.
  EXPECT_EQ(log.Count(engine::LogType::Error), 0u);
  engine::PlayerLoop::RunFrame(1.1);
  ASSERT_TRUE(UploadsReach(1));
  RunStill(10);
  EXPECT_EQ(fake_->TelemetryUploads()[0].Event, "{\"n\":1}");
  EXPECT_EQ(Queue(), (std::vector<std::string>{"{\"n\":2}"}));
}

TEST_F(TelemetryTest, StartAndQuitSendTheApplicationsOwnEvents) {
  const auto client = MakeClient();
  engine::PlayerLoop::RunFrame(0.0);
  std::vector<std::string> queue = Queue();
  ASSERT_EQ(queue.size(), 2u);
  EXPECT_EQ(Document(queue[0])["kind"], "Started");
  const Json change = Document(queue[1]);
  EXPECT_EQ(change["kind"], "Changed");
  EXPECT_EQ(change["payload"]["field"], "scene");
  // No scene was known before the first start, so the change begins from null.
  EXPECT_TRUE(change["payload"]["from"].is_null());
  EXPECT_EQ(change["payload"]["to"], engine::SceneManager::GetActiveScene().name());
  // Another start in the same scene sends nothing.
  MakeClient();
  engine::PlayerLoop::RunFrame(0.0);
  EXPECT_EQ(Queue().size(), 2u);

  std::vector<std::string> order;
  // Records the queue's length at the moment the closing step runs. A length of 2 shows that it
  // runs before the "Ended" event is queued.
  TelemetryClosing::Add([&] { order.push_back("closing, queued " + std::to_string(Queue().size())); });
  engine::Application::Quit();
  ASSERT_EQ(order.size(), 1u);  // once, though two clients heard the quit
  EXPECT_EQ(order[0], "closing, queued 2");
  queue = Queue();
  // Only a lower bound, since the checks concern the first entry after the two start events and
  // not what may follow it.
  ASSERT_GE(queue.size(), 3u);
  EXPECT_EQ(Document(queue[2])["kind"], "Ended");
  EXPECT_EQ(Document(queue[2])["category"], "App");
}

}  // namespace
}  // namespace appweave
