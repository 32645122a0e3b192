// What a misbehaving service does to a request: every scripted failure ends in a clear result,
// with the endpoint's fields kept and the reply's memory bounded by the endpoint's cap.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/engine/base/LogCapture.h"
#include "platform/engine/web/WebRequest.h"
#include "tests/app/web/LocalServiceTestFixture.h"

namespace appweave {
namespace {

namespace protocol = local_service_protocol;
using fake_service::RouteScript;

// The tests script a route of their fake and then send an ordinary request to it. Result 2 stands
// for a reply that did not arrive complete in time, 3 for an error status and 4 for a reply that
// was refused or could not be read.
class LocalServiceFailuresTest : public test_support::LocalServiceTest {};

// The reply buffers the client's requests held are measured, not the process: the fake service
// runs in this process and its own buffers say nothing about what the client kept.
TEST_F(LocalServiceFailuresTest, A64MiBReplyIsRefusedWithMemoryBoundedByTheEndpointsCap) {
  StartFake(20);
  // Twice the 32 MiB allowed for a file and sixteen times the 4 MiB of the other endpoint, so it
  // is too large for both.
  constexpr std::size_t kReplyBytes = 64u * 1024u * 1024u;
  RouteScript oversize;
  oversize.What = RouteScript::Kind::Oversize;
  oversize.Bytes = kReplyBytes;
  // The file route keeps this one script, as no case asks for the file in chunks. The text route
  // is scripted again in the loop because Chunked changes there.
  fake_->Script("/service/files/big.log", oversize);

  ServiceTextEndpointA text;
  text.Text = "kept";
  ServiceFileEndpoint file("big.log");
  struct Case {
    const char* name;
    // One reference type lets the table hold endpoints of different classes.
    ServiceEndpointRef endpoint;
    bool chunked;  // no length announced: the reply is refused once the cap is passed
    std::size_t cap;
  } cases[] = {
      {"4 MiB endpoint, length announced", &text, false, protocol::kMaxReplyBytes},
      {"4 MiB endpoint, chunked", &text, true, protocol::kMaxReplyBytes},
      {"file endpoint, length announced", &file, false, protocol::kMaxFileReplyBytes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    oversize.Chunked = c.chunked;
    fake_->Script("/service/text_a", oversize);
    // The peak is shared by all requests in the process. Without the reset, the peak of the
    // chunked case would carry over into the file case, which expects 0.
    engine::WebRequest::ResetPeakKeptReplyBytes();
    ServiceRequestOutcome outcome;
    ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(c.endpoint, outcome), 30.0));
    EXPECT_EQ(outcome.Result, 4);
    // For a 4 MiB cap the peak has to be above 2 MiB and at most 4 MiB. The lower bound shows that
    // data was really taken in before the refusal, which a chunked reply makes unavoidable.
    if (c.chunked) {
      // Kept up to the cap, in a buffer that never grew past it.
      EXPECT_GT(engine::WebRequest::PeakKeptReplyBytes(), c.cap / 2);
      EXPECT_LE(engine::WebRequest::PeakKeptReplyBytes(), c.cap);
    } else {
      EXPECT_EQ(engine::WebRequest::PeakKeptReplyBytes(), 0u);  // refused by its announced length
    }
  }
  // The endpoints are shared by the cases, so one check after the loop covers every refusal.
  EXPECT_EQ(text.Text, "kept");
  EXPECT_EQ(file.Content, "");
}

TEST_F(LocalServiceFailuresTest, SlowTricklingAndMissingRepliesEndByTheTimeOut) {
  StartFake(21);
  struct Case {
    const char* name;
    RouteScript::Kind what;
    double delay;
    int result;
  } cases[] = {
      {"trickle", RouteScript::Kind::Trickle, 0.0, 2},
      {"no answer", RouteScript::Kind::Hang, 0.0, 2},
      {"body cut off", RouteScript::Kind::Cut, 0.0, 2},
      {"delay within the time-out", RouteScript::Kind::Normal, 0.3, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteScript script;
    script.What = c.what;
    script.DelaySeconds = c.delay;
    // At this pace the connection is never silent for long, so a limit on silence would not end
    // the request. The trickle case ends because the one second covers the whole transfer.
    script.TrickleSeconds = 0.05;
    fake_->Script("/transform", script);
    TransformEndpoint transform;
    transform.State = 1;  // a one-second time-out
    transform.Matrix[7] = 9.0f;
    ServiceRequestOutcome outcome;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(&transform, outcome), 10.0));
    EXPECT_EQ(outcome.Result, c.result);
    // The time-out is 1 s; the rest of the 4 s is slack for starting the request and running the
    // frames.
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4));
    // 1.5 is the value the fake serves. The 9 set beforehand shows that a reply cut off partway is
    // not applied in part.
    EXPECT_EQ(transform.Matrix[7], c.result == 1 ? 1.5f : 9.0f);
  }
}

TEST_F(LocalServiceFailuresTest, APerRequestTimeOutReplacesTheEndpointsOwn) {
  StartFake(23);
  // The probe endpoint's own time-out is 3 s.
  struct Case {
    const char* name;
    RouteScript::Kind what;
    double delay;
    // In seconds. 0 does not mean no time: the endpoint's 3 s stay in force, so an answer after
    // 1.5 s still arrives.
    int timeout;
    int result;
    // Each bound is below the endpoint's own 3 s, so a hanging request that ends in time must have
    // used the 1 s passed with it.
    double atMostSeconds;
  } cases[] = {
      {"no answer, 1 s", RouteScript::Kind::Hang, 0.0, 1, 2, 2.5},
      {"answer after 1.5 s, 2 s", RouteScript::Kind::Normal, 1.5, 2, 1, 2.9},
      {"answer after 1.5 s, 0 keeps the endpoint's", RouteScript::Kind::Normal, 1.5, 0, 1, 2.9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteScript script;
    script.What = c.what;
    script.DelaySeconds = c.delay;
    fake_->Script(std::string(protocol::kProbeRoute), script);
    PrimaryServiceEndpoint probe;
    ServiceRequestOutcome outcome;
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(Run(LocalServiceEndpoint::SendGetTo(&probe, address_, outcome, c.timeout), 10.0));
    EXPECT_EQ(outcome.Result, c.result);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::duration<double>(c.atMostSeconds));
  }
}

TEST_F(LocalServiceFailuresTest, ErrorStatusAndMalformedListingsLeaveTheListingAlone) {
  StartFake(22);
  struct Case {
    const char* name;
    int status;
    std::string body;
    int result;
  } cases[] = {
      {"error status", 500, " \n" + std::string(1000, 'e') + "\t", 3},
      {"array", 200, "[]", 4},
      {"bare text", 200, "\"files\"", 4},
      {"trailing content", 200, R"({"files":[]} x)", 4},
      {"entry not an object", 200, R"({"files":[1]})", 4},
      {"sort key not an integer", 200, R"({"files":[{"name":"a","order":1.5}]})", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RouteScript script;
    script.What = RouteScript::Kind::Reply;
    script.Status = c.status;
    script.Body = c.body;
    fake_->Script("/service/files", script);
    engine::LogCapture log;
    ServiceFileListEndpoint listing;
    // The values are name, size, stamp and sort key. The entry would vanish if a refused reply
    // were applied in part: the object before the trailing x is a valid, empty listing.
    listing.Files = {{"kept.log", 3, "stamp", 5}};
    ServiceRequestOutcome outcome;
    ASSERT_TRUE(Run(LocalServiceEndpoint::SendGet(&listing, outcome)));
    EXPECT_EQ(outcome.Result, c.result);
    ASSERT_EQ(listing.Files.size(), 1u);
    EXPECT_EQ(listing.Files[0].Name, "kept.log");
    EXPECT_EQ(listing.Files[0].SortKey, 5);
    // A failed request also logs a single line, so the error status and the body text belong to
    // that line and are not a second entry.
    EXPECT_EQ(log.Count(engine::LogType::Log), 1u);  // the request's line
    // The blanks around the 1000 e's are trimmed before the cut, so the e's follow the colon
    // directly and stop at 400.
    if (c.result == 3) {
      EXPECT_TRUE(log.Contains(engine::LogType::Log, "ProtocolError HTTP 500: " + std::string(400, 'e')));
      EXPECT_FALSE(log.Contains(engine::LogType::Log, std::string(401, 'e')));
    }
  }
}

}  // namespace
}  // namespace appweave
