// The fake service's own performer route: a test walks the performer out of the capture area and
// back in over HTTP; bodies that do not say where it stands are refused and move nothing.
#include <gtest/gtest.h>

#include <httplib.h>

#include <memory>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "tools/fake_tracking_service/FakeHttpService.h"

namespace appweave::fake_service {
namespace {

class FakePerformerRouteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    HttpServiceOptions options;
    options.Bind = "127.0.0.41";
    options.ServicePort = 0;
    options.ProbePort = 0;
    service_ = std::make_unique<FakeHttpService>(options);
    std::string error;
    ASSERT_TRUE(service_->Start(error)) << error;
    client_ = std::make_unique<httplib::Client>("127.0.0.41", service_->ServicePort());
  }

  // The status of a PUT of `body`, and the member the reply gives (or "-" for none).
  std::pair<int, std::string> Put(const std::string& body) {
    const httplib::Result result = client_->Put(kPerformerRoute, body, "application/json");
    if (!result) return {0, "-"};
    const nlohmann::json reply = nlohmann::json::parse(result->body, nullptr, false);
    const auto inside = reply.is_object() ? reply.find(kPerformerInsideKey) : reply.end();
    if (!reply.is_object() || inside == reply.end()) return {result->status, "-"};
    return {result->status, inside->dump()};
  }

  std::unique_ptr<FakeHttpService> service_;
  std::unique_ptr<httplib::Client> client_;
};

TEST_F(FakePerformerRouteTest, APutWalksThePerformerOutAndInAndABodyWithoutABooleanMovesNothing) {
  ASSERT_TRUE(service_->PerformerInside());
  const httplib::Result first = client_->Get(kPerformerRoute);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->status, 200);
  EXPECT_EQ(first->body, R"({"inside":true})");

  struct Case {
    const char* body;
    int status;
    const char* replied;
    bool insideAfter;
  };
  const Case cases[] = {
      {R"({"inside": false})", 200, "false", false},
      {R"({"inside": "yes"})", 400, "-", false},  // a text is not a place
      {R"({"inside": 1})", 400, "-", false},
      {R"({"outside": true})", 400, "-", false},
      {R"([true])", 400, "-", false},
      {R"({"inside": true})", 200, "true", true},
      {R"(not json)", 400, "-", true},
      {R"({"inside": false, "extra": 3})", 200, "false", false},
  };
  for (const Case& c : cases) {
    const auto [status, replied] = Put(c.body);
    EXPECT_EQ(status, c.status) << c.body;
    EXPECT_EQ(replied, c.replied) << c.body;
    EXPECT_EQ(service_->PerformerInside(), c.insideAfter) << c.body;
  }
  EXPECT_EQ(service_->RequestCount(std::string("PUT ") + kPerformerRoute), 8);
  const httplib::Result last = client_->Get(kPerformerRoute);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->body, R"({"inside":false})");
}

}  // namespace
}  // namespace appweave::fake_service
