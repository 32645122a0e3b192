/*
 * Drives WebRequest against a local HTTP server and checks how transfers end. The fixture
 * registers handlers that reply normally, with error statuses, with too many bytes or too late. A
 * test builds a request, sets its limits and headers, sends it, then polls from its own thread
 * until it is done and reads result, status, text and error. For uploads the server side is
 * checked too: the echo handler stores what it received in a shared record that handler and test
 * both lock.
 */
#include "platform/engine/web/WebRequest.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>

#include "tests/platform/engine/web/LocalHttpServer.h"

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// Polls like the player loop would (a frame every millisecond) until the request ends or
// `limit` passes; returns the number of polls.
int PollUntilDone(WebRequest& request, std::chrono::milliseconds limit = std::chrono::seconds(10)) {
  // Poll runs before the clock is looked at, so it is called at least once even with a zero limit.
  // The count covers only polls after which the loop went on: a request that is done at the first
  // poll gives 0. A request that never ends leaves the loop at the deadline, and the caller's
  // checks then fail instead of the test hanging.
  const auto end = Clock::now() + limit;
  int polls = 0;
  while (!request.Poll() && Clock::now() < end) {
    ++polls;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return polls;
}

// The last request the /echo handler received. Handler and test can run on different threads, so
// both hold the lock while they touch the strings.
struct Seen {
  std::mutex lock;
  std::string method, body, contentType, custom;
};

class WebRequestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Handlers are keyed by path, and their sizes and delays are chosen against the limits the
    // tests set, so change both together.
    auto& s = server_.server();
    s.Get("/ok", [](const httplib::Request&, httplib::Response& res) {
      res.set_content("{\"a\":1}", "application/json");
    });
    s.Get("/fail", [](const httplib::Request&, httplib::Response& res) {
      // The status is an error but the body is full: its 1000 bytes let a test tell a delivered
      // error body from a dropped one.
      res.status = 500;
      res.set_content(std::string(1000, 'x'), "text/plain");
    });
    s.Get("/missing", [](const httplib::Request&, httplib::Response& res) { res.status = 404; });
    // 4096 bytes is four times the 1024 byte limit used against it.
    s.Get("/big", [](const httplib::Request&, httplib::Response& res) {
      res.set_content(std::string(4096, 'b'), "text/plain");
    });
    // 4096 bytes announced; the first 100 come alone, the rest a moment later.
    s.Get("/announced", [](const httplib::Request&, httplib::Response& res) {
      // The provider is called again with the offset reached so far: offset 0 sends 100 bytes,
      // then offset 100 waits 100 ms and sends the other 3996. Until then a client holds fewer
      // bytes than its 1024 limit, so only the announced length can tell it that the reply is too
      // long.
      res.set_content_provider(4096, "text/plain", [](size_t offset, size_t, httplib::DataSink& sink) {
        const std::string part(offset == 0 ? 100 : 4096 - offset, 'a');
        if (offset > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return sink.write(part.data(), part.size());
      });
    });
    s.Get("/slow", [](const httplib::Request&, httplib::Response& res) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1500));
      res.set_content("late", "text/plain");
    });
    // One handler serves all three methods, so the recorded method shows which one really went
    // over the wire. The body also goes back with a prefix, which lets the client side be checked
    // against the same data.
    auto record = [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> guard(seen_.lock);
      seen_.method = req.method;
      seen_.body = req.body;
      seen_.contentType = req.get_header_value("Content-Type");
      seen_.custom = req.get_header_value("X-Check");
      res.set_content("echo:" + req.body, "text/plain");
    };
    s.Post("/echo", record);
    s.Put("/echo", record);
    s.Delete("/echo", record);
    // Started last, so no request can arrive while handlers are still being added.
    server_.Start();
  }

  test_support::LocalHttpServer server_;
  Seen seen_;
};

TEST_F(WebRequestTest, OutcomesCarryTheEngineResultCodes) {
  struct Case {
    const char* path;
    WebRequestResult result;
    long status;
  } cases[] = {
      {"/ok", WebRequestResult::Success, 200},
      {"/fail", WebRequestResult::ProtocolError, 500},
      {"/missing", WebRequestResult::ProtocolError, 404},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    WebRequest request = WebRequest::Get(server_.Url(c.path));
    request.SetTimeout(3);
    request.Send();
    PollUntilDone(request);
    // Stops the test if polling gave up at its deadline, since the result and status below mean
    // something only for a finished request.
    ASSERT_TRUE(request.isDone());
    EXPECT_EQ(request.result(), c.result);
    EXPECT_EQ(request.responseCode(), c.status);
  }
  WebRequest ok = WebRequest::Get(server_.Url("/ok"));
  ok.Send();
  PollUntilDone(ok);
  EXPECT_EQ(ok.Text(), "{\"a\":1}");
  EXPECT_TRUE(ok.error().empty());

  // An error status still delivers its body, which callers quote in their log lines.
  WebRequest fail = WebRequest::Get(server_.Url("/fail"));
  fail.Send();
  PollUntilDone(fail);
  EXPECT_EQ(fail.Text().size(), 1000u);
}

TEST_F(WebRequestTest, BodiesMethodsAndHeadersReachTheServer) {
  struct Case {
    const char* method;
    // A plain function pointer is enough because the lambdas below capture nothing.
    WebRequest (*make)(std::string url);
    const char* body;
  } cases[] = {
      {"POST", [](std::string url) { return WebRequest::Post(std::move(url), "{\"v\":1}", "application/json"); },
       "{\"v\":1}"},
      {"PUT",
       [](std::string url) {
         WebRequest r = WebRequest::Put(std::move(url), "{\"w\":2}");
         // Put is given no content type here, unlike Post, so the header is set by hand before
         // sending.
         r.SetRequestHeader("Content-Type", "application/json");
         return r;
       },
       "{\"w\":2}"},
      {"DELETE", [](std::string url) { return WebRequest::Delete(std::move(url)); }, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.method);
    WebRequest request = c.make(server_.Url("/echo"));
    request.SetRequestHeader("X-Check", "yes");
    request.Send();
    PollUntilDone(request);
    ASSERT_EQ(request.result(), WebRequestResult::Success) << request.error();
    EXPECT_EQ(request.method(), c.method);
    std::lock_guard<std::mutex> guard(seen_.lock);
    EXPECT_EQ(seen_.method, c.method);
    EXPECT_EQ(seen_.body, c.body);
    EXPECT_EQ(seen_.custom, "yes");
    // DELETE is sent without a body or a content type, so there is no value to expect.
    if (std::string(c.method) != "DELETE") {
      EXPECT_EQ(seen_.contentType, "application/json");
    }
    // For DELETE the expected text is just the prefix, which shows that an empty body stayed
    // empty.
    EXPECT_EQ(request.Text(), std::string("echo:") + c.body);
  }
}

TEST_F(WebRequestTest, UnreachableSlowOversizedAndForeignSchemeFailWithoutBlocking) {
  // A port nobody listens on: the connection is refused.
  int closedPort = 0;
  {
    // The port number is borrowed from a server that lives only in this block; once it is gone the
    // number is still valid but unanswered.
    test_support::LocalHttpServer other;
    other.Start();
    closedPort = other.port();
  }
  WebRequest refused = WebRequest::Get("http://127.0.0.1:" + std::to_string(closedPort) + "/x");
  refused.SetTimeout(3);
  const auto start = Clock::now();
  refused.Send();
  PollUntilDone(refused);
  EXPECT_EQ(refused.result(), WebRequestResult::ConnectionError);
  // No reply came, so there is no HTTP status to report and the code stays 0.
  EXPECT_EQ(refused.responseCode(), 0);
  EXPECT_FALSE(refused.error().empty());
  // Two seconds is below the time-out of 3 set above, so passing means the refusal itself ended
  // the request and not the time-out.
  EXPECT_LT(Clock::now() - start, std::chrono::seconds(2));

  // The time-out ends a reply that takes longer; it counts as a connection error.
  WebRequest slow = WebRequest::Get(server_.Url("/slow"));
  // The handler sleeps 1500 ms before it replies, which is past this limit.
  slow.SetTimeout(1);
  slow.Send();
  PollUntilDone(slow);
  EXPECT_EQ(slow.result(), WebRequestResult::ConnectionError);

  WebRequest big = WebRequest::Get(server_.Url("/big"));
  big.SetMaxResponseBytes(1024);
  big.Send();
  PollUntilDone(big);
  EXPECT_EQ(big.result(), WebRequestResult::DataProcessingError);
  // Part of the body may have been kept when the limit struck, so only the upper bound is checked.
  EXPECT_LE(big.Text().size(), 1024u);
  // A longer length announced: refused at the first bytes, before any of them is kept.
  WebRequest announced = WebRequest::Get(server_.Url("/announced"));
  announced.SetMaxResponseBytes(1024);
  announced.Send();
  PollUntilDone(announced);
  EXPECT_EQ(announced.result(), WebRequestResult::DataProcessingError);
  EXPECT_TRUE(announced.Text().empty());

  // A scheme other than HTTP must fail like a lost connection and yield no file content.
  WebRequest file = WebRequest::Get("file:///etc/hostname");
  file.Send();
  PollUntilDone(file);
  EXPECT_EQ(file.result(), WebRequestResult::ConnectionError);
  EXPECT_TRUE(file.Text().empty());
}

TEST_F(WebRequestTest, RoutineYieldsUntilTheReplyArrives) {
  WebRequest request = WebRequest::Get(server_.Url("/ok"));
  IEnumerator routine = request.SendRoutine();
  EXPECT_FALSE(request.isDone());  // a routine starts nothing until its first step
  const auto end = Clock::now() + std::chrono::seconds(10);
  // MoveNext drives the whole request, with no call to Send or Poll here. The deadline can also
  // end the loop, which is why IsFinished is checked after it.
  while (routine.MoveNext() && Clock::now() < end) {
    EXPECT_TRUE(routine.Current().IsNull());  // waits one frame at a time
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_TRUE(routine.IsFinished());
  EXPECT_EQ(request.result(), WebRequestResult::Success);
}

// Covers both ways to give up on a running transfer: Abort, which leaves a finished request with
// an error text, and destruction while the handler is still sleeping.
TEST_F(WebRequestTest, AbortAndEarlyDestructionEndTheTransfer) {
  WebRequest request = WebRequest::Get(server_.Url("/slow"));
  request.Send();
  request.Poll();
  request.Abort();
  EXPECT_TRUE(request.isDone());
  EXPECT_EQ(request.result(), WebRequestResult::ConnectionError);
  EXPECT_EQ(request.error(), "Request aborted");
  // A finished request cannot be sent again; a new one has to be made.
  EXPECT_THROW(request.Send(), std::logic_error);

  { WebRequest dropped = WebRequest::Get(server_.Url("/slow")); dropped.Send(); }
  WebRequest notSent = WebRequest::Get(server_.Url("/ok"));
  EXPECT_FALSE(notSent.Poll());
  // A line break inside a value would start a second header line, so it is rejected when the
  // header is set, before anything is sent.
  EXPECT_THROW(notSent.SetRequestHeader("X-Bad", "a\r\nInjected: 1"), std::logic_error);
}

}  // namespace
}  // namespace engine
