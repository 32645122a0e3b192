/*
 * Drives requests frame by frame against a fake HTTP service and compares the outcome record, the
 * endpoint's fields and the requests the fake counted. A request is a routine that Run starts on
 * the fixture's host object and steps until it ends, writing into an outcome and an endpoint that
 * the test owns, so both must outlive the run. In these tests Result 1 is success, 2 means no
 * usable connection or client, 3 an error status and 4 a reply that could not be read. The stored
 * host, the installed client and the success override are shared static state, so a test may
 * change them midway and TearDown puts them back.
 */
#include "app/web/LocalServiceClient.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "platform/engine/base/LogCapture.h"
#include "tests/app/web/LocalServiceTestFixture.h"
#include "tests/platform/engine/web/LocalHttpServer.h"

namespace appweave {
namespace {

namespace protocol = local_service_protocol;

// The fake on 127.0.0.1 (its calibration phases short); 127.0.0.2 is left unserved.
class LocalServiceClientTest : public test_support::LocalServiceTest {
 protected:
  // The base SetUp creates the host object that Run needs. StartFake then stores the host and
  // installs the client with the fake's ports, so a test can send at once.
  void SetUp() override {
    LocalServiceTest::SetUp();
    fake_service::HttpServiceOptions options;
    options.CalibrationPhaseSeconds = 0.2;
    StartFake(1, options);
  }
};

TEST_F(LocalServiceClientTest, ProbeSucceedsAndFillsTheVersionAndIdentity) {
  engine::LogCapture log;
  PrimaryServiceEndpoint probe;
  // Stale text in both fields, so the version checks below can pass only if the reply overwrote
  // both.
  probe.AddressA = "old";
  probe.AddressB = "old";
  ServiceRequestOutcome outcome;
  engine::IEnumerator request = LocalServiceEndpoint::SendGet(&probe, outcome);
  ASSERT_TRUE(Run(request));
  EXPECT_EQ(outcome.Result, 1);
  EXPECT_TRUE(outcome.IsSuccess());
  EXPECT_TRUE(outcome.Finished);
  EXPECT_EQ(probe.AddressA, protocol::kDefaultServiceVersion);
  EXPECT_EQ(probe.AddressB, protocol::kDefaultServiceVersion);
  EXPECT_EQ(probe.Calibration, protocol::kDefaultCalibrationText);
  // The fake counts by method and path; 1 shows that the request went out once, with no repeat.
  EXPECT_EQ(fake_->RequestCount("GET /service/info"), 1);
  // One information line per completed request: URL, method, result.
  const std::string url = "http://127.0.0.1:" + std::to_string(fake_->ProbePort()) + "/service/info";
  EXPECT_TRUE(log.Contains(engine::LogType::Log, url + " GET Success"));
}

TEST_F(LocalServiceClientTest, GetsFillTheServiceHostEndpointsAndTheHostIsReadPerRequest) {
  TransformEndpoint transform;
  AreaEndpoint area;
  // An area starts with size 2.5 anyway, so it is the emptied corner list that shows the reply was
  // applied.
  area.Corners.clear();
  CameraIntrinsicsEndpoint camera;
  // 719.5 is this field's default too, so it is zeroed first to let the later check prove that the
  // reply filled it.
  camera.First.PrincipalX = 0.0f;
  ServiceRequestOutcome a, b, c;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(&transform, a)));
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(&area, b)));
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(&camera, c)));
  EXPECT_TRUE(a.IsSuccess() && b.IsSuccess() && c.IsSuccess());
  // The 16 floats are a 4x4 matrix row by row: index 7 ends the second row and 11 the third, which
  // are the y and z of the translation.
  EXPECT_FLOAT_EQ(transform.Matrix[7], 1.5f);
  EXPECT_FLOAT_EQ(transform.Matrix[11], -2.5f);
  ASSERT_EQ(area.Corners.size(), 4u);
  EXPECT_FLOAT_EQ(area.Size, 2.5f);
  EXPECT_FLOAT_EQ(camera.First.PrincipalX, 719.5f);

  // Another loopback address the fake does not listen on: the next request goes there and fails,
  // leaving the fields as they were.
  LocalServiceConfig::SetHost("127.0.0.2");
  // Differs from the served 1.5, so an unchanged 42 shows that the failed request wrote nothing.
  transform.Matrix[7] = 42.0f;
  ServiceRequestOutcome moved;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(&transform, moved)));
  EXPECT_EQ(moved.Result, 2);
  EXPECT_FALSE(moved.IsSuccess());
  EXPECT_FLOAT_EQ(transform.Matrix[7], 42.0f);
  // Still the one GET from before the host changed: the second went to the new address although
  // the client was not installed again.
  EXPECT_EQ(fake_->RequestCount("GET /transform"), 1);
}

TEST_F(LocalServiceClientTest, JsonRequestsCarryTheEndpointDataAndCalibrationWalksTheStates) {
  ServiceEndpointC profile;
  profile.Command = std::string(protocol::kProfileCommand);
  profile.Values = {{0.1f, 0.2f, 0.3f}, {1.0f, 2.0f, 3.0f}};
  // Two rows of three floats give a count of 6, while the stored values array has one entry per
  // row and so a size of 2.
  profile.Count = 6;
  ServiceRequestOutcome put;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendJsonB(&profile, put)));
  EXPECT_TRUE(put.IsSuccess());
  const auto stored = fake_->Body(std::string(protocol::kProfileRoute));
  EXPECT_EQ(stored["count"], 6);
  EXPECT_EQ(stored["values"].size(), 2u);

  // Fire-and-forget: the routine owns the record.
  auto hand = std::make_shared<HandSourceEndpoint>();
  hand->Value = 1;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendJsonB(hand)));
  // This form takes no outcome, so the body stored by the fake is the evidence that the PUT
  // arrived.
  EXPECT_EQ(fake_->Body(std::string(protocol::kHandSourceRoute))["value"], 1);

  EXPECT_EQ(fake_->ObjectState(), 3);
  RecordingServiceEndpoint calibration;
  ServiceRequestOutcome post;
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendJsonA(&calibration, post)));
  EXPECT_TRUE(post.IsSuccess());
  EXPECT_EQ(fake_->CalibrationCount(), 1);
  std::vector<int> states;
  ASSERT_TRUE(RunUntil(
      [&] {
        // A state is recorded when it differs from the last one, so the many frames spent in one
        // phase add one entry. The size check matters because 3 is both the resting and the final
        // state: a first poll that still saw 3 must not end the wait.
        const int s = fake_->ObjectState();
        if (states.empty() || states.back() != s) states.push_back(s);
        return s == 3 && states.size() > 1;
      },
      5.0));
  // The list starts with 2 because the POST had been answered before the first poll, and by then
  // the fake had left state 3.
  EXPECT_EQ(states, (std::vector<int>{2, 4, 3}));
}

TEST_F(LocalServiceClientTest, ConfirmingRoutinesReportThroughTheirCallback) {
  // The text list already reports the wanted text: no PUT.
  StringListEndpoint names;
  // An optional tells a callback that was not called (empty) from one that was called with false.
  std::optional<bool> first;
  ASSERT_TRUE(Run(ServiceRequestRoutineB(names, "", [&](bool ok) { first = ok; }, 5.0f)));
  EXPECT_EQ(first, true);
  EXPECT_EQ(fake_->RequestCount("PUT /names"), 0);

  std::optional<bool> second;
  // The service does not report this text yet, so the routine has to send a PUT before it can
  // confirm.
  ASSERT_TRUE(Run(ServiceRequestRoutineB(names, "mode-b", [&](bool ok) { second = ok; }, 5.0f)));
  EXPECT_EQ(second, true);
  EXPECT_EQ(names.Reported, "mode-b");
  EXPECT_EQ(fake_->RequestCount("PUT /names"), 1);

  // No time at all: false without a request.
  const int gets = fake_->RequestCount("GET /names");
  std::optional<bool> none;
  ASSERT_TRUE(Run(ServiceRequestRoutineB(names, "x", [&](bool ok) { none = ok; }, 0.0f)));
  EXPECT_EQ(none, false);
  // Compared with the count taken just before the call, since the earlier routines sent GETs of
  // their own.
  EXPECT_EQ(fake_->RequestCount("GET /names"), gets);

  // The check command: pending once, then completed.
  ServiceEndpointE check;
  std::optional<bool> checked;
  ASSERT_TRUE(Run(ServiceRequestRoutineA(check, [&](bool ok) { checked = ok; }, 5.0f)));
  EXPECT_EQ(checked, true);
  EXPECT_EQ(check.Text, protocol::kStatusCompleted);
  EXPECT_EQ(fake_->RequestCount("POST /check"), 1);
  // One pending answer and one completed answer need at least two polls, while the command itself
  // was posted once.
  EXPECT_GE(fake_->RequestCount("GET /check"), 2);
}

TEST_F(LocalServiceClientTest, CheckThatStaysPendingEndsAtTheDeadline) {
  fake_service::HttpServiceOptions options;
  // More pending answers than the routine can poll for, so nothing but its deadline can end it.
  options.CheckPendingPolls = 1000000;
  StartFake(3, options);
  ServiceEndpointE check;
  std::optional<bool> checked;
  // With a 1 s limit and a poll every 0.5 s, about three GETs fit (at 0, 0.5 and 1 s); the bound
  // of 4 leaves room for one more.
  ASSERT_TRUE(Run(ServiceRequestRoutineA(check, [&](bool ok) { checked = ok; }, 1.0f)));
  EXPECT_EQ(checked, false);
  // Polls every 0.5 s of real time within the second: a few, not one per frame.
  EXPECT_LE(fake_->RequestCount("GET /check"), 4);
}

// Replies the fake never gives, from a server of the test's own.
TEST_F(LocalServiceClientTest, FailedAndMalformedRepliesLeaveTheFieldsAlone) {
  engine::test_support::LocalHttpServer server;
  std::string reply;
  int status = 200;
  // The handler captures status and reply by reference, so one server covers the whole table: the
  // loop sets both before it sends, and Run waits for the request to end before the next case
  // changes them.
  server.server().Get("/transform", [&](const httplib::Request&, httplib::Response& res) {
    res.status = status;
    res.set_content(reply, "application/json");
  });
  server.Start();
  LocalServiceClientOptions options;
  options.PortOverrides = {{protocol::kServicePort, server.port()}};
  InstallWebServices(options);

  // Every case starts with Matrix[7] at 9: a 9 afterwards means untouched, a 5 means element 7 of
  // the reply was applied. Comments around the object are accepted, other text after it is not,
  // and a reply without the member is a success that changes nothing.
  struct Case {
    const char* name;
    int status;
    std::string reply;
    int result;
    float matrix7;  // after the request
  } cases[] = {
      {"error status", 500, "  " + std::string(1000, 'e') + "\n", 3, 9.0f},
      {"array", 200, "[]", 4, 9.0f},
      {"bare text", 200, "\"text\"", 4, 9.0f},
      {"trailing content", 200, "{\"matrix\":[1,0,0,0,0,1,0,5,0,0,1,0,0,0,0,1]} x", 4, 9.0f},
      {"short matrix", 200, "{\"matrix\":[1,2,3]}", 4, 9.0f},
      {"wrong type", 200, "{\"matrix\":\"no\"}", 4, 9.0f},
      {"comments", 200, "/* a */ {\"matrix\":[1,0,0,0,0,1,0,5,0,0,1,0,0,0,0,1]} // b", 1, 5.0f},
      {"member missing", 200, "{\"other\":1}", 1, 9.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new capture per case, so lines logged by an earlier case cannot affect these checks.
    engine::LogCapture log;
    status = c.status;
    reply = c.reply;
    TransformEndpoint transform;
    transform.Matrix[7] = 9.0f;
    ServiceRequestOutcome outcome;
    ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(&transform, outcome)));
    EXPECT_EQ(outcome.Result, c.result);
    EXPECT_FLOAT_EQ(transform.Matrix[7], c.matrix7);
    // The body is two spaces, 1000 e's and a newline. Finding the e's straight after the colon
    // shows that it was trimmed first, and the missing run of 401 shows that it was then cut.
    if (c.result == 3) {
      // Status and the first 400 characters of the trimmed body.
      EXPECT_TRUE(log.Contains(engine::LogType::Log, "ProtocolError HTTP 500: " + std::string(400, 'e')));
      EXPECT_FALSE(log.Contains(engine::LogType::Log, std::string(401, 'e')));
    }
  }
}

TEST_F(LocalServiceClientTest, UnreachableServiceAndRefusedHostFailQuickly) {
  // The stored host and ports still name the stopped fake, so the request finds no listener.
  fake_->Stop();
  engine::LogCapture log;
  PrimaryServiceEndpoint probe;
  ServiceRequestOutcome outcome;
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(&probe, outcome)));
  EXPECT_EQ(outcome.Result, 2);
  // The probe's own time-out is 3 s; ending sooner means the failed connection was reported
  // without waiting for it.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(3));
  EXPECT_EQ(log.Count(engine::LogType::Log), 1u);  // the request line, with no detail

  // The success override never turns a data processing error (or a request in flight) into success.
  LocalServiceJsonSettings::SuccessOverride = true;
  // The record still holds Result 2. IsSuccess reads the override when called, so the same outcome
  // now counts as a success.
  EXPECT_TRUE(outcome.IsSuccess());
  EXPECT_FALSE((ServiceRequestOutcome{4, true}).IsSuccess());
  EXPECT_FALSE((ServiceRequestOutcome{0, false}).IsSuccess());

  EXPECT_EQ(LocalServiceClient::BuildUrl("127.0.0.1", 8000, "/area"), "http://127.0.0.1:8000/area");
  // Apart from the empty one, each host holds a character that would change how the URL is split:
  // a slash starts the path, @ ends the user part, ? starts the query, # the fragment, and a space
  // is not allowed. BuildUrl answers with an empty string.
  for (const char* host : {"", "evil.example/x", "a@b", "h?q", "h#f", "h x"}) {
    EXPECT_EQ(LocalServiceClient::BuildUrl(host, 8000, "/area"), "") << host;
  }
}

TEST_F(LocalServiceClientTest, WithoutAnInstalledClientRequestsFailAtOnce) {
  LocalServiceClientSeam::Install(nullptr);
  PrimaryServiceEndpoint probe;
  ServiceRequestOutcome outcome;
  engine::IEnumerator routine = LocalServiceEndpoint::SendGet(&probe, outcome);
  // Stepped by hand instead of through Run: false from the first MoveNext shows that the routine
  // ends without waiting a frame, with its outcome already set.
  EXPECT_FALSE(routine.MoveNext());
  EXPECT_EQ(outcome.Result, 2);
  std::optional<bool> confirmed;
  StringListEndpoint names;
  engine::IEnumerator confirm = ServiceRequestRoutineB(names, "x", [&](bool ok) { confirmed = ok; }, 5.0f);
  // Five seconds were allowed, yet the routine ends at its first step. The callback still gets its
  // false, so a caller waiting for an answer is not left hanging.
  EXPECT_FALSE(confirm.MoveNext());
  EXPECT_EQ(confirmed, false);
}

}  // namespace
}  // namespace appweave
